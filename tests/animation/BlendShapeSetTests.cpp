// Add Blend Shapes: the natural order and names of a set, every refusal in one summary,
// the limit of 63, Cancel half-way, the worker pool's bound and order, and parallel reads
// registering exactly what one-by-one adds register.
#include "AnimationTestSupport.h"

#include "BlendShapeListBox.h"
#include "MessageBox.h"
#include "ModalSeam.h"
#include "MemoryLimit.h"
#include "ReadPool.h"
#include "TestFiles.h"

#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <sstream>
#include <thread>
#include <vector>

namespace
{
// prefix followed by the number, appended in place ("literal" + std::to_string(n) makes
// GCC 12 warn, falsely, in a Release build: -Wrestrict).
std::string Numbered(const char* prefix, int n)
{
    std::string text = prefix;
    text += std::to_string(n);
    return text;
}

// The quad head with vertex 3 raised by dz: a target of the head's own mesh.
std::string Target(double dz)
{
    std::ostringstream obj;
    obj << "v 0 0 0\nv 1 0 0\nv 1 2 " << dz << "\nv 0 2 0\n"
        << "vn 0 0 1\nvn 0 0 1\nf 1//1 2//1 3//2\nf 1//1 3//2 4//2\n";
    return obj.str();
}

// The progress dialog's run: events are pumped (its timer registers the shapes) until it
// ends by itself, or until cancelWhen holds, when Cancel is clicked.
void QueueProgress(std::function<bool()> cancelWhen = nullptr)
{
    CModalSeam::Queue(
        [cancelWhen](CModalRun& run) mutable
        {
            ASSERT_NE(run.Dialog(), nullptr);
            EXPECT_EQ(run.Dialog()->GetTemplateId(), IDD_BLEND_PROGRESS);
            PumpUntil(
                [&]
                {
                    if (cancelWhen && cancelWhen())
                    {
                        run.Click(IDCANCEL);
                        cancelWhen = nullptr;
                    }
                    return run.Ended();
                },
                60000);
        });
}

class BlendShapeSetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ResetModel();
        VelmoraRegisterDialogTemplates();
        CModalSeam::Begin();
        CMessageBoxSeam::BeginRecording();
        ASSERT_TRUE(m_host.Create(nullptr, "host", WS_VISIBLE, CRect(0, 0, 300, 200), nullptr, 0));
        ASSERT_TRUE(m_list.Create(WS_CHILD | WS_VISIBLE | LBS_NOTIFY | LBS_SORT |
                                      LBS_NOINTEGRALHEIGHT | WS_VSCROLL | WS_BORDER,
                                  CRect(10, 10, 150, 150), &m_host, IDC_BLEND_LIST));
        LoadHead(m_dir.Write("head.obj", kHeadObj));
    }
    void TearDown() override
    {
        EXPECT_TRUE(CModalSeam::TakeErrors().empty());
        EXPECT_EQ(CModalSeam::Pending(), 0);
        CModalSeam::End();
        CMessageBoxSeam::EndRecording();
        m_list.DestroyWindow();
        m_host.DestroyWindow();
        ResetModel();
    }

    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (int k = 0; k < theApp.m_blendShapes.GetSize(); ++k)
        {
            names.push_back(static_cast<BlendShape*>(theApp.m_blendShapes[k])->m_name.str());
        }
        return names;
    }

    int Add(const std::vector<std::string>& files, int threads = 0)
    {
        std::vector<CString> paths;
        for (const std::string& f : files)
        {
            paths.emplace_back(f);
        }
        QueueProgress();
        return m_list.AddBlendShapeFiles(paths, threads);
    }

    TempDir m_dir;
    CWnd m_host;
    CBlendShapeListBox m_list;
};

TEST(BlendShapeNames, NaturalOrderAndNamesFromFiles)
{
    struct Case
    {
        const char* a;
        const char* b;
        bool less;
    };
    const Case cases[] = {
        {"smile2", "smile10", true},  {"smile10", "smile2", false}, {"Smile1", "smile2", true},
        {"a", "B", true},             {"jaw", "jawOpen", true},     {"v007", "v7b", true},
        {"x99", "x100", true},        {"brow", "brow", false},      {"10", "9", false},
        {"eyeBlink_L", "eyeBlink_R", true},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(BlendShapeNaturalLess(c.a, c.b), c.less) << c.a << " < " << c.b;
    }
    EXPECT_EQ(BlendShapeNameFromPath("/sets/arkit/jawOpen.obj").str(), "jawOpen");
    EXPECT_EQ(BlendShapeNameFromPath("dir.v2/mouth.left.obj").str(), "mouth.left");
    EXPECT_EQ(BlendShapeNameFromPath("/x/.hidden").str(), ".hidden");
}

