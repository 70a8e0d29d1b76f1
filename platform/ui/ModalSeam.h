// The modal seam: the one place through which a test scripts every modal run, so that
// no test waits for a person. While the seam is active, each DoModal (template dialogs,
// file dialogs, colour dialogs) takes the next queued script instead of running a modal
// loop: the dialog is built and shown as usual, the script fills it and ends it, and
// DoModal returns the script's result. Inactive (the application), DoModal runs the
// real Qt dialog.
//
//   CModalSeam::Begin();
//   CModalSeam::Queue([](CModalRun& run) {          // the Head shape dialog
//       run.SetText(1010, "smile");
//       run.Nested([](CModalRun& file) { file.ChoosePath("/tmp/smile.obj"); });
//       run.Click(1001);                             // Browse... runs the nested script
//       run.Click(IDOK);
//   });
//   ... the code under test runs its DoModal ...
//   CModalSeam::End();
//
// A modal run with no script left, or a script that leaves its run open, does not block:
// the run ends with IDCANCEL and the seam records an error (Errors()).
#pragma once

#include "CString.h"
#include "Messages.h"

#include <functional>
#include <vector>

class CDialog;
class CFileDialog;
class CColorDialog;

class CModalRun
{
public:
    using Script = std::function<void(CModalRun&)>;

    explicit CModalRun(CDialog* dialog);
    explicit CModalRun(CFileDialog* fileDialog);
    explicit CModalRun(CColorDialog* colorDialog);

    // Exactly one of these is set.
    CDialog* Dialog() const { return m_pDialog; }
    CFileDialog* FileDialog() const { return m_pFileDialog; }
    CColorDialog* ColorDialog() const { return m_pColorDialog; }

    // --- template dialogs, as a user works them
    // Replaces the text of control id (an edit, as if typed).
    void SetText(int id, const CString& text);
    CString GetText(int id) const;
    // A left click on the middle of control id, with real mouse events.
    void Click(int id);
    // A key pressed and released on the widget that has the focus (Qt::Key values).
    void PressKey(int qtKey);

    // --- file and colour dialogs
    // A name typed into the file dialog and accepted, with the dialog's rules (current
    // folder, default extension, the must-exist and overwrite checks); FALSE when the
    // dialog refused it and stays open.
    BOOL ChoosePath(const CString& typed);
    void ChooseColor(COLORREF color);

    // Ends the run with result (any kind of dialog).
    void End(int result);
    bool Ended() const;
    int Result() const;

    // Queues a script ahead of all others: the next modal run, opened from inside this
    // script, takes it.
    void Nested(Script script);

    // For the dialog classes: how a common dialog's run ended.
    void SetCommonResult(int result);

private:
    CDialog* m_pDialog = nullptr;
    CFileDialog* m_pFileDialog = nullptr;
    CColorDialog* m_pColorDialog = nullptr;
    bool m_bEnded = false;
    int m_nResult = IDCANCEL;
};

// What a modal run was and how it ended.
struct CModalRecord
{
    enum class Kind
    {
        Dialog,
        FileDialog,
        ColorDialog,
    };
    Kind m_kind;
    UINT m_templateId; // template dialogs
    CString m_caption; // the dialog's caption
    int m_result;
};

class CModalSeam
{
public:
    static void Begin();
    static void End();
    static bool IsActive();
    static void Queue(CModalRun::Script script);
    static void QueueFront(CModalRun::Script script);
    // Scripts still waiting.
    static int Pending();
    static std::vector<CModalRecord> Take();
    static const std::vector<CModalRecord>& Records();
    static std::vector<CString> TakeErrors();

    // For DoModal: runs the next script on run and records it. False when the seam is
    // not active, and the caller runs the real dialog.
    static bool Run(CModalRun& run);
};
