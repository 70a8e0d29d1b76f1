/*
 * Builds a dialog window from a registered template, runs it modally or modeless, and moves values
 * between its controls and members. DoModal and Create both go through CreateDialogWindow, which
 * attaches the Qt dialog, calls OnCreate, makes the controls and then calls OnInitDialog. Enter,
 * Escape and the close button return to the CDialog as WM_COMMAND, and the default OnOK and
 * OnCancel answer with EndDialog. EndDialog stores the result before it closes the Qt dialog,
 * because DoModal reads it once the loop is over and then destroys the window.
 */
#include "Dialog.h"

#include "CommandMap.h"
#include "Controls_p.h"
#include "DialogTemplate_p.h"
#include "ModalGuard_p.h"
#include "ModalSeam.h"
#include "WinApp.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QtDebug>

// The Qt dialog under a CDialog: its accept and reject paths (Enter, Escape, the close
// button) become the commands the framework's dialog manager sends.
class CDialogWidget : public QDialog
{
public:
    CDialogWidget(CDialog* owner, QWidget* parent) : QDialog(parent), m_pOwner(owner) {}

    // Neither override closes the dialog: the owner's handler decides, so OnOK can keep it open.
    void accept() override { SendCommand(IDOK); }
    void reject() override { SendCommand(IDCANCEL); }
    // Calls the base class directly, which hides the dialog and ends exec().
    void Finish(int result) { QDialog::done(result); }

    QPointer<QWidget> m_pInitialFocus;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        // A focused push button takes Enter itself; here it comes from anywhere else.
        bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
        // The keypad's Enter carries KeypadModifier, so that bit is masked out; Enter with Ctrl,
        // Alt or Shift goes on to QDialog.
        if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier)
        {
            if (QPushButton* button = DefaultButton())
            {
                // A disabled default button still uses up the key, and IDOK is not sent in its
                // place.
                if (button->isEnabled())
                {
                    button->click();
                }
            }
            else
            {
                SendCommand(IDOK);
            }
            return;
        }
        QDialog::keyPressEvent(event);
    }

    void showEvent(QShowEvent* event) override
    {
        QDialog::showEvent(event);
        if (m_pInitialFocus)
        {
            // Tab reason: an edit that receives the first focus has its text selected.
            m_pInitialFocus->setFocus(Qt::TabFocusReason);
            // Cleared after the first show, so hiding and showing the dialog again does not move
            // the focus back.
            m_pInitialFocus = nullptr;
        }
    }

private:
    QPushButton* DefaultButton() const
    {
        for (QPushButton* button : findChildren<QPushButton*>())
        {
            if (AfxIsDefPushButton(button) && button->isVisible())
            {
                return button;
            }
        }
        return nullptr;
    }

    void SendCommand(int id)
    {
        // Once the owner has let go of this widget or holds another, a late accept or reject sends
        // nothing.
        if (m_pOwner->GetWidget() == this)
        {
            m_pOwner->SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0);
        }
    }

    CDialog* m_pOwner;
};

// ---------------------------------------------------------------- data exchange

CDataExchange::CDataExchange(CWnd* dlgWnd, BOOL saveAndValidate)
    : m_bSaveAndValidate(saveAndValidate), m_pDlgWnd(dlgWnd)
{
}

namespace
{
// The widget of control id, or null (and the exchange fails) when there is none.
QWidget* PrepareCtrl(CDataExchange* pDX, int id)
{
    QWidget* root = pDX->m_pDlgWnd ? pDX->m_pDlgWnd->GetWidget() : nullptr;
    if (root)
    {
        // Searches descendants at any depth; when two controls share an id, the first one found
        // wins.
        for (QWidget* child : root->findChildren<QWidget*>())
        {
            if (AfxGetWidgetCtrlID(child) == id)
            {
                return child;
            }
        }
    }
    qWarning("Data exchange: the dialog has no control %d", id);
    pDX->Fail();
    return nullptr;
}

// A modeless dialog without a parent window gets no owner, while a modal one falls back to the
// main window and then to the active one.
QWidget* OwnerWidget(CWnd* parentWnd, bool modal)
{
    if (parentWnd && parentWnd->GetWidget())
    {
        return parentWnd->GetWidget()->window();
    }
    if (!modal)
    {
        return nullptr;
    }
    if (CWnd* mainWnd = AfxGetMainWnd(); mainWnd && mainWnd->GetWidget())
    {
        return mainWnd->GetWidget()->window(); // the framework's owner for a parentless dialog
    }
    return QApplication::activeWindow();
}
} // namespace

