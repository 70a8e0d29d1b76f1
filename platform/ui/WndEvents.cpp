// The window's events: the filter that a window object installs on its Qt objects, the
// translation of a Qt event into the message it stands for, and the dispatch of that
// message to its OnXxx handler inside a scope that holds it as the current message.
#include "Wnd.h"

#include "Resources.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QResizeEvent>
#include <QTimerEvent>
#include <QWheelEvent>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cmath>

namespace
{
UINT ButtonFlags(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers)
{
    UINT flags = 0;
    if (buttons & Qt::LeftButton)
    {
        flags |= MK_LBUTTON;
    }
    if (buttons & Qt::RightButton)
    {
        flags |= MK_RBUTTON;
    }
    if (buttons & Qt::MiddleButton)
    {
        flags |= MK_MBUTTON;
    }
    if (modifiers & Qt::ShiftModifier)
    {
        flags |= MK_SHIFT;
    }
    if (modifiers & Qt::ControlModifier)
    {
        flags |= MK_CONTROL;
    }
    return flags;
}

// The message of a button press, double click or release; WM_NULL for another button.
UINT ButtonMessage(QEvent::Type type, Qt::MouseButton button)
{
    static constexpr struct
    {
        Qt::MouseButton m_button;
        UINT m_down;
        UINT m_dblClk;
        UINT m_up;
    } kButtons[] = {
        {Qt::LeftButton, WM_LBUTTONDOWN, WM_LBUTTONDBLCLK, WM_LBUTTONUP},
        // The right and middle buttons' double clicks are second presses.
        {Qt::RightButton, WM_RBUTTONDOWN, WM_RBUTTONDOWN, WM_RBUTTONUP},
        {Qt::MiddleButton, WM_MBUTTONDOWN, WM_MBUTTONDOWN, WM_MBUTTONUP},
    };
    for (const auto& b : kButtons)
    {
        if (b.m_button == button)
        {
            return type == QEvent::MouseButtonPress      ? b.m_down
                   : type == QEvent::MouseButtonDblClick ? b.m_dblClk
                                                         : b.m_up;
        }
    }
    return WM_NULL;
}

// The virtual key of a Qt key; 0 for a key that has none here.
UINT VirtualKey(const QKeyEvent* key)
{
    const int k = key->key();
    const bool keypad = (key->modifiers() & Qt::KeypadModifier) != 0;
    if ((k >= Qt::Key_A && k <= Qt::Key_Z) || (k >= Qt::Key_0 && k <= Qt::Key_9))
    {
        return static_cast<UINT>(k); // the same codes
    }
    if (k >= Qt::Key_F1 && k <= Qt::Key_F12)
    {
        return VK_F1 + static_cast<UINT>(k - Qt::Key_F1);
    }
    static constexpr struct
    {
        int m_qt;
        UINT m_vk;
    } kKeys[] = {
        {Qt::Key_Backspace, VK_BACK}, {Qt::Key_Tab, VK_TAB},       {Qt::Key_Backtab, VK_TAB},
        {Qt::Key_Return, VK_RETURN},  {Qt::Key_Enter, VK_RETURN},  {Qt::Key_Escape, VK_ESCAPE},
        {Qt::Key_Space, VK_SPACE},    {Qt::Key_PageUp, VK_PRIOR},  {Qt::Key_PageDown, VK_NEXT},
        {Qt::Key_End, VK_END},        {Qt::Key_Home, VK_HOME},     {Qt::Key_Left, VK_LEFT},
        {Qt::Key_Up, VK_UP},          {Qt::Key_Right, VK_RIGHT},   {Qt::Key_Down, VK_DOWN},
        {Qt::Key_Insert, VK_INSERT},  {Qt::Key_Delete, VK_DELETE}, {Qt::Key_Shift, VK_SHIFT},
        {Qt::Key_Control, VK_CONTROL}, {Qt::Key_Alt, VK_MENU},
    };
    for (const auto& entry : kKeys)
    {
        if (entry.m_qt == k)
        {
            return entry.m_vk;
        }
    }
    switch (k)
    {
    case Qt::Key_Plus:
        return keypad ? VK_ADD : VK_OEM_PLUS;
    case Qt::Key_Equal:
        return VK_OEM_PLUS;
    case Qt::Key_Minus:
        return keypad ? VK_SUBTRACT : VK_OEM_MINUS;
    default:
        return 0;
    }
}

// The modifiers of the input event being handled, for GetKeyState; set while a key or
// mouse message is dispatched.
bool g_bHaveInputModifiers = false;
Qt::KeyboardModifiers g_inputModifiers;

class CInputModifiersScope
{
public:
    explicit CInputModifiersScope(const QEvent* event)
        : m_bHadOuter(g_bHaveInputModifiers), m_outer(g_inputModifiers)
    {
        if (const auto* input = dynamic_cast<const QInputEvent*>(event))
        {
            g_bHaveInputModifiers = true;
            g_inputModifiers = input->modifiers();
        }
    }
    ~CInputModifiersScope()
    {
        g_bHaveInputModifiers = m_bHadOuter;
        g_inputModifiers = m_outer;
    }
    CInputModifiersScope(const CInputModifiersScope&) = delete;
    CInputModifiersScope& operator=(const CInputModifiersScope&) = delete;

private:
    bool m_bHadOuter;
    Qt::KeyboardModifiers m_outer;
};
} // namespace

