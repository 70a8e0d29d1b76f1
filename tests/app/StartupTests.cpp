// Start-up, the document commands and what they leave alone, with the layer's plain
// frame and view standing in for the user-interface library's (which this suite does
// not link): test classes registered as "CMainFrame" and "CVelmoraView" record what
// start-up hands them.
#include "AppTestSupport.h"
#include "BlendShape.h"
#include "CMesh.h"
#include "Cluster.h"
#include "CommandIds.h"
#include "CommandLine.h"
#include "CommonDialogs.h"
#include "Dialog.h"
#include "DocTemplate.h"
#include "Document.h"
#include "FrameWnd.h"
#include "MessageBox.h"
#include "ModalSeam.h"
#include "Profile.h"
#include "TestFiles.h"
#include "VelmoraApp.h"
#include "VelmoraDoc.h"
#include "VelmoraResources.h"
#include "View.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <string>

namespace
{
// Start-up creates the frame and the view itself, so a test has no object of its own to ask. The
// classes below leave what they saw in these globals, and SetUp clears them.
CMesh* g_headAtFrameCreation = nullptr;
bool g_frameCreated = false;
int g_initialUpdates = 0;
} // namespace

class CMainFrame : public CFrameWnd
{
    DECLARE_DYNCREATE(CMainFrame)
public:
    int OnCreate(LPCREATESTRUCT cs) override
    {
        g_frameCreated = true;
        // The head is noted before the base class carries on with the creation, so this is the
        // model as it stood when the frame came into being.
        g_headAtFrameCreation = theApp.m_pHeadMesh;
        return CFrameWnd::OnCreate(cs);
    }
};
IMPLEMENT_DYNCREATE(CMainFrame, CFrameWnd)

class CVelmoraView : public CView
{
    DECLARE_DYNCREATE(CVelmoraView)
public:
    void OnInitialUpdate() override
    {
        // The count rises once for each initial update, which lets the tests tell a document
        // command that reached the view from one that stopped earlier.
        ++g_initialUpdates;
        CView::OnInitialUpdate();
    }
};
IMPLEMENT_DYNCREATE(CVelmoraView, CView)