TEST_F(BlendShapeSetTest, ASetIsAddedInNaturalOrderAndEveryRefusalIsSummarised)
{
    // What was there before the set stays as it was.
    const std::string first = m_dir.Write("kept.obj", Target(0.5));
    ASSERT_EQ(Add({first}), 1);
    CMessageBoxSeam::Take();
    const CVector3* keptDeltas = theApp.m_blendVertexDeltas[0];

    TempDir other;
    const std::string folder = m_dir.File("folder.obj");
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    const std::string fifo = m_dir.File("pipe.obj");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::string noise(4096, '\0');
    for (size_t i = 0; i < noise.size(); ++i)
    {
        noise[i] = static_cast<char>((i * 2654435761u) >> 13);
    }
    const std::vector<std::string> files = {
        m_dir.Write("smile10.obj", Target(1.0)),
        m_dir.Write("smile2.obj", Target(2.0)),
        m_dir.Write("Smile1.obj", Target(3.0)),
        m_dir.Write("smile3.obj", "v 0 0 0\nv 1 0 0\nv 1 1 0\nf 1 2 3\n"), // other counts
        m_dir.Write("smile4.obj", noise),
        m_dir.Write("smile5.obj", "v 0 0 0\nv 1 0 0\nv 1 2 1\nv 0 2 0\nvn 0 0 1\nvn 0 0 1\n"
                                  "f 1//1 2//1 4//2\nf 1//1 3//2 4//2\n"), // other faces
        folder,
        fifo,
        other.Write("smile2.obj", Target(4.0)), // the same name from another folder
    };
    EXPECT_EQ(Add(files, 4), 4);

    EXPECT_EQ(Names(), (std::vector<std::string>{"kept", "Smile1", "smile2", "smile2", "smile10"}));
    EXPECT_EQ(theApp.m_blendVertexDeltas[0], keptDeltas);
    EXPECT_EQ(theApp.m_blendVertexDeltas[5], nullptr);
    EXPECT_EQ(m_list.GetCount(), 5);
    for (int k = 0; k < 5; ++k)
    {
        auto* shape = static_cast<BlendShape*>(theApp.m_blendShapes[k]);
        EXPECT_EQ(shape->m_pTargetMesh, nullptr) << "the target is released once registered";
        EXPECT_NE(shape->m_vertexDeltas, nullptr);
        EXPECT_EQ(theApp.m_blendWeights[k], 0.0f);
    }
    // Smile1 in slot 1 was raised by 3: its third vertex moves 3 - 1.5 against the centred
    // head... both centred, so the delta is half the rise on the raised vertex.
    EXPECT_FLOAT_EQ(theApp.m_blendVertexDeltas[1][2].z, 1.5f);

    const std::vector<CMessageBoxRecord> boxes = CMessageBoxSeam::Take();
    ASSERT_EQ(boxes.size(), 1u) << "one summary, no box per file";
    const std::string text = boxes[0].m_text.str();
    EXPECT_NE(text.find("Added 4 blend shapes (slots 1 to 4)."), std::string::npos) << text;
    EXPECT_NE(text.find("5 files were not added"), std::string::npos) << text;
    struct Refusal
    {
        std::string file;
        const char* reason;
    };
    const Refusal refusals[] = {
        {files[3], "has 3 vertices and 0 normals, the head has 4 vertices and 2 normals"},
        {files[4], "has no vertices"},
        {files[5], "does not have the head's faces: face 1 of the head has the vertices 1 2 3"},
        {folder, "folder"},
        {fifo, "pipe.obj"},
    };
    for (const Refusal& r : refusals)
    {
        const size_t at = text.find(r.file);
        EXPECT_NE(at, std::string::npos) << r.file << "\n" << text;
        EXPECT_NE(text.find(r.reason), std::string::npos) << r.reason << "\n" << text;
    }
    EXPECT_EQ(m_list.GetLastSummary().str(), text);
    EXPECT_NE(m_list.GetLastSummaryDetails().str().find("slot 4: smile10"), std::string::npos);
}

