// CBlendShapeProgressDlg: the progress of Add Blend Shapes (template 141), run modally
// while the set is read. Every few milliseconds it lets the set take what the readers
// finished (CBlendShapeSetRun::Step, which registers on this thread) and shows the count;
// it ends with IDOK when the set is done. Cancel stops the set: no further file is begun,
// reads under way are waited for (the dialog says so and keeps answering) and dropped,
// and what was added stays; the dialog then ends with IDCANCEL.
#pragma once

#include "Dialog.h"

class CBlendShapeSetRun;

class CBlendShapeProgressDlg : public CDialog
{
public:
    CBlendShapeProgressDlg(CBlendShapeSetRun& run, CWnd* parent);

    BOOL OnInitDialog() override;
    void OnCancel() override;
    // Enter does not end the run: only Cancel and the end of the set do.
    void OnOK() override {}
    void OnTimer(UINT_PTR id) override;

private:
    void ShowCount();

    CBlendShapeSetRun& m_run;
    bool m_bCancelling = false;
};
