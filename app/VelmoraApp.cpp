// The application object: construction, start-up, shut-down and its message map.
#include "VelmoraApp.h"

#include "BlendShape.h"
#include "CMesh.h"
#include "CObjReader.h"
#include "Cluster.h"
#include "CommandIds.h"
#include "CommandLine.h"
#include "CommandMap.h"
#include "CommonDialogs.h"
#include "Dialog.h"
#include "DocTemplate.h"
#include "FrameWnd.h"
#include "GLContext.h"
#include "MessageBox.h"
#include "ReadSummary.h"
#include "Resource.h"
#include "VelmoraDoc.h"
#include "VelmoraResources.h"

#include <atomic>
#include <memory>
#include <system_error>
#include <thread>

// The head named by the setting, read on a thread of its own while the user-interface
// services start.
struct CVelmoraApp::CHeadRead
{
    CObjReader* m_pReader = new CObjReader;
    CString m_name;
    std::atomic<bool> m_bDone{false};
    std::thread m_thread;
};

CVelmoraApp theApp;

CVelmoraApp::CVelmoraApp()
    : CWinApp(), m_blendShapes(), m_clusters(), m_pCurrentCluster(nullptr), m_displayMode(0),
      m_pHeadMesh(nullptr), m_pHeadRead(nullptr)
{
    SetProgramName("velmora", "VELMORA_PROFILE_DIR");
    m_desktopFileName = VELMORA_DESKTOP_ID;
    ResetModel();
}

BOOL CVelmoraApp::InitInstance()
{
    VelmoraRegisterResources();

    if (!AfxSocketInit())
    {
        AfxMessageBox(IDP_SOCKETS_INIT_FAILED, MB_OK);
        return FALSE;
    }
    AfxEnableControlContainer();
    Enable3dControls();
    LoadStdProfileSettings(4);

    // The read PreInitInstance began serves when it was of the file the setting names
    // now; otherwise the file is read here.
    CString faceShapeName = ReadFaceShapeName();
    CString readName;
    CString headReadText;
    // While the head is still being read the main thread would only wait: it readies
    // OpenGL for the head view meanwhile.
    if (m_pHeadRead && !m_pHeadRead->m_bDone.load(std::memory_order_acquire))
    {
        GLWarmUp();
    }
    CObjReader* reader = TakeHeadRead(readName);
    if (reader && readName != faceShapeName)
    {
        delete reader->Detach();
        delete reader;
        reader = nullptr;
    }
    if (!faceShapeName.IsEmpty())
    {
        if (!reader)
        {
            reader = new CObjReader;
            reader->Load(faceShapeName);
        }
        m_pHeadMesh = reader->Detach();
        m_headPath = m_pHeadMesh ? faceShapeName : CString();
        // What was read is told as after Face shape, once the frame shows; a head that
        // could not be read at all starts silently.
        if (m_pHeadMesh)
        {
            headReadText = HeadReadText(faceShapeName, *reader, *m_pHeadMesh);
        }
    }
    delete reader;

    // The frame and the view live in the user-interface library above this one: the
    // program links them in; without them the template uses the plain frame and view.
    AddDocTemplate(new CSingleDocTemplate(IDR_MAINFRAME, RUNTIME_CLASS(CVelmoraDoc),
                                          AfxFindRuntimeClass("CMainFrame"),
                                          AfxFindRuntimeClass("CVelmoraView")));

    CCommandLineInfo cmdInfo;
    ParseCommandLine(cmdInfo);
    if (!ProcessShellCommand(cmdInfo))
    {
        return FALSE;
    }

    m_displayMode = 0;
    for (float& weight : m_blendWeights)
    {
        weight = 0.0f;
    }

    m_pMainWnd->ShowWindow(SW_SHOW);
    m_pMainWnd->UpdateWindow();
    if (auto* frame = dynamic_cast<CFrameWnd*>(m_pMainWnd); frame && !headReadText.IsEmpty())
    {
        frame->SetMessageText(headReadText);
    }
    return TRUE;
}

