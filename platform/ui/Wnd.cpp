/*
 * Binds a CWnd to a Qt widget, and for an OpenGL surface also to a QWindow, and keeps the two
 * lifetimes in step. Create or SubclassWidget picks the widget; AttachObjects then stores the
 * object's address in a widget property, installs the event filter and watches for the widget's
 * deletion. FromWidget reads that property back, which is how the tree walks, focus calls and
 * child destruction get from Qt to window objects. Detach undoes the attachment and leaves the
 * widget alive, while DestroyWindow ends children, handler and widget in that order. The quit
 * state at the top is shared by PostQuitMessage and AfxRunMessageLoop and stays set until it is
 * reset.
 */
#include "Wnd.h"

#include "Controls_p.h"
#include "Dc_p.h"
#include "GLContext_p.h"
#include "MessageBox.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QThread>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <climits>

namespace
{
int g_quitCode = 0;
// Stays set after the loop has returned, so a message loop started later returns at once until
// AfxResetQuitRequest clears it.
bool g_quitRequested = false;
// A QPointer, because the loop is a local of AfxRunMessageLoop: the pointer turns null if that
// loop goes, and PostQuitMessage tests it.
QPointer<QEventLoop> g_pMessageLoop; // the loop AfxRunMessageLoop turns
} // namespace

CWnd::CWnd() = default;

// An owned widget is destroyed with the object; a subclassed one is merely let go and stays with
// its Qt parent. Virtual calls made from here reach CWnd's own versions, since the derived part is
// already gone: a class that needs its own OnDestroy to run must have its window destroyed
// earlier.
CWnd::~CWnd()
{
    if (m_pWidget && m_bOwnsWidget)
    {
        DestroyWindow();
    }
    else
    {
        Detach();
    }
    // The temporary objects were attached with SubclassWidget and own no widget, so clearing them
    // detaches them and deletes nothing in Qt.
    m_tempChildren.clear();
    m_tempWindows.clear();
    EndMessageScopes();
}

CWnd* CWnd::FromWidget(QWidget* widget)
{
    if (!widget)
    {
        return nullptr;
    }
    // The property holds the object's address as an integer. A widget that lacks it yields an
    // invalid QVariant, whose value is 0 and so a null pointer. Nothing keeps the object alive
    // through it, hence Detach has to clear it.
    return reinterpret_cast<CWnd*>(widget->property(kWndProperty).value<quintptr>());
}

QWidget* CWnd::CreateWidget(QWidget* parent)
{
    return new QWidget(parent);
}

// Used by both Create and SubclassWidget. m_nID must be set before the call, because a nonzero id
// is written to the widget here for later searches by control id.
void CWnd::AttachObjects(QWidget* widget, QWindow* window)
{
    m_pWidget = widget;
    m_pWindow = window;
    // One filter serves the widget, its viewport and the surface window, and it is also the
    // context of the connection below; deleting it in Detach therefore ends all of these together.
    if (!m_pFilter)
    {
        m_pFilter = MakeEventFilter();
    }
    widget->setProperty(kWndProperty, QVariant::fromValue(reinterpret_cast<quintptr>(this)));
    if (m_nID != 0)
    {
        AfxSetWidgetCtrlID(widget, static_cast<int>(m_nID));
    }
    // Moves without a button held are mouse messages too (Shift alone picks).
    widget->setMouseTracking(true);
    widget->installEventFilter(m_pFilter);
    // Mouse and paint events of a scroll area go to its viewport, a separate widget, so tracking
    // and the filter are needed there as well.
    if (auto* area = qobject_cast<QAbstractScrollArea*>(widget))
    {
        area->viewport()->setMouseTracking(true);
        area->viewport()->installEventFilter(m_pFilter);
    }
    if (window)
    {
        window->installEventFilter(m_pFilter);
    }
    // Covers a widget deleted from Qt's side, where DestroyWindow was not called. When
    // DestroyWindow is what is running, m_bDestroying is already set and OnDestroy is not called a
    // second time.
    QObject::connect(widget, &QObject::destroyed, m_pFilter,
                     [this]()
                     {
                         // The Qt parent deleted the widget: the window ends here too.
                         if (!m_bDestroying)
                         {
                             // The flag and the null pointers come before OnDestroy: the widget is
                             // already being destructed, so the handler must find no window, and a
                             // DestroyWindow call from within it returns FALSE.
                             m_bDestroying = true;
                             m_pWidget = nullptr;
                             m_pWindow = nullptr;
                             OnDestroy();
                             m_bDestroying = false;
                         }
                         m_pWidget = nullptr;
                         m_pWindow = nullptr;
                         m_timers.clear(); // Qt ended them with the widget
                     });
}

