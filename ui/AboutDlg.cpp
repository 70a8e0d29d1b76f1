#include "AboutDlg.h"

#include "GLContext.h"
#include "OpenGLWnd.h"
#include "Resource.h"
#include "WinApp.h"

#include <GL/gl.h>

IMPLEMENT_DYNCREATE_ROOT(CAboutDlg)

namespace
{
CString GLText(GLenum name)
{
    const GLubyte* text = glGetString(name);
    return CString(text ? reinterpret_cast<const char*>(text) : "");
}
} // namespace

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
        headWnd->GetGLInfo(m_who, m_which, m_version, m_extensions);
    }
    else if (wglGetCurrentContext())
    {
        m_who = GLText(GL_VENDOR);
        m_which = GLText(GL_RENDERER);
        m_version = GLText(GL_VERSION);
        m_extensions = GLText(GL_EXTENSIONS);
    }
    CDialog::OnInitDialog();
    return TRUE;
}
