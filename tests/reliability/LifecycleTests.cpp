// The whole program's life in one run, under the sanitizers in scripts/test: start-up
// from the profile with the sample head, three blend shapes, two clusters with picked
// faces, the head replaced by Face shape, exit. AddressSanitizer reports a double free
// or a use after free the moment it happens, LeakSanitizer every allocation nobody
// freed when the process ends; this suite runs nothing else, so a leak is this run's.
#include "BlendShape.h"
#include "CMesh.h"
#include "Cluster.h"
#include "CommandIds.h"
#include "MainFrame.h"
#include "MessageBox.h"
#include "ModalSeam.h"
#include "Profile.h"
#include "Resource.h"
#include "TestFiles.h"
#include "VelmoraApp.h"
#include "VelmoraResources.h"
#include "VelmoraView.h"

#include <QAbstractButton>
#include <QApplication>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
std::string Asset(const char* name)
{
    return std::string(VELMORA_SOURCE_DIR) + "/assets/" + name;
}

// The Head shape dialog of the next modal run, filled and confirmed.
void QueueHeadShape(const std::string& name, const std::string& fileName)
{
    CModalSeam::Queue(
        [=](CModalRun& run)
        {
            run.SetText(IDC_SHAPE_NAME, name.c_str());
            run.SetText(IDC_SHAPE_FILENAME, fileName.c_str());
            run.Click(IDOK);
        });
}

void ClickButton(CVelmoraView* view, UINT id)
{
    auto* button =
        qobject_cast<QAbstractButton*>(view->GetDlgItem(static_cast<int>(id))->GetWidget());
    ASSERT_NE(button, nullptr);
    button->click();
    QApplication::processEvents();
}
} // namespace

TEST(LifecycleTest, StartUpBlendShapesClustersFaceShapeAndExit)
{
    // The user interface library registers the frame and the view start-up looks up.
    ASSERT_NE(RUNTIME_CLASS(CMainFrame), nullptr);
    ASSERT_NE(RUNTIME_CLASS(CVelmoraView), nullptr);
    TempDir profile;
    CProfile::SetFolder(profile.path().c_str());
    ASSERT_TRUE(CProfile::WriteProfileString("System", "FaceShapeName", Asset("head.obj").c_str()));
    CMessageBoxSeam::BeginRecording();
    CModalSeam::Begin();

    ASSERT_TRUE(theApp.InitInstance());
    ASSERT_NE(theApp.m_pHeadMesh, nullptr);
    auto* frame = dynamic_cast<CMainFrame*>(theApp.m_pMainWnd);
    ASSERT_NE(frame, nullptr);
    auto* view = dynamic_cast<CVelmoraView*>(frame->GetActiveView());
    ASSERT_NE(view, nullptr);
    QApplication::processEvents();

    const char* shapes[] = {"smile.obj", "jaw_open.obj", "brow_raise.obj"};
    for (const char* shape : shapes)
    {
        QueueHeadShape(shape, Asset(shape));
        ClickButton(view, IDC_NEW_BLEND_SHAPE);
    }
    ASSERT_EQ(theApp.m_blendShapes.GetSize(), 3);
    for (int k = 0; k < 3; ++k)
    {
        EXPECT_NE(theApp.m_blendVertexDeltas[k], nullptr) << k;
        theApp.m_blendWeights[k] = 0.5f;
    }

    CSelWnd& head = view->m_selWnd;
    head.Render();
    ASSERT_GT(head.m_nFaceRects, 0);
    for (int c = 0; c < 2; ++c)
    {
        ClickButton(view, IDC_NEW_CLUSTER);
    }
    ASSERT_EQ(theApp.m_clusters.GetSize(), 2);
    // A sweep over the middle of the view for each cluster.
    CRect client;
    head.GetClientRect(&client);
    for (int c = 0; c < 2; ++c)
    {
        auto* cluster = static_cast<Cluster*>(theApp.m_clusters[c]);
        theApp.SetCurrentCluster(cluster);
        for (int x = client.Width() / 3; x < 2 * client.Width() / 3; x += 4)
        {
            head.OnMouseMove(MK_SHIFT, CPoint(x, client.Height() / 2 + 20 * c));
        }
        EXPECT_GT(cluster->m_faces.GetSize(), 0) << c;
    }

    // Face shape: the head is replaced; blend shapes and clusters stay.
    CMesh* before = theApp.m_pHeadMesh;
    QueueHeadShape("", Asset("jaw_open.obj"));
    frame->SendMessage(WM_COMMAND, ID_FACE_SHAPE);
    ASSERT_NE(theApp.m_pHeadMesh, nullptr);
    EXPECT_NE(theApp.m_pHeadMesh, before);
    EXPECT_EQ(head.m_pMesh, theApp.m_pHeadMesh);
    head.Render();
    EXPECT_EQ(CProfile::GetProfileString("System", "FaceShapeName", ""),
              CString(Asset("jaw_open.obj").c_str()));

    EXPECT_EQ(CModalSeam::Pending(), 0);
    EXPECT_TRUE(CModalSeam::TakeErrors().empty());
    EXPECT_TRUE(CMessageBoxSeam::Take().empty());

    frame->SendMessage(WM_COMMAND, ID_APP_EXIT);
    QApplication::processEvents();
    EXPECT_EQ(theApp.m_pMainWnd, nullptr);
    theApp.ExitInstance();
    EXPECT_EQ(theApp.m_pHeadMesh, nullptr);
    EXPECT_EQ(theApp.m_blendShapes.GetSize(), 0);
    EXPECT_EQ(theApp.m_clusters.GetSize(), 0);
    theApp.CloseAllDocumentsAndTemplates();
    CModalSeam::End();
    CMessageBoxSeam::EndRecording();
    CProfile::SetFolder("");
}

