#include "ClusterListCtrl.h"

#include "Cluster.h"
#include "ClusterDlg.h"
#include "VelmoraApp.h"

Cluster* CClusterListCtrl::s_pLastCluster = nullptr;

BOOL CClusterListCtrl::NewCluster()
{
    int index = InsertItem(LVIF_TEXT | LVIF_STATE, 0, "<New>", 0, LVIS_SELECTED, 0, 0);
    auto* cluster = new Cluster;
    cluster->m_name = "<New>";
    cluster->m_color = kNewClusterColor;
    theApp.AddCluster(cluster);
    LVITEM item{};
    item.mask = LVIF_PARAM;
    item.iItem = index;
    item.lParam = reinterpret_cast<LPARAM>(cluster);
    return SetItem(&item);
}

void CClusterListCtrl::OnPaint()
{
    SendMessage(LVM_SETBKCOLOR, 0, static_cast<LPARAM>(kClusterListBkColor));
    Default();
}

void CClusterListCtrl::OnClick(NMHDR* /*pNMHDR*/, LRESULT* pResult)
{
    int item = static_cast<int>(
        SendMessage(LVM_GETNEXTITEM, static_cast<WPARAM>(-1), MAKELPARAM(LVNI_SELECTED, 0)));
    if (item >= 0)
    {
        auto* cluster = reinterpret_cast<Cluster*>(GetItemData(item));
        if (cluster && cluster != s_pLastCluster)
        {
            s_pLastCluster = cluster;
            theApp.SetCurrentCluster(cluster);
        }
    }
    *pResult = 0;
}

BOOL CClusterListCtrl::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    auto* header = reinterpret_cast<NMHDR*>(lParam);
    if (message == WM_NOTIFY && header && header->code == NM_CLICK)
    {
        OnClick(header, pResult);
        return TRUE;
    }
    return CListCtrl::OnChildNotify(message, wParam, lParam, pResult);
}

void CClusterListCtrl::OnLButtonDblClk(UINT flags, CPoint point)
{
    // The control selects the item under the mouse first.
    CListCtrl::OnLButtonDblClk(flags, point);
    int item = GetNextItem(-1, LVNI_SELECTED);
    if (item < 0)
    {
        return;
    }
    auto* cluster = reinterpret_cast<Cluster*>(GetItemData(item));
    if (!cluster)
    {
        return;
    }
    CClusterDlg dlg(this);
    dlg.m_name = cluster->m_name;
    dlg.m_color = cluster->m_color;
    if (dlg.DoModal() == IDOK)
    {
        LVITEM text{};
        text.mask = LVIF_TEXT;
        text.iItem = item;
        text.iSubItem = 0;
        text.pszText = const_cast<LPTSTR>(dlg.m_name.GetString());
        SetItem(&text);
        cluster->m_name = dlg.m_name;
        cluster->m_color = dlg.m_color;
        if (CWnd* parent = GetParent())
        {
            NMHDR notice{};
            notice.hwndFrom = this;
            notice.idFrom = static_cast<UINT>(GetDlgCtrlID());
            notice.code = CLN_CLUSTERCHANGED;
            parent->SendMessage(WM_NOTIFY, notice.idFrom, reinterpret_cast<LPARAM>(&notice));
        }
    }
}