short GetKeyState(int virtualKey)
{
    const Qt::KeyboardModifiers modifiers =
        g_bHaveInputModifiers ? g_inputModifiers : QGuiApplication::keyboardModifiers();
    Qt::KeyboardModifier wanted = Qt::NoModifier;
    switch (virtualKey)
    {
    case VK_SHIFT:
        wanted = Qt::ShiftModifier;
        break;
    case VK_CONTROL:
        wanted = Qt::ControlModifier;
        break;
    case VK_MENU:
        wanted = Qt::AltModifier;
        break;
    default:
        return 0;
    }
    return (modifiers & wanted) ? static_cast<short>(0x8000) : 0;
}

class CWndEventFilter : public QObject
{
public:
    explicit CWndEventFilter(CWnd* wnd) : m_pWnd(wnd) {}
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        return m_pWnd->DispatchEvent(watched, event);
    }

private:
    CWnd* m_pWnd;
};

// The message a window is handling: what Default() processes, and whether it did.
// Scopes nest (a handler may send another message to its own window); each one puts
// back the one it interrupted when it ends, on every path out of the handler. A window
// object that is deleted inside its handler cuts its scopes loose in its destructor,
// and they end without touching it.
class CWnd::CMessageScope
{
public:
    CMessageScope(CWnd* wnd, QObject* target, QEvent* event)
        : m_pWnd(wnd), m_pOuter(wnd->m_pMessage), m_pTarget(target), m_pEvent(event)
    {
        wnd->m_pMessage = this;
    }
    ~CMessageScope()
    {
        if (m_pWnd)
        {
            m_pWnd->m_pMessage = m_pOuter;
        }
    }
    CMessageScope(const CMessageScope&) = delete;
    CMessageScope& operator=(const CMessageScope&) = delete;

    CWnd* m_pWnd; // null once the window object is gone
    CMessageScope* m_pOuter;
    QPointer<QObject> m_pTarget; // null once the Qt object is gone
    QEvent* m_pEvent;
    bool m_bDefaultRan = false;
    bool m_bInDefault = false;
};

void CWnd::EndMessageScopes()
{
    for (CMessageScope* scope = m_pMessage; scope; scope = scope->m_pOuter)
    {
        scope->m_pWnd = nullptr;
    }
    m_pMessage = nullptr;
}

QObject* CWnd::MakeEventFilter()
{
    return new CWndEventFilter(this);
}

LRESULT CWnd::Default()
{
    CMessageScope* message = m_pMessage;
    if (!message || !message->m_pTarget || message->m_bDefaultRan)
    {
        return 0;
    }
    message->m_bDefaultRan = true;
    message->m_bInDefault = true;
    QCoreApplication::sendEvent(message->m_pTarget, message->m_pEvent);
    message->m_bInDefault = false; // the scope outlives the call, whatever it destroyed
    return 0;
}

