// CHeadShapeDlg: names a head shape and chooses its OBJ file (template 130). It only
// collects the two texts; whoever runs it reads the file.
//
//   CHeadShapeDlg dlg(parent);
//   if (dlg.DoModal() == IDOK) use(dlg.m_name, dlg.m_fileName);
//
// The frame under "Picture" stays empty: the dialog reads no file.
#pragma once

#include "Dialog.h"

class CHeadShapeDlg : public CDialog
{
public:
    explicit CHeadShapeDlg(CWnd* parent = nullptr);

    BOOL OnCmdMsg(UINT id, int code) override;
    // Browse...: the file-open dialog, filtered to OBJ files; a chosen file's full path
    // replaces the Filename field, the Name field keeps what was typed.
    void OnBrowse();

    CString m_fileName;
    CString m_name;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
};
