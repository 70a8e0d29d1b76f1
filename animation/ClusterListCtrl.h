// CClusterListCtrl: the form's list of face clusters (a small-icon list view). New
// clusters go on top; a click makes the clicked cluster the one face picking fills; a
// double-click edits the cluster's name and colour in the cluster dialog. The list's
// background is dark grey, set again before every paint.
#pragma once

#include "Controls.h"

#include <vector>

struct Cluster;
struct CClusterFileEntry;

// The list's background, red, green and blue 76 each.
constexpr COLORREF kClusterListBkColor = 0x004C4C4C;
// A new cluster's colour (light yellow): it shows on the dark grey list and in the
// dialog's swatch until the user picks another.
constexpr COLORREF kNewClusterColor = RGB(255, 230, 96);

// Sent to the parent as WM_NOTIFY (lParam points to an NMHDR) after the cluster dialog
// has changed a cluster's name and colour.
constexpr int CLN_CLUSTERCHANGED = 0x0A11;
// Sent to the parent as WM_NOTIFY (lParam points to an NMHDR) after a click has made
// another cluster the current one.
constexpr int CLN_CURRENTCHANGED = 0x0A12;

class CClusterListCtrl : public CListCtrl
{
public:
    // The New cluster command; returns whether the final item update succeeded.
    BOOL NewCluster();
    // Adds a cluster for each entry at the top of the list, in the entries' order above
    // the items already there, as New would (unselected, none made current), the last
    // entry's cluster made first. Returns FALSE, with nothing added, when there is not
    // memory enough for them.
    BOOL AddClusters(const std::vector<CClusterFileEntry>& entries);
    // Every cluster in list order, top first, as the cluster file holds them.
    std::vector<CClusterFileEntry> GetClusterEntries() const;

    // The cluster that a click last made current; one for the whole program.
    static Cluster* s_pLastCluster;

    // --- handlers
    void OnPaint() override;
    void OnLButtonDblClk(UINT flags, CPoint point) override;
    // The reflected NM_CLICK.
    void OnClick(NMHDR* pNMHDR, LRESULT* pResult);
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

private:
    void Notify(int code);
};
