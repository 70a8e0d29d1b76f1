#include "AboutDlg.h"

#include "GLContext.h"
#include "OpenGLWnd.h"
#include "Resource.h"
#include "WinApp.h"

IMPLEMENT_DYNCREATE_ROOT(CAboutDlg)

CAboutDlg::CAboutDlg() : CDialog(IDD_ABOUTBOX) {}

void CAboutDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_WHO, m_who);
    DDX_Text(pDX, IDC_WHICH, m_which);
    DDX_Text(pDX, IDC_VERSION, m_version);
    DDX_Text(pDX, IDC_EXTENSIONS, m_extensions);
}

BOOL CAboutDlg::OnInitDialog()
{
    // The head window owns the program's one context; without it, whatever context is
    // current answers, and with none the fields stay empty.
    CWnd* mainWnd = AfxGetMainWnd();
    auto* headWnd =
        dynamic_cast<COpenGLWnd*>(mainWnd ? mainWnd->GetDlgItem(IDC_SEL_WINDOW) : nullptr);
    if (headWnd && headWnd->m_hRC)
    {
        wglMakeCurrent(headWnd->m_hDC, headWnd->m_hRC);
    }
    if (wglGetCurrentContext())
    {
        COpenGLWnd::GetGLInfo(m_who, m_which, m_version, m_extensions);
    }
    CDialog::OnInitDialog();
    return TRUE;
}