void DDX_Text(CDataExchange* pDX, int id, CString& value)
{
    // When the control is missing, value stays as it was and the exchange is marked failed.
    QWidget* control = PrepareCtrl(pDX, id);
    if (!control)
    {
        return;
    }
    if (pDX->m_bSaveAndValidate)
    {
        value = AfxGetWidgetText(control);
    }
    else
    {
        AfxSetWidgetText(control, value);
    }
}

void DDX_Control(CDataExchange* pDX, int id, CWnd& control)
{
    if (control.GetWidget())
    {
        return; // attached by an earlier exchange
    }
    if (QWidget* widget = PrepareCtrl(pDX, id))
    {
        control.SubclassWidget(widget);
    }
}

// ---------------------------------------------------------------- CDialog

CDialog::CDialog() = default;

CDialog::CDialog(UINT templateId, CWnd* parent) : m_nIDTemplate(templateId), m_pParentWnd(parent) {}

// Any derived part is already gone here, so DestroyWindow cannot reach a derived class's
// overrides.
CDialog::~CDialog()
{
    if (m_pWidget && m_bOwnsWidget)
    {
        DestroyWindow();
    }
}

BOOL CDialog::CreateDialogWindow(bool modal)
{
    // One object holds one window at a time; a second creation fails until the first window is
    // destroyed.
    if (m_pWidget)
    {
        return FALSE;
    }
    const CDialogTemplate* dialogTemplate = AfxFindDialogTemplate(m_nIDTemplate);
    if (!dialogTemplate)
    {
        qWarning("Dialog template %u is not registered", m_nIDTemplate);
        return FALSE;
    }
    m_dwStyle = dialogTemplate->m_style;
    auto* dialog = new CDialogWidget(this, OwnerWidget(m_pParentWnd, modal));
    Qt::WindowFlags flags = Qt::Dialog;
    if (m_dwStyle & WS_CAPTION)
    {
        flags |= Qt::WindowTitleHint;
    }
    else
    {
        flags |= Qt::FramelessWindowHint;
    }
    if (m_dwStyle & WS_SYSMENU)
    {
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    }
    dialog->setWindowFlags(flags);
    dialog->setWindowTitle(ToQString(dialogTemplate->m_caption));
    // Attached before OnCreate runs, so that handler can already use the window.
    AttachObjects(dialog, nullptr);
    m_bOwnsWidget = true;

    // Template units become pixels through the dialog font: with base units of 6 x 13, a 200 x 100
    // template gives 200*6/4 = 300 by 100*13/8 = 162.5, rounded to 163.
    CSize size = AfxGetDialogTemplateSize(*dialogTemplate);
    CREATESTRUCT cs{nullptr,
                    m_pParentWnd,
                    0,
                    size.cy,
                    size.cx,
                    0,
                    0,
                    m_dwStyle,
                    dialogTemplate->m_caption.GetString(),
                    nullptr,
                    dialogTemplate->m_exStyle};
    // The controls do not exist yet at this point, so code that needs them belongs in
    // OnInitDialog.
    if (OnCreate(&cs) == -1)
    {
        DestroyWindow();
        return FALSE;
    }
    std::vector<QWidget*> controls = AfxCreateDialogControls(*dialogTemplate, dialog);
    dialog->setFixedSize(size.cx, size.cy);
    for (QWidget* control : controls)
    {
        // StrongFocus marks the template's tab stops. The test is isHidden because isVisible is
        // false for every control until the dialog itself is shown.
        if (control->focusPolicy() == Qt::StrongFocus && control->isEnabled() &&
            !control->isHidden())
        {
            dialog->m_pInitialFocus = control;
            break;
        }
    }
    // OnInitDialog may destroy the window, so dialog is touched only while it is still the
    // attached widget.
    if (!OnInitDialog() && m_pWidget == dialog)
    {
        dialog->m_pInitialFocus = nullptr; // the dialog chose its focus itself
    }
    return m_pWidget != nullptr;
}

