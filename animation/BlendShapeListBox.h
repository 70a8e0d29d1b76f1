// CBlendShapeListBox: the form's list of blend shapes by name (a sorted list box), and
// the New blend shape command that asks for a name and an OBJ file and registers the
// file as a blend shape of the head.
//
//   int index = m_blendList.NewBlendShape();   // the new entry's index, or -1
//
// Each entry's text is the blend shape's name and its item data the BlendShape record;
// the list's order is alphabetical, unrelated to the blend shapes' slots. A blend shape
// that cannot be registered leaves no entry and no record: the user is told why (no
// head, no room for more, no file or one that cannot be read, a mesh that is not the
// head's) and what was read is freed. A target of the head's counts whose faces are not
// the head's, or whose vertices are the head's renumbered, is added only when the user
// says so. The status bar tells what the read skipped or replaced.
#pragma once

#include "Controls.h"

class CHeadShapeDlg;

class CBlendShapeListBox : public CListBox
{
public:
    int NewBlendShape();

private:
    // Reads, checks, lists and registers the shape the dialog names; -1 if refused.
    int AddFromDialog(const CHeadShapeDlg& dlg);
};
