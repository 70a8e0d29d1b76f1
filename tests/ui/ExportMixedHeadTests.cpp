// File, Export Mixed Head...: the head as drawn, written as OBJ, read back, added back as
// a blend shape and checked by velmora-inspect; what is drawn is what is written; a
// failed write keeps the file that was there.
#include "BlendDeform.h"
#include "CommonDialogs.h"
#include "FormViewFixture.h"
#include "Locales.h"
#include "MeshDump.h"

#include <QDir>

#include <charconv>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <sys/resource.h>

namespace form_view_test
{
namespace
{
const std::string kAssets = std::string(VELMORA_SOURCE_DIR) + "/assets/";

// The positions the head view draws now, vertex by vertex (a head of triangles and
// quads: every vertex moves).
std::vector<CVector3> Drawn(const CMesh& head)
{
    CBlendSlots active;
    GatherBlendSlots(active);
    std::vector<CVector3> drawn;
    for (int v = 0; v < head.m_nVertices; ++v)
    {
        drawn.push_back(DeformVertex(active, head.m_vertices[v], v));
    }
    return drawn;
}

bool Same(float a, float b)
{
    return std::memcmp(&a, &b, sizeof(float)) == 0;
}

std::string Inspect(const std::string& head, const std::string& file)
{
    const std::string command =
        std::string(VELMORA_INSPECT) + " --head '" + head + "' '" + file + "' 2>&1";
    std::string out;
    if (FILE* pipe = ::popen(command.c_str(), "r"))
    {
        char buffer[4096];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof(buffer), pipe)) > 0)
        {
            out.append(buffer, n);
        }
        ::pclose(pipe);
    }
    return out;
}

// The number after "key": (the C locale's way, whatever the process's locale).
double JsonNumber(const std::string& json, const std::string& key)
{
    const size_t at = json.find("\"" + key + "\":");
    double value = -1.0;
    if (at != std::string::npos)
    {
        const char* begin = json.c_str() + at + key.size() + 3;
        std::from_chars(begin, json.c_str() + json.size(), value);
    }
    return value;
}

std::vector<std::string> Entries(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
    {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}
} // namespace

class ExportMixedHeadTest : public FormViewTest
{
protected:
    // The head the view draws, replaced by the one in path.
    CMesh* LoadHead(const std::string& path)
    {
        m_pView->m_selWnd.SetMesh(nullptr);
        ResetModel();
        theApp.m_pHeadMesh = ReadMesh(path);
        theApp.m_headPath = path.c_str();
        m_pView->m_selWnd.SetMesh(theApp.m_pHeadMesh);
        return theApp.m_pHeadMesh;
    }
    int AddShape(const std::string& path, const char* name)
    {
        auto* shape = new BlendShape;
        shape->m_pTargetMesh = ReadMesh(path);
        shape->m_name = name;
        shape->m_fileName = path.c_str();
        const int slot = theApp.AddBlendShape(shape);
        if (slot < 0)
        {
            ReleaseBlendShape(shape);
        }
        return slot;
    }
    // The command as the user gives it: the save dialog takes path.
    void Export(const std::string& path)
    {
        CModalSeam::Queue(
            [path](CModalRun& run)
            {
                ASSERT_NE(run.FileDialog(), nullptr);
                EXPECT_FALSE(run.FileDialog()->IsOpenDialog());
                EXPECT_EQ(run.FileDialog()->GetDefExt(), CString("obj"));
                EXPECT_EQ(run.FileDialog()->GetCaption(), CString("Export Mixed Head"));
                // Suggested: where the OBJ dialogs start (the folder last used for one,
                // else the head's), named after the head's file.
                const std::string head = theApp.m_headPath.str();
                const size_t slash = head.rfind('/');
                const std::string stem = head.substr(slash + 1, head.rfind('.') - slash - 1);
                EXPECT_EQ(run.FileDialog()->m_ofn.lpstrInitialDir,
                          theApp.FileDialogFolder(CVelmoraApp::EFileKind::ObjFile));
                EXPECT_EQ(run.FileDialog()->m_ofn.lpstrFile, CString((stem + "-mix.obj").c_str()));
                if (!run.ChoosePath(path.c_str()))
                {
                    run.End(IDCANCEL);
                }
            });
        Command(ID_FILE_EXPORT_MIXED_HEAD);
        EXPECT_EQ(CModalSeam::Take().size(), 1u);
    }
};