TEST_F(BlendShapeSetTest, TheHeadRenumberedIsRefusedAsNewBlendShapeRefusesIt)
{
    // The head's faces over its own positions in another order: the first read's sums
    // agree, so the file is read again whole for the sorted comparison and the message.
    const std::string swapped = m_dir.Write("swapped.obj", "v 1 0 0\nv 0 0 0\nv 1 2 0\nv 0 2 0\n"
                                                           "vn 0 0 1\nvn 0 0 1\n"
                                                           "f 1//1 2//1 3//2\nf 1//1 3//2 4//2\n");
    EXPECT_EQ(Add({m_dir.Write("a.obj", Target(1.0)), swapped}, 2), 1);
    EXPECT_EQ(Names(), (std::vector<std::string>{"a"}));
    const std::string text = CMessageBoxSeam::Take().at(0).m_text.str();
    EXPECT_NE(text.find(swapped), std::string::npos) << text;
    EXPECT_NE(text.find("has the head's faces, but its vertices are the head's own positions in "
                        "another order."),
              std::string::npos)
        << text;
}

TEST_F(BlendShapeSetTest, PastTheLimitOf63TheRestAreRefusedWithThatReason)
{
    std::vector<std::string> files;
    for (int i = 0; i < 60; ++i)
    {
        files.push_back(m_dir.Write("base" + std::to_string(i) + ".obj", Target(0.01 * i)));
    }
    ASSERT_EQ(Add(files), 60);
    CMessageBoxSeam::Take();
    std::vector<std::string> more;
    for (int i = 0; i < 5; ++i)
    {
        more.push_back(m_dir.Write("more" + std::to_string(i) + ".obj", Target(1.0 + i)));
    }
    EXPECT_EQ(Add(more), 3);
    EXPECT_EQ(theApp.m_blendShapes.GetSize(), kMaxBlendShapes);
    EXPECT_EQ(theApp.m_blendVertexDeltas[63], nullptr);
    EXPECT_EQ(Names().back(), "more2");
    const std::string text = CMessageBoxSeam::Take().at(0).m_text.str();
    for (const std::string& refused : {more[3], more[4]})
    {
        EXPECT_NE(text.find("\"" + refused + "\" was not added: the head already has 63 blend "
                            "shapes, the most it takes."),
                  std::string::npos)
            << text;
    }
    // Full: the command says so at once, and reads nothing.
    EXPECT_EQ(m_list.AddBlendShapeFiles({CString(more[0])}), 0);
    EXPECT_NE(CMessageBoxSeam::Take().at(0).m_text.str().find("the most it takes"),
              std::string::npos);
}

TEST_F(BlendShapeSetTest, CancelHalfWayKeepsTheShapesAddedSoFar)
{
    std::vector<CString> files;
    for (int i = 0; i < 40; ++i)
    {
        files.emplace_back(m_dir.Write(Numbered("s", i) + ".obj", Target(0.1 * i)).c_str());
    }
    QueueProgress([] { return theApp.m_blendShapes.GetSize() >= 3; });
    const int added = m_list.AddBlendShapeFiles(files, 1);
    EXPECT_GE(added, 3);
    EXPECT_LT(added, 40);
    EXPECT_EQ(theApp.m_blendShapes.GetSize(), added);
    EXPECT_EQ(m_list.GetCount(), added);
    for (int k = 0; k < added; ++k)
    {
        EXPECT_EQ(Names()[static_cast<size_t>(k)], Numbered("s", k));
    }
    EXPECT_EQ(theApp.m_blendVertexDeltas[added], nullptr);
    const std::string text = CMessageBoxSeam::Take().at(0).m_text.str();
    EXPECT_NE(text.find("Cancelled: " + std::to_string(40 - added) + " of the 40 files were not "
                        "added."),
              std::string::npos)
        << text;
}