namespace
{
// A top-level window is placed by its frame, inside the available area of the screen
// its position is on; at CW_USEDEFAULT it keeps its size and the window manager places
// it.
void PlaceWindow(QWidget* widget, int x, int y, int width, int height)
{
    // The check is on x alone; with it set, y, width and height are ignored too.
    if (x == CW_USEDEFAULT)
    {
        return;
    }
    widget->resize(std::max(0, width), std::max(0, height));
    QScreen* screen = QGuiApplication::screenAt(QPoint(x, y));
    // No screen contains the point, for instance after a monitor was removed, so the primary
    // screen's area is used.
    if (!screen)
    {
        screen = QGuiApplication::primaryScreen();
    }
    if (screen)
    {
        // Before the window is shown its frame is not known: then the client stands for it.
        const QRect area = screen->availableGeometry();
        // The frame's extra width is added to the requested client width: with a client of 800 and
        // a frame 16 wider, frameWidth is 816.
        const int frameWidth = width + widget->frameGeometry().width() - widget->width();
        const int frameHeight = height + widget->frameGeometry().height() - widget->height();
        // QRect::right() is the last column inside, hence the + 1. With an area from 0 to 1919 and
        // a frame 800 wide, x = 1500 becomes min(1500, 1120) = 1120. A frame 2000 wide gives -80,
        // which the outer max lifts to 0, so a window too large for the screen keeps its top left
        // corner visible.
        x = std::max(area.left(), std::min(x, area.right() + 1 - frameWidth));
        y = std::max(area.top(), std::min(y, area.bottom() + 1 - frameHeight));
    }
    widget->move(x, y);
}
} // namespace