UINT CWnd::ClassifyEvent(QObject* target, QEvent* event) const
{
    // A surface window takes its input and paints from the QWindow only (the focus
    // from its container, below).
    if (!m_pWidget || (m_pWindow && target != m_pWindow && target != m_pWidget))
    {
        return WM_NULL;
    }
    auto* widget = qobject_cast<QWidget*>(target);
    const bool viewport = widget && widget != m_pWidget;
    if (m_pWindow && target == m_pWindow && event->type() == QEvent::KeyPress)
    {
        return WM_KEYDOWN;
    }
    if (m_pWindow && target == m_pWidget)
    {
        // The focus and the keys of an OpenGL surface are its container widget's: that is
        // the control of the focus chain. Nothing else of the container's is a message.
        switch (event->type())
        {
        case QEvent::KeyPress:
            return WM_KEYDOWN;
        case QEvent::FocusIn:
            return WM_SETFOCUS;
        case QEvent::FocusOut:
            return WM_KILLFOCUS;
        default:
            return WM_NULL;
        }
    }
    switch (event->type())
    {
    case QEvent::Paint:
        // A scroll area paints its viewport; any other child paints itself.
        return viewport && !qobject_cast<QAbstractScrollArea*>(m_pWidget) ? WM_NULL : WM_PAINT;
    case QEvent::UpdateRequest:
        return m_pWindow ? WM_PAINT : WM_NULL;
    case QEvent::Expose:
        return m_pWindow && m_pWindow->isExposed() ? WM_PAINT : WM_NULL;
    case QEvent::Resize:
        return viewport ? WM_NULL : WM_SIZE;
    case QEvent::Close:
        return viewport || m_pWindow ? WM_NULL : WM_CLOSE;
    case QEvent::Wheel:
        return WM_MOUSEWHEEL;
    case QEvent::Timer:
        return target == m_pWidget &&
                       m_timers.count(static_cast<QTimerEvent*>(event)->timerId()) != 0
                   ? WM_TIMER
                   : WM_NULL;
    case QEvent::MouseMove:
        return WM_MOUSEMOVE;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonRelease:
        return ButtonMessage(event->type(), static_cast<QMouseEvent*>(event)->button());
    default:
        return WM_NULL;
    }
}

bool CWnd::TakesKey(QObject* target, QKeyEvent* key)
{
    const bool tab = (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) &&
                     !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    if (target == m_pWindow)
    {
        // The surface window itself had the keyboard (it was active before it took the
        // focus as a control): the keys are the focused control's, Tab included.
        QWidget* focus = QApplication::focusWidget();
        QWidget* receiver = focus ? focus : (tab ? m_pWidget : nullptr);
        if (receiver && (receiver != m_pWidget || tab))
        {
            QKeyEvent copy(key->type(), key->key(), key->modifiers(), key->text(),
                           key->isAutoRepeat(), static_cast<ushort>(key->count()));
            QCoreApplication::sendEvent(receiver, &copy);
            return false;
        }
        return true;
    }
    return !tab; // Tab leaves for the next control, as from any other
}

