/*
 * Adds one OBJ file to the head as a blend shape, and words the reasons for refusing a file.
 * NewBlendShape checks that there is a head with room, runs the dialog and hands its answers to
 * AddFromDialog, which reads the mesh, checks its counts, compares its faces, adds the list entry
 * and registers the record, in that order. A step that fails ends the attempt, and what the
 * earlier ones made is undone. The reject and topology texts are only built here, not shown, so
 * the run that adds a whole set of files uses them too.
 */
#include "BlendShapeListBox.h"

#include "BlendShape.h"
#include "CMesh.h"
#include "CObjReader.h"
#include "CommandIds.h"
#include "FrameWnd.h"
#include "HeadShapeDlg.h"
#include "MeshTopology.h"
#include "MessageBox.h"
#include "ReadSummary.h"
#include "VelmoraApp.h"

#include <new>

namespace
{
// "1 vertex", "4 vertices".
CString Count(int count, const char* one, const char* many)
{
    CString text;
    // Only 1 takes the singular, so 0 gives "0 vertices".
    text.Format("%d %s", count, count == 1 ? one : many);
    return text;
}
} // namespace

// The tests run from the earliest cause to the latest and rely on those before them: the counts
// are read only once the target is known to exist. The last one also reads the head, so there must
// be one; both commands ask RefuseAdding first.
CString BlendShapeRejectReason(const BlendShape& record, const CString& readError)
{
    CString reason;
    const CMesh* target = record.m_pTargetMesh;
    const CMesh* head = theApp.m_pHeadMesh;
    if (record.m_fileName.IsEmpty())
    {
        reason.Format("The blend shape \"%s\" was not added: no OBJ file was named.",
                      record.m_name.GetString());
    }
    else if (!target)
    {
        CString why =
            readError.IsEmpty() ? "\"" + record.m_fileName + "\" could not be read." : readError;
        // The blank line straight after "was not added." matters: OneParagraph in the set's
        // summary looks for that ending to know that the reason is in the next paragraph and has
        // to be joined on.
        reason.Format("The blend shape \"%s\" was not added.\n\n%s", record.m_name.GetString(),
                      why.GetString());
    }
    else if (target->m_nVertices == 0)
    {
        // Its slot would hold no vertex deltas and end the list of blend shapes drawn.
        reason.Format("The blend shape \"%s\" was not added: \"%s\" has no vertices.",
                      record.m_name.GetString(), record.m_fileName.GetString());
    }
    else if (target->m_nVertices != head->m_nVertices || target->m_nNormals != head->m_nNormals)
    {
        // The strings Count returns live until Format has returned, so their pointers hold for the
        // call. The set's summary keeps only what comes before the blank line.
        reason.Format("The blend shape \"%s\" was not added: \"%s\" has %s and %s, the head "
                      "has %s and %s.\n\nA blend shape must be the head's own mesh with its "
                      "vertices moved.",
                      record.m_name.GetString(), record.m_fileName.GetString(),
                      Count(target->m_nVertices, "vertex", "vertices").GetString(),
                      Count(target->m_nNormals, "normal", "normals").GetString(),
                      Count(head->m_nVertices, "vertex", "vertices").GetString(),
                      Count(head->m_nNormals, "normal", "normals").GetString());
    }
    return reason;
}