BOOL CWnd::Create(LPCTSTR /*className*/, LPCTSTR windowName, DWORD style, const RECT& rect,
                  CWnd* parent, UINT id, CCreateContext* context)
{
    // One object wraps one widget at a time; it can be created again after DestroyWindow or
    // Detach.
    if (m_pWidget)
    {
        return FALSE;
    }
    // Children go into the parent's client widget, which a subclass may make different from its
    // own widget.
    QWidget* parentWidget = parent ? parent->GetClientWidget() : nullptr;
    m_nID = id;
    m_dwStyle = style;
    QWidget* widget = nullptr;
    if (GetSurfaceKind() == EWndSurface::OpenGL)
    {
        // The surface needs its size before OnCreate reads the client rectangle.
        widget = GLCreateSurfaceWidget(parentWidget, rect.right - rect.left, rect.bottom - rect.top,
                                       &m_pWindow);
    }
    else
    {
        widget = CreateWidget(parentWidget);
    }
    if (!widget)
    {
        return FALSE;
    }
    // A widget without a parent is a window of its own and is kept on the screen; a child takes
    // its rectangle as given, in the parent's coordinates, with negative sizes cut to 0.
    if (widget->isWindow())
    {
        PlaceWindow(widget, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
    }
    else
    {
        widget->setGeometry(rect.left, rect.top,
                            std::max(0, static_cast<int>(rect.right - rect.left)),
                            std::max(0, static_cast<int>(rect.bottom - rect.top)));
    }
    if (windowName)
    {
        widget->setWindowTitle(ToQString(windowName));
        widget->setAccessibleName(ToQString(windowName));
    }
    if (style & WS_DISABLED)
    {
        widget->setEnabled(false);
    }
    // Attached before OnCreate, so that the handler can already use the widget, create children in
    // it and be found through FromWidget.
    AttachObjects(widget, m_pWindow);
    m_bOwnsWidget = true;

    CREATESTRUCT cs{context,
                    parent,
                    id,
                    rect.bottom - rect.top,
                    rect.right - rect.left,
                    rect.top,
                    rect.left,
                    style,
                    windowName,
                    nullptr,
                    0};
    // A refused creation goes through the full DestroyWindow, so OnDestroy runs and children made
    // so far are destroyed.
    if (OnCreate(&cs) == -1)
    {
        DestroyWindow();
        return FALSE;
    }
    // OnCreate may have destroyed the window itself while returning something other than -1.
    if (!m_pWidget)
    {
        return FALSE;
    }
    RECT client;
    GetClientRect(&client);
    // GetClientRect puts left and top at 0, so right and bottom are the width and height. They are
    // stored before OnSize runs, so the record already matches the size being reported.
    m_nLastSizeCx = client.right;
    m_nLastSizeCy = client.bottom;
    OnSize(SIZE_RESTORED, client.right, client.bottom);
    if (style & WS_VISIBLE)
    {
        m_pWidget->show();
    }
    return TRUE;
}

BOOL CWnd::SubclassWidget(QWidget* widget)
{
    if (!widget || m_pWidget)
    {
        return FALSE;
    }
    // A widget has a single window object at a time. The earlier one is detached first, which
    // removes its filter and timers; otherwise both would handle the same events.
    if (CWnd* other = FromWidget(widget))
    {
        other->Detach();
    }
    m_nID = static_cast<UINT>(AfxGetWidgetCtrlID(widget));
    AttachObjects(widget, nullptr);
    // DestroyWindow still deletes a subclassed widget that has a parent; this flag decides what
    // the destructor does, and the case of a widget without a parent.
    m_bOwnsWidget = false;
    return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT id, CWnd* parent)
{
    if (!parent || !parent->m_pWidget)
    {
        return FALSE;
    }
    // The search goes through all levels below the parent, and the first widget with the id is
    // taken when several share it.
    for (QWidget* child : parent->m_pWidget->findChildren<QWidget*>())
    {
        if (static_cast<UINT>(AfxGetWidgetCtrlID(child)) == id)
        {
            return SubclassWidget(child);
        }
    }
    return FALSE;
}

// Lets go of the widget without deleting it or calling OnDestroy. It may be called again or with
// no widget left, which is the case after Qt deleted the widget: then the filter is what remains
// to be freed.
void CWnd::Detach()
{
    if (m_pWidget)
    {
        // The timers belong to the widget, which may live on; left running, they would keep
        // sending it events that no entry in m_timers explains.
        for (const auto& timer : m_timers)
        {
            m_pWidget->killTimer(timer.first);
        }
        m_pWidget->removeEventFilter(m_pFilter);
        if (auto* area = qobject_cast<QAbstractScrollArea*>(m_pWidget))
        {
            area->viewport()->removeEventFilter(m_pFilter);
        }
        // Cleared just when it still names this object, so that another object's entry is left
        // alone.
        if (FromWidget(m_pWidget) == this)
        {
            m_pWidget->setProperty(kWndProperty, QVariant());
        }
    }
    if (m_pWindow)
    {
        m_pWindow->removeEventFilter(m_pFilter);
    }
    delete m_pFilter; // also disconnects the destroyed() watch
    m_pFilter = nullptr;
    m_timers.clear();
    m_pWidget = nullptr;
    m_pWindow = nullptr;
}

void CWnd::DestroyChildren()
{
    if (!m_pWidget)
    {
        return;
    }
    // Collect first: destroying a child changes the tree.
    std::vector<QPointer<QWidget>> children;
    // Direct children suffice here, since each window object found destroys its own children in
    // turn.
    for (QWidget* child : m_pWidget->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
    {
        children.emplace_back(child);
    }
    for (const QPointer<QWidget>& child : children)
    {
        // Destroying an earlier child can delete this one too; its QPointer is then null.
        if (!child)
        {
            continue;
        }
        if (CWnd* wnd = FromWidget(child))
        {
            if (wnd != this)
            {
                wnd->DestroyWindow();
                continue;
            }
        }
        // A plain Qt child may still hold window objects further down.
        std::vector<QPointer<QWidget>> nested;
        // A plain widget is not destroyed here, as it goes with its parent, but the windows below
        // it must still get their OnDestroy. Where deletion is deferred, widgets inside a
        // destroyed window still exist at this point; Detach has cleared their property, so
        // FromWidget gives null and they are passed over.
        for (QWidget* w : child->findChildren<QWidget*>())
        {
            nested.emplace_back(w);
        }
        for (const QPointer<QWidget>& w : nested)
        {
            if (w)
            {
                if (CWnd* wnd = FromWidget(w))
                {
                    if (wnd != this && !wnd->m_bDestroying)
                    {
                        wnd->DestroyWindow();
                    }
                }
            }
        }
    }
}

BOOL CWnd::DestroyWindow()
{
    // Also ends recursion: a second call, made from OnDestroy for instance, returns FALSE and
    // leaves the work to the first.
    if (!m_pWidget || m_bDestroying)
    {
        return FALSE;
    }
    m_bDestroying = true;
    DestroyChildren();
    OnDestroy();
    // Read after OnDestroy, since the handler may have led to the widget's deletion; the
    // destroyed() watch has then set m_pWidget to null and there is nothing left to delete.
    QWidget* widget = m_pWidget;
    bool owned = m_bOwnsWidget;
    // Qt may still be inside an event of a widget that goes with this one (the menu whose
    // Exit item closes the frame): while an event loop runs, the widget is deleted once
    // that event is over.
    bool inEvent = m_pMessage != nullptr || QThread::currentThread()->loopLevel() > 0;
    // Detaching first disconnects the destroyed() watch, so deleting the widget below does not
    // come back into this object.
    Detach();
    m_tempChildren.clear();
    if (widget)
    {
        widget->hide();
        // A subclassed widget without a parent is hidden but not deleted: neither this object nor
        // a Qt parent owns it.
        if (owned || widget->parent())
        {
            if (inEvent)
            {
                widget->deleteLater();
            }
            else
            {
                delete widget;
            }
        }
    }
    m_pOwnDC.reset();
    m_bOwnsWidget = false;
    // With the flag cleared and no widget attached, the object is ready for another Create.
    m_bDestroying = false;
    return TRUE;
}

void CWnd::GetClientRect(LPRECT rect) const
{
    // The surface window is asked first, then a device layer host, which reports its own client
    // area, and last the plain widget. Without any of them the rectangle is empty.
    if (m_pWindow)
    {
        *rect = RECT{0, 0, m_pWindow->width(), m_pWindow->height()};
    }
    else if (auto* host = dynamic_cast<const CDeviceLayerHost*>(m_pWidget))
    {
        QRect area = host->ClientArea();
        *rect = RECT{0, 0, area.width(), area.height()};
    }
    else if (m_pWidget)
    {
        *rect = RECT{0, 0, m_pWidget->width(), m_pWidget->height()};
    }
    else
    {
        *rect = RECT{0, 0, 0, 0};
    }
}

void CWnd::GetWindowRect(LPRECT rect) const
{
    if (!m_pWidget)
    {
        *rect = RECT{0, 0, 0, 0};
        return;
    }
    // frameGeometry of a top-level window is already in screen coordinates. A child's geometry is
    // relative to its parent, so its size is used and its corner mapped: a 100 x 30 child at (10,
    // 20) in a parent whose origin is at (500, 300) on screen gives 510, 320, 610, 350.
    QRect frame = m_pWidget->isWindow() ? m_pWidget->frameGeometry() : m_pWidget->geometry();
    QPoint topLeft = m_pWidget->isWindow() ? frame.topLeft() : m_pWidget->mapToGlobal(QPoint(0, 0));
    *rect =
        RECT{topLeft.x(), topLeft.y(), topLeft.x() + frame.width(), topLeft.y() + frame.height()};
}

void CWnd::ScreenToClient(LPRECT rect) const
{
    if (!m_pWidget || !rect)
    {
        return;
    }
    const QPoint topLeft = m_pWidget->mapFromGlobal(QPoint(rect->left, rect->top));
    const QPoint bottomRight = m_pWidget->mapFromGlobal(QPoint(rect->right, rect->bottom));
    *rect = RECT{topLeft.x(), topLeft.y(), bottomRight.x(), bottomRight.y()};
}

void CWnd::MoveWindow(int x, int y, int width, int height, BOOL repaint)
{
    if (!m_pWidget)
    {
        return;
    }
    // A top-level window is kept within the screen's available area as at creation, so it may end
    // up elsewhere than asked; with x at CW_USEDEFAULT it is not moved or sized at all.
    if (m_pWidget->isWindow())
    {
        PlaceWindow(m_pWidget, x, y, width, height);
    }
    else
    {
        m_pWidget->setGeometry(x, y, width, height);
    }
    if (repaint)
    {
        Invalidate();
    }
}

void CWnd::MoveWindow(LPCRECT rect, BOOL repaint)
{
    MoveWindow(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, repaint);
}

// A marker recognised by its address in SetWindowPos; it has no widget.
const CWnd CWnd::wndBottom;

BOOL CWnd::SetWindowPos(const CWnd* insertAfter, int x, int y, int cx, int cy, UINT flags)
{
    // Leaving out SWP_NOZORDER asks for a reorder, and the one supported is to the bottom. The
    // test comes before any change, so a refused call leaves position and size as they were.
    const bool reorder = !(flags & SWP_NOZORDER);
    if (!m_pWidget || (reorder && insertAfter != &wndBottom))
    {
        return FALSE;
    }
    // Starts from the present geometry, so whichever of position and size the flags exclude keeps
    // its value.
    QRect geometry = m_pWidget->geometry();
    if (!(flags & SWP_NOMOVE))
    {
        geometry.moveTo(x, y);
    }
    if (!(flags & SWP_NOSIZE))
    {
        geometry.setSize(QSize(std::max(cx, 0), std::max(cy, 0)));
    }
    if (geometry != m_pWidget->geometry())
    {
        m_pWidget->setGeometry(geometry);
    }
    if (reorder)
    {
        m_pWidget->lower();
    }
    return TRUE;
}

// A control's text is its caption or contents (edit, label, button); other windows'
// text is their title.
void CWnd::SetWindowText(LPCTSTR text)
{
    AfxSetWidgetText(m_pWidget, CString(text));
}

CString CWnd::GetWindowText() const
{
    return AfxGetWidgetText(m_pWidget);
}

BOOL CWnd::EnableWindow(BOOL enable)
{
    if (!m_pWidget)
    {
        return FALSE;
    }
    // Read before the change. Qt also reports a widget as disabled while an ancestor is, so the
    // result can be TRUE for a window that was not disabled itself.
    const BOOL wasDisabled = !m_pWidget->isEnabled();
    m_pWidget->setEnabled(enable != FALSE);
    return wasDisabled;
}

void CWnd::SetToolTipText(LPCTSTR text)
{
    if (m_pWidget)
    {
        m_pWidget->setToolTip(ToQString(text ? text : ""));
    }
}

namespace
{
// Asks its source for the widget's tip when the tip is about to show.
class CToolTipSource : public QObject
{
public:
    // The widget is the QObject parent, so the source is deleted with it. The object name is how
    // ToolTipSourceOf finds it again.
    CToolTipSource(std::function<CString()> source, QWidget* widget)
        : QObject(widget), m_source(std::move(source))
    {
        setObjectName(QStringLiteral("velmora.tooltipsource"));
    }
    void Refresh(QWidget* widget) const { widget->setToolTip(ToQString(m_source())); }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The text is renewed before the widget handles the event; returning false then lets Qt
        // show the tip as usual with the new text.
        if (event->type() == QEvent::ToolTip && watched == parent())
        {
            Refresh(static_cast<QWidget*>(watched));
        }
        return false;
    }

private:
    std::function<CString()> m_source;
};

CToolTipSource* ToolTipSourceOf(const QWidget* widget)
{
    // Limited to direct children, as a child widget's own source further down must not be taken
    // for this widget's.
    return widget->findChild<CToolTipSource*>(QStringLiteral("velmora.tooltipsource"),
                                              Qt::FindDirectChildrenOnly);
}
} // namespace

void CWnd::SetToolTipSource(std::function<CString()> source)
{
    if (!m_pWidget)
    {
        return;
    }
    // The old source goes first, so a widget has at most one. With an empty function nothing
    // replaces it, and the last text it set remains the widget's tip.
    if (CToolTipSource* old = ToolTipSourceOf(m_pWidget))
    {
        m_pWidget->removeEventFilter(old);
        delete old;
    }
    if (source)
    {
        auto* filter = new CToolTipSource(std::move(source), m_pWidget);
        m_pWidget->installEventFilter(filter);
        filter->Refresh(m_pWidget);
    }
}

CString CWnd::GetToolTipText() const
{
    if (!m_pWidget)
    {
        return CString();
    }
    // Asks the source again, so the caller gets the present text and not that of the last time the
    // tip was shown.
    if (const CToolTipSource* source = ToolTipSourceOf(m_pWidget))
    {
        source->Refresh(m_pWidget);
    }
    return FromQString(m_pWidget->toolTip());
}

void CWnd::SetAccessibleName(LPCTSTR text)
{
    if (m_pWidget)
    {
        m_pWidget->setAccessibleName(ToQString(text ? text : ""));
    }
}

void CWnd::SetAccessibleDescription(LPCTSTR description)
{
    if (m_pWidget)
    {
        m_pWidget->setAccessibleDescription(ToQString(description));
    }
}

CString CWnd::GetAccessibleName() const
{
    return m_pWidget ? FromQString(m_pWidget->accessibleName()) : CString();
}

BOOL CWnd::ShowWindow(int command)
{
    if (!m_pWidget)
    {
        return FALSE;
    }
    BOOL wasVisible = m_pWidget->isVisible();
    switch (command)
    {
    case SW_HIDE:
        m_pWidget->hide();
        break;
    case SW_SHOWNORMAL:
        m_pWidget->showNormal();
        break;
    // Other commands just show the window, without leaving a minimized or maximized state as
    // showNormal does.
    default:
        m_pWidget->show();
        break;
    }
    return wasVisible;
}

void CWnd::UpdateWindow()
{
    if (m_pWindow)
    {
        return; // a surface paints on its next expose or update request
    }
    if (m_pWidget && m_pWidget->isVisible())
    {
        // repaint() paints before it returns, whereas Invalidate's update() waits for the event
        // loop.
        m_pWidget->repaint();
    }
}

BOOL CWnd::IsWindowVisible() const
{
    return m_pWidget && m_pWidget->isVisible();
}

BOOL CWnd::IsWindowEnabled() const
{
    return m_pWidget && m_pWidget->isEnabled();
}

CWnd* CWnd::SetFocus()
{
    // Taken before the focus moves. Null when no widget had the focus or the one that had it
    // carries no window object.
    CWnd* old = FromWidget(QApplication::focusWidget());
    if (m_pWidget)
    {
        m_pWidget->setFocus(Qt::OtherFocusReason);
    }
    return old;
}

void CWnd::SetDlgCtrlID(UINT id)
{
    m_nID = id;
    if (m_pWidget)
    {
        AfxSetWidgetCtrlID(m_pWidget, static_cast<int>(id));
    }
}

CWnd* CWnd::GetParent() const
{
    if (!m_pWidget)
    {
        return nullptr;
    }
    // Skips widgets without a window object, such as a scroll area's viewport, up to the nearest
    // ancestor that has one.
    for (QWidget* p = m_pWidget->parentWidget(); p; p = p->parentWidget())
    {
        if (CWnd* wnd = FromWidget(p))
        {
            return wnd;
        }
    }
    return nullptr;
}

CWnd* CWnd::GetDlgItem(int id) const
{
    if (!m_pWidget)
    {
        return nullptr;
    }
    for (QWidget* child : m_pWidget->findChildren<QWidget*>())
    {
        // A widget that was given no control id is ruled out first, so its default value cannot
        // match.
        if (AfxHasWidgetCtrlID(child) && AfxGetWidgetCtrlID(child) == id)
        {
            if (CWnd* wnd = FromWidget(child))
            {
                return wnd;
            }
            // Reached when no object is attached to the child, so one left under this id no longer
            // serves it. The assignment deletes that old object, and a pointer obtained from it
            // ends there; the new one lasts until this window is destroyed or the entry is
            // replaced.
            auto& slot = m_tempChildren[id];
            slot = std::make_unique<CWnd>();
            slot->SubclassWidget(child);
            return slot.get();
        }
    }
    return nullptr;
}

CWnd* CWnd::GetWindow(UINT command) const
{
    QWidget* parent = nullptr;
    if (command == GW_CHILD)
    {
        parent = GetClientWidget();
    }
    else if (command == GW_HWNDNEXT && m_pWidget)
    {
        parent = m_pWidget->parentWidget();
    }
    if (!parent)
    {
        return nullptr;
    }
    // For GW_CHILD the first suitable widget is the answer. For GW_HWNDNEXT the walk must first
    // pass this window: among A, B and C, starting from B, A is skipped, B sets found and C is
    // returned; starting from C the loop runs out and the result is null.
    bool found = command == GW_CHILD;
    for (QObject* object : parent->children())
    {
        auto* child = qobject_cast<QWidget*>(object);
        if (!child || child->isWindow() ||
            child->objectName() == QLatin1String("velmora.devicelayer"))
        {
            continue; // not a child window: a dialog it owns, or a drawing layer
        }
        if (!found)
        {
            found = child == m_pWidget;
            continue;
        }
        if (CWnd* wnd = FromWidget(child))
        {
            return wnd;
        }
        // The temporary object lives as long as the window that the walk started from
        // lives, or its parent's.
        CWnd* keeper = command == GW_CHILD ? const_cast<CWnd*>(this) : GetParent();
        if (!keeper)
        {
            keeper = const_cast<CWnd*>(this);
        }
        // Keyed by the widget's address, as siblings may have no control id or share one. The
        // address serves as a key and is not followed, and a new entry replaces whatever was under
        // it.
        auto& slot = keeper->m_tempWindows[child];
        slot = std::make_unique<CWnd>();
        slot->SubclassWidget(child);
        return slot.get();
    }
    return nullptr;
}

void CWnd::Invalidate(BOOL /*erase*/)
{
    if (m_pWindow)
    {
        m_pWindow->requestUpdate();
    }
    else if (m_pWidget)
    {
        m_pWidget->update();
        // The viewport covers the area as a widget of its own, and updating the scroll area does
        // not repaint it.
        if (auto* area = qobject_cast<QAbstractScrollArea*>(m_pWidget))
        {
            area->viewport()->update();
        }
    }
}

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    // A direct call: the message is handled before this returns and passes through no queue.
    return WindowProc(message, wParam, lParam);
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_COMMAND:
        return OnCommand(wParam, lParam);
    case WM_NOTIFY:
    {
        // Stays 0 unless a handler along the way sets it; whether OnNotify handled the message is
        // not passed on.
        LRESULT result = 0;
        OnNotify(wParam, lParam, &result);
        return result;
    }
    default:
        return 0;
    }
}

