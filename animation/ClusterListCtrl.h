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
// The colours new clusters take in turn: eight well-separated hues, each light enough
// to show on the skin, on the dark grey list and in the dialog's swatch until the user
// picks another, ordered so that each lies far from the one before it (light yellow,
// violet, lime, sky blue, red, turquoise, magenta, green). The n-th cluster the program
// holds (imported ones counted) is made with entry n, modulo eight.
inline constexpr COLORREF kClusterPalette[] = {
    RGB(255, 230, 96), RGB(160, 96, 255), RGB(168, 232, 56), RGB(64, 160, 255),
    RGB(255, 64, 64),  RGB(48, 224, 208), RGB(255, 64, 192), RGB(64, 224, 96),
};
inline constexpr int kClusterPaletteSize =
    static_cast<int>(sizeof(kClusterPalette) / sizeof(kClusterPalette[0]));
// The first cluster's colour.
constexpr COLORREF kNewClusterColor = kClusterPalette[0];
// The colour of the cluster New cluster makes next.
COLORREF NextClusterColor();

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
