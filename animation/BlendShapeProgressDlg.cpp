/*
 * Drives a run of many files from a timer, so that shapes are registered in short bursts and
 * messages are handled in between. OnInitDialog starts the timer; OnTimer steps the run and closes
 * the dialog once it is finished. OnCancel stops the run but leaves the closing to OnTimer, which
 * waits until no file is being read.
 */
#include "BlendShapeProgressDlg.h"

#include "BlendShapeSet.h"
#include "Resource.h"

#include <chrono>

namespace
{
constexpr UINT_PTR kStepTimer = 1;
constexpr UINT kStepMs = 10;
// How long one timer tick may register shapes before the dialog answers again.
constexpr auto kTickBudget = std::chrono::milliseconds(40);
// And at most this many files, so that the count moves and Cancel is seen between them.
constexpr int kFilesPerTick = 4;
} // namespace

// The run is held by reference and must outlive the dialog.
CBlendShapeProgressDlg::CBlendShapeProgressDlg(CBlendShapeSetRun& run, CWnd* parent)
    : CDialog(IDD_BLEND_PROGRESS, parent), m_run(run)
{
}

BOOL CBlendShapeProgressDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    ShowCount();
    SetTimer(kStepTimer, kStepMs);
    return TRUE;
}

void CBlendShapeProgressDlg::OnCancel()
{
    if (m_bCancelling)
    {
        return;
    }
    m_bCancelling = true;
    m_run.Cancel();
    if (CWnd* button = GetDlgItem(IDCANCEL))
    {
        button->EnableWindow(FALSE);
    }
    // Called directly so that the dialog closes at once when no read is under way; otherwise later
    // ticks look again.
    OnTimer(kStepTimer);
}

void CBlendShapeProgressDlg::OnTimer(UINT_PTR id)
{
    if (id != kStepTimer || IsEnded())
    {
        return;
    }
    if (m_bCancelling)
    {
        if (!m_run.IsReading())
        {
            KillTimer(kStepTimer);
            EndDialog(IDCANCEL);
        }
        return;
    }
    const auto until = std::chrono::steady_clock::now() + kTickBudget;
    // Time is checked only between files: at 15 ms each, the third starts at 30 ms and ends at 45,
    // so no fourth starts.
    for (int n = 0; n < kFilesPerTick && !m_run.IsFinished() &&
                    std::chrono::steady_clock::now() < until;
         ++n)
    {
        if (!m_run.Step(5))
        {
            break;
        }
    }
    ShowCount();
    // A run stopped by a full head or lack of memory counts as finished too and ends with IDOK.
    if (m_run.IsFinished())
    {
        KillTimer(kStepTimer);
        EndDialog(IDOK);
    }
}

void CBlendShapeProgressDlg::ShowCount()
{
    CString text;
    if (m_bCancelling)
    {
        text.Format("Cancelling: waiting for the files being read (%d of %d done)...",
                    m_run.GetDone(), m_run.GetCount());
    }
    else
    {
        text.Format("Reading and adding blend shapes: %d of %d files done.", m_run.GetDone(),
                    m_run.GetCount());
    }
    if (CWnd* label = GetDlgItem(IDC_PROGRESS_TEXT))
    {
        label->SetWindowText(text);
    }
    if (CWnd* file = GetDlgItem(IDC_PROGRESS_FILE))
    {
        file->SetWindowText(m_run.GetLastName());
    }
}
