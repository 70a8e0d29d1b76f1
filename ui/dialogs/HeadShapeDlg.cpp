#include "HeadShapeDlg.h"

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
    if (id == IDC_SHAPE_BROWSE)
    {
        if (code == CN_COMMAND)
        {
            OnBrowse();
        }
        return TRUE;
    }
    return CDialog::OnCmdMsg(id, code);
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
        UpdateData(FALSE);
    }
}
