/*
 * Answers modal dialogs, file and colour dialogs and message boxes from queued scripts in place of
 * a user. Begin switches the seam on; from then on each call of Run takes the script at the front
 * of the queue and hands it the CModalRun, through which the script types, clicks, chooses or
 * ends. The queue, the records and the errors are shared by the whole program, so a nested run
 * opened by a script draws on the same queue. Misuse by a script is collected as error text, which
 * TakeErrors hands over, and does not stop the run.
 */
#include "ModalSeam.h"

#include "CommonDialogs.h"
#include "Controls_p.h"
#include "Dialog.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <deque>

namespace
{
// m_nAfterMs counts only when m_bInLoop is set: it is the timer's delay, measured from just before
// the modal loop starts.
struct CQueuedScript
{
    CModalRun::Script m_script;
    bool m_bInLoop = false;
    int m_nAfterMs = 0;
};

bool g_active = false;
std::deque<CQueuedScript> g_scripts;
std::vector<CModalRecord> g_records;
std::vector<CString> g_errors;

// Searches all descendants, not just direct children, and returns the first match when an id
// occurs twice. A null dialog or one without a widget gives nullptr, as for file, colour and
// message box runs.
QWidget* FindControl(CDialog* dialog, int id)
{
    QWidget* root = dialog ? dialog->GetWidget() : nullptr;
    if (!root)
    {
        return nullptr;
    }
    for (QWidget* child : root->findChildren<QWidget*>())
    {
        if (AfxGetWidgetCtrlID(child) == id)
        {
            return child;
        }
    }
    return nullptr;
}

// The colour dialog is what remains when the other three tests fail, so a further kind of run
// would need its own branch before the last.
CString Describe(const CModalRun& run)
{
    CString text;
    if (run.Dialog())
    {
        text.Format("dialog %u", run.Dialog()->GetTemplateId());
    }
    else if (run.FileDialog())
    {
        text = "file dialog \"" + run.FileDialog()->GetCaption() + "\"";
    }
    else if (run.IsMessageBox())
    {
        text = "message box \"" + run.BoxText() + "\"";
    }
    else
    {
        text = "colour dialog";
    }
    return text;
}

void AddError(const CString& text)
{
    g_errors.push_back(text);
}
} // namespace

// ---------------------------------------------------------------- CModalRun

CModalRun::CModalRun(CDialog* dialog) : m_pDialog(dialog) {}
CModalRun::CModalRun(CFileDialog* fileDialog) : m_pFileDialog(fileDialog) {}
CModalRun::CModalRun(CColorDialog* colorDialog) : m_pColorDialog(colorDialog) {}
CModalRun::CModalRun(const CString& boxText, const CString& boxCaption,
                     std::function<bool(int)> press)
    : m_boxText(boxText), m_boxCaption(boxCaption), m_pressBox(std::move(press))
{
}

void CModalRun::SetText(int id, const CString& text)
{
    QWidget* control = FindControl(m_pDialog, id);
    if (!control)
    {
        AddError(Describe(*this) + ": SetText on a control it does not have");
        return;
    }
    AfxSetWidgetText(control, text);
}

CString CModalRun::GetText(int id) const
{
    return AfxGetWidgetText(FindControl(m_pDialog, id));
}

// A message box is ended here with the button's id as its result. In a dialog only the mouse
// events are sent, so whether it ends is up to the control's own handling.
void CModalRun::Click(int id)
{
    if (m_pressBox)
    {
        if (!m_pressBox(id))
        {
            AddError(Describe(*this) + ": Click on a button it does not have");
            return;
        }
        SetCommonResult(id);
        return;
    }
    // The handler of the press may delete the control; the QPointer then turns null and the
    // release is not sent.
    QPointer<QWidget> control = FindControl(m_pDialog, id);
    if (!control)
    {
        AddError(Describe(*this) + ": Click on a control it does not have");
        return;
    }
    QPointF local = QRectF(control->rect()).center();
    QPointF global = control->mapToGlobal(local);
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(control, &press);
    if (control)
    {
        QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QCoreApplication::sendEvent(control, &release);
    }
}