int CWnd::MessageBox(LPCTSTR text, LPCTSTR caption, UINT type)
{
    return AfxShowMessageBox(this, text, caption, type);
}

BOOL CWnd::OnCmdMsg(UINT /*id*/, int /*code*/)
{
    return FALSE;
}

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM /*lParam*/)
{
    // Only commands and button clicks are routed: another notification (an edit's
    // EN_CHANGE) is no command, whatever its control's id is.
    if (HIWORD(wParam) != BN_CLICKED)
    {
        return FALSE;
    }
    return OnCmdMsg(LOWORD(wParam), CN_COMMAND);
}

BOOL CWnd::OnNotify(WPARAM /*wParam*/, LPARAM lParam, LRESULT* result)
{
    auto* header = reinterpret_cast<NMHDR*>(lParam);
    // Reflects the notification to the control that sent it, so a control class can handle its
    // own. A window that is itself the sender is left out, as it would be handing the message to
    // itself.
    if (header && header->hwndFrom && header->hwndFrom != this)
    {
        return header->hwndFrom->OnChildNotify(WM_NOTIFY, 0, lParam, result);
    }
    return FALSE;
}

BOOL CWnd::OnChildNotify(UINT, WPARAM, LPARAM, LRESULT*)
{
    return FALSE;
}

