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
//
// A script queued with QueueInLoop runs inside the real modal loop instead (template
// dialogs and message boxes; a file or colour dialog's run records an error and takes
// the script as a queued one): DoModal (or the message box) turns its Qt loop, and the script runs
// from that loop once it has turned for afterMs milliseconds. This shows what the nested loop
// itself does, such as a loop that ends before its user ended it (an error: it ended before its
// script ran).
//
// Message boxes are modal runs too while the seam is active and the message-box seam
// is not recording: the script reads the box (BoxText) and presses one of its buttons
// with Click(IDOK), Click(IDYES) and so on.
#pragma once

#include "String.h"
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
    // A message box with its text and caption; press presses the button of a result
    // (IDOK, IDCANCEL, IDYES, IDNO) and returns whether the box has it.
    CModalRun(const CString& boxText, const CString& boxCaption, std::function<bool(int)> press);

    // Exactly one of these is set, or none for a message box.
    CDialog* Dialog() const { return m_pDialog; }
    CFileDialog* FileDialog() const { return m_pFileDialog; }
    CColorDialog* ColorDialog() const { return m_pColorDialog; }
    bool IsMessageBox() const { return static_cast<bool>(m_pressBox); }
    const CString& BoxText() const { return m_boxText; }
    const CString& BoxCaption() const { return m_boxCaption; }

    // --- template dialogs, as a user works them
    // Replaces the text of control id (an edit, as if typed).
    void SetText(int id, const CString& text);
    CString GetText(int id) const;
    // A left click on the middle of control id, with real mouse events; on a message
    // box, a press of the button whose result is id.
    void Click(int id);
    // A key pressed and released on the widget that has the focus (Qt::Key values).
    void PressKey(int qtKey);

    // --- file and colour dialogs
    // A name typed into the file dialog and accepted, with the dialog's rules (current
    // folder, default extension, the must-exist and overwrite checks); FALSE when the
    // dialog refused it and stays open.
    BOOL ChoosePath(const CString& typed);
    // Several names chosen at once in a dialog that allows it (OFN_ALLOWMULTISELECT).
    BOOL ChoosePaths(const std::vector<CString>& typed);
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
    // For the dialog classes: turns the run's real modal loop (for QueueInLoop).
    void SetModalLoop(std::function<void()> loop) { m_modalLoop = std::move(loop); }
    const std::function<void()>& ModalLoop() const { return m_modalLoop; }

private:
    CString m_boxText;
    CString m_boxCaption;
    std::function<bool(int)> m_pressBox;
    std::function<void()> m_modalLoop;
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
        MessageBox,
    };
    Kind m_kind;
    UINT m_templateId; // template dialogs
    CString m_caption; // the dialog's caption
    int m_result;
    CString m_text; // message boxes
};

class CModalSeam
{
public:
    static void Begin();
    static void End();
    static bool IsActive();
    static void Queue(CModalRun::Script script);
    static void QueueFront(CModalRun::Script script);
    // The next modal run turns its real loop and runs script inside it (see above).
    static void QueueInLoop(CModalRun::Script script, int afterMs = 0);
    // Scripts still waiting.
    static int Pending();
    static std::vector<CModalRecord> Take();
    static const std::vector<CModalRecord>& Records();
    static std::vector<CString> TakeErrors();

    // For DoModal: runs the next script on run and records it. False when the seam is
    // not active, and the caller runs the real dialog.
    static bool Run(CModalRun& run);
};