namespace
{
// One triangle with three vertices and three normals; the tests recognise this head by its vertex
// count of 3.
const char* const kHeadObj =
    "v 0 0 0\nv 1 0 0\nv 0 1 0\nvn 0 0 1\nvn 0 0 1\nvn 0 0 1\nf 1//1 2//2 3//3\n";

// Each test starts theApp for real, against a temporary profile and with message boxes and modal
// dialogs taken over by the seams. m_files holds the files a test opens or saves, apart from the
// profile's folder.
class StartupTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CProfile::SetFolder(m_profile.path().c_str());
        VelmoraRegisterResources();
        // Both seams are in place before any test calls InitInstance, so a box or dialog shown
        // during start-up is caught as well.
        CMessageBoxSeam::BeginRecording();
        CModalSeam::Begin();
        ResetModelTables();
        g_headAtFrameCreation = nullptr;
        g_frameCreated = false;
        g_initialUpdates = 0;
    }
    void TearDown() override
    {
        // The model is released first, then the documents and templates are closed. The seams stay
        // active until that is done, so anything shown while closing is still caught.
        theApp.ExitInstance();
        theApp.CloseAllDocumentsAndTemplates();
        ResetModelTables();
        EXPECT_TRUE(CModalSeam::TakeErrors().empty());
        CModalSeam::End();
        CMessageBoxSeam::EndRecording();
        CProfile::SetFolder("");
        QApplication::processEvents();
        // Closing the main frame can raise a quit request. It is cleared last, after the remaining
        // events have run, so the next test does not start with one pending.
        AfxResetQuitRequest();
    }

    // This is the profile value from which start-up takes the path of the head to read.
    void StoreFaceShapeName(const std::string& path)
    {
        CProfile::WriteProfileString("System", "FaceShapeName", path.c_str());
    }
    CString StoredFaceShapeName()
    {
        // The default "<absent>" tells a value that was never written from one that is stored but
        // empty.
        return CProfile::GetProfileString("System", "FaceShapeName", "<absent>");
    }
    // The result is null without a main window, or when that window is not a CFrameWnd; Document
    // then gives null as well.
    CFrameWnd* MainFrame() { return dynamic_cast<CFrameWnd*>(theApp.m_pMainWnd); }
    CDocument* Document() { return MainFrame() ? MainFrame()->GetActiveDocument() : nullptr; }
    // The command is sent, not posted, so it has finished when this returns and its effects can be
    // checked on the next line. It needs a main frame, so InitInstance must have succeeded before.
    void Command(UINT id) { MainFrame()->SendMessage(WM_COMMAND, id); }

    // Three blend shapes with weights, two clusters: what no document command may touch.
    void FillModel()
    {
        // Each slot gets its own weight, 0.1, 0.2 and 0.3, so swapped slots would be noticed as
        // well as cleared ones.
        for (int i = 0; i < 3; ++i)
        {
            ASSERT_EQ(theApp.AddBlendShape(MakeBlendShape("shape", 0.25f * (i + 1))), i);
            theApp.m_blendWeights[i] = 0.1f * (i + 1);
        }
        theApp.AddCluster(MakeCluster("lips"));
        theApp.AddCluster(MakeCluster("brow"));
        theApp.SetCurrentCluster(static_cast<Cluster*>(theApp.m_clusters[1]));
    }
    // The head is compared by address, so one that was read again from its file would not pass for
    // the one that was kept.
    void ExpectModelKept(CMesh* head)
    {
        EXPECT_EQ(theApp.m_pHeadMesh, head);
        ASSERT_EQ(theApp.m_blendShapes.GetSize(), 3);
        EXPECT_EQ(theApp.m_clusters.GetSize(), 2);
        EXPECT_EQ(theApp.m_pCurrentCluster, theApp.m_clusters[1]);
        for (int i = 0; i < 3; ++i)
        {
            auto* shape = static_cast<BlendShape*>(theApp.m_blendShapes[i]);
            // The delta table has to point at the shape's own array still; an equal copy would not
            // pass.
            EXPECT_EQ(theApp.m_blendVertexDeltas[i], shape->m_vertexDeltas);
            EXPECT_FLOAT_EQ(theApp.m_blendWeights[i], 0.1f * (i + 1));
        }
    }

    TempDir m_profile;
    TempDir m_files;
};
} // namespace