int CWnd::OnCreate(LPCREATESTRUCT)
{
    // Like most base handlers below, this runs the default processing, so an override that calls
    // its base version lets the Qt object act at that point.
    return static_cast<int>(Default());
}
void CWnd::OnDestroy()
{
    Default();
}
void CWnd::OnPaint()
{
    Default();
}
void CWnd::OnSize(UINT, int, int)
{
    Default();
}
void CWnd::OnLButtonDown(UINT, CPoint)
{
    Default();
}
void CWnd::OnLButtonUp(UINT, CPoint)
{
    Default();
}
void CWnd::OnLButtonDblClk(UINT, CPoint)
{
    Default();
}
void CWnd::OnRButtonDown(UINT, CPoint)
{
    Default();
}
void CWnd::OnRButtonUp(UINT, CPoint)
{
    Default();
}
void CWnd::OnMButtonDown(UINT, CPoint)
{
    Default();
}
void CWnd::OnMButtonUp(UINT, CPoint)
{
    Default();
}
void CWnd::OnMouseMove(UINT, CPoint)
{
    Default();
}
BOOL CWnd::OnMouseWheel(UINT, short, CPoint)
{
    return static_cast<BOOL>(Default());
}
void CWnd::OnKeyDown(UINT, UINT, UINT)
{
    Default();
}
void CWnd::OnSetFocus(CWnd*)
{
    Default();
}
void CWnd::OnKillFocus(CWnd*)
{
    Default();
}