TEST_F(ExportMixedHeadTest, TheMixAtEachWeightReadsBackAsDrawnAndAddsBackAsABlendShape)
{
    const std::string headPath = kAssets + "head.obj";
    CDecimalCommaLocale comma;
    ASSERT_FALSE(comma.Name().empty()) << "no locale with a decimal comma could be had";
    for (const char* locale : {"C", comma.Name().c_str()})
    {
        ASSERT_NE(std::setlocale(LC_ALL, locale), nullptr);
        for (float weight : {0.0f, 0.37f, 1.0f})
        {
            SCOPED_TRACE(std::string(locale) + ", weight " + std::to_string(weight));
            CMesh* head = LoadHead(headPath);
            ASSERT_NE(head, nullptr);
            ASSERT_EQ(AddShape(kAssets + "jaw_open.obj", "Jaw open"), 0);
            ASSERT_EQ(AddShape(kAssets + "smile.obj", "Smile"), 1);
            theApp.m_blendWeights[0] = weight;
            theApp.m_blendWeights[1] = weight;
            const std::vector<CVector3> drawn = Drawn(*head);
            const CVector3 offset = head->m_fileOffset;
            const std::string file = m_files.File(
                "mix-" + std::to_string(static_cast<int>(weight * 100)) + "-" + locale + ".obj");
            Export(file);
            EXPECT_TRUE(CMessageBoxSeam::Take().empty());
            EXPECT_EQ(MessagePane(), CString("Mixed head exported to " + CString(file.c_str()) +
                                             ": 14794 vertices, 14964 faces"));
            EXPECT_FALSE(m_pView->GetDocument()->IsModified());
            EXPECT_EQ(theApp.m_blendWeights[0], weight);
            EXPECT_EQ(theApp.m_blendShapes.GetSize(), 2);

            // Read back: the head's elements and faces; each vertex the head file's own
            // number plus the weighted deltas, summed in double and stored once, so that
            // with no weight the file's numbers come back to the last bit; and within the
            // rounding of the head view's centring of where the vertex is drawn.
            CObjReader reader;
            reader.Load(file.c_str());
            std::unique_ptr<CMesh> mix(reader.Detach());
            ASSERT_NE(mix, nullptr);
            EXPECT_EQ(reader.m_error, CString(""));
            EXPECT_TRUE(reader.m_problems.empty());
            ASSERT_EQ(mix->m_nVertices, head->m_nVertices);
            std::unique_ptr<CMesh> original(ReadMesh(headPath));
            ASSERT_EQ(original->m_nVertices, head->m_nVertices);
            CBlendSlots active;
            GatherBlendSlots(active);
            auto near = [](float a, float b, float centre)
            {
                const float scale = std::max({std::fabs(b), std::fabs(centre), 1e-30f});
                return std::fabs(a - b) <= 2.4e-7f * scale;
            };
            auto frame = [](float d, float o)
            { return static_cast<float>(static_cast<double>(d) + o); };
            int differing = 0;
            int unlikeFile = 0;
            int farFromDrawn = 0;
            for (int v = 0; v < head->m_nVertices; ++v)
            {
                const CVector3& p = mix->m_vertices[v];
                const CVector3& o = original->m_vertices[v];
                const CVector3 expected = DeformVertex(active, o, v);
                differing += !Same(p.x, expected.x) || !Same(p.y, expected.y) ||
                             !Same(p.z, expected.z);
                unlikeFile += !Same(p.x, o.x) || !Same(p.y, o.y) || !Same(p.z, o.z);
                farFromDrawn += !near(p.x, frame(drawn[v].x, offset.x), offset.x) ||
                                !near(p.y, frame(drawn[v].y, offset.y), offset.y) ||
                                !near(p.z, frame(drawn[v].z, offset.z), offset.z);
            }
            EXPECT_EQ(differing, 0);
            EXPECT_EQ(farFromDrawn, 0);
            if (weight == 0.0f)
            {
                EXPECT_EQ(unlikeFile, 0) << "no weight gives the head's own file";
            }
            // The dump holds the faces, their lists and every element: all but the
            // vertices must be the head's own.
            for (int v = 0; v < mix->m_nVertices; ++v)
            {
                mix->m_vertices[v] = original->m_vertices[v];
            }
            EXPECT_EQ(DumpMesh(*mix), DumpMesh(*original));

            // Added back, its shape draws the mix (moved as a whole: every target is
            // centred when it is added), and velmora-inspect agrees on the distance.
            ASSERT_EQ(AddShape(file, "Mix"), 2);
            theApp.m_blendWeights[0] = 0.0f;
            theApp.m_blendWeights[1] = 0.0f;
            theApp.m_blendWeights[2] = 1.0f;
            const std::vector<CVector3> again = Drawn(*head);
            const CVector3 shift = again[0] - drawn[0];
            double worst = 0.0;
            double maxDelta = 0.0;
            for (int v = 0; v < head->m_nVertices; ++v)
            {
                const CVector3 d = again[v] - drawn[v] - shift;
                worst = std::max({worst, std::fabs(double(d.x)), std::fabs(double(d.y)),
                                  std::fabs(double(d.z))});
                const CVector3 m = again[v] - head->m_vertices[v];
                maxDelta = std::max(
                    maxDelta, std::sqrt(double(m.x) * m.x + double(m.y) * m.y + double(m.z) * m.z));
            }
            EXPECT_LT(worst, 2e-6);
            theApp.m_blendWeights[2] = 0.0f;
            const std::vector<CVector3> rest = Drawn(*head);
            EXPECT_TRUE(Same(rest[5].y, head->m_vertices[5].y));

            const std::string json = Inspect(headPath, file);
            EXPECT_NE(json.find("\"compatible\":true"), std::string::npos) << json;
            EXPECT_NEAR(JsonNumber(json, "maxDelta"), maxDelta, 1e-5) << json;
            if (weight == 0.0f)
            {
                EXPECT_LT(maxDelta, 1e-5) << "no weight: the head itself";
            }
            else
            {
                EXPECT_GT(maxDelta, 0.1) << "the jaw opens";
            }
        }
    }
    std::setlocale(LC_ALL, "C");
}