// The comparison must be of this same head and target, since its face index is used on both
// meshes. Neither pointer is tested, so an unread target has to be turned away by
// BlendShapeRejectReason first.
CString BlendShapeTopologyText(const BlendShape& record, const CTopologyComparison& c)
{
    const CMesh& head = *theApp.m_pHeadMesh;
    const CMesh& target = *record.m_pTargetMesh;
    if (c.m_bSameFaces && !c.m_bPermutedVertices)
    {
        return CString();
    }
    const char* file = record.m_fileName.GetString();
    const int f = c.m_nFirstDifference;
    CString what;
    if (c.m_bSameFaces)
    {
        what.Format("\"%s\" has the head's faces, but its vertices are the head's own positions "
                    "in another order.",
                    file);
    }
    else
    {
        // The index counts from 0, the messages from 1. It may lie past the end of the shorter
        // mesh: with 100 faces in the head, 98 in the file and an index of 98, this test fails,
        // the next holds, and face 99 of the head is reported as not in the file.
        if (f < head.m_nFaces && f < target.m_nFaces)
        {
            what.Format("\"%s\" does not have the head's faces: face %d of the head has the "
                        "vertices %s, face %d of the file has %s.",
                        file, f + 1, FaceVertexText(head, f).GetString(), f + 1,
                        FaceVertexText(target, f).GetString());
        }
        else if (f < head.m_nFaces)
        {
            what.Format("\"%s\" does not have the head's faces: it has %s, the head %s; face %d "
                        "of the head (vertices %s) is not in the file.",
                        file, Count(target.m_nFaces, "face", "faces").GetString(),
                        Count(head.m_nFaces, "face", "faces").GetString(), f + 1,
                        FaceVertexText(head, f).GetString());
        }
        else
        {
            what.Format("\"%s\" does not have the head's faces: it has %s, the head %s; face %d "
                        "of the file (vertices %s) is not the head's.",
                        file, Count(target.m_nFaces, "face", "faces").GetString(),
                        Count(head.m_nFaces, "face", "faces").GetString(), f + 1,
                        FaceVertexText(target, f).GetString());
        }
        // Faces can differ and vertices be renumbered at once, so this follows whichever sentence
        // was chosen above.
        if (c.m_bPermutedVertices)
        {
            what += " Its vertices are the head's own positions in another order.";
        }
    }
    return what;
}

namespace
{
// What the user is asked about a target of the head's counts that is not the head's
// mesh, or empty when it is: the first face that differs, and whether its vertices are the
// head's own positions in another order.
CString TopologyQuestion(const BlendShape& record)
{
    // Running out of memory here is left to AddFromDialog, which still owns the record and can
    // free it.
    const CString what =
        BlendShapeTopologyText(record, CompareTopology(*theApp.m_pHeadMesh, *record.m_pTargetMesh));
    if (what.IsEmpty())
    {
        return CString();
    }
    CString question;
    question.Format("%s\n\nAs a blend shape it will deform the wrong vertices.\n\nAdd the blend "
                    "shape \"%s\" anyway?",
                    what.GetString(), record.m_name.GetString());
    return question;
}

} // namespace

CFrameWnd* CBlendShapeListBox::GetFrame() const
{
    // Climbs parent by parent, since the frame need not be the direct parent. With no frame above
    // the list the result is null, which callers test before they set the status bar.
    for (CWnd* p = GetParent(); p; p = p->GetParent())
    {
        if (auto* frame = dynamic_cast<CFrameWnd*>(p))
        {
            return frame;
        }
    }
    return nullptr;
}

BOOL CBlendShapeListBox::RefuseAdding(const char* what)
{
    CString refusal;
    if (!theApp.m_pHeadMesh)
    {
        refusal.Format("There is no head to add %s to.\n\nChoose a head with Face shape... first.",
                       what);
    }
    else if (theApp.m_blendShapes.GetSize() >= kMaxBlendShapes)
    {
        // With a limit of 63, the 63rd shape still goes in while 62 are present, and the 64th ends
        // here.
        refusal.Format("No blend shape can be added: the head already has %d, the most it takes.",
                       kMaxBlendShapes);
    }
    if (refusal.IsEmpty())
    {
        return FALSE;
    }
    MessageBox(refusal, nullptr, MB_OK | MB_ICONWARNING);
    return TRUE;
}

int CBlendShapeListBox::NewBlendShape()
{
    // Stays -1 when nothing can be added or the dialog is cancelled, the same value AddFromDialog
    // gives for a refused shape.
    int index = -1;
    if (!RefuseAdding("a blend shape"))
    {
        CHeadShapeDlg dlg(this);
        if (dlg.DoModal() == IDOK)
        {
            index = AddFromDialog(dlg);
        }
    }
    Invalidate(TRUE);
    return index;
}