namespace
{
struct StoredPathCase
{
    const char* name;
    std::string path;
    bool mesh; // a mesh (without faces) rather than none
};
} // namespace

TEST(LifecycleTest, StartUpWithAStoredPathThatIsNoHeadAndADamagedProfile)
{
    ASSERT_NE(RUNTIME_CLASS(CMainFrame), nullptr);
    TempDir files;
    std::string fifo = files.File("pipe.obj");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    int writer = ::open(fifo.c_str(), O_RDWR | O_NONBLOCK); // a writer that never writes
    ASSERT_GE(writer, 0);
    std::string sparse = files.File("sparse.obj");
    ASSERT_EQ(::truncate(files.Write("sparse.obj", "").c_str(), 64 << 20), 0);
    std::string garbage(4096, '\0');
    for (size_t i = 0; i < garbage.size(); ++i)
    {
        garbage[i] = static_cast<char>((i * 7919) % 251);
    }
    const StoredPathCase cases[] = {
        {"a directory", files.path(), false},
        {"a named pipe", fifo, false},
        {"an endless device", "/dev/zero", false},
        {"64 MiB of NUL bytes", sparse, true},
        {"binary garbage", files.Write("garbage.obj", garbage), true},
    };
    for (const StoredPathCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        TempDir profile;
        CProfile::SetFolder(profile.path().c_str());
        // Besides the head, the profile holds a line that is no setting: no write in the
        // whole session may drop it.
        auto profileWith = [](const std::string& head)
        {
            return "[System]\nFaceShapeName=" + head +
                   "\n[Recent File List]\nFile1=/work/a.doc\nhand-written note\n";
        };
        std::string content = profileWith(c.path);
        std::string ini = CProfile::GetFilePath().GetString();
        profile.Write(ini.substr(ini.rfind('/') + 1), content);
        CMessageBoxSeam::BeginRecording();
        CModalSeam::Begin();

        ASSERT_TRUE(theApp.InitInstance());
        EXPECT_NE(theApp.m_pMainWnd, nullptr);
        EXPECT_EQ(theApp.m_pHeadMesh != nullptr, c.mesh);
        if (theApp.m_pHeadMesh)
        {
            EXPECT_EQ(theApp.m_pHeadMesh->m_nFaces, 0);
        }
        QApplication::processEvents();
        // Face shape still replaces the head and stores its path; the note stays.
        QueueHeadShape("", Asset("head.obj"));
        theApp.m_pMainWnd->SendMessage(WM_COMMAND, ID_FACE_SHAPE);
        ASSERT_NE(theApp.m_pHeadMesh, nullptr);
        EXPECT_GT(theApp.m_pHeadMesh->m_nFaces, 0);
        EXPECT_EQ(CModalSeam::Pending(), 0);
        theApp.m_pMainWnd->SendMessage(WM_COMMAND, ID_APP_EXIT);
        QApplication::processEvents();
        theApp.ExitInstance();
        theApp.CloseAllDocumentsAndTemplates();
        CModalSeam::End();
        CMessageBoxSeam::EndRecording();
        EXPECT_EQ(ReadWholeFile(ini), profileWith(Asset("head.obj")));
    }
    ::close(writer);
    CProfile::SetFolder("");
}

TEST(LifecycleTest, StartUpTellsInTheStatusBarWhatItReadOfTheStoredHead)
{
    // What the start-up read of the stored head found is what Face shape says of the same
    // file; a clean head says "Ready", and a head that cannot be read starts silently.
    ASSERT_NE(RUNTIME_CLASS(CMainFrame), nullptr);
    TempDir files;
    const struct
    {
        const char* name;
        std::string path;
        bool told;
    } cases[] = {
        {"a clean head", Asset("head.obj"), false},
        {"a head with a line it could not read",
         files.Write("damaged.obj", "v 1 2 3\nv 4 5 6\nv 7 abc 9\nf 1 2 3\n"), true},
        {"a head without faces", files.Write("faceless.obj", "v 1 2 3\nv 4 5 6\n"), true},
        {"a missing file", files.File("missing.obj"), false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        TempDir profile;
        CProfile::SetFolder(profile.path().c_str());
        CProfile::WriteProfileString("System", "FaceShapeName", c.path.c_str());
        CMessageBoxSeam::BeginRecording();
        CModalSeam::Begin();
        ASSERT_TRUE(theApp.InitInstance());
        auto* frame = dynamic_cast<CMainFrame*>(theApp.m_pMainWnd);
        ASSERT_NE(frame, nullptr);
        QApplication::processEvents();
        const CString atStart = frame->m_wndStatusBar.GetPaneText(0);
        EXPECT_TRUE(CMessageBoxSeam::Take().empty());

        QueueHeadShape("", c.path);
        frame->SendMessage(WM_COMMAND, ID_FACE_SHAPE);
        const CString afterFaceShape = frame->m_wndStatusBar.GetPaneText(0);
        if (c.told)
        {
            EXPECT_EQ(atStart, afterFaceShape);
            EXPECT_NE(atStart, CString("Ready"));
            EXPECT_NE(atStart.Find("\""), -1) << "names the file: " << atStart.GetString();
        }
        else
        {
            EXPECT_EQ(atStart, CString("Ready"));
        }
        frame->SendMessage(WM_COMMAND, ID_APP_EXIT);
        QApplication::processEvents();
        theApp.ExitInstance();
        theApp.CloseAllDocumentsAndTemplates();
        CModalSeam::End();
        CMessageBoxSeam::EndRecording();
    }
    CProfile::SetFolder("");
}
