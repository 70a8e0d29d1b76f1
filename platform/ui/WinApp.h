// CWinApp: the application object over QApplication. One instance exists; the
// program's main() hands control to AfxWinMain, which runs InitInstance, the
// message loop and ExitInstance in the framework's order.
//
// AfxWinMain: the QApplication is made first; InitInstance returning FALSE destroys
// any main window, runs ExitInstance and ends with exit status 1; otherwise Run
// turns the event loop until the main frame is closed and returns ExitInstance's
// result, which becomes the exit status. Frames and documents are torn down after
// ExitInstance, before the QApplication goes.
//
// The profile is an INI file named after the executable (CProfile); the recent-file
// list of LoadStdProfileSettings lives in its section "Recent File List".
#pragma once

#include "String.h"
#include "Messages.h"
#include "Wnd.h"

#include <memory>
#include <vector>

class CDocTemplate;
class CDocument;
class CCommandLineInfo;
class CRecentFileList;
struct HICON__;
using HICON = HICON__*;

class CWinApp
{
public:
    explicit CWinApp(LPCTSTR appName = nullptr);
    CWinApp(const CWinApp&) = delete;
    CWinApp& operator=(const CWinApp&) = delete;
    virtual ~CWinApp();

    // Called by AfxWinMain before the user-interface services start (no QApplication
    // yet, no window): work that needs neither, such as reading a file, can begin here
    // and be taken up in InitInstance. Only the profile and plain files may be used.
    virtual void PreInitInstance() {}
    virtual BOOL InitInstance();
    // Returns the exit code the message loop ended with.
    virtual int ExitInstance();
    // The event loop, then ExitInstance; returns ExitInstance's result.
    virtual int Run();
    // Command routing ends here, after the frame and the active view: Exit and the
    // recent files. An application's own map comes first in its override.
    virtual BOOL OnCmdMsg(UINT id, int code);

    // Profile (section/entry strings in the per-user INI file).
    CString GetProfileString(LPCTSTR section, LPCTSTR entry, LPCTSTR def = nullptr);
    BOOL WriteProfileString(LPCTSTR section, LPCTSTR entry, LPCTSTR value);

    void LoadStdProfileSettings(UINT maxMRU = 4);
    // The application takes ownership.
    void AddDocTemplate(CDocTemplate* docTemplate);
    // Fills info from the program's arguments (the QApplication's, without Qt's own).
    void ParseCommandLine(CCommandLineInfo& info);
    BOOL ProcessShellCommand(CCommandLineInfo& info);
    void AddToRecentFileList(LPCTSTR path);
    CRecentFileList* GetRecentFileList() const { return m_pRecentFileList.get(); }
    virtual CDocument* OpenDocumentFile(LPCTSTR path);
    // Asks for a file name with the file dialog (open, or save, which asks before
    // replacing a file); flags are CFileDialog's. FALSE when the user cancels.
    virtual BOOL DoPromptFileName(CString& fileName, UINT titleId, DWORD flags, BOOL openFileDialog,
                                  CDocTemplate* docTemplate);
    HICON LoadIcon(UINT id) const;
    // Gives the layer the program's name (m_pszExeName) and the environment variable
    // that names the profile's folder (see CProfile::SetProgramDefaults); the application
    // calls it from its constructor.
    void SetProgramName(LPCTSTR name, LPCTSTR profileFolderVariable);
    BOOL Enable3dControls() { return TRUE; }

    void OnFileNew();
    void OnFileOpen();
    void OnAppExit();
    BOOL OnOpenRecentFile(UINT id);

    // Destroys the frames and documents: AfxWinMain calls it after ExitInstance; a
    // test that ran InitInstance itself calls it to end.
    void CloseAllDocumentsAndTemplates();
    // The exit code the loop ended with (PostQuitMessage's), ExitInstance's default.
    int m_nExitCode = 0;

    CWnd* m_pMainWnd = nullptr;
    CString m_pszAppName;
    // The program's own name, as its executable is called: the name of
    // a start-up error's line when there is no argv[0] and the profile's when no
    // executable's name is known. Set with SetProgramName.
    CString m_pszExeName;
    // The name of the application's desktop entry without ".desktop", which AfxWinMain
    // gives the desktop so that it matches the windows with the entry (and its icon);
    // empty: none is given.
    CString m_desktopFileName;
    int m_nCmdShow = SW_SHOWNORMAL;

protected:
    std::vector<std::unique_ptr<CDocTemplate>> m_templates;
    std::unique_ptr<CRecentFileList> m_pRecentFileList;
};

CWinApp* AfxGetApp();
CWnd* AfxGetMainWnd();
// The program's entry: QApplication, InitInstance, the loop, ExitInstance. Naming the
// application object also links it in when it lives in a library. Without a display
// that can be reached, AfxWinMain prints the reason in one line on stderr and returns 1
// before any window is made.
int AfxWinMain(CWinApp& app, int argc, char** argv);
// Why no window could be shown, in a few words naming DISPLAY; empty when a display can
// be reached, or when the platform Qt is told to use is not its X11 one (Qt judges).
CString AfxWhyNoDisplay(int argc, char** argv);

// Platform start-up calls that have no work to do here; they report success.
BOOL AfxSocketInit(void* data = nullptr);
void AfxEnableControlContainer();