TEST_F(StartupTest, StartUpReadsTheStoredHeadBeforeTheFrameExists)
{
    struct Case
    {
        const char* name;
        bool store;          // whether FaceShapeName is set at all
        const char* file;    // the file it names, inside the test's folder
        const char* content; // null: the file does not exist
        bool head;
    };
    const Case cases[] = {
        {"first run", false, "", nullptr, false},
        {"empty value", true, "", nullptr, false},
        {"missing file", true, "missing.obj", nullptr, false},
        {"a directory", true, ".", nullptr, false},
        {"readable file", true, "head.obj", kHeadObj, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each case gets a new profile folder, so a value stored by the case before cannot leak
        // into it.
        TempDir profile;
        CProfile::SetFolder(profile.path().c_str());
        // An empty file name gives an empty path, while "." names the test's folder itself, which
        // exists but cannot be read as a head.
        std::string path = *c.file ? m_files.File(c.file) : std::string();
        if (c.content)
        {
            m_files.Write(c.file, c.content);
        }
        if (c.store)
        {
            StoreFaceShapeName(path);
        }
        g_frameCreated = false;
        g_headAtFrameCreation = nullptr;

        ASSERT_TRUE(theApp.InitInstance());
        ASSERT_TRUE(g_frameCreated);
        EXPECT_EQ(theApp.m_pHeadMesh != nullptr, c.head);
        EXPECT_EQ(theApp.m_headPath, c.head ? CString(path) : CString()) << "as the profile has it";
        // The frame must have seen the same pointer that the model holds now. Without a head both
        // are null, which is why the frame's creation is asserted first.
        EXPECT_EQ(g_headAtFrameCreation, theApp.m_pHeadMesh);
        if (c.head)
        {
            EXPECT_EQ(theApp.m_pHeadMesh->m_nVertices, 3);
        }
        EXPECT_TRUE(MainFrame()->IsWindowVisible());
        EXPECT_EQ(MainFrame()->GetWindowText(), CString("Untitled - Velmora"));
        EXPECT_EQ(g_initialUpdates, 1);
        EXPECT_TRUE(CMessageBoxSeam::Take().empty()) << "start-up shows no message";

        // InitInstance runs once per case, so the model, the document and the template of this
        // pass are cleared away before the next. The update count goes back to 0 to keep the check
        // for exactly 1 valid.
        theApp.ExitInstance();
        theApp.CloseAllDocumentsAndTemplates();
        g_initialUpdates = 0;
        // Nothing is written: no value on a first run, the same value otherwise.
        EXPECT_EQ(StoredFaceShapeName(), CString(c.store ? path.c_str() : "<absent>"));
    }
}

TEST_F(StartupTest, AHeadReadBeforeTheUserInterfaceStartsIsTheOneTheSettingNamesAtStartUp)
{
    // PreInitInstance reads the head named then; InitInstance takes that read only when
    // the setting still names the same file, and reads the file itself otherwise.
    const std::string first = m_files.Write("first.obj", kHeadObj);
    // This head has four vertices and the first has three, so the vertex count shows which file
    // was read.
    const std::string second =
        m_files.Write("second.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 1 1 0\nf 1 2 3\nf 2 4 3\n");
    struct Case
    {
        const char* name;
        std::string before; // the setting when PreInitInstance runs; empty: not set
        std::string after;  // the setting when InitInstance runs
        int vertices;       // of the head; 0: no head
    };
    // In the second case PreInitInstance reads the head with 3 vertices, the setting then changes,
    // and the head with 4 must be the one in place.
    const Case cases[] = {
        {"the same file", first, first, 3},
        {"another file since", first, second, 4},
        {"no setting then, one now", "", second, 4},
        {"a file that does not exist", m_files.File("missing.obj"), m_files.File("missing.obj"), 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TempDir profile;
        CProfile::SetFolder(profile.path().c_str());
        // For an empty path nothing is written, so the setting is missing rather than stored as
        // empty.
        if (!c.before.empty())
        {
            StoreFaceShapeName(c.before);
        }
        theApp.PreInitInstance();
        // The setting is changed between the two calls, at the point where an early read can
        // become out of date.
        StoreFaceShapeName(c.after);
        ASSERT_TRUE(theApp.InitInstance());
        ASSERT_EQ(theApp.m_pHeadMesh != nullptr, c.vertices > 0);
        EXPECT_EQ(g_headAtFrameCreation, theApp.m_pHeadMesh) << "in place before the frame";
        if (theApp.m_pHeadMesh)
        {
            EXPECT_EQ(theApp.m_pHeadMesh->m_nVertices, c.vertices);
            EXPECT_EQ(theApp.m_headPath, CString(c.after.c_str()));
        }
        theApp.ExitInstance();
        theApp.CloseAllDocumentsAndTemplates();
    }

    // A read that InitInstance never takes up (it stopped earlier, or never ran) is
    // waited for at exit, and its head is not kept.
    StoreFaceShapeName(first);
    theApp.PreInitInstance();
    theApp.ExitInstance();
    EXPECT_EQ(theApp.m_pHeadMesh, nullptr);
}

TEST_F(StartupTest, AProfileThatIsNotIniTextStartsWithoutAHead)
{
    // The garbage has to land in the very file the profile reads, so its name is cut from the full
    // path after the last slash.
    std::string ini = CProfile::GetFilePath().GetString();
    // The length of 12 is given because the text begins with a zero byte; without it the string
    // would end there and the file would be empty.
    m_profile.Write(ini.substr(ini.rfind('/') + 1), std::string("\x00\xff[System\n=\x01", 12));
    ASSERT_TRUE(theApp.InitInstance());
    EXPECT_EQ(theApp.m_pHeadMesh, nullptr);
    EXPECT_NE(theApp.m_pMainWnd, nullptr);
}

TEST_F(StartupTest, StartUpResetsWeightsAndDisplayMode)
{
    theApp.m_displayMode = 1;
    // No blend shape stands behind slot 5, so its weight has to be cleared by start-up itself and
    // not as part of releasing a shape.
    theApp.m_blendWeights[5] = 0.7f;
    ASSERT_TRUE(theApp.InitInstance());
    EXPECT_EQ(theApp.GetDisplayMode(), 0);
    EXPECT_EQ(theApp.m_blendWeights[5], 0.0f);
}

// Start-up accounts for the first initial update, File New for the second and File Open for the
// third. The document object stays the same throughout, and the model is not touched.
TEST_F(StartupTest, FileNewAndFileOpenKeepTheModelAndRunTheInitialUpdateAgain)
{
    std::string headPath = m_files.Write("head.obj", kHeadObj);
    StoreFaceShapeName(headPath);
    ASSERT_TRUE(theApp.InitInstance());
    CMesh* head = theApp.m_pHeadMesh;
    ASSERT_NE(head, nullptr);
    FillModel();
    CDocument* doc = Document();
    ASSERT_NE(doc, nullptr);

    Command(ID_FILE_NEW);
    EXPECT_EQ(g_initialUpdates, 2);
    EXPECT_EQ(Document(), doc) << "the one document is re-initialised";
    ExpectModelKept(head);

    // The content is plain text on purpose: the file becomes the document whatever it holds, and
    // it must read the same afterwards.
    std::string other = m_files.Write("notes.txt", "not a document at all");
    // The answer is queued before the command, since Command returns only after the file dialog
    // has closed. That also makes it sound to capture the locals by reference.
    CModalSeam::Queue(
        [&](CModalRun& run)
        {
            ASSERT_NE(run.FileDialog(), nullptr);
            EXPECT_TRUE(run.FileDialog()->IsOpenDialog());
            run.ChoosePath(other.c_str());
        });
    Command(ID_FILE_OPEN);
    EXPECT_EQ(CModalSeam::Pending(), 0);
    EXPECT_EQ(g_initialUpdates, 3);
    EXPECT_EQ(doc->GetTitle(), CString("notes.txt"));
    EXPECT_EQ(doc->GetPathName(), CString(other));
    EXPECT_EQ(MainFrame()->GetWindowText(), CString("notes.txt - Velmora"));
    EXPECT_EQ((*theApp.GetRecentFileList())[0], CString(other));
    EXPECT_EQ(ReadWholeFile(other), "not a document at all");
    ExpectModelKept(head);
    EXPECT_TRUE(CMessageBoxSeam::Take().empty());
}

// A failed open must leave no trace but one message: the same document with its old title, no
// entry in the recent files and no second initial update.
TEST_F(StartupTest, OpeningAFileThatCannotBeOpenedSaysSoAndKeepsTheDocument)
{
    ASSERT_TRUE(theApp.InitInstance());
    CDocument* doc = Document();
    std::string missing = m_files.File("gone.doc");
    EXPECT_EQ(theApp.OpenDocumentFile(missing.c_str()), nullptr);
    auto boxes = CMessageBoxSeam::Take();
    ASSERT_EQ(boxes.size(), 1u);
    // Find returns -1 when the text is not there. The message has to name both the file and the
    // reason.
    EXPECT_NE(boxes[0].m_text.Find("gone.doc"), -1) << boxes[0].m_text.GetString();
    EXPECT_NE(boxes[0].m_text.Find("does not exist"), -1) << boxes[0].m_text.GetString();
    EXPECT_EQ(Document(), doc);
    EXPECT_EQ(doc->GetTitle(), CString("Untitled"));
    EXPECT_EQ(theApp.GetRecentFileList()->GetCount(), 0);
    EXPECT_EQ(g_initialUpdates, 1);
}

TEST_F(StartupTest, ACommandLineFileThatCannotBeOpenedStartsWithANewDocument)
{
    // ProcessShellCommand is called here without InitInstance, so the template that start-up would
    // add is added by hand.
    theApp.AddDocTemplate(new CSingleDocTemplate(
        128, RUNTIME_CLASS(CVelmoraDoc), RUNTIME_CLASS(CMainFrame), RUNTIME_CLASS(CVelmoraView)));
    CCommandLineInfo info;
    AfxParseCommandLine(info, {CString(m_files.File("nope.doc"))});
    ASSERT_EQ(info.m_nShellCommand, CCommandLineInfo::FileOpen);
    // The command still succeeds: after one message about the file, start-up goes on with a new,
    // untitled document.
    EXPECT_TRUE(theApp.ProcessShellCommand(info));
    EXPECT_EQ(CMessageBoxSeam::Take().size(), 1u);
    ASSERT_NE(Document(), nullptr);
    EXPECT_EQ(Document()->GetTitle(), CString("Untitled"));

    // A readable file on the command line becomes the document.
    theApp.CloseAllDocumentsAndTemplates();
    // Closing everything also dropped the first template, so the second command needs a new one.
    theApp.AddDocTemplate(new CSingleDocTemplate(
        128, RUNTIME_CLASS(CVelmoraDoc), RUNTIME_CLASS(CMainFrame), RUNTIME_CLASS(CVelmoraView)));
    std::string file = m_files.Write("scene.doc", "x");
    CCommandLineInfo open;
    AfxParseCommandLine(open, {CString(file)});
    EXPECT_TRUE(theApp.ProcessShellCommand(open));
    ASSERT_NE(Document(), nullptr);
    EXPECT_EQ(Document()->GetTitle(), CString("scene.doc"));
}

// Saving writes no content of its own, as the empty file in the next test shows, so a save that
// did go through would wipe the user's text. The document is unmodified and has a path, so the
// command leaves the file alone.
TEST_F(StartupTest, SaveOfAnUnmodifiedDocumentOpenedFromAFileWritesNothing)
{
    ASSERT_TRUE(theApp.InitInstance());
    std::string file = m_files.Write("kept.doc", "what the user had");
    ASSERT_NE(theApp.OpenDocumentFile(file.c_str()), nullptr);
    Command(ID_FILE_SAVE);
    EXPECT_EQ(ReadWholeFile(file), "what the user had");
    EXPECT_EQ(CModalSeam::Take().size(), 0u) << "no dialog";
    EXPECT_TRUE(CMessageBoxSeam::Take().empty());
}

// A new document has no path yet, so Save goes through the dialog that asks for one and then takes
// its path and title from the answer.
TEST_F(StartupTest, SaveOfANewDocumentAsksForANameAndWritesAnEmptyFile)
{
    ASSERT_TRUE(theApp.InitInstance());
    std::string file = m_files.File("fresh.doc");
    CModalSeam::Queue(
        [&](CModalRun& run)
        {
            ASSERT_NE(run.FileDialog(), nullptr);
            EXPECT_FALSE(run.FileDialog()->IsOpenDialog());
            run.ChoosePath(file.c_str());
        });
    Command(ID_FILE_SAVE);
    EXPECT_EQ(CModalSeam::Pending(), 0);
    EXPECT_EQ(ReadWholeFile(file), "");
    EXPECT_EQ(Document()->GetPathName(), CString(file));
    EXPECT_EQ(Document()->GetTitle(), CString("fresh.doc"));
    EXPECT_TRUE(CMessageBoxSeam::Take().empty()) << "a new file is not asked about";
}

TEST_F(StartupTest, SaveAsAsksBeforeReplacingAnExistingFile)
{
    ASSERT_TRUE(theApp.InitInstance());
    std::string target = m_files.Write("other.doc", "precious");
    struct Case
    {
        const char* name;
        int answer;
        const char* content;
        const char* title;
    };
    // The order matters: No leaves the file and the title as they were, so the Yes case starts
    // from the same state. Yes comes last because it empties the file.
    const Case cases[] = {
        {"No keeps the file", IDNO, "precious", "Untitled"},
        {"Yes replaces it", IDYES, "", "other.doc"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The question about replacing the file comes up while the dialog is still running, so its
        // answer is queued before the command.
        CMessageBoxSeam::QueueAnswer(c.answer);
        CModalSeam::Queue(
            [&](CModalRun& run)
            {
                // ChoosePath reports false when the path was not accepted, as after No. The dialog
                // is then still open and has to be ended here for the command to return.
                if (!run.ChoosePath(target.c_str()))
                {
                    run.End(IDCANCEL); // the user gives up
                }
            });
        Command(ID_FILE_SAVE_AS);
        auto boxes = CMessageBoxSeam::Take();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_NE(boxes[0].m_text.Find("already exists"), -1);
        // The low four bits of the type hold the set of buttons and the icon sits above them: 0x34
        // & 0x0F gives 4, which is MB_YESNO.
        EXPECT_EQ(boxes[0].m_type & 0x0F, MB_YESNO);
        EXPECT_EQ(ReadWholeFile(target), c.content);
        EXPECT_EQ(Document()->GetTitle(), CString(c.title));
    }
}

// Nothing is carried out here: the update code only asks whether anyone handles the id.
// ID_APP_EXIT is asked midway, and the frame is still there for the ids after it.
TEST_F(StartupTest, CommandsOfTheFileMenuAreHandledAndEditCommandsAreNot)
{
    ASSERT_TRUE(theApp.InitInstance());
    struct Case
    {
        UINT id;
        bool handled;
    };
    const Case cases[] = {
        {ID_FILE_NEW, true},        {ID_FILE_OPEN, true},   {ID_FILE_SAVE, true},
        {ID_FILE_SAVE_AS, true},    {ID_APP_EXIT, true},    {ID_APP_ABOUT, true},
        {ID_EDIT_UNDO, false},      {ID_EDIT_CUT, false},   {ID_EDIT_COPY, false},
        {ID_EDIT_PASTE, false},     {ID_FILE_PRINT, false}, {ID_NEXT_PANE, false},
        {ID_FILE_MRU_FILE1, false}, // the list is empty
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(MainFrame()->OnCmdMsg(c.id, CN_UPDATE_COMMAND_UI) != FALSE, c.handled) << c.id;
    }
}

TEST_F(StartupTest, ExitClosesTheFrameAndEndsTheLoop)
{
    ASSERT_TRUE(theApp.InitInstance());
    // An earlier quit request is cleared first, so the one found below can only come from the Exit
    // command.
    AfxResetQuitRequest();
    Command(ID_APP_EXIT);
    EXPECT_EQ(theApp.m_pMainWnd, nullptr);
    // The code starts at -1, so the 0 expected below must have been written by AfxQuitRequested.
    int code = -1;
    EXPECT_TRUE(AfxQuitRequested(&code));
    EXPECT_EQ(code, 0);
    QApplication::processEvents();
}

TEST_F(StartupTest, AboutRunsTheAboutTemplate)
{
    ASSERT_TRUE(theApp.InitInstance());
    CModalSeam::Queue(
        [](CModalRun& run)
        {
            ASSERT_NE(run.Dialog(), nullptr);
            // The template's id identifies the dialog while it runs; its caption and result are
            // checked afterwards from the record that Take hands over.
            EXPECT_EQ(run.Dialog()->GetTemplateId(), 100u);
            run.Click(IDOK);
        });
    Command(ID_APP_ABOUT);
    auto runs = CModalSeam::Take();
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].m_caption, CString("About Velmora"));
    EXPECT_EQ(runs[0].m_result, IDOK);
}