BOOL CWnd::HasFocus() const
{
    return m_pWidget && m_pWidget->hasFocus();
}

void CWnd::SetTabStop(BOOL tabStop)
{
    // Create replaces m_dwStyle, so a call made before it has no lasting effect; call this once
    // the window exists.
    m_dwStyle = tabStop ? (m_dwStyle | WS_TABSTOP) : (m_dwStyle & ~WS_TABSTOP);
    if (m_pWidget)
    {
        m_pWidget->setFocusPolicy(tabStop ? Qt::StrongFocus : Qt::NoFocus);
    }
    if (m_pWindow)
    {
        // The keys go to the focused container, never to the surface window: a click on
        // it would otherwise make it the focus window, outside the widgets' focus chain.
        m_pWindow->setFlag(Qt::WindowDoesNotAcceptFocus, tabStop != FALSE);
    }
}
void CWnd::OnHScroll(UINT, UINT, CWnd*)
{
    Default();
}
// The base version does nothing and, unlike its neighbours, does not call Default().
void CWnd::OnTimer(UINT_PTR) {}

UINT_PTR CWnd::SetTimer(UINT_PTR id, UINT elapseMs)
{
    if (!m_pWidget)
    {
        return 0;
    }
    // Ends a timer already running under this id, which keeps one Qt timer per id and restarts the
    // interval.
    KillTimer(id);
    // startTimer takes an int: an interval such as 0xFFFFFFFF would turn negative, so it is cut to
    // INT_MAX.
    const int qtId = m_pWidget->startTimer(static_cast<int>(std::min<UINT>(elapseMs, INT_MAX)));
    if (qtId == 0)
    {
        return 0;
    }
    m_timers[qtId] = id;
    return id;
}