TEST_F(BlendShapeSetTest, ParallelReadsRegisterWhatOneByOneAddsRegister)
{
    // The sample head and its three targets, each twice under other names: large enough
    // that the reads overlap.
    ResetModel();
    LoadHead(std::string(VELMORA_SOURCE_DIR) + "/assets/head.obj");
    std::vector<std::string> files;
    int n = 0;
    for (const char* name : {"smile", "jaw_open", "brow_raise", "smile", "jaw_open", "brow_raise"})
    {
        const std::string text = ReadWholeFile(std::string(VELMORA_SOURCE_DIR) + "/assets/" + name +
                                               ".obj");
        files.push_back(m_dir.Write(Numbered("t", n++) + ".obj", text));
    }
    ASSERT_EQ(Add(files, 8), 6);
    std::vector<std::vector<float>> parallel;
    for (int k = 0; k < 6; ++k)
    {
        const auto* shape = static_cast<BlendShape*>(theApp.m_blendShapes[k]);
        std::vector<float> d;
        for (int i = 0; i < shape->m_nVertexDeltas; ++i)
        {
            d.insert(d.end(), {shape->m_vertexDeltas[i].x, shape->m_vertexDeltas[i].y,
                               shape->m_vertexDeltas[i].z});
        }
        for (int i = 0; i < shape->m_nNormalDeltas; ++i)
        {
            d.insert(d.end(), {shape->m_normalDeltas[i].x, shape->m_normalDeltas[i].y,
                               shape->m_normalDeltas[i].z});
        }
        parallel.push_back(d);
    }
    const std::vector<std::string> names = Names();
    m_list.ResetContent();
    ResetModel();
    LoadHead(std::string(VELMORA_SOURCE_DIR) + "/assets/head.obj");
    for (int k = 0; k < 6; ++k)
    {
        CObjReader reader;
        reader.Load(files[static_cast<size_t>(k)].c_str());
        auto* shape = new BlendShape;
        shape->m_pTargetMesh = reader.Detach();
        ASSERT_EQ(theApp.AddBlendShape(shape), k);
        std::vector<float> d;
        for (int i = 0; i < shape->m_nVertexDeltas; ++i)
        {
            d.insert(d.end(), {shape->m_vertexDeltas[i].x, shape->m_vertexDeltas[i].y,
                               shape->m_vertexDeltas[i].z});
        }
        for (int i = 0; i < shape->m_nNormalDeltas; ++i)
        {
            d.insert(d.end(), {shape->m_normalDeltas[i].x, shape->m_normalDeltas[i].y,
                               shape->m_normalDeltas[i].z});
        }
        ASSERT_EQ(d.size(), parallel[static_cast<size_t>(k)].size());
        EXPECT_EQ(std::memcmp(d.data(), parallel[static_cast<size_t>(k)].data(),
                              d.size() * sizeof(float)),
                  0)
            << "slot " << k;
        EXPECT_EQ(names[static_cast<size_t>(k)], Numbered("t", k));
    }
    CMessageBoxSeam::Take();
}

TEST_F(BlendShapeSetTest, TheFileDialogTakesSeveralFiles)
{
    const std::string a = m_dir.Write("b.obj", Target(1.0));
    const std::string b = m_dir.Write("a.obj", Target(2.0));
    CModalSeam::Queue([&](CModalRun& run)
                      { EXPECT_TRUE(run.ChoosePaths({CString(a), CString(b)})); });
    QueueProgress();
    EXPECT_EQ(m_list.AddBlendShapes(), 2);
    EXPECT_EQ(Names(), (std::vector<std::string>{"a", "b"}));
    CMessageBoxSeam::Take();
    // Cancelled: nothing read, nothing said.
    CModalSeam::Queue([](CModalRun& run) { run.End(IDCANCEL); });
    EXPECT_EQ(m_list.AddBlendShapes(), 0);
    EXPECT_TRUE(CMessageBoxSeam::Take().empty());
}

TEST_F(BlendShapeSetTest, AFileTooBigForTheMemoryLeftIsRefusedAndTheOthersAdded)
{
    const std::string big = m_dir.File("big.obj");
    WriteRepeatedLines(big, "v 0 0 0\n", "f 1\n", 20000000); // 0.84 GB of faces
    const std::vector<std::string> files = {m_dir.Write("a.obj", Target(1.0)), big,
                                            m_dir.Write("c.obj", Target(2.0))};
    int added = 0;
    {
        CMemoryLimit limit(kMemoryMargin);
        ASSERT_TRUE(limit.IsSet());
        added = Add(files, 2);
    }
    EXPECT_EQ(added, 2);
    EXPECT_EQ(Names(), (std::vector<std::string>{"a", "c"}));
    const std::string text = CMessageBoxSeam::Take().at(0).m_text.str();
    EXPECT_NE(text.find("not enough memory to read " + big), std::string::npos) << text;
}

