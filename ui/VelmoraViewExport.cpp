// File, Export Mixed Head...: the head as drawn, written as an OBJ file.
#include "VelmoraView.h"

#include "BlendShape.h"
#include "CMesh.h"
#include "CommonDialogs.h"
#include "MessageBox.h"
#include "MixedHead.h"
#include "CObjWriter.h"
#include "VelmoraApp.h"

#include <charconv>
#include <vector>

namespace
{
// Shortest digits that read back as the same float, so 0.1f gives "0.1" and not a longer
// expansion. No locale is involved: the decimal separator is a point.
CString FormatWeight(float weight)
{
    char digits[32];
    const std::to_chars_result r = std::to_chars(digits, digits + sizeof(digits), weight);
    // to_chars writes no terminating null, so the string is bounded by r.ptr.
    return CString(std::string(digits, r.ptr));
}

// The folder and the name the save dialog suggests: where the OBJ dialogs start
// (CVelmoraApp::FileDialogFolder), named after the head's file ("head-mix.obj" for a head
// read from "head.obj").
void SuggestFileName(CFileDialog& dialog)
{
    const CString head = theApp.m_headPath;
    const int slash = head.ReverseFind('/');
    CString name = slash >= 0 ? head.Mid(slash + 1) : head;
    const int dot = name.ReverseFind('.');
    // A name whose only dot comes first, such as ".obj", stays whole, since cutting there would
    // leave nothing.
    if (dot > 0)
    {
        name = name.Left(dot);
    }
    dialog.m_ofn.lpstrInitialDir = theApp.FileDialogFolder(CVelmoraApp::EFileKind::ObjFile);
    dialog.m_ofn.lpstrFile = CString((name.IsEmpty() ? CString("head") : name) + "-mix.obj");
}
} // namespace

// Returns silently without a head or when the dialog is cancelled. A failed mix or write ends in
// an error box, a finished one in the message text.
void CVelmoraView::OnExportMixedHead()
{
    CMesh* head = theApp.m_pHeadMesh;
    if (!head)
    {
        return;
    }
    CFileDialog dialog(
        FALSE, "obj", nullptr, OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_OVERWRITEPROMPT,
        "Wavefront polygonal object files (*.obj)|*.obj|All Files (*.*)|*.*||", this);
    dialog.m_ofn.lpstrTitle = "Export Mixed Head";
    SuggestFileName(dialog);
    if (dialog.DoModal() != IDOK)
    {
        return;
    }
    const CString path = dialog.GetPathName();
    // Remembered before the mix and the write, so the chosen folder is kept even if either fails.
    theApp.RememberFileFolder(CVelmoraApp::EFileKind::ObjFile, path);

    std::vector<CVector3> positions;
    CString reason;
    if (!MixHeadVertices(*head, positions, reason))
    {
        AfxMessageBox(CString("The mixed head was not exported to " + path + ": " + reason + "."),
                      MB_OK | MB_ICONERROR);
        return;
    }
    // A successful mix may leave positions empty; the writer then gets an explicit null instead of
    // data() of an empty vector.
    CObjWriter writer(*head, positions.empty() ? nullptr : positions.data());
    CString counts;
    counts.Format("Velmora mixed head: %d vertices, %d faces", head->m_nVertices, head->m_nFaces);
    writer.AddComment(counts);
    for (int k = 0; k < theApp.m_blendShapes.GetSize(); ++k)
    {
        // Shape k pairs with weight k, so both tables must keep the same order. Shapes at weight 0
        // are listed too.
        const auto* shape = static_cast<const BlendShape*>(theApp.m_blendShapes[k]);
        writer.AddComment(CString("blend shape \"" + shape->m_name + "\" (" + shape->m_fileName +
                                  ") at weight " + FormatWeight(theApp.m_blendWeights[k])));
    }
    CFileException error;
    if (!writer.WriteFile(path, &error))
    {
        AfxMessageBox(
            CString("The mixed head could not be exported. " + error.GetErrorMessage() + "."),
            MB_OK | MB_ICONERROR);
        return;
    }
    CString done;
    done.Format("Mixed head exported to %s: %d vertices, %d faces", path.GetString(),
                head->m_nVertices, head->m_nFaces);
    SetMessageText(done);
}
