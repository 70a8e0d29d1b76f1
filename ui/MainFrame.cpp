/*
 * Builds the frame's bars and supplies the check marks of two View items. OnCreate makes the
 * toolbar and the dialog bar before the rebar that takes them as bands, then the status bar, and
 * ends with -1 at the first step that fails. GetCommandState reads both marks from the active
 * view, so the frame keeps no copy of either setting.
 */
#include "MainFrame.h"

#include "CommandIds.h"
#include "Resource.h"
#include "VelmoraView.h"

#include <iterator>

IMPLEMENT_DYNCREATE(CMainFrame, CFrameWnd)

namespace
{
const UINT kIndicators[] = {
    ID_SEPARATOR, // the message pane
    ID_INDICATOR_CAPS,
    ID_INDICATOR_NUM,
    ID_INDICATOR_SCRL,
};
} // namespace

CMainFrame::CMainFrame() = default;

CMainFrame::~CMainFrame()
{
    // The bars are members: the window goes while they still exist.
    if (IsWindow())
    {
        DestroyWindow();
    }
}

BOOL CMainFrame::PreCreateWindow(CREATESTRUCT& cs)
{
    return CFrameWnd::PreCreateWindow(cs);
}

int CMainFrame::OnCreate(LPCREATESTRUCT createStruct)
{
    if (CFrameWnd::OnCreate(createStruct) == -1)
    {
        return -1;
    }
    if (!m_wndToolBar.CreateEx(this, TBSTYLE_FLAT, WS_CHILD | WS_VISIBLE | CBRS_ALIGN_TOP,
                               CRect(0, 0, 0, 0), AFX_IDW_TOOLBAR))
    {
        return -1;
    }
    if (!m_wndToolBar.LoadToolBar(IDR_MAINFRAME))
    {
        return -1;
    }
    if (!m_wndDlgBar.Create(this, IDR_MAINFRAME, CBRS_ALIGN_TOP, AFX_IDW_DIALOGBAR))
    {
        return -1;
    }
    if (!m_wndReBar.Create(this, RBS_BANDBORDERS,
                           WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | CBRS_TOP,
                           AFX_IDW_REBAR))
    {
        return -1;
    }
    // AddBar gets the addresses of member bars, so both must have been created by now. The toolbar
    // becomes the first band, the dialog bar the second.
    if (!m_wndReBar.AddBar(&m_wndToolBar, nullptr, nullptr, RBBS_GRIPPERALWAYS | RBBS_FIXEDBMP))
    {
        return -1;
    }
    if (!m_wndReBar.AddBar(&m_wndDlgBar, nullptr, nullptr, RBBS_GRIPPERALWAYS | RBBS_FIXEDBMP))
    {
        return -1;
    }
    if (!m_wndStatusBar.Create(this, WS_CHILD | WS_VISIBLE | CBRS_BOTTOM, AFX_IDW_STATUS_BAR))
    {
        return -1;
    }
    // The count comes from the array itself, so a further indicator needs a change only in
    // kIndicators.
    if (!m_wndStatusBar.SetIndicators(kIndicators,
                                      static_cast<int>(std::size(kIndicators))))
    {
        return -1;
    }
    // The flags are or-ed into the present style; setting them alone would drop the alignment
    // given at creation.
    m_wndToolBar.SetBarStyle(m_wndToolBar.GetBarStyle() | CBRS_TOOLTIPS | CBRS_FLYBY);
    return 0;
}

void CMainFrame::GetCommandState(UINT id, BOOL& enabled, int& check)
{
    CFrameWnd::GetCommandState(id, enabled, check);
    if (id == ID_VIEW_CLUSTER_COLORS)
    {
        // With no active view, or one of another class, the base class's answer for check stands.
        if (auto* view = dynamic_cast<CVelmoraView*>(GetActiveView()))
        {
            check = view->m_selWnd.m_bClusterColors ? 1 : 0;
        }
    }
    if (id == ID_VIEW_HEAD_FILLS)
    {
        if (auto* view = dynamic_cast<CVelmoraView*>(GetActiveView()))
        {
            check = view->m_bHeadViewFills ? 1 : 0;
        }
    }
}