int CBlendShapeListBox::AddFromDialog(const CHeadShapeDlg& dlg)
{
    // This function owns the record until AddBlendShape accepts it, so each refusal below releases
    // it before returning.
    auto* record = new BlendShape;
    record->m_fileName = dlg.m_fileName;
    record->m_name = dlg.m_name;
    CString readError;
    {
        // The reader lives only in this block, so what it still holds is gone before the
        // comparison and the deltas ask for memory. The mesh and the error text are needed later
        // and are therefore taken out of it here.
        CObjReader reader;
        if (!record->m_fileName.IsEmpty())
        {
            reader.Load(record->m_fileName);
            record->m_pTargetMesh = reader.Detach();
            readError = reader.m_error;
        }
        // What the read skipped or replaced shows whatever becomes of the shape.
        CFrameWnd* frame = GetFrame();
        if (record->m_pTargetMesh && frame)
        {
            // An empty text means there is nothing to report; the idle message then replaces what
            // an earlier read may have left in the status bar.
            CString problems = ReadProblemsText(record->m_fileName, reader);
            frame->SetMessageText(problems.IsEmpty() ? AfxLoadString(AFX_IDS_IDLEMESSAGE)
                                                     : problems);
        }
    }
    CString reason = BlendShapeRejectReason(*record, readError);
    if (!reason.IsEmpty())
    {
        // The reason is a string of its own, so the record and its mesh can go before the box
        // opens and are not held while it waits.
        ReleaseBlendShape(record);
        MessageBox(reason, nullptr, MB_OK | MB_ICONWARNING);
        return -1;
    }
    CString question;
    try
    {
        question = TopologyQuestion(*record);
    }
    catch (const std::bad_alloc&)
    {
        // The comparison sorts copies of both meshes' positions.
        CString text;
        // Formatted before the release, because both names are read from the record.
        text.Format("The blend shape \"%s\" was not added: there is not enough memory to "
                    "compare \"%s\" with the head.",
                    record->m_name.GetString(), record->m_fileName.GetString());
        ReleaseBlendShape(record);
        MessageBox(text, nullptr, MB_OK | MB_ICONWARNING);
        return -1;
    }
    // No is the default button, so pressing Enter at once does not add the shape, and any answer
    // but Yes drops the record.
    if (!question.IsEmpty() &&
        MessageBox(question, nullptr, MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) != IDYES)
    {
        ReleaseBlendShape(record);
        return -1;
    }
    // The entry goes in only once the record is sure to be registered.
    int index = static_cast<int>(
        SendMessage(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(record->m_name.GetString())));
    // Without a list entry nothing is registered, and when registration fails the entry just made
    // is deleted below, so the list and the registered shapes stay in step. Both failures give a
    // negative slot.
    const int slot = index < 0 ? -1 : theApp.AddBlendShape(record);
    if (slot < 0)
    {
        if (index >= 0)
        {
            DeleteString(static_cast<UINT>(index));
        }
        CString text;
        if (slot == kBlendShapeOutOfMemory)
        {
            const CMesh& target = *record->m_pTargetMesh;
            // One vector for each vertex and each normal: 1,000,000 of both make 2,000,000
            // vectors. The first count becomes a double so that the sum cannot overflow an int.
            const double bytes =
                sizeof(CVector3) * (static_cast<double>(target.m_nVertices) + target.m_nNormals);
            text.Format("The blend shape \"%s\" was not added: there is not enough memory for "
                        "its deltas (%s and %s need about %s).",
                        record->m_name.GetString(),
                        Count(target.m_nVertices, "vertex", "vertices").GetString(),
                        Count(target.m_nNormals, "normal", "normals").GetString(),
                        GigabytesText(bytes).GetString());
        }
        else
        {
            text.Format("The blend shape \"%s\" could not be added.", record->m_name.GetString());
        }
        ReleaseBlendShape(record);
        MessageBox(text, nullptr, MB_OK | MB_ICONWARNING);
        return -1;
    }
    // The record in the item data ties the entry to its shape; RenameBlendShape finds the entry by
    // it, even when two names are equal.
    SendMessage(LB_SETITEMDATA, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(record));
    // Only now may the mesh go: the out-of-memory message above still reads its counts.
    ReleaseBlendShapeTarget(record);
    if (m_added)
    {
        // Runs last, so that the handler finds the entry with its record set. It is given the
        // slot, while the caller gets the list index, which a later insertion can shift.
        m_added(slot);
    }
    return index;
}