// The key goes to the widget with the focus inside the dialog, or to the dialog's own widget if
// none has it. A run without a dialog widget ignores the key and records no error.
void CModalRun::PressKey(int qtKey)
{
    QWidget* root = m_pDialog ? m_pDialog->GetWidget() : nullptr;
    if (!root)
    {
        return;
    }
    QPointer<QWidget> target = root->focusWidget() ? root->focusWidget() : root;
    // An event built by hand carries no text of its own, so these keys get the characters a
    // keyboard would give; other keys are sent with empty text.
    QString text;
    if (qtKey == Qt::Key_Return || qtKey == Qt::Key_Enter)
    {
        text = QStringLiteral("\r");
    }
    else if (qtKey == Qt::Key_Escape)
    {
        text = QString(QChar(0x1B));
    }
    else if (qtKey == Qt::Key_Tab)
    {
        text = QStringLiteral("\t");
    }
    QKeyEvent press(QEvent::KeyPress, qtKey, Qt::NoModifier, text);
    QCoreApplication::sendEvent(target, &press);
    if (target)
    {
        QKeyEvent release(QEvent::KeyRelease, qtKey, Qt::NoModifier, text);
        QCoreApplication::sendEvent(target, &release);
    }
}

// A name the file dialog refuses leaves the run open with no error recorded, so the script can
// look at the state and try another name.
BOOL CModalRun::ChoosePath(const CString& typed)
{
    if (!m_pFileDialog)
    {
        AddError(Describe(*this) + ": ChoosePath outside a file dialog");
        return FALSE;
    }
    if (!m_pFileDialog->AcceptTypedName(typed))
    {
        return FALSE;
    }
    SetCommonResult(IDOK);
    return TRUE;
}

BOOL CModalRun::ChoosePaths(const std::vector<CString>& typed)
{
    if (!m_pFileDialog)
    {
        AddError(Describe(*this) + ": ChoosePaths outside a file dialog");
        return FALSE;
    }
    if (!m_pFileDialog->AcceptTypedNames(typed))
    {
        return FALSE;
    }
    SetCommonResult(IDOK);
    return TRUE;
}

void CModalRun::ChooseColor(COLORREF color)
{
    if (!m_pColorDialog)
    {
        AddError(Describe(*this) + ": ChooseColor outside a colour dialog");
        return;
    }
    m_pColorDialog->SetCurrentColor(color);
    SetCommonResult(IDOK);
}

void CModalRun::End(int result)
{
    if (m_pDialog)
    {
        m_pDialog->EndDialog(result);
    }
    else if (m_pressBox)
    {
        // The answer of m_pressBox is ignored, unlike in Click: the box ends with this result even
        // if it has no such button.
        m_pressBox(result);
        SetCommonResult(result);
    }
    else
    {
        SetCommonResult(result);
    }
}

// A dialog keeps its own ended state; the other kinds rely on m_bEnded, which SetCommonResult
// sets.
bool CModalRun::Ended() const
{
    return m_pDialog ? m_pDialog->IsEnded() : m_bEnded;
}

int CModalRun::Result() const
{
    if (m_pDialog)
    {
        return m_pDialog->IsEnded() ? m_pDialog->GetModalResult() : -1;
    }
    return m_nResult;
}

// Goes to the front so that the next modal opened inside this script takes it, ahead of scripts
// meant for later runs. Two calls in a row therefore run in reverse: after Nested(A) and
// Nested(B), the first modal to open gets B.
void CModalRun::Nested(Script script)
{
    CModalSeam::QueueFront(std::move(script));
}

void CModalRun::SetCommonResult(int result)
{
    m_bEnded = true;
    m_nResult = result;
}

// ---------------------------------------------------------------- CModalSeam

void CModalSeam::Begin()
{
    g_active = true;
    g_scripts.clear();
    g_records.clear();
    g_errors.clear();
}

// Records and errors stay, so they can still be read after the end; the next Begin clears them.
void CModalSeam::End()
{
    g_active = false;
    g_scripts.clear();
}

bool CModalSeam::IsActive()
{
    return g_active;
}