TEST_F(BlendShapeSetTest, OutOfMemoryInTheMiddleOfASetStopsThereAndKeepsWhatWasAdded)
{
    // A head of 3 million vertices: 72 MB a mesh, 72 MB of deltas a shape.
    const int n = 3000000;
    ResetModel();
    const std::string headFile = m_dir.File("tall.obj");
    WriteRepeatedLines(headFile, "", "v 0 0 0\n", n);
    LoadHead(headFile);
    std::vector<std::string> files;
    for (const char* name : {"t1.obj", "t2.obj", "t3.obj"})
    {
        files.push_back(m_dir.File(name));
        WriteRepeatedLines(files.back(), "v 0 1 0\n", "v 0 0 0\n", n - 1);
    }
    // Room for the first shape's read and deltas (about 200 MB with the reader's own), not
    // for the second's beside them (about 290 MB).
    int added = 0;
    {
        CMemoryLimit limit(245u << 20);
        ASSERT_TRUE(limit.IsSet());
        added = Add(files, 1);
    }
    EXPECT_EQ(added, 1);
    EXPECT_EQ(Names(), (std::vector<std::string>{"t1"}));
    EXPECT_EQ(theApp.m_blendVertexDeltas[1], nullptr);
    const std::string text = CMessageBoxSeam::Take().at(0).m_text.str();
    EXPECT_NE(text.find("There was not enough memory to add \"" + files[1]), std::string::npos)
        << text;
    EXPECT_NE(text.find("the set stopped there"), std::string::npos) << text;
    EXPECT_NE(text.find("\"" + files[2] + "\" was not added: not read"), std::string::npos) << text;
}

TEST_F(BlendShapeSetTest, NoMemoryForTheReadThatMatchesFacesRefusesTheFileWithTheReason)
{
    // A head of 3 million vertices and one face, so that the targets are read matching
    // its faces: 36 MB of vertices a read, more than the limit leaves.
    const int n = 3000000;
    ResetModel();
    const std::string headFile = m_dir.File("tall.obj");
    WriteRepeatedLines(headFile, "f 1 2 3\n", "v 0 0 0\n", n);
    LoadHead(headFile);
    ASSERT_NE(theApp.m_pHeadMesh, nullptr);
    ASSERT_EQ(theApp.m_pHeadMesh->m_nFaces, 1);
    const std::string target = m_dir.File("t1.obj");
    WriteRepeatedLines(target, "f 1 2 3\nv 0 1 0\n", "v 0 0 0\n", n - 1);
    int added = -1;
    {
        CMemoryLimit limit(24u << 20);
        ASSERT_TRUE(limit.IsSet());
        added = Add({target}, 1);
    }
    EXPECT_EQ(added, 0);
    EXPECT_EQ(theApp.m_blendShapes.GetSize(), 0);
    const std::string text = CMessageBoxSeam::Take().at(0).m_text.str();
    EXPECT_NE(text.find("not enough memory to read " + target), std::string::npos) << text;
}

// A job that takes a while and says how many of its kind run at once.
class CCountingJob : public CReadJob
{
public:
    CCountingJob(std::atomic<int>& running, std::atomic<int>& most, int index)
        : m_running(running), m_most(most), m_nIndex(index)
    {
    }
    void Run() override
    {
        const int now = ++m_running;
        for (int seen = m_most.load(); now > seen && !m_most.compare_exchange_weak(seen, now);)
        {
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5 + (m_nIndex * 7) % 11));
        --m_running;
    }
    double EstimatedBytes() const override { return 100.0; }

    std::atomic<int>& m_running;
    std::atomic<int>& m_most;
    int m_nIndex;
};

TEST(ReadPool, JobsInFlightStayWithinTheBudgetAndComeBackInOrder)
{
    std::atomic<int> running{0};
    std::atomic<int> most{0};
    std::vector<std::unique_ptr<CReadJob>> jobs;
    for (int i = 0; i < 24; ++i)
    {
        jobs.push_back(std::make_unique<CCountingJob>(running, most, i));
    }
    // Room for 3 jobs of 100 bytes, 8 threads.
    CReadPool pool(std::move(jobs), 8, 350.0);
    pool.Start();
    for (int i = 0; i < 24; ++i)
    {
        std::unique_ptr<CReadJob> job;
        ASSERT_TRUE(pool.TakeNext(job, 10000)) << i;
        EXPECT_EQ(static_cast<CCountingJob&>(*job).m_nIndex, i);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_TRUE(pool.IsFinished());
    EXPECT_LE(pool.GetMaxInFlight(), 3);
    EXPECT_LE(most.load(), 3);
    EXPECT_GE(most.load(), 2) << "the reads overlap";

    // Cancelled: nothing more is taken; the destructor waits for what runs.
    std::vector<std::unique_ptr<CReadJob>> more;
    for (int i = 0; i < 24; ++i)
    {
        more.push_back(std::make_unique<CCountingJob>(running, most, i));
    }
    CReadPool cancelled(std::move(more), 4);
    cancelled.Start();
    std::unique_ptr<CReadJob> job;
    ASSERT_TRUE(cancelled.TakeNext(job, 10000));
    cancelled.Cancel();
    EXPECT_FALSE(cancelled.TakeNext(job, 0));
    EXPECT_TRUE(cancelled.IsFinished());
}
} // namespace
