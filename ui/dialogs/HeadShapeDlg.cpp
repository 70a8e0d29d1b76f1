/*
 * Moves the two texts between the fields and the members through DoDataExchange, in the direction
 * UpdateData asks for, and routes the Browse command to a file dialog.
 */
#include "HeadShapeDlg.h"

#include "CommandMap.h"
#include "CommonDialogs.h"
#include "Resource.h"

CHeadShapeDlg::CHeadShapeDlg(CWnd* parent) : CDialog(IDD_HEAD_SHAPE, parent) {}

void CHeadShapeDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_SHAPE_FILENAME, m_fileName);
    DDX_Text(pDX, IDC_SHAPE_NAME, m_name);
}

BOOL CHeadShapeDlg::OnCmdMsg(UINT id, int code)
{
    static const CCommandMap<CHeadShapeDlg> kCommands = {
        {IDC_SHAPE_BROWSE, &CHeadShapeDlg::OnBrowse},
    };
    return kCommands.Dispatch(*this, id, code) || CDialog::OnCmdMsg(id, code);
}

void CHeadShapeDlg::OnBrowse()
{
    CFileDialog dialog(TRUE, "obj", nullptr, OFN_EXPLORER | OFN_ENABLESIZING,
                       "Wavefront polygonal object files (*.obj)|*.obj|All Files (*.*)|*.*||",
                       this);
    // Whatever is typed in both fields survives the file dialog.
    UpdateData(TRUE);
    if (dialog.DoModal() == IDOK)
    {
        m_fileName = dialog.GetPathName();
        // Rewrites both fields from the members, so without the earlier UpdateData(TRUE) a newly
        // typed name would be replaced by the old m_name.
        UpdateData(FALSE);
    }
}
