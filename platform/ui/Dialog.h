// CDialog: a dialog window built from a registered dialog template, with dialog data
// exchange.
//
//   class CMyDlg : public CDialog { ... DoDataExchange: DDX_Text(pDX, 1000, m_text); };
//   CMyDlg dlg(parent);  if (dlg.DoModal() == IDOK) use(dlg.m_text);
//
// DoModal builds the window and its controls, sends WM_INITDIALOG (OnInitDialog, whose
// base moves the members into the controls), gives the focus to the first tab stop and
// runs the modal loop (or the modal seam's script) until EndDialog; the window is gone
// when DoModal returns. It returns -1 when the template is not registered.
// Keys as the framework's dialog manager handles them: Escape is IDCANCEL; Enter clicks
// the default push button (the focused push button is the default while it has the
// focus) and is IDOK when there is none; Tab walks the tab stops in template order.
// A button's BN_CLICKED arrives at OnCommand and, by default, at OnCmdMsg: IDOK runs
// OnOK (UpdateData(TRUE), EndDialog(IDOK)), IDCANCEL OnCancel (EndDialog(IDCANCEL)).
#pragma once

#include "DialogTemplate.h"
#include "Wnd.h"

class CDialog;
class CDialogWidget;

// One data exchange: the dialog and the direction (TRUE: controls to members).
class CDataExchange
{
public:
    CDataExchange(CWnd* dlgWnd, BOOL saveAndValidate);

    void Fail() { m_bFailed = TRUE; }

    BOOL m_bSaveAndValidate;
    CWnd* m_pDlgWnd;
    BOOL m_bFailed = FALSE;
};

void DDX_Text(CDataExchange* pDX, int id, CString& value);
// Attaches control (once) to the dialog's control id.
void DDX_Control(CDataExchange* pDX, int id, CWnd& control);

class CDialog : public CWnd
{
public:
    CDialog();
    explicit CDialog(UINT templateId, CWnd* parent = nullptr);
    ~CDialog() override;

    virtual int DoModal();
    // A modeless dialog (also what a test builds to look at a template).
    using CWnd::Create;
    BOOL Create(UINT templateId, CWnd* parent = nullptr);
    void EndDialog(int result);
    BOOL UpdateData(BOOL saveAndValidate = TRUE);
    UINT GetTemplateId() const { return m_nIDTemplate; }
    // The id of the default push button, or 0.
    int GetDefID() const;
    // Whether EndDialog ended the current run, and with what.
    bool IsEnded() const { return m_bEnded; }
    int GetModalResult() const { return m_nModalResult; }

    virtual BOOL OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();
    BOOL OnCmdMsg(UINT id, int code) override;

protected:
    virtual void DoDataExchange(CDataExchange* pDX);

    UINT m_nIDTemplate = 0;
    CWnd* m_pParentWnd = nullptr;

private:
    friend class CDialogWidget;
    // Modal: owned by the parent's window, else the main window's, else the active one.
    BOOL CreateDialogWindow(bool modal);

    int m_nModalResult = -1;
    bool m_bEnded = false;
};
