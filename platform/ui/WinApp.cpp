/*
 * Carries a program from its entry point to its exit code around one application object.
 * AfxWinMain checks for a display, creates the QApplication, calls InitInstance, turns the message
 * loop through Run and closes the documents while Qt is still alive. Opening and creating
 * documents both go to the first registered template, whether the request comes from the command
 * line, a dialog or the recent file list. g_pApp makes the application reachable from everywhere,
 * and m_pMainWnd tells the start-up and exit code whether there is a window to work with.
 */
#include "WinApp.h"

#include "CommandIds.h"
#include "CommandLine.h"
#include "CommandMap.h"
#include "CommonDialogs.h"
#include "DocTemplate.h"
#include "Document.h"
#include "FrameWnd.h"
#include "MessageBox.h"
#include "Profile.h"
#include "QtText_p.h"
#include "Resources.h"
#include "TestHooks.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QStringList>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#ifdef VELMORA_HAVE_X11
#include <X11/Xlib.h>
#endif

namespace
{
// Set by the constructor and cleared by the destructor; null outside the application object's
// lifetime, which AfxGetMainWnd allows for.
CWinApp* g_pApp = nullptr;

// A variable set to an empty string counts as not set.
bool IsSet(const char* name)
{
    const char* value = std::getenv(name);
    return value && *value;
}
} // namespace

// Returns the reason why the program cannot show a window, or an empty string when none was found.
// Empty does not prove that Qt will start: where the choice of platform is not X11, the matter is
// left to Qt.
CString AfxWhyNoDisplay(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
    {
        if (std::strcmp(argv[i], "-platform") == 0)
        {
            return CString(); // a platform of the user's choice: Qt tells
        }
    }
    // Only Qt's X11 platform, the one it takes when none is named, is checked here.
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    // Only the first three characters are compared, so a value with options after the name, such
    // as "xcb:name=value", is still checked, while "offscreen" returns here.
    if (platform && *platform && std::strncmp(platform, "xcb", 3) != 0)
    {
        return CString();
    }
    if (!IsSet("DISPLAY"))
    {
        // Wayland stands in for a missing DISPLAY only while QT_QPA_PLATFORM is not set at all;
        // with xcb named, DISPLAY is required.
        if (!platform && IsSet("WAYLAND_DISPLAY"))
        {
            return CString();
        }
        return CString("no display to show the window on: DISPLAY is not set");
    }
#ifdef VELMORA_HAVE_X11
    if (Display* display = XOpenDisplay(nullptr))
    {
        // The connection was only a trial; it is closed at once, as Qt opens its own.
        XCloseDisplay(display);
        return CString();
    }
    // getenv cannot return null here, because IsSet has already found a value in DISPLAY.
    return CString("cannot reach the display named by DISPLAY (") + std::getenv("DISPLAY") + ")";
#else
    return CString();
#endif
}

CWinApp::CWinApp(LPCTSTR appName)
{
    g_pApp = this;
    if (appName)
    {
        m_pszAppName = appName;
        AfxSetAppName(m_pszAppName);
    }
}

void CWinApp::SetProgramName(LPCTSTR name, LPCTSTR profileFolderVariable)
{
    m_pszExeName = name;
    CProfile::SetProgramDefaults(m_pszExeName, CString(profileFolderVariable));
}

CWinApp::~CWinApp()
{
    // The templates go while g_pApp still points here, so code that runs as they are released can
    // still call AfxGetApp.
    m_templates.clear();
    // If another application object was constructed later, g_pApp names that one and must stay.
    if (g_pApp == this)
    {
        g_pApp = nullptr;
    }
}

CWinApp* AfxGetApp()
{
    return g_pApp;
}

CWnd* AfxGetMainWnd()
{
    return g_pApp ? g_pApp->m_pMainWnd : nullptr;
}

BOOL CWinApp::InitInstance()
{
    return TRUE;
}

int CWinApp::ExitInstance()
{
    return m_nExitCode;
}

int CWinApp::Run()
{
    // Without a Qt application there is no loop to turn, and Run goes straight to ExitInstance.
    if (QCoreApplication::instance())
    {
        m_nExitCode = AfxRunMessageLoop();
    }
    return ExitInstance();
}