BOOL CWnd::KillTimer(UINT_PTR id)
{
    // The map goes from Qt's id to the window's, so the window's id has to be searched for. The
    // first match is the sole one, as SetTimer removes an old entry before adding another.
    for (auto it = m_timers.begin(); it != m_timers.end(); ++it)
    {
        if (it->second == id)
        {
            if (m_pWidget)
            {
                m_pWidget->killTimer(it->first);
            }
            m_timers.erase(it);
            return TRUE;
        }
    }
    return FALSE;
}
void CWnd::OnClose()
{
    Default();
}

double CWnd::GetDevicePixelRatio() const
{
    // A surface window may be asked directly for its ratio; without window or widget the ratio is
    // 1.
    if (m_pWindow)
    {
        return m_pWindow->devicePixelRatio();
    }
    return m_pWidget ? m_pWidget->devicePixelRatioF() : 1.0;
}

void PostQuitMessage(int exitCode)
{
    // Recorded before the loop is told to exit, and also when no loop is running: the next
    // AfxRunMessageLoop then finds the request and returns this code.
    g_quitRequested = true;
    g_quitCode = exitCode;
    // Only the message loop ends. A modal loop running inside it keeps waiting for the
    // user; the message loop returns once control is back in it.
    if (g_pMessageLoop)
    {
        g_pMessageLoop->exit(exitCode);
    }
}

int AfxRunMessageLoop()
{
    if (g_quitRequested)
    {
        return g_quitCode;
    }
    QEventLoop loop;
    // Kept and put back afterwards, because loop is a local and an outer message loop may still be
    // running.
    QPointer<QEventLoop> outer = g_pMessageLoop;
    g_pMessageLoop = &loop;
    int code = loop.exec();
    g_pMessageLoop = outer;
    // The posted code takes precedence; the loop's own result counts when something other than
    // PostQuitMessage ended it.
    return g_quitRequested ? g_quitCode : code;
}

BOOL AfxQuitRequested(int* exitCode)
{
    // The code is written whether or not a quit was requested; without one it is 0, so the return
    // value is what tells the two apart.
    if (exitCode)
    {
        *exitCode = g_quitCode;
    }
    return g_quitRequested;
}

void AfxResetQuitRequest()
{
    g_quitRequested = false;
    g_quitCode = 0;
}
