// CClusterDlg: the "Vertice cluster" dialog (template 134), which edits a cluster's
// name and colour. The caller copies both in, runs DoModal and, on IDOK, copies them
// back. The swatch (control 1012) shows m_color; Change... opens the colour picker,
// which always starts on blue. The Faces field stays empty.
#pragma once

#include "Dialog.h"

class CClusterDlg : public CDialog
{
public:
    explicit CClusterDlg(CWnd* parent = nullptr);

    BOOL OnCmdMsg(UINT id, int code) override;
    void OnChangeColor();
    void OnPaint() override;

    COLORREF m_color = 0; // the caller sets it before DoModal
    CString m_name;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
};

// The colour the picker opens on, whatever the cluster's colour: pure blue.
constexpr COLORREF kClusterPickerInitialColor = 0x00FF0000;
