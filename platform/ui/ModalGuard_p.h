// What every modal window of the platform does while its loop runs, private to
// platform/ (it includes Qt).
#pragma once

#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QWidget>

// A modal dialog cannot be minimised: window managers that offer it anyway (openbox
// gives every dialog the button and iconifies the dialog with its owner) would leave
// the user with no window at all. While the dialog runs, an iconified dialog or owner
// is shown again at once, both of them.
class CIconifyGuard : public QObject
{
public:
    explicit CIconifyGuard(QWidget* dialog) : m_pDialog(dialog)
    {
        if (QWidget* parent = dialog->parentWidget())
        {
            m_pOwner = parent->window();
            m_pOwner->installEventFilter(this);
        }
        dialog->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (event->type() == QEvent::WindowStateChange && widget &&
            (widget->windowState() & Qt::WindowMinimized) && !m_bPending)
        {
            // After the state change is done: Qt is still inside it.
            m_bPending = true;
            QMetaObject::invokeMethod(
                this, [this]() { Restore(); }, Qt::QueuedConnection);
        }
        return false;
    }

private:
    void Restore()
    {
        m_bPending = false;
        for (QWidget* widget : {m_pOwner.data(), m_pDialog.data()})
        {
            if (widget && (widget->windowState() & Qt::WindowMinimized))
            {
                widget->setWindowState(widget->windowState() & ~Qt::WindowMinimized);
                widget->show();
            }
        }
        if (m_pDialog && m_pDialog->isVisible())
        {
            m_pDialog->raise();
            m_pDialog->activateWindow();
        }
    }

    QPointer<QWidget> m_pDialog;
    QPointer<QWidget> m_pOwner;
    bool m_bPending = false;
};