void CModalSeam::Queue(CModalRun::Script script)
{
    g_scripts.push_back(CQueuedScript{std::move(script)});
}

void CModalSeam::QueueFront(CModalRun::Script script)
{
    g_scripts.push_front(CQueuedScript{std::move(script)});
}

void CModalSeam::QueueInLoop(CModalRun::Script script, int afterMs)
{
    g_scripts.push_back(CQueuedScript{std::move(script), true, afterMs});
}

int CModalSeam::Pending()
{
    return static_cast<int>(g_scripts.size());
}

std::vector<CModalRecord> CModalSeam::Take()
{
    std::vector<CModalRecord> taken;
    taken.swap(g_records);
    return taken;
}

const std::vector<CModalRecord>& CModalSeam::Records()
{
    return g_records;
}

std::vector<CString> CModalSeam::TakeErrors()
{
    std::vector<CString> taken;
    taken.swap(g_errors);
    return taken;
}

// Returns false, touching nothing, while the seam is off; true means the run was handled here and
// its result is in the run.
bool CModalSeam::Run(CModalRun& run)
{
    if (!g_active)
    {
        return false;
    }
    // The result stays -1 while the run is open and is filled in at the end.
    CModalRecord record{CModalRecord::Kind::Dialog, 0, CString(), -1, CString()};
    if (CDialog* dialog = run.Dialog())
    {
        record.m_templateId = dialog->GetTemplateId();
        record.m_caption = dialog->GetWindowText();
        if (dialog->GetWidget())
        {
            dialog->GetWidget()->show();
        }
    }
    else if (run.FileDialog())
    {
        record.m_kind = CModalRecord::Kind::FileDialog;
        record.m_caption = run.FileDialog()->GetCaption();
    }
    else if (run.IsMessageBox())
    {
        record.m_kind = CModalRecord::Kind::MessageBox;
        record.m_caption = run.BoxCaption();
        record.m_text = run.BoxText();
    }
    else
    {
        record.m_kind = CModalRecord::Kind::ColorDialog;
        record.m_caption = "Color";
    }
    // Recorded in the order the runs open; a nested run comes after its outer one.
    size_t index = g_records.size();
    // The position is kept rather than a reference, since a nested run appends to the vector and
    // may move its elements. With an outer run at 0, its nested run lands at 1, and the outer
    // result is still written to 0.
    g_records.push_back(record);

    if (g_scripts.empty())
    {
        AddError(Describe(run) + " opened with no script queued");
    }
    else
    {
        CQueuedScript queued = std::move(g_scripts.front());
        // Removed before it runs, or a nested run would take the same script again.
        g_scripts.pop_front();
        auto runScript = [&run, script = std::move(queued.m_script)]()
        {
            script(run);
            if (!run.Ended())
            {
                AddError(Describe(run) + ": its script left it open");
                run.End(IDCANCEL);
            }
        };
        if (queued.m_bInLoop && run.ModalLoop())
        {
            QTimer timer;
            timer.setSingleShot(true);
            bool ran = false;
            QObject::connect(&timer, &QTimer::timeout,
                             [&]()
                             {
                                 ran = true;
                                 runScript();
                             });
            timer.start(queued.m_nAfterMs);
            // Blocks until the loop ends. The timer fires inside it, so the script runs while the
            // loop is processing events, and the locals captured by reference are still alive.
            run.ModalLoop()();
            if (!ran)
            {
                timer.stop();
                AddError(Describe(run) + ": its modal loop ended before its script ran");
            }
        }
        else
        {
            if (queued.m_bInLoop)
            {
                AddError(Describe(run) + ": has no modal loop to run its script in");
            }
            // Without a loop the script still runs, directly, after the error is noted.
            runScript();
        }
    }
    // Reached still open when no script was queued or the loop ended early. A message box without
    // a script, for example, is cancelled and its record gets IDCANCEL, 2.
    if (!run.Ended())
    {
        run.End(IDCANCEL);
    }
    // A script may have called Take meanwhile, which empties the vector and leaves no entry at
    // this position.
    if (index < g_records.size())
    {
        g_records[index].m_result = run.Result();
    }
    return true;
}