int CDialog::DoModal()
{
    m_nModalResult = -1;
    m_bEnded = false;
    if (!CreateDialogWindow(true))
    {
        return -1;
    }
    // OnInitDialog may already have called EndDialog; the loop is then skipped and its result
    // returned.
    if (!m_bEnded)
    {
        auto* dialog = static_cast<CDialogWidget*>(m_pWidget);
        // The loop is a callable so that the modal seam can be given it; when the seam does not
        // take the run, it is executed directly below.
        auto exec = [dialog]()
        {
            dialog->setWindowModality(Qt::ApplicationModal);
            CIconifyGuard guard(dialog);
            dialog->exec();
        };
        CModalRun run(this);
        run.SetModalLoop(exec);
        if (!CModalSeam::Run(run))
        {
            exec();
        }
    }
    // A loop that stops without EndDialog yields -1, the same value as a failed creation.
    int result = m_bEnded ? m_nModalResult : -1;
    DestroyWindow();
    return result;
}

BOOL CDialog::Create(UINT templateId, CWnd* parent)
{
    m_nIDTemplate = templateId;
    m_pParentWnd = parent;
    m_nModalResult = -1;
    m_bEnded = false;
    if (!CreateDialogWindow(false))
    {
        return FALSE;
    }
    // Without WS_VISIBLE in the template the window exists but stays hidden until the caller shows
    // it.
    if (m_dwStyle & WS_VISIBLE)
    {
        m_pWidget->show();
    }
    return TRUE;
}

// Closes but does not destroy: a modeless dialog keeps its hidden window until DestroyWindow or
// the destructor. With no window, only the result is recorded.
void CDialog::EndDialog(int result)
{
    m_nModalResult = result;
    m_bEnded = true;
    if (auto* dialog = dynamic_cast<CDialogWidget*>(m_pWidget))
    {
        dialog->Finish(result);
    }
}

// A failed DDX call does not stop those after it, so some members may have changed even when this
// returns FALSE.
BOOL CDialog::UpdateData(BOOL saveAndValidate)
{
    CDataExchange exchange(this, saveAndValidate);
    DoDataExchange(&exchange);
    return !exchange.m_bFailed;
}

// Unlike the search on Enter, this one also counts a hidden default button.
int CDialog::GetDefID() const
{
    if (!m_pWidget)
    {
        return 0;
    }
    for (QPushButton* button : m_pWidget->findChildren<QPushButton*>())
    {
        if (AfxIsDefPushButton(button))
        {
            return AfxGetWidgetCtrlID(button);
        }
    }
    return 0;
}

BOOL CDialog::OnInitDialog()
{
    UpdateData(FALSE);
    // TRUE leaves the focus to the first tab stop; an override that sets the focus itself returns
    // FALSE.
    return TRUE;
}

void CDialog::OnOK()
{
    // A failed exchange leaves the dialog open.
    if (!UpdateData(TRUE))
    {
        return;
    }
    EndDialog(IDOK);
}

void CDialog::OnCancel()
{
    EndDialog(IDCANCEL);
}

BOOL CDialog::OnCmdMsg(UINT id, int code)
{
    static const CCommandMap<CDialog> kCommands = {
        {IDOK, &CDialog::OnOK},
        {IDCANCEL, &CDialog::OnCancel},
    };
    // Commands outside the table, or not taken by it, go on to CWnd.
    return kCommands.Dispatch(*this, id, code) || CWnd::OnCmdMsg(id, code);
}

// With nothing to exchange, UpdateData succeeds for a dialog that does not override this.
void CDialog::DoDataExchange(CDataExchange*) {}