void CVelmoraApp::PreInitInstance()
{
    if (m_pHeadRead)
    {
        return;
    }
    const CString faceShapeName = ReadFaceShapeName();
    if (faceShapeName.IsEmpty())
    {
        return;
    }
    // Nothing else touches the reader until TakeHeadRead has joined the thread.
    m_pHeadRead = new CHeadRead;
    m_pHeadRead->m_name = faceShapeName;
    CHeadRead* read = m_pHeadRead;
    try
    {
        m_pHeadRead->m_thread = std::thread(
            [read]
            {
                read->m_pReader->Load(read->m_name);
                read->m_bDone.store(true, std::memory_order_release);
            });
    }
    catch (const std::system_error&)
    {
        // No thread to be had: InitInstance reads the head itself, as without this.
        delete m_pHeadRead->m_pReader;
        delete m_pHeadRead;
        m_pHeadRead = nullptr;
    }
}

CObjReader* CVelmoraApp::TakeHeadRead(CString& name)
{
    if (!m_pHeadRead)
    {
        return nullptr;
    }
    m_pHeadRead->m_thread.join();
    CObjReader* reader = m_pHeadRead->m_pReader;
    name = m_pHeadRead->m_name;
    delete m_pHeadRead;
    m_pHeadRead = nullptr;
    return reader;
}

int CVelmoraApp::ExitInstance()
{
    // A read InitInstance never took up (it failed before) is waited for and dropped.
    CString name;
    if (CObjReader* reader = TakeHeadRead(name))
    {
        delete reader->Detach();
        delete reader;
    }
    ReleaseModel();
    return CWinApp::ExitInstance();
}

BOOL CVelmoraApp::OnCmdMsg(UINT id, int code)
{
    static const CCommandMap<CVelmoraApp> kCommands = {
        {ID_APP_ABOUT, &CVelmoraApp::OnAppAbout},
        {ID_FILE_NEW, &CWinApp::OnFileNew},
        {ID_FILE_OPEN, &CWinApp::OnFileOpen},
    };
    return kCommands.Dispatch(*this, id, code) || CWinApp::OnCmdMsg(id, code);
}

BOOL CVelmoraApp::DoPromptFileName(CString& fileName, UINT /*titleId*/, DWORD flags,
                                   BOOL openFileDialog, CDocTemplate* /*docTemplate*/)
{
    // The document string names no filter or extension: the framework's all-files
    // filter is the only one.
    if (!openFileDialog)
    {
        flags |= OFN_OVERWRITEPROMPT;
    }
    // The name alone is suggested: the folder is the one every file dialog starts in.
    const int slash = fileName.ReverseFind('/');
    const CString name = slash >= 0 ? fileName.Mid(slash + 1) : fileName;
    CFileDialog dialog(openFileDialog, nullptr, name.IsEmpty() ? nullptr : name.GetString(),
                       flags, "All Files (*.*)|*.*||", m_pMainWnd);
    dialog.m_ofn.lpstrInitialDir = FileDialogFolder(EFileKind::Document);
    if (dialog.DoModal() != IDOK)
    {
        return FALSE;
    }
    fileName = dialog.GetPathName();
    RememberFileFolder(EFileKind::Document, fileName);
    return TRUE;
}

void CVelmoraApp::OnAppAbout()
{
    // The About box lives in the user-interface library; without it, its template alone.
    std::unique_ptr<CDialog> aboutDlg;
    if (const CRuntimeClass* rc = AfxFindRuntimeClass("CAboutDlg"))
    {
        CWnd* wnd = rc->CreateObjectAs<CWnd>();
        aboutDlg.reset(dynamic_cast<CDialog*>(wnd));
        if (!aboutDlg)
        {
            delete wnd;
        }
    }
    if (!aboutDlg)
    {
        aboutDlg = std::make_unique<CDialog>(IDD_ABOUTBOX);
    }
    aboutDlg->DoModal();
}