TEST_F(ExportMixedHeadTest, WhatTheFrameDrawsIsWhatIsWritten)
{
    CSelWnd& view = m_pView->m_selWnd;
    VELMORA_NEEDS_DISPLAY(view.m_hRC, "no OpenGL context on this display");
    // Not centred in its file; a quad, a pentagon sharing two of its corners, a face of
    // two corners, a triangle in each remaining form; the reader skips a face with a
    // vertex that is not there and drops a normal list that points past the normals.
    const std::string obj = "v 10 0 0\nv 11 0 0\nv 11 1 0\nv 10 1 0\n"
                            "v 12 0 0\nv 13 0 0\nv 13 1 0\nv 12 1 0\nv 12.5 2 0\n"
                            "v 14 2 4\n" // used by no face
                            "v 14 0 0\nv 14 1 0\n"
                            "vt 0 0\nvt 1 1\nvn 0 0 1\n"
                            "f 1//1 2//1 3//1 4//1\n"
                            "f 4/1 3/2 5/1 8/2 9/1\n"
                            "f 11 12\n"
                            "f 1/1/1 2/1/1 12/1/1\n"
                            "f 5 6 99\n"
                            "f 6//1 7//7 8//1\n";
    CMesh* head = LoadHead(m_files.Write("small.obj", obj));
    ASSERT_NE(head, nullptr);
    ASSERT_EQ(AddShape(m_files.Write("same.obj", obj), "lift"), 0);
    auto* shape = static_cast<BlendShape*>(theApp.m_blendShapes[0]);
    for (int v = 0; v < head->m_nVertices; ++v)
    {
        shape->m_vertexDeltas[v] = CVector3(0.0f, 0.0f, static_cast<float>(v + 1));
    }
    theApp.m_blendWeights[0] = 0.5f;
    const std::string file = m_files.File("small-mix.obj");
    Export(file);
    EXPECT_TRUE(CMessageBoxSeam::Take().empty());

    // Vertices 5 and 9 only the pentagon draws, at rest; every other vertex is moved,
    // the unused one and those of the face of two corners too.
    const std::string text = ReadWholeFile(file);
    const std::string expected = "v 10 0 0.5\nv 11 0 1\nv 11 1 1.5\nv 10 1 2\n"
                                 "v 12 0 0\nv 13 0 3\nv 13 1 3.5\nv 12 1 4\nv 12.5 2 0\n"
                                 "v 14 2 9\nv 14 0 5.5\nv 14 1 6\n"
                                 "vt 0 0\nvt 1 1\nvn 0 0 1\n"
                                 "f 1//1 2//1 3//1 4//1\n"
                                 "f 4/1 3/2 5/1 8/2 9/1\n"
                                 "f 11 12\n"
                                 "f 1/1/1 2/1/1 12/1/1\n"
                                 "f 6 7 8\n";
    const std::string comments = "# Velmora mixed head: 12 vertices, 5 faces\n"
                                 "# blend shape \"lift\" (" +
                                 m_files.File("same.obj") + ") at weight 0.5\n";
    EXPECT_EQ(text, comments + expected);

    // Face by face, what the frame sends down the pipeline: a triangle or a quad sends
    // the written vertices (moved back by the head view's centring), the pentagon its
    // corners at rest; so the two corners it shares with the quad are written moved.
    CObjReader reader;
    reader.Load(file.c_str());
    std::unique_ptr<CMesh> mix(reader.Detach());
    ASSERT_NE(mix, nullptr);
    const CVector3 offset = head->m_fileOffset;
    wglMakeCurrent(view.m_hDC, view.m_hRC);
    for (int f = 0; f < head->m_nFaces; ++f)
    {
        SCOPED_TRACE("face " + std::to_string(f + 1));
        const int n = head->m_faceSizes.GetAt(f);
        const std::vector<CVector3> sent = FeedbackVertices([&] { head->DrawFace(f); });
        EXPECT_EQ(sent.empty(), n < 3);
        for (const CVector3& p : sent)
        {
            double nearest = 1e9;
            for (int c = 0; c < n; ++c)
            {
                const int v = head->m_faceVertices[f][c];
                const CVector3 d = (n <= 4 ? mix->m_vertices[v] - offset : head->m_vertices[v]) - p;
                nearest = std::min(
                    nearest, std::sqrt(double(d.x) * d.x + double(d.y) * d.y + double(d.z) * d.z));
            }
            EXPECT_LT(nearest, 1e-3) << p.x << " " << p.y << " " << p.z;
        }
    }
    wglMakeCurrent(nullptr, nullptr);
}

