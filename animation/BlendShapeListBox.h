// CBlendShapeListBox: the form's list of blend shapes by name (a sorted list box), and
// the two commands that add blend shapes: New blend shape, which asks for a name and an
// OBJ file and registers the file as a blend shape of the head, and Add Blend Shapes,
// which registers a whole set of files at once.
//
//   int index = m_blendList.NewBlendShape();   // the new entry's index, or -1
//   int added = m_blendList.AddBlendShapes();  // how many of the chosen files were added
//
// Each entry's text is the blend shape's name and its item data the BlendShape record;
// the list's order is alphabetical, unrelated to the blend shapes' slots. A blend shape
// that cannot be registered leaves no entry and no record: the user is told why (no
// head, no room for more, no file or one that cannot be read, a mesh that is not the
// head's) and what was read is freed. A target of the head's counts whose faces are not
// the head's, or whose vertices are the head's renumbered, is added only when the user
// says so. The status bar tells what the read skipped or replaced. Once registered, a
// record keeps its deltas and names; its target mesh is released.
//
// Add Blend Shapes takes several OBJ files from one file dialog. Each becomes a blend
// shape named after its file name without the extension, added in the natural order of
// the names (smile2 before smile10; equal names in the order of their paths). The files
// are read on a few threads (CReadPool: at most about 1 GB of reads in flight) while a
// progress dialog counts them and the program keeps answering; Cancel keeps the blend
// shapes added so far. Each file is checked as New blend shape checks it, but a file that
// does not fit is not added and nothing is asked: one summary at the end lists what was
// added and what was refused, each refusal with the file and the reason (other faces: the
// first that differs). Past the 63 blend shapes the tables hold, the rest are refused
// with that reason. No memory for a shape's deltas stops the set there, with what was
// added kept.
#pragma once

#include "Controls.h"

#include <functional>
#include <vector>

class CFrameWnd;
class CHeadShapeDlg;
struct CTopologyComparison;
struct BlendShape;

class CBlendShapeListBox : public CListBox
{
public:
    int NewBlendShape();
    // Add Blend Shapes: the file dialog, then AddBlendShapeFiles.
    int AddBlendShapes();
    // The set of files as Add Blend Shapes adds them once chosen; returns how many were
    // added. threads 0: the hardware's.
    int AddBlendShapeFiles(const std::vector<CString>& paths, int threads = 0);
    // Renames a registered blend shape: its record and its entry, which moves to its
    // sorted place.
    void RenameBlendShape(BlendShape* record, const CString& name);
    // Called with the slot of each blend shape registered, by either command.
    void SetAddedHandler(std::function<void(int slot)> handler) { m_added = std::move(handler); }

    // The summary box's text and details of the last Add Blend Shapes (for tests).
    const CString& GetLastSummary() const { return m_lastSummary; }
    const CString& GetLastSummaryDetails() const { return m_lastDetails; }
    // The most files the last Add Blend Shapes read at once.
    int GetLastReadsInFlight() const { return m_nLastReadsInFlight; }

private:
    // Says why nothing can be added now (no head, or every slot taken) and returns TRUE;
    // FALSE when the head takes what ("a blend shape", "blend shapes").
    BOOL RefuseAdding(const char* what);
    // Reads, checks, lists and registers the shape the dialog names; -1 if refused.
    int AddFromDialog(const CHeadShapeDlg& dlg);
    CFrameWnd* GetFrame() const;

    std::function<void(int)> m_added;
    CString m_lastSummary;
    CString m_lastDetails;
    int m_nLastReadsInFlight = 0;
};

// Why the head cannot take this target (no file named, not read, no vertices, other
// counts), or empty when it can; the message New blend shape shows.
CString BlendShapeRejectReason(const BlendShape& record, const CString& readError);
// What differs between the head's faces and the target's (the first differing face, or
// the head's own positions renumbered), or empty when the target is the head's mesh.
CString BlendShapeTopologyText(const BlendShape& record, const CTopologyComparison& c);
// Whether name a comes before name b in natural order: runs of digits compare as
// numbers (smile2 before smile10), the rest letter by letter without regard to case.
bool BlendShapeNaturalLess(const CString& a, const CString& b);
// The file name of path without its folder and its last extension.
CString BlendShapeNameFromPath(const CString& path);