BOOL CWinApp::OnCmdMsg(UINT id, int code)
{
    static const CCommandMap<CWinApp> kCommands = {
        {ID_APP_EXIT, &CWinApp::OnAppExit},
        {ID_FILE_MRU_FILE1, ID_FILE_MRU_LAST,
         [](CWinApp& app, UINT recent) { app.OnOpenRecentFile(recent); },
         [](const CWinApp& app, UINT recent) -> BOOL
         {
             // Decides whether a recent-file command is enabled. With 2 entries in the list, the
             // third id gives index 2, and 2 < 2 is false.
             int index = static_cast<int>(recent - ID_FILE_MRU_FILE1);
             return app.m_pRecentFileList && index < app.m_pRecentFileList->GetCount();
         }},
    };
    return kCommands.Dispatch(*this, id, code);
}

CString CWinApp::GetProfileString(LPCTSTR section, LPCTSTR entry, LPCTSTR def)
{
    return CProfile::GetProfileString(section, entry, def);
}

BOOL CWinApp::WriteProfileString(LPCTSTR section, LPCTSTR entry, LPCTSTR value)
{
    return CProfile::WriteProfileString(section, entry, value);
}

void CWinApp::LoadStdProfileSettings(UINT maxMRU)
{
    // Zero means no recent file list: the null pointer is the state that the other methods test
    // before they touch the list.
    if (maxMRU == 0)
    {
        m_pRecentFileList.reset();
        return;
    }
    // The size is capped at the number of command ids reserved for recent files, so every entry
    // has an id of its own within the range.
    int size = static_cast<int>(std::min<UINT>(maxMRU, ID_FILE_MRU_LAST - ID_FILE_MRU_FILE1 + 1));
    m_pRecentFileList =
        std::make_unique<CRecentFileList>(ID_FILE_MRU_FILE1, "Recent File List", "File%d", size);
    m_pRecentFileList->ReadList();
}

void CWinApp::AddDocTemplate(CDocTemplate* docTemplate)
{
    if (docTemplate)
    {
        // Order matters: OpenDocumentFile and OnFileNew use the template that was added first.
        m_templates.emplace_back(docTemplate);
    }
}

void CWinApp::ParseCommandLine(CCommandLineInfo& info)
{
    if (!QCoreApplication::instance())
    {
        return;
    }
    std::vector<CString> args;
    const QStringList all = QCoreApplication::arguments();
    // Starts at 1 because argument 0 is the program's own name.
    for (qsizetype i = 1; i < all.size(); ++i)
    {
        args.push_back(FromQString(all[i]));
    }
    AfxParseCommandLine(info, args);
}

BOOL CWinApp::ProcessShellCommand(CCommandLineInfo& info)
{
    switch (info.m_nShellCommand)
    {
    case CCommandLineInfo::FileOpen:
        if (OpenDocumentFile(info.m_strFileName))
        {
            break;
        }
        // The file could not be opened (its message has been shown): start with a new
        // document rather than not at all.
        [[fallthrough]];
    case CCommandLineInfo::FileNew:
        // The command route gets the first chance, so that a handler for File New can take over;
        // OnFileNew runs directly only if nothing handled it.
        if (!OnCmdMsg(ID_FILE_NEW, CN_COMMAND))
        {
            OnFileNew();
        }
        break;
    default:
        break;
    }
    // Success is judged by the main window, not by the document: start-up has failed if no window
    // exists, unless the command line asked for nothing to be opened.
    return m_pMainWnd != nullptr || info.m_nShellCommand == CCommandLineInfo::FileNothing;
}

void CWinApp::AddToRecentFileList(LPCTSTR path)
{
    if (m_pRecentFileList && path && *path)
    {
        m_pRecentFileList->Add(path);
    }
}

CDocument* CWinApp::OpenDocumentFile(LPCTSTR path)
{
    if (m_templates.empty())
    {
        return nullptr;
    }
    return m_templates.front()->OpenDocumentFile(path);
}

void CWinApp::OnFileNew()
{
    if (m_templates.empty())
    {
        return;
    }
    // A null path asks the template for a new, empty document.
    m_templates.front()->OpenDocumentFile(nullptr);
}

void CWinApp::OnFileOpen()
{
    CString fileName;
    if (!DoPromptFileName(fileName, 0, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST, TRUE, nullptr))
    {
        return;
    }
    OpenDocumentFile(fileName);
}

void CWinApp::OnAppExit()
{
    // A frame is closed through its own OnClose. A main window of another kind is destroyed here,
    // and the quit has to be posted here as well.
    if (auto* frame = dynamic_cast<CFrameWnd*>(m_pMainWnd))
    {
        frame->OnClose();
    }
    else if (m_pMainWnd)
    {
        m_pMainWnd->DestroyWindow();
        m_pMainWnd = nullptr;
        PostQuitMessage(0);
    }
}