TEST_F(ExportMixedHeadTest, AFailedWriteKeepsTheFileThereAndNamesItAndTheReason)
{
    CMesh* head = LoadHead(kAssets + "head.obj");
    ASSERT_NE(head, nullptr);
    ASSERT_EQ(AddShape(kAssets + "jaw_open.obj", "Jaw open"), 0);
    theApp.m_blendWeights[0] = 0.6f;
    TempDir out;
    const std::string existing = out.Write("mix.obj", "precious");

    // The disk fills half-way (the file-size limit stops the write as a full disk would).
    struct rlimit before;
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
    struct rlimit small = before;
    small.rlim_cur = 65536;
    auto* previous = std::signal(SIGXFSZ, SIG_IGN);
    CMessageBoxSeam::QueueAnswer(IDYES); // replace it
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    Export(existing);
    ::setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, previous);
    auto boxes = CMessageBoxSeam::Take();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_NE(boxes[0].m_text.Find("already exists"), -1);
    EXPECT_EQ(boxes[1].m_text, CString("The mixed head could not be exported. " +
                                       CString(existing.c_str()) + ": File too large."));
    EXPECT_EQ(boxes[1].m_type & 0xF0, MB_ICONERROR);
    EXPECT_EQ(ReadWholeFile(existing), "precious");
    EXPECT_EQ(Entries(out.path()), std::vector<std::string>{"mix.obj"}) << "nothing left beside";

    // A folder that takes no new file, whoever runs the test.
    Export("/proc/mix.obj");
    boxes = CMessageBoxSeam::Take();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].m_text, CString("The mixed head could not be exported. /proc/mix.obj: no "
                                       "file can be created in this folder."));

    // No replaces nothing; Cancel writes nothing.
    CMessageBoxSeam::QueueAnswer(IDNO);
    Export(existing);
    ASSERT_EQ(CMessageBoxSeam::Take().size(), 1u);
    CModalSeam::Queue([](CModalRun& run) { run.End(IDCANCEL); });
    Command(ID_FILE_EXPORT_MIXED_HEAD);
    EXPECT_EQ(CModalSeam::Take().size(), 1u);
    EXPECT_TRUE(CMessageBoxSeam::Take().empty());
    EXPECT_EQ(ReadWholeFile(existing), "precious");
    EXPECT_EQ(theApp.m_pHeadMesh, head);
    EXPECT_EQ(theApp.m_blendShapes.GetSize(), 1);
    EXPECT_EQ(theApp.m_blendWeights[0], 0.6f);
}

TEST_F(ExportMixedHeadTest, TheItemIsInTheFileMenuAndEnabledOnlyWithAHead)
{
    QMenu* file = m_pFrame->FindPopup("&File");
    ASSERT_NE(file, nullptr);
    QAction* item = m_pFrame->FindMenuAction(ID_FILE_EXPORT_MIXED_HEAD);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text().left(item->text().indexOf(QLatin1Char('\t'))),
              QStringLiteral("Export &Mixed Head..."));
    EXPECT_TRUE(file->actions().contains(item));
    item->showStatusText(m_pFrame->GetMainWindow());
    EXPECT_EQ(MessagePane(), CString("Write the head as it is drawn now, every blend shape at "
                                     "its weight, to an OBJ file"));
    EXPECT_EQ(AfxLoadString(ID_FILE_EXPORT_MIXED_HEAD).Right(18), CString("\nExport Mixed Head"));

    emit file->aboutToShow();
    m_pFrame->UpdateCommandUI();
    EXPECT_TRUE(item->isEnabled());
    m_pView->m_selWnd.SetMesh(nullptr);
    theApp.ReleaseHeadMesh();
    emit file->aboutToShow();
    m_pFrame->UpdateCommandUI();
    EXPECT_FALSE(item->isEnabled());
    Command(ID_FILE_EXPORT_MIXED_HEAD);
    EXPECT_TRUE(CModalSeam::Take().empty()) << "no dialog without a head";
}
} // namespace form_view_test
