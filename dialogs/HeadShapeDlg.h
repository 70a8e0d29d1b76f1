// CHeadShapeDlg: names a head shape and chooses its OBJ file (template 130). It only
// collects the two texts; whoever runs it reads the file for its own use.
//
//   CHeadShapeDlg dlg(parent);
//   if (dlg.DoModal() == IDOK) use(dlg.m_name, dlg.m_fileName);
//
// The frame under "Picture" previews the file that the Filename field names: 150 ms after
// the field last changed (typed, pasted or chosen with Browse...) the file is read and
// drawn off the dialog's thread (CShapePreview), and its picture shows when ready. A
// field that names nothing readable leaves the frame empty, and says nothing. A change
// of the field cancels a read no longer wanted, and closing the dialog lets a read run
// out on its own.
#pragma once

#include "Controls.h"
#include "Dialog.h"

#include <memory>

class CShapePreview;

class CHeadShapeDlg : public CDialog
{
public:
    explicit CHeadShapeDlg(CWnd* parent = nullptr);
    ~CHeadShapeDlg() override;

    BOOL OnInitDialog() override;
    BOOL OnCmdMsg(UINT id, int code) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnTimer(UINT_PTR id) override;
    void OnDestroy() override;
    // Browse...: the file-open dialog, filtered to OBJ files; a chosen file's full path
    // replaces the Filename field, the Name field keeps what was typed.
    void OnBrowse();
    // EN_CHANGE of the Filename field.
    void OnChangeFileName();

    // The preview's read under way, or null; for tests.
    const std::shared_ptr<CShapePreview>& GetPreviewRead() const { return m_pPreview; }
    // The frame under "Picture" (not attached when the template has none).
    CStatic& GetPictureFrame() { return m_picture; }

    CString m_fileName;
    CString m_name;

    static constexpr UINT kPreviewDelayMs = 150;

protected:
    void DoDataExchange(CDataExchange* pDX) override;

private:
    void StartPreview();
    void ShowPreview();
    void ClearPreview();

    CStatic m_picture;
    CBitmap m_pictureBitmap;
    std::shared_ptr<CShapePreview> m_pPreview;
    // The file name whose picture the frame shows or is reading; empty for none.
    CString m_previewName;
};
