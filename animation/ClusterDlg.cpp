/*
 * Edits copies of a name and a colour, so the caller's cluster changes only if the caller copies
 * them back.
 */
#include "ClusterDlg.h"

#include "CommandMap.h"
#include "CommonDialogs.h"
#include "Dc.h"
#include "Resource.h"

CClusterDlg::CClusterDlg(CWnd* parent) : CDialog(IDD_CLUSTER, parent) {}

void CClusterDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_CLUSTER_NAME, m_name);
}

BOOL CClusterDlg::OnCmdMsg(UINT id, int code)
{
    static const CCommandMap<CClusterDlg> kCommands = {
        {IDC_CLUSTER_CHANGE_COLOR, &CClusterDlg::OnChangeColor},
    };
    // Commands not in the table fall through to the base class.
    return kCommands.Dispatch(*this, id, code) || CDialog::OnCmdMsg(id, code);
}

void CClusterDlg::OnChangeColor()
{
    CColorDialog dialog(kClusterPickerInitialColor, 0, nullptr);
    if (dialog.DoModal() == IDOK)
    {
        m_color = dialog.GetColor();
        // Repaints the dialog, since the swatch gets its colour only in OnPaint.
        Invalidate(TRUE);
    }
}

void CClusterDlg::OnPaint()
{
    // Needed even though nothing is drawn with it: constructing it validates the window, without
    // which WM_PAINT would keep coming.
    CPaintDC dc(this);
    CWnd* swatch = GetDlgItem(IDC_CLUSTER_SWATCH);
    if (swatch)
    {
        CDC* pDC = swatch->GetDC();
        CRect rect;
        swatch->GetWindowRect(&rect);
        // Two pixels less each way keeps the fill inside the sunken edge.
        pDC->FillSolidRect(0, 0, rect.Width() - 2, rect.Height() - 2, m_color);
        swatch->ReleaseDC(pDC);
    }
}
