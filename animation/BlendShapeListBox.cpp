#include "BlendShapeListBox.h"

#include "BlendShape.h"
#include "CMesh.h"
#include "CObjReader.h"
#include "HeadShapeDlg.h"
#include "VelmoraApp.h"

namespace
{
// "1 vertex", "4 vertices".
CString Count(int count, const char* one, const char* many)
{
    CString text;
    text.Format("%d %s", count, count == 1 ? one : many);
    return text;
}

// Why the head cannot take this target, or empty when it can.
CString RejectReason(const BlendShape& record, const CString& readError)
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
} // namespace

int CBlendShapeListBox::NewBlendShape()
{
    int index = -1;
    CString refusal;
    if (!theApp.m_pHeadMesh)
    {
        refusal = "There is no head to add a blend shape to.\n\nChoose a head with Face shape... "
                  "first.";
    }
    else if (theApp.m_blendShapes.GetSize() >= kMaxBlendShapes)
    {
        refusal.Format("No blend shape can be added: the head already has %d, the most it takes.",
                       kMaxBlendShapes);
    }
    if (!refusal.IsEmpty())
    {
        MessageBox(refusal, nullptr, MB_OK | MB_ICONWARNING);
    }
    else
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
    auto* record = new BlendShape;
    record->m_fileName = dlg.m_fileName;
    record->m_name = dlg.m_name;
    CString readError;
    {
        CObjReader reader;
        if (!record->m_fileName.IsEmpty())
        {
            reader.Load(record->m_fileName);
            record->m_pTargetMesh = reader.Detach();
            readError = reader.m_error;
        }
    }
    CString reason = RejectReason(*record, readError);
    if (!reason.IsEmpty())
    {
        ReleaseBlendShape(record);
        MessageBox(reason, nullptr, MB_OK | MB_ICONWARNING);
        return -1;
    }
    // The entry goes in only once the record is sure to be registered.
    int index = static_cast<int>(
        SendMessage(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(record->m_name.GetString())));
    if (index < 0 || theApp.AddBlendShape(record) < 0)
    {
        if (index >= 0)
        {
            DeleteString(static_cast<UINT>(index));
        }
        CString text;
        text.Format("The blend shape \"%s\" could not be added.", record->m_name.GetString());
        ReleaseBlendShape(record);
        MessageBox(text, nullptr, MB_OK | MB_ICONWARNING);
        return -1;
    }
    SendMessage(LB_SETITEMDATA, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(record));
    return index;
}