bool CWnd::DispatchEvent(QObject* target, QEvent* event)
{
    if (m_pMessage && m_pMessage->m_bInDefault && target == m_pMessage->m_pTarget &&
        event == m_pMessage->m_pEvent)
    {
        return false; // the default processing itself
    }
    const UINT message = ClassifyEvent(target, event);
    if (message == WM_NULL)
    {
        return false;
    }
    if (message == WM_SIZE)
    {
        // Qt repeats the creation size when the window is first shown.
        const QSize size = static_cast<QResizeEvent*>(event)->size();
        if (size.width() == m_nLastSizeCx && size.height() == m_nLastSizeCy)
        {
            return false;
        }
        m_nLastSizeCx = size.width();
        m_nLastSizeCy = size.height();
    }

    if (message == WM_KEYDOWN && !TakesKey(target, static_cast<QKeyEvent*>(event)))
    {
        return target == m_pWindow; // passed on, or left to Qt
    }

    // From here on the handler may destroy the window, or delete this object: only the
    // scope and the event are used after it returns.
    CMessageScope scope(this, target, event);
    CInputModifiersScope modifiers(event);
    switch (message)
    {
    case WM_KEYDOWN:
    {
        auto* key = static_cast<QKeyEvent*>(event);
        OnKeyDown(VirtualKey(key), static_cast<UINT>(std::max(1, key->count())), 0);
        return true;
    }
    case WM_SETFOCUS:
        // The container keeps the focus itself: its own processing would hand it on to
        // the surface window, which is outside the focus chain.
        scope.m_bDefaultRan = true;
        OnSetFocus(nullptr);
        return true;
    case WM_KILLFOCUS:
        OnKillFocus(nullptr);
        return true;
    case WM_PAINT:
        OnPaint();
        return true;
    case WM_SIZE:
    {
        const QSize size = static_cast<QResizeEvent*>(event)->size();
        OnSize(SIZE_RESTORED, size.width(), size.height());
        return false; // Qt's own layout still needs the resize
    }
    case WM_CLOSE:
        OnClose();
        if (!scope.m_bDefaultRan)
        {
            event->ignore(); // the handler decides whether the window goes away
        }
        return true;
    case WM_TIMER:
        OnTimer(m_timers.at(static_cast<QTimerEvent*>(event)->timerId()));
        return true;
    case WM_MOUSEWHEEL:
    {
        auto* w = static_cast<QWheelEvent*>(event);
        const QPoint global = w->globalPosition().toPoint();
        OnMouseWheel(ButtonFlags(w->buttons(), w->modifiers()),
                     static_cast<short>(w->angleDelta().y()), CPoint(global.x(), global.y()));
        return true;
    }
    default:
        break;
    }

    auto* m = static_cast<QMouseEvent*>(event);
    QPoint pos = m->position().toPoint();
    auto* widget = qobject_cast<QWidget*>(target);
    if (widget && widget != m_pWidget)
    {
        pos = widget->mapTo(m_pWidget, pos); // a scroll area's viewport
    }
    const CPoint point(pos.x(), pos.y());
    const UINT flags = ButtonFlags(m->buttons(), m->modifiers());
    if (m_pWindow && (m_dwStyle & WS_TABSTOP) && event->type() == QEvent::MouseButtonPress &&
        !m_pWidget->hasFocus())
    {
        // A click gives a surface that takes the focus the focus, as it gives a control.
        m_pWidget->setFocus(Qt::MouseFocusReason);
    }
    switch (message)
    {
    case WM_LBUTTONDOWN:
        OnLButtonDown(flags, point);
        break;
    case WM_LBUTTONDBLCLK:
        OnLButtonDblClk(flags, point);
        break;
    case WM_LBUTTONUP:
        OnLButtonUp(flags, point);
        break;
    case WM_RBUTTONDOWN:
        OnRButtonDown(flags, point);
        break;
    case WM_RBUTTONUP:
        OnRButtonUp(flags, point);
        break;
    case WM_MBUTTONDOWN:
        OnMButtonDown(flags, point);
        break;
    case WM_MBUTTONUP:
        OnMButtonUp(flags, point);
        break;
    default:
        OnMouseMove(flags, point);
        break;
    }
    return true;
}

CPoint CWnd::GetMessageDevicePoint(CPoint point) const
{
    const double ratio = GetDevicePixelRatio();
    QPointF position(point.x, point.y);
    const QEvent* event = m_pMessage ? m_pMessage->m_pEvent : nullptr;
    if (event && (event->type() == QEvent::MouseMove || event->type() == QEvent::MouseButtonPress ||
                  event->type() == QEvent::MouseButtonRelease ||
                  event->type() == QEvent::MouseButtonDblClick))
    {
        QPointF exact = static_cast<const QMouseEvent*>(event)->position();
        if (auto* widget = qobject_cast<QWidget*>(m_pMessage->m_pTarget.data());
            widget && widget != m_pWidget)
        {
            exact = widget->mapTo(m_pWidget, exact);
        }
        if (exact.toPoint() == QPoint(point.x, point.y))
        {
            position = exact;
        }
    }
    // Device pixel n spans logical [n / ratio, (n + 1) / ratio); Qt reports n / ratio.
    return CPoint(static_cast<int>(std::floor(position.x() * ratio + 1e-6)),
                  static_cast<int>(std::floor(position.y() * ratio + 1e-6)));
}
