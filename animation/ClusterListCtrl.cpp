/*
 * Shows clusters as list items and keeps them in step with theApp's clusters. Each item's lParam
 * holds the Cluster pointer, which is how clicks, double clicks and GetClusterEntries get from an
 * item to its record. New items go in at index 0, so the list runs from newest to oldest. The
 * parent learns of a new current cluster or an edited one through WM_NOTIFY, sent after the data
 * has changed.
 */
#include "ClusterListCtrl.h"

#include "Cluster.h"
#include "ClusterDlg.h"
#include "CClusterFile.h"
#include "VelmoraApp.h"

#include <memory>
#include <new>

// The cluster last made current by a click, shared by all lists of this class; it is compared, not
// dereferenced.
Cluster* CClusterListCtrl::s_pLastCluster = nullptr;

// Depends on the number of clusters already in the model, so call it before adding the new one.
// The colours repeat after kClusterPaletteSize clusters.
COLORREF NextClusterColor()
{
    return kClusterPalette[theApp.m_clusters.GetSize() % kClusterPaletteSize];
}

BOOL CClusterListCtrl::NewCluster()
{
    // State 0 under the LVIS_SELECTED mask inserts the item unselected.
    int index = InsertItem(LVIF_TEXT | LVIF_STATE, 0, "<New>", 0, LVIS_SELECTED, 0, 0);
    auto* cluster = new Cluster;
    cluster->m_name = "<New>";
    cluster->m_color = NextClusterColor();
    theApp.AddCluster(cluster);
    // The pointer is attached in a second step, as the insertion mask leaves out LVIF_PARAM.
    LVITEM item{};
    item.mask = LVIF_PARAM;
    item.iItem = index;
    item.lParam = reinterpret_cast<LPARAM>(cluster);
    return SetItem(&item);
}

BOOL CClusterListCtrl::AddClusters(const std::vector<CClusterFileEntry>& entries)
{
    // Every record is made, and the model's array grown, before the first item goes in:
    // running out of memory on the way leaves the list and the model as they were.
    std::vector<std::unique_ptr<Cluster>> made;
    try
    {
        made.reserve(entries.size());
        for (const CClusterFileEntry& entry : entries)
        {
            auto cluster = std::make_unique<Cluster>();
            cluster->m_name = entry.m_name;
            cluster->m_color = entry.m_color;
            cluster->m_faces.Reserve(static_cast<int>(entry.m_faces.size()));
            for (int face : entry.m_faces)
            {
                cluster->m_faces.Add(static_cast<DWORD>(face));
            }
            made.push_back(std::move(cluster));
        }
        theApp.m_clusters.Reserve(theApp.m_clusters.GetSize() + static_cast<int>(made.size()));
    }
    catch (const std::bad_alloc&)
    {
        return FALSE;
    }
    // Runs backwards because each item goes in at the top: entries A, B, C are inserted as C, B, A
    // and read A, B, C in the list.
    for (size_t i = made.size(); i-- > 0;)
    {
        Cluster* cluster = made[i].release();
        int index = InsertItem(LVIF_TEXT | LVIF_STATE, 0, cluster->m_name, 0, LVIS_SELECTED, 0, 0);
        theApp.AddCluster(cluster);
        LVITEM item{};
        item.mask = LVIF_PARAM;
        item.iItem = index;
        item.lParam = reinterpret_cast<LPARAM>(cluster);
        SetItem(&item);
    }
    return TRUE;
}

// Copies the clusters in list order, top first, the order AddClusters restores. Items without a
// record are skipped.
std::vector<CClusterFileEntry> CClusterListCtrl::GetClusterEntries() const
{
    std::vector<CClusterFileEntry> entries;
    const int count = GetItemCount();
    entries.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
    {
        const auto* cluster = reinterpret_cast<const Cluster*>(GetItemData(i));
        if (!cluster)
        {
            continue;
        }
        CClusterFileEntry entry;
        entry.m_name = cluster->m_name;
        entry.m_color = cluster->m_color;
        entry.m_faces.assign(cluster->m_faces.GetData(),
                             cluster->m_faces.GetData() + cluster->m_faces.GetSize());
        entries.push_back(std::move(entry));
    }
    return entries;
}

void CClusterListCtrl::Notify(int code)
{
    if (CWnd* parent = GetParent())
    {
        NMHDR notice{};
        notice.hwndFrom = this;
        notice.idFrom = static_cast<UINT>(GetDlgCtrlID());
        notice.code = code;
        // SendMessage returns only after the parent has handled the notice, so a local structure
        // is enough.
        parent->SendMessage(WM_NOTIFY, notice.idFrom, reinterpret_cast<LPARAM>(&notice));
    }
}

void CClusterListCtrl::OnPaint()
{
    // Set before Default, so the control's own painting uses this background.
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
        // Clicking the current cluster again sends no second notification.
        if (cluster && cluster != s_pLastCluster)
        {
            s_pLastCluster = cluster;
            theApp.SetCurrentCluster(cluster);
            Notify(CLN_CURRENTCHANGED);
        }
    }
    *pResult = 0;
}

// Handles the control's own click notification when it is passed back to it; everything else goes
// to the base class.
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
    // The dialog works on copies, so Cancel leaves both the item and the cluster unchanged.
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
        // Sent last, so the parent finds the new name and colour in place.
        Notify(CLN_CLUSTERCHANGED);
    }
}
