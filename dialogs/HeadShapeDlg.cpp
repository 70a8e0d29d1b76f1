/*
 * Shows a picture of the file named in an edit field without holding up the dialog. A change of
 * the field clears a picture that no longer fits and restarts a delay timer; when that runs out,
 * StartPreview hands the name to a worker, and a second timer polls until ShowPreview can put the
 * pixels in the frame. m_previewName records which file the frame stands for, so an unchanged name
 * is not read again.
 */
#include "HeadShapeDlg.h"

#include "VelmoraApp.h"

#include "CommandMap.h"
#include "CommonDialogs.h"
#include "Resource.h"
#include "ShapePreview.h"

#include <cmath>

namespace
{
constexpr UINT_PTR kPreviewDelayTimer = 1;
constexpr UINT_PTR kPreviewReadyTimer = 2;
constexpr UINT kPreviewPollMs = 20;
} // namespace

CHeadShapeDlg::CHeadShapeDlg(CWnd* parent) : CDialog(IDD_HEAD_SHAPE, parent) {}

CHeadShapeDlg::~CHeadShapeDlg()
{
    if (m_pPreview)
    {
        m_pPreview->Cancel();
    }
}

void CHeadShapeDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_SHAPE_FILENAME, m_fileName);
    DDX_Text(pDX, IDC_SHAPE_NAME, m_name);
}

BOOL CHeadShapeDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_previewName.Empty();
    // The Picture frame has no id: it is the template's frame static.
    const CDialogTemplate* dialogTemplate = AfxFindDialogTemplate(m_nIDTemplate);
    CWnd* child = GetWindow(GW_CHILD);
    // Template items and child windows are stepped through together, so this relies on the
    // children standing in template order. The first static with a black frame is taken.
    for (size_t i = 0; dialogTemplate && child && i < dialogTemplate->m_items.size(); ++i)
    {
        const CDialogItemTemplate& item = dialogTemplate->m_items[i];
        if (item.m_class == CControlClass::Static &&
            (item.m_style & SS_TYPEMASK) == SS_BLACKFRAME && !m_picture.GetWidget())
        {
            m_picture.SubclassWidget(child->GetWidget());
            break;
        }
        child = child->GetNextWindow();
    }
    // A name given before the run was exchanged into the field before the frame was found.
    if (!m_fileName.IsEmpty())
    {
        // OnChangeFileName returns early while m_picture has no widget, so that earlier change had
        // no effect and is repeated here.
        OnChangeFileName();
    }
    return TRUE;
}

BOOL CHeadShapeDlg::OnCmdMsg(UINT id, int code)
{
    static const CCommandMap<CHeadShapeDlg> kCommands = {
        {IDC_SHAPE_BROWSE, &CHeadShapeDlg::OnBrowse},
    };
    return kCommands.Dispatch(*this, id, code) || CDialog::OnCmdMsg(id, code);
}

BOOL CHeadShapeDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (LOWORD(wParam) == IDC_SHAPE_FILENAME && HIWORD(wParam) == EN_CHANGE)
    {
        OnChangeFileName();
        return TRUE;
    }
    return CDialog::OnCommand(wParam, lParam);
}

void CHeadShapeDlg::OnBrowse()
{
    CFileDialog dialog(TRUE, "obj", nullptr, OFN_EXPLORER | OFN_ENABLESIZING,
                       "Wavefront polygonal object files (*.obj)|*.obj|All Files (*.*)|*.*||",
                       this);
    dialog.m_ofn.lpstrInitialDir = theApp.FileDialogFolder(CVelmoraApp::EFileKind::ObjFile);
    // Whatever is typed in both fields survives the file dialog.
    UpdateData(TRUE);
    if (dialog.DoModal() == IDOK)
    {
        m_fileName = dialog.GetPathName();
        theApp.RememberFileFolder(CVelmoraApp::EFileKind::ObjFile, m_fileName);
        UpdateData(FALSE);
    }
}

void CHeadShapeDlg::OnChangeFileName()
{
    if (!m_picture.GetWidget())
    {
        return;
    }
    CWnd* field = GetDlgItem(IDC_SHAPE_FILENAME);
    if (field && field->GetWindowText() != m_previewName)
    {
        // The frame never shows a file that the field no longer names.
        ClearPreview();
    }
    // Setting the timer again restarts the wait: changes at 0, 100 and 200 ms give one read, at
    // about 350 ms.
    SetTimer(kPreviewDelayTimer, kPreviewDelayMs);
}

void CHeadShapeDlg::OnTimer(UINT_PTR id)
{
    if (id == kPreviewDelayTimer)
    {
        // Stopped first, because the timer would otherwise fire again every 150 ms.
        KillTimer(kPreviewDelayTimer);
        StartPreview();
    }
    else if (id == kPreviewReadyTimer)
    {
        ShowPreview();
    }
}

void CHeadShapeDlg::OnDestroy()
{
    // The worker keeps what it needs; it stops at its next chunk and ends on its own.
    ClearPreview();
    CDialog::OnDestroy();
}

void CHeadShapeDlg::StartPreview()
{
    CWnd* field = GetDlgItem(IDC_SHAPE_FILENAME);
    if (!field || !m_picture.GetWidget())
    {
        return;
    }
    CString name = field->GetWindowText();
    if (name == m_previewName)
    {
        return; // shown already, or on its way
    }
    ClearPreview();
    // Recorded before the outcome is known, so a file that gives no picture is not read again
    // until the field has named something else.
    m_previewName = name;
    RECT client;
    m_picture.GetClientRect(&client);
    const double ratio = m_picture.GetDevicePixelRatio();
    // The worker draws in device pixels: a frame 101 units wide at a ratio of 1.5 gives 151.5,
    // rounded to 152.
    const int width = static_cast<int>(std::lround(client.right * ratio));
    const int height = static_cast<int>(std::lround(client.bottom * ratio));
    if (name.IsEmpty() || width < 1 || height < 1)
    {
        return;
    }
    m_pPreview = CShapePreview::Start(name, width, height);
    SetTimer(kPreviewReadyTimer, kPreviewPollMs);
}

void CHeadShapeDlg::ShowPreview()
{
    if (!m_pPreview)
    {
        KillTimer(kPreviewReadyTimer);
        return;
    }
    if (!m_pPreview->IsDone())
    {
        return;
    }
    KillTimer(kPreviewReadyTimer);
    // Moving the read out of m_pPreview ends its time as the read under way, while the local
    // reference keeps the pixels alive until the bitmap is made.
    std::shared_ptr<CShapePreview> preview = std::move(m_pPreview);
    m_pPreview.reset();
    if (!preview->HasPicture())
    {
        return;
    }
    // The frame lets go of the old bitmap before it is deleted, so it is not left with a deleted
    // handle; ClearPreview keeps the same order.
    m_picture.SetBitmap(nullptr);
    m_pictureBitmap.DeleteObject();
    if (m_pictureBitmap.CreateBitmap(preview->GetWidth(), preview->GetHeight(), 1, 32,
                                     preview->Pixels().data()))
    {
        m_picture.SetBitmap(m_pictureBitmap.GetSafeHandle());
    }
}

void CHeadShapeDlg::ClearPreview()
{
    KillTimer(kPreviewReadyTimer);
    if (m_pPreview)
    {
        m_pPreview->Cancel();
        m_pPreview.reset();
    }
    if (m_picture.GetWidget())
    {
        m_picture.SetBitmap(nullptr);
    }
    m_pictureBitmap.DeleteObject();
    // With the name forgotten, typing a.obj, then a.ob, then a.obj again reads the file afresh.
    m_previewName.Empty();
}