BOOL CWinApp::OnOpenRecentFile(UINT id)
{
    if (!m_pRecentFileList)
    {
        return FALSE;
    }
    // An id below the range wraps in the unsigned subtraction and turns negative in the cast: one
    // below the first id gives -1, which the check rejects.
    int index = static_cast<int>(id - ID_FILE_MRU_FILE1);
    if (index < 0 || index >= m_pRecentFileList->GetCount())
    {
        return FALSE;
    }
    // A copy of the path is kept, and a failed entry is looked up again by its text, so the
    // removal does not rely on the index still naming the same entry.
    CString path = (*m_pRecentFileList)[index];
    if (!OpenDocumentFile(path))
    {
        // The entry cannot be opened any more: it leaves the list.
        for (int i = 0; i < m_pRecentFileList->GetCount(); ++i)
        {
            if ((*m_pRecentFileList)[i] == path)
            {
                m_pRecentFileList->Remove(i);
                break;
            }
        }
    }
    // TRUE even when the file did not open: the id was valid and the command has been dealt with.
    return TRUE;
}

// fileName works both ways: a name in it is offered as the starting choice, and it is overwritten
// only when the user accepts. After a cancel it is unchanged.
BOOL CWinApp::DoPromptFileName(CString& fileName, UINT /*titleId*/, DWORD flags,
                               BOOL openFileDialog, CDocTemplate* /*docTemplate*/)
{
    // The document string names no filter or extension: the framework's all-files
    // filter is the only one.
    if (!openFileDialog)
    {
        flags |= OFN_OVERWRITEPROMPT;
    }
    CFileDialog dialog(openFileDialog, nullptr, fileName.IsEmpty() ? nullptr : fileName.GetString(),
                       flags, "All Files (*.*)|*.*||", m_pMainWnd);
    if (dialog.DoModal() != IDOK)
    {
        return FALSE;
    }
    fileName = dialog.GetPathName();
    return TRUE;
}

HICON CWinApp::LoadIcon(UINT id) const
{
    return AfxLoadIcon(id);
}

void CWinApp::CloseAllDocumentsAndTemplates()
{
    // Past the loop: closing the main frame now must not ask for another quit.
    m_pMainWnd = nullptr;
    for (auto& t : m_templates)
    {
        t->CloseAllDocuments(TRUE);
    }
    // The templates are released only after each has closed its documents.
    m_templates.clear();
    if (QCoreApplication::instance())
    {
        // Windows destroyed inside their own events were deleted later: do it now.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

int AfxWinMain(CWinApp& application, int argc, char** argv)
{
    CWinApp* app = &application;
    // Without a display Qt would print a paragraph about its plugins and abort.
    CString noDisplay = AfxWhyNoDisplay(argc, argv);
    if (!noDisplay.IsEmpty())
    {
        // Keeps what follows the last slash, so "/usr/bin/tool" is reported as "tool".
        const char* slash = argc > 0 ? std::strrchr(argv[0], '/') : nullptr;
        std::fprintf(stderr, "%s: %s\n",
                     argc > 0 ? (slash ? slash + 1 : argv[0]) : app->m_pszExeName.GetString(),
                     noDisplay.GetString());
        return 1;
    }
    // Runs before any Qt application exists, so an override cannot create widgets; the desktop
    // file name is read only afterwards and can still be set here.
    app->PreInitInstance();
    // A local object, destroyed when this function returns; all windows must be gone by then,
    // which is why the clean-up call comes before the return on both paths.
    QApplication qapp(argc, argv);
    // Only closing the main frame ends the program.
    QApplication::setQuitOnLastWindowClosed(false);
    if (!app->m_desktopFileName.IsEmpty())
    {
        QGuiApplication::setDesktopFileName(ToQString(app->m_desktopFileName));
    }
    AfxResetQuitRequest();
    AfxInstallTestHooks();

    int result = 0;
    if (!app->InitInstance())
    {
        if (app->m_pMainWnd && app->m_pMainWnd->IsWindow())
        {
            app->m_pMainWnd->DestroyWindow();
        }
        app->m_pMainWnd = nullptr;
        // Set before ExitInstance, whose default returns this value; an override can still choose
        // another exit code.
        app->m_nExitCode = 1;
        result = app->ExitInstance();
    }
    else
    {
        result = app->Run();
    }
    app->CloseAllDocumentsAndTemplates();
    return result;
}

BOOL AfxSocketInit(void* /*data*/)
{
    return TRUE;
}

void AfxEnableControlContainer() {}
