// CWinApp: the application object over QApplication. One instance exists; the
// program's main() hands control to AfxWinMain, which runs InitInstance, the
// message loop and ExitInstance in the framework's order.
#pragma once

#include "CString.h"
#include "Messages.h"
#include "Wnd.h"

#include <memory>
#include <vector>

class CDocTemplate;
class CCommandLineInfo;
class CRecentFileList;

class CWinApp
{
public:
    explicit CWinApp(LPCTSTR appName = nullptr);
    CWinApp(const CWinApp&) = delete;
    CWinApp& operator=(const CWinApp&) = delete;
    virtual ~CWinApp();

    virtual BOOL InitInstance();
    virtual int ExitInstance();
    virtual int Run();
    // Command routing ends here, after the frame and the active view.
    virtual BOOL OnCmdMsg(UINT id, int code);

    // Profile (section/entry strings in the per-user INI file).
    CString GetProfileString(LPCTSTR section, LPCTSTR entry, LPCTSTR def = nullptr);
    BOOL WriteProfileString(LPCTSTR section, LPCTSTR entry, LPCTSTR value);
    int GetProfileInt(LPCTSTR section, LPCTSTR entry, int def);
    BOOL WriteProfileInt(LPCTSTR section, LPCTSTR entry, int value);

    void LoadStdProfileSettings(UINT maxMRU = 4);
    void AddDocTemplate(CDocTemplate* docTemplate);
    void ParseCommandLine(CCommandLineInfo& info);
    BOOL ProcessShellCommand(CCommandLineInfo& info);
    void AddToRecentFileList(LPCTSTR path);

    void OnFileNew();
    void OnFileOpen();

    CWnd* m_pMainWnd = nullptr;
    CString m_pszAppName;
    CString m_pszExeName;
    int m_nCmdShow = SW_SHOWNORMAL;

protected:
    std::vector<std::unique_ptr<CDocTemplate>> m_templates;
    std::unique_ptr<CRecentFileList> m_pRecentFileList;
};

CWinApp* AfxGetApp();
CWnd* AfxGetMainWnd();
// The program's entry: QApplication, InitInstance, the loop, ExitInstance.
int AfxWinMain(int argc, char** argv);

// Platform start-up calls that have no work to do here; they report success.
BOOL AfxSocketInit(void* data = nullptr);
void AfxEnableControlContainer();
