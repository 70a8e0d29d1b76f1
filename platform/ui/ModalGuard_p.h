// What every modal window of the platform does while its loop runs, private to
// platform/ (it includes Qt).
#pragma once

#include <QEvent>
#include <QGuiApplication>
#include <QObject>
#include <QPointer>
#include <QScreen>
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

// A dialog of Qt's own (files, colours) opens at the size it chose for itself, which at
// a large display scale on a small screen is larger than the screen: its buttons would
// lie off it, out of the mouse's reach. Before it is shown, it is made no larger than
// the available area of its owner's screen, less the owner's frame (the dialog's own is
// not known yet), as far as its layout's minimum allows; Qt then places it inside.
inline void AfxFitDialogToScreen(QWidget* dialog)
{
    QWidget* owner = dialog->parentWidget() ? dialog->parentWidget()->window() : nullptr;
    QScreen* screen = owner ? owner->screen() : QGuiApplication::primaryScreen();
    if (!screen)
    {
        return;
    }
    QSize decorations(0, 0);
    if (owner && owner->isVisible())
    {
        decorations = owner->frameGeometry().size() - owner->size();
    }
    const QSize largest = screen->availableGeometry().size() - decorations;
    const QSize size = dialog->size().boundedTo(largest).expandedTo(dialog->minimumSizeHint());
    if (size != dialog->size())
    {
        dialog->resize(size);
    }
}
