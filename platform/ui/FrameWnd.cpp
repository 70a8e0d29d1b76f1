/*
 * Builds a top-level frame from one resource id and keeps its menus, bars, view and title in step
 * with the commands that can currently be handled. LoadFrame creates the window, whose creation
 * makes the view, then adds icon, menu and accelerators and starts the timer that refreshes the
 * bars. InitialUpdateFrame must follow, since it makes the owned view active, and command routing
 * and the active document depend on that view. Menu items and accelerators turn into WM_COMMAND
 * messages, while OnCmdMsg serves both carrying out a command and asking whether it is enabled.
 * OnDestroy drops the pointers to Qt objects that go with the window.
 */
#include "FrameWnd.h"

#include "Bars.h"
#include "CommandIds.h"
#include "CommandLine.h"
#include "CommandMap.h"
#include "Controls_p.h"
#include "DocTemplate.h"
#include "Document.h"
#include "MessageBox.h"
#include "Resources.h"
#include "View.h"
#include "WinApp.h"

#include <QAction>
#include <QKeySequence>
#include <QCoreApplication>
#include <QLayout>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPointer>
#include <QScreen>
#include <QStatusTipEvent>
#include <QTimer>
#include <QToolBar>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <functional>

IMPLEMENT_DYNCREATE_ROOT(CFrameWnd)

namespace
{
constexpr int kIdleInterval = 200; // ms between updates of the bars' buttons

// The frame's Qt window: bars are toggled from the View menu, not from a pop-up of
// its own.
class CFrameMainWindow : public QMainWindow
{
public:
    using QMainWindow::QMainWindow;
    QMenu* createPopupMenu() override { return nullptr; }
};

// Qt does not highlight a disabled menu item, so it never shows its prompt; the
// platform does. While the pointer is over a disabled item its prompt shows, and it
// ends when the pointer moves on to no item or a separator, or leaves the menu.
class CDisabledPromptFilter : public QObject
{
public:
    // The filter is a child of the menu it watches, so it goes with that menu. The window is held
    // weakly because the two can be destroyed in either order.
    CDisabledPromptFilter(QMenu* menu, QWidget* window) : QObject(menu), m_pWindow(window) {}

    // Returns true only for mouse moves it has already handed to the menu itself. That hand-over
    // calls event() through QObject, where it is public, and reaches the menu without passing
    // through the filters again.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* menu = qobject_cast<QMenu*>(watched);
        if (!menu)
        {
            return false;
        }
        switch (event->type())
        {
        case QEvent::MouseMove:
        {
            QAction* action =
                menu->actionAt(static_cast<QMouseEvent*>(event)->position().toPoint());
            const bool disabled =
                action && !action->isEnabled() && !action->isSeparator() && !action->menu();
            // With no disabled item now and no prompt of ours showing, Qt's own highlighting does
            // everything needed.
            if (!disabled && !m_pShown)
            {
                return false;
            }
            // The menu first: leaving its highlighted item ends that item's prompt.
            static_cast<QObject*>(menu)->event(event);
            if (disabled)
            {
                // Moves within the same item send nothing, so the prompt is sent once per item
                // entered.
                if (m_pShown != action)
                {
                    ShowPrompt(action->statusTip());
                }
                m_pShown = action;
            }
            else
            {
                m_pShown = nullptr;
                // On an enabled item no empty prompt is sent: the menu has just highlighted it and
                // sent that item's own prompt, which an empty one would wipe out.
                if (!action || action->isSeparator())
                {
                    ShowPrompt(QString());
                }
            }
            return true;
        }
        case QEvent::Leave:
        case QEvent::Hide:
            // The event still goes on to the menu; only a prompt this filter showed is cleared
            // here.
            if (m_pShown)
            {
                m_pShown = nullptr;
                ShowPrompt(QString());
            }
            break;
        default:
            break;
        }
        return false;
    }

private:
    // To the frame's window, as Qt sends the prompts of the items it highlights: the
    // pop-up is a window of its own, which a status tip does not leave.
    void ShowPrompt(const QString& text)
    {
        if (m_pWindow)
        {
            QStatusTipEvent tip(text);
            QCoreApplication::sendEvent(m_pWindow, &tip);
        }
    }

    QPointer<QWidget> m_pWindow;
    // The disabled item whose prompt shows, or null. It is a QPointer because RebuildRecentFiles
    // deletes menu actions, and a deleted one must read as null.
    QPointer<QAction> m_pShown;
};

// A command's string holds its prompt up to the first line feed: "Open a file\nOpen" gives "Open a
// file". Without a line feed the whole string is the prompt.
CString PromptOf(UINT id)
{
    CString text = AfxLoadString(id);
    int lf = text.Find('\n');
    return lf >= 0 ? text.Left(lf) : text;
}

// The widget that shows or hides with a bar: its band for a tool bar.
QWidget* BarWidget(CControlBar* bar)
{
    // The bar is dereferenced at once, so it must not be null.
    if (QToolBar* band = bar->GetToolBarWidget())
    {
        return band;
    }
    return bar->GetWidget();
}

// Gives 0 for an action without a command property, which UpdateMenuState takes as "not a command"
// and skips.
UINT CommandOf(const QAction* action)
{
    QVariant v = action->property(kCommandProperty);
    return v.isValid() ? v.toUInt() : 0;
}
} // namespace

CFrameWnd::CFrameWnd() = default;

CFrameWnd::~CFrameWnd()
{
    // The window has to go while the CFrameWnd part still exists. Virtual handlers reached from
    // here run this class's versions, as a derived class's part is already destroyed.
    if (IsWindow())
    {
        DestroyWindow();
    }
}

QWidget* CFrameWnd::CreateWidget(QWidget* parent)
{
    auto* window = new CFrameMainWindow(parent);
    window->resize(800, 600);
    return window;
}

QMainWindow* CFrameWnd::GetMainWindow() const
{
    // The cast is unchecked: it relies on CreateWidget having made a QMainWindow. Before creation
    // the result is null.
    return static_cast<QMainWindow*>(m_pWidget);
}

BOOL CFrameWnd::PreCreateWindow(CREATESTRUCT& /*cs*/)
{
    return TRUE;
}

BOOL CFrameWnd::LoadFrame(UINT idResource, DWORD style, CWnd* parent, CCreateContext* context)
{
    // The title is the text before the first line feed: "Editor\nDrawing" gives "Editor". An empty
    // first field falls back to the application's name.
    CString docString = AfxLoadString(idResource);
    int lf = docString.Find('\n');
    m_strTitle = lf >= 0 ? docString.Left(lf) : docString;
    if (m_strTitle.IsEmpty())
    {
        m_strTitle = AfxGetAppName();
    }
    CREATESTRUCT cs{context, parent, 0, 0, 0, 0, 0, style, m_strTitle, nullptr, 0};
    // A derived class can refuse the frame here or change its style. Of the fields in cs, only the
    // style is passed on to Create; title, parent and context come from the original values.
    if (!PreCreateWindow(cs))
    {
        return FALSE;
    }
    // At the default position: the window manager places the frame.
    if (!Create(nullptr, m_strTitle, cs.style,
                RECT{CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT}, parent, 0,
                context))
    {
        return FALSE;
    }
    QMainWindow* window = GetMainWindow();
    if (HICON icon = AfxLoadIcon(idResource))
    {
        window->setWindowIcon(AfxIconFromHandle(icon));
    }
    // Menu and accelerators come after Create because they attach to the main window, and
    // GetMainWindow is null until then.
    BuildMenu(idResource);
    BuildAccelerators(idResource);
    m_pIdleTimer = new QTimer(window);
    m_pIdleTimer->setInterval(kIdleInterval);
    // The callback uses this frame's bar list, so the timer must not run past the window;
    // OnDestroy stops and deletes it first. Menus are left out because each is refreshed as it
    // opens.
    QObject::connect(m_pIdleTimer, &QTimer::timeout, window,
                     [this]()
                     {
                         for (CControlBar* bar : m_bars)
                         {
                             bar->UpdateCommandUI();
                         }
                     });
    m_pIdleTimer->start();
    UpdateCommandUI();
    return TRUE;
}

int CFrameWnd::OnCreate(LPCREATESTRUCT createStruct)
{
    // The base class goes first, and -1 from any step makes the creation fail.
    if (CWnd::OnCreate(createStruct) == -1)
    {
        return -1;
    }
    // The creation parameter has to be a CCreateContext or null, since the cast cannot check it.
    auto* context = static_cast<CCreateContext*>(createStruct->lpCreateParams);
    if (!OnCreateClient(createStruct, context))
    {
        return -1;
    }
    return 0;
}

BOOL CFrameWnd::OnCreateClient(LPCREATESTRUCT /*createStruct*/, CCreateContext* context)
{
    // A frame without a view class is valid: it is created with no client, and TRUE lets creation
    // go on.
    if (context && context->m_pNewViewClass)
    {
        return CreateView(context, AFX_IDW_PANE_FIRST) != nullptr;
    }
    return TRUE;
}

CView* CFrameWnd::CreateView(CCreateContext* context, UINT id)
{
    // The class is made as a plain CWnd and then tested, so an object that is not a view can still
    // be deleted here rather than leaked.
    CWnd* wnd = context->m_pNewViewClass->CreateObjectAs<CWnd>();
    auto* view = dynamic_cast<CView*>(wnd);
    if (!view)
    {
        delete wnd;
        return nullptr;
    }
    // Ownership is taken before the window is created, so the failure path below only has to reset
    // the pointer. A view owned earlier is deleted at this point.
    m_pOwnedView.reset(view);
    CREATESTRUCT cs{context, this, id, 0, 0, 0, 0, AFX_WS_DEFAULT_VIEW, nullptr, nullptr, 0};
    // The rectangle is empty because the main window's layout sizes the central widget. The view's
    // own PreCreateWindow may change the style used here.
    if (!view->PreCreateWindow(cs) ||
        !view->Create(nullptr, nullptr, cs.style, CRect(0, 0, 0, 0), this, id, context))
    {
        m_pOwnedView.reset();
        return nullptr;
    }
    // The main window now owns the Qt widget, while m_pOwnedView owns the CView object. The view
    // is not active yet; InitialUpdateFrame sees to that.
    GetMainWindow()->setCentralWidget(view->GetWidget());
    return view;
}

void CFrameWnd::OnDestroy()
{
    // The timer stops first, so no bar update runs while the rest is taken down.
    if (m_pIdleTimer)
    {
        m_pIdleTimer->stop();
        delete m_pIdleTimer;
        m_pIdleTimer = nullptr;
    }
    if (m_pActiveView && m_pActiveView->GetDocument())
    {
        // The view goes with the frame; its document no longer shows in it.
        m_pActiveView->GetDocument()->RemoveView(m_pActiveView);
    }
    m_pActiveView = nullptr;
    // These lists hold plain pointers to actions that are children of the window or its menus.
    // Once cleared, FindMenuAction gives null instead of a deleted action.
    m_menuActions.clear();
    m_accelActions.clear();
    m_recentActions.clear();
    m_pRecentPlaceholder = nullptr;
    CWinApp* app = AfxGetApp();
    // Only the application's main window ends the message loop; closing another frame leaves it
    // running.
    if (app && app->m_pMainWnd == this)
    {
        app->m_pMainWnd = nullptr;
        PostQuitMessage(0);
    }
    CWnd::OnDestroy();
}

void CFrameWnd::OnClose()
{
    CDocument* doc = GetActiveDocument();
    // If SaveModified returns false the close is abandoned, with document and window untouched.
    if (doc && !doc->SaveModified())
    {
        return;
    }
    if (doc)
    {
        doc->OnCloseDocument();
    }
    // Checked because closing the document may already have destroyed this window.
    if (IsWindow())
    {
        DestroyWindow();
    }
}

void CFrameWnd::RecalcLayout(BOOL /*notify*/)
{
    if (!m_pWidget)
    {
        return;
    }
    if (QLayout* layout = m_pWidget->layout())
    {
        // activate() does nothing on a layout that is still valid, so it is invalidated first to
        // force a pass now.
        layout->invalidate();
        layout->activate();
    }
}

// Works by difference, so the space taken by bars and menu need not be known. With a 800x600
// window, a 780x500 client and a request for 400x550, delta is (-380, 50) and the window becomes
// 420x650; with shrinkOnly delta is (-380, 0), giving 420x600.
void CFrameWnd::ResizeClientTo(int cx, int cy, BOOL shrinkOnly)
{
    QMainWindow* window = GetMainWindow();
    if (!window || !window->centralWidget())
    {
        return;
    }
    // A pending layout would leave the central widget with an old size, and the difference would
    // be wrong.
    RecalcLayout();
    QSize delta = QSize(cx, cy) - window->centralWidget()->size();
    if (shrinkOnly)
    {
        delta = delta.boundedTo(QSize(0, 0));
    }
    window->resize(window->size() + delta);
    FitFrameToScreen();
    RecalcLayout();
    if (!window->isVisible())
    {
        // ActivateFrame reads this flag and repeats the fit once the window is exposed.
        m_bFitWhenShown = TRUE;
    }
}

namespace
{
// Runs fit once, when the window is first exposed, and goes.
class CFitWhenExposed : public QObject
{
public:
    // Being a child of the window, the object goes with it even if the window is never exposed.
    CFitWhenExposed(QWindow* window, std::function<void()> fit)
        : QObject(window), m_pWindow(window), m_fit(std::move(fit))
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* target, QEvent* event) override
    {
        // Qt also sends Expose when a window stops being exposed, so the state is tested as well
        // as the event type.
        if (target == m_pWindow && event->type() == QEvent::Expose && m_pWindow->isExposed())
        {
            // The filter is removed before m_fit runs, because the fit may resize the window and
            // bring another Expose. Deletion is deferred since this object's own method is still
            // running.
            m_pWindow->removeEventFilter(this);
            deleteLater();
            m_fit();
        }
        return false;
    }

private:
    QWindow* m_pWindow;
    std::function<void()> m_fit;
};
} // namespace

void CFrameWnd::FitFrameToScreen()
{
    QWidget* window = m_pWidget;
    // Child, maximized and full-screen windows are left alone: their size is not the frame's to
    // choose.
    if (!window || !window->isWindow() || window->isMaximized() || window->isFullScreen())
    {
        return;
    }
    QScreen* screen = window->screen();
    if (!screen)
    {
        return;
    }
    QRect area = screen->availableGeometry();
    const qreal ratio = window->devicePixelRatioF();
    if (ratio != std::floor(ratio))
    {
        // At a fractional scale the logical area is rounded and may be half a logical
        // pixel larger than the screen's device pixels: one pixel less always fits.
        area.adjust(0, 0, -1, -1);
    }
    // Before the window manager has framed the window its frame is its client.
    const QRect frame = window->frameGeometry();
    const QSize decorations = frame.size() - window->size();
    // With an area of 1280x720, a client of 1000x800 and a frame of 1010x830, the decorations are
    // 10x30, the largest client is 1270x690 and the result is 1000x690. The minimum size wins even
    // when it does not fit.
    const QSize largest = (area.size() - decorations).expandedTo(window->minimumSize());
    const QSize size = window->size().boundedTo(largest);
    if (size == window->size())
    {
        return; // where the window manager put a frame that fits is its own affair
    }
    window->resize(size);
    if (!window->isVisible())
    {
        return;
    }
    const QSize frameSize = size + decorations;
    QPoint topLeft = frame.topLeft();
    // QRect::right() is left + width - 1, hence the + 1. In an area 1280 wide starting at 0, a
    // 1010 wide frame at x = 400 moves to 270. Taking max last keeps the left edge on the screen
    // when the frame is wider than the area; the top edge works the same way.
    topLeft.setX(
        std::max(area.left(), std::min(topLeft.x(), area.right() + 1 - frameSize.width())));
    topLeft.setY(
        std::max(area.top(), std::min(topLeft.y(), area.bottom() + 1 - frameSize.height())));
    if (topLeft != frame.topLeft())
    {
        window->move(topLeft); // a window's position is its frame's
    }
}

void CFrameWnd::SetActiveView(CView* view, BOOL /*notify*/)
{
    // Just records the pointer. The frame owns only the view in m_pOwnedView, so another view set
    // here must be replaced before it is deleted.
    m_pActiveView = view;
}

CDocument* CFrameWnd::GetActiveDocument()
{
    return m_pActiveView ? m_pActiveView->GetDocument() : nullptr;
}

void CFrameWnd::InitialUpdateFrame(CDocument* /*doc*/, BOOL makeVisible)
{
    // A view set earlier by SetActiveView takes precedence over the owned one.
    if (!m_pActiveView && m_pOwnedView)
    {
        SetActiveView(m_pOwnedView.get());
    }
    if (m_pActiveView)
    {
        // The view is filled and the title set before the window is shown, so the first thing
        // visible is already up to date.
        m_pActiveView->OnInitialUpdate();
    }
    OnUpdateFrameTitle(TRUE);
    if (makeVisible)
    {
        int cmdShow = -1;
        CWinApp* app = AfxGetApp();
        // The application's start-up show command applies once, to the main window's first
        // activation, so m_pMainWnd must be set before this call. Otherwise -1 leaves the choice
        // to ActivateFrame.
        if (app && app->m_pMainWnd == this && m_bFirstActivation)
        {
            cmdShow = app->m_nCmdShow;
        }
        m_bFirstActivation = FALSE;
        ActivateFrame(cmdShow);
    }
    UpdateCommandUI();
}

void CFrameWnd::ActivateFrame(int cmdShow)
{
    if (!m_pWidget)
    {
        return;
    }
    if (cmdShow == -1)
    {
        // By default a minimized window is restored, while any other is shown in the state it has.
        cmdShow = m_pWidget->isMinimized() ? SW_SHOWNORMAL : SW_SHOW;
    }
    ShowWindow(cmdShow);
    m_pWidget->raise();
    m_pWidget->activateWindow();
    // The native window handle is needed to watch for exposure; without one the flag stays set for
    // a later activation.
    if (m_bFitWhenShown && m_pWidget->windowHandle())
    {
        // The window manager has told the frame's extents by the time the window is
        // first exposed; without one the client is the frame and nothing changes.
        m_bFitWhenShown = FALSE;
        new CFitWhenExposed(m_pWidget->windowHandle(), [this]() { FitFrameToScreen(); });
    }
}

void CFrameWnd::OnUpdateFrameTitle(BOOL addToTitle)
{
    // Without this style bit the window's text is left entirely alone.
    if (!(GetStyle() & FWS_ADDTOTITLE))
    {
        return;
    }
    CDocument* doc = GetActiveDocument();
    if (addToTitle && doc && !doc->GetTitle().IsEmpty())
    {
        // A document titled "Sketch" in a frame titled "Editor" gives "Sketch - Editor".
        SetWindowText(CString(doc->GetTitle() + " - " + m_strTitle));
    }
    else
    {
        SetWindowText(m_strTitle);
    }
}

// ---------------------------------------------------------------- bars

void CFrameWnd::AddControlBar(CControlBar* bar)
{
    // Adding a bar twice has no effect. The list does not own its bars, so one must be removed
    // before it is deleted, or the timer would reach a dead pointer.
    if (std::find(m_bars.begin(), m_bars.end(), bar) == m_bars.end())
    {
        m_bars.push_back(bar);
    }
}

void CFrameWnd::RemoveControlBar(CControlBar* bar)
{
    m_bars.erase(std::remove(m_bars.begin(), m_bars.end(), bar), m_bars.end());
}

CControlBar* CFrameWnd::GetControlBar(UINT id) const
{
    for (CControlBar* bar : m_bars)
    {
        if (static_cast<UINT>(bar->GetDlgCtrlID()) == id)
        {
            return bar;
        }
    }
    return nullptr;
}

void CFrameWnd::ShowControlBar(CControlBar* bar, BOOL show, BOOL /*delay*/)
{
    if (!bar)
    {
        return;
    }
    if (QWidget* widget = BarWidget(bar))
    {
        widget->setVisible(show != FALSE);
    }
    // The layout runs at once, so the client takes up or gives back the bar's space before this
    // returns.
    RecalcLayout();
}

void CFrameWnd::SetMessageText(LPCTSTR text)
{
    // A null bar casts to null, so a frame without a status bar drops the message.
    if (auto* status = dynamic_cast<CStatusBar*>(GetControlBar(AFX_IDW_STATUS_BAR)))
    {
        status->SetPaneText(0, text);
    }
}

void CFrameWnd::SetMessageText(UINT stringId)
{
    SetMessageText(PromptOf(stringId));
}

CWnd* CFrameWnd::GetMessageBar() const
{
    return GetControlBar(AFX_IDW_STATUS_BAR);
}

// ---------------------------------------------------------------- commands

BOOL CFrameWnd::OnCmdMsg(UINT id, int code)
{
    // The first handler to answer ends the route. GetCommandState sends its queries the same way,
    // so a command counts as enabled when something on this route accepts it.
    if (m_pActiveView && m_pActiveView->OnCmdMsg(id, code))
    {
        return TRUE;
    }
    if (OnFrameCmdMsg(id, code))
    {
        return TRUE;
    }
    CWinApp* app = AfxGetApp();
    return app && app->OnCmdMsg(id, code);
}

BOOL CFrameWnd::OnFrameCmdMsg(UINT id, int code)
{
    // The View menu's bar items: each toggles its bar, while the frame has it.
    auto toggle = [](CFrameWnd& frame, UINT bar)
    {
        CControlBar* controlBar = frame.GetControlBar(bar);
        QWidget* widget = BarWidget(controlBar);
        frame.ShowControlBar(controlBar, widget && widget->isHidden());
    };
    auto present = [](const CFrameWnd& frame, UINT bar) -> BOOL
    { return frame.GetControlBar(bar) != nullptr; };
    // One table serves all frames: the lambdas capture nothing and get the frame as an argument.
    static const CCommandMap<CFrameWnd> kCommands = {
        {ID_VIEW_TOOLBAR, toggle, present},
        {ID_VIEW_STATUS_BAR, toggle, present},
    };
    return kCommands.Dispatch(*this, id, code);
}

void CFrameWnd::GetCommandState(UINT id, BOOL& enabled, int& check)
{
    enabled = OnCmdMsg(id, CN_UPDATE_COMMAND_UI);
    check = -1;
    if (id == ID_VIEW_TOOLBAR || id == ID_VIEW_STATUS_BAR)
    {
        // A bar's control id is also the id of the command that toggles it, so the same number
        // finds both.
        if (CControlBar* bar = GetControlBar(id))
        {
            QWidget* widget = BarWidget(bar);
            // isHidden() tells whether the bar itself was hidden. isVisible() would also be false
            // while the whole frame is not shown, and the item would lose its check mark.
            check = widget && !widget->isHidden() ? 1 : 0;
        }
    }
}

void CFrameWnd::UpdateMenuState(QMenu* menu)
{
    if (!menu)
    {
        return;
    }
    // The recent files are rebuilt before the loop, so their new actions get their enabled state
    // in the same pass.
    if (m_pRecentPlaceholder && menu->actions().contains(m_pRecentPlaceholder))
    {
        RebuildRecentFiles(menu);
    }
    for (QAction* action : menu->actions())
    {
        UINT id = CommandOf(action);
        if (id == 0 || action->isSeparator() || action->menu())
        {
            continue;
        }
        BOOL enabled = FALSE;
        int check = -1;
        GetCommandState(id, enabled, check);
        action->setEnabled(enabled != FALSE);
        if (check >= 0)
        {
            action->setCheckable(true);
            action->setChecked(check != 0);
        }
    }
}

void CFrameWnd::UpdateCommandUI()
{
    if (!m_pWidget)
    {
        return;
    }
    // The search is recursive, so nested pop-ups are refreshed along with the top-level ones.
    for (QMenu* menu : GetMainWindow()->menuBar()->findChildren<QMenu*>())
    {
        UpdateMenuState(menu);
    }
    for (CControlBar* bar : m_bars)
    {
        bar->UpdateCommandUI();
    }
}

// The placeholder stays in the menu throughout: it marks where the files go and shows only when
// there are none. The caller makes sure that it exists and belongs to this menu.
void CFrameWnd::RebuildRecentFiles(QMenu* menu)
{
    for (QAction* action : m_recentActions)
    {
        menu->removeAction(action);
        delete action;
    }
    m_recentActions.clear();
    CWinApp* app = AfxGetApp();
    CRecentFileList* list = app ? app->GetRecentFileList() : nullptr;
    int count = list ? list->GetCount() : 0;
    m_pRecentPlaceholder->setVisible(count == 0);
    for (int i = 0; i < count; ++i)
    {
        // Each file gets the next id in sequence: with a first command of 500, three files get
        // 500, 501 and 502.
        UINT id = list->GetFirstCommand() + static_cast<UINT>(i);
        auto* action = new QAction(ToQString(list->GetDisplayName(i)), menu);
        action->setProperty(kCommandProperty, id);
        action->setStatusTip(ToQString(PromptOf(id)));
        action->setToolTip(ToQString((*list)[i]));
        QObject::connect(action, &QAction::triggered, menu,
                         [this, id]() { SendMessage(WM_COMMAND, id); });
        // Inserting each file before the placeholder keeps the list's order.
        menu->insertAction(m_pRecentPlaceholder, action);
        m_recentActions.push_back(action);
    }
}

// Turns the flat template into nested menus with a stack of open pop-ups. For pop-up File, item
// New, pop-up Recent, item, end, end, the stack grows to File, then File and Recent, and empties
// again; each item goes into the menu on top.
void CFrameWnd::BuildMenu(UINT idResource)
{
    const std::vector<CMenuTemplateItem>* items = AfxFindMenu(idResource);
    if (!items)
    {
        return;
    }
    QMenuBar* bar = GetMainWindow()->menuBar();
    std::vector<QMenu*> open;
    for (const CMenuTemplateItem& item : *items)
    {
        QMenu* current = open.empty() ? nullptr : open.back();
        QString text = ToQString(item.m_lpszText);
        if (item.m_nFlags & MF_END)
        {
            // An end mark with no open pop-up is ignored.
            if (!open.empty())
            {
                open.pop_back();
            }
            continue;
        }
        if (item.m_nFlags & MF_POPUP)
        {
            QMenu* menu = current ? current->addMenu(text) : bar->addMenu(text);
            menu->installEventFilter(new CDisabledPromptFilter(menu, GetMainWindow()));
            // Only top-level menus restore the idle text, as closing a submenu does not mean
            // leaving the menus.
            if (!current)
            {
                // Leaving the menus ends every prompt, shown or not: the idle text.
                QObject::connect(menu, &QMenu::aboutToHide, menu,
                                 [this]() { SetMessageText(AFX_IDS_IDLEMESSAGE); });
            }
            QObject::connect(menu, &QMenu::aboutToShow, menu,
                             [this, menu]() { UpdateMenuState(menu); });
            open.push_back(menu);
            continue;
        }
        if (!current)
        {
            continue; // the bar holds pop-ups only
        }
        if (item.m_nFlags & MF_SEPARATOR)
        {
            current->addSeparator();
            continue;
        }
        // "&New\tCtrl+N": the item's name, then its shortcut. The menu shows the
        // shortcut as the text would; the action keeps it as its key binding (which is
        // what assistive technologies read), answering only while the menu bar itself has
        // the focus: the frame's accelerators carry out the keys.
        QKeySequence shortcut;
        if (const qsizetype tab = text.indexOf(QLatin1Char('\t')); tab >= 0)
        {
            shortcut = QKeySequence::fromString(text.mid(tab + 1), QKeySequence::PortableText);
            // Text after the tab that is not a known key stays in the item's text, where Qt still
            // shows it as a shortcut column.
            if (!shortcut.isEmpty() && shortcut[0].key() != Qt::Key_unknown)
            {
                text.truncate(tab);
            }
            else
            {
                shortcut = QKeySequence();
            }
        }
        QAction* action = current->addAction(text);
        if (!shortcut.isEmpty())
        {
            action->setShortcut(shortcut);
            action->setShortcutContext(Qt::WidgetShortcut);
        }
        UINT id = item.m_nID;
        action->setProperty(kCommandProperty, id);
        action->setStatusTip(ToQString(PromptOf(id)));
        // Grayed and checked are starting states only. UpdateMenuState replaces the enabled state
        // of each item with a nonzero id, first at the end of LoadFrame.
        if (item.m_nFlags & MF_GRAYED)
        {
            action->setEnabled(false);
        }
        if (item.m_nFlags & MF_CHECKED)
        {
            action->setCheckable(true);
            action->setChecked(true);
        }
        // The template's first recent-file item becomes the placeholder that RebuildRecentFiles
        // works around.
        if (id == ID_FILE_MRU_FILE1)
        {
            m_pRecentPlaceholder = action;
        }
        QObject::connect(action, &QAction::triggered, GetMainWindow(),
                         [this, id]() { SendMessage(WM_COMMAND, id); });
        m_menuActions.emplace_back(id, action);
    }
}

void CFrameWnd::BuildAccelerators(UINT idResource)
{
    const std::vector<ACCEL>* accels = AfxFindAccelerators(idResource);
    if (!accels)
    {
        return;
    }
    QMainWindow* window = GetMainWindow();
    for (const ACCEL& accel : *accels)
    {
        QKeySequence keys = AfxKeySequence(accel);
        // An accelerator with no Qt key equivalent is left out.
        if (keys.isEmpty())
        {
            continue;
        }
        auto* action = new QAction(window);
        UINT id = accel.cmd;
        action->setShortcut(keys);
        action->setShortcutContext(Qt::WindowShortcut);
        action->setProperty(kCommandProperty, id);
        QObject::connect(action, &QAction::triggered, window,
                         [this, id]()
                         {
                             BOOL enabled = FALSE;
                             int check = -1;
                             // The state is asked at the key press, since UpdateCommandUI does not
                             // touch these actions. A key for a disabled command therefore does
                             // nothing.
                             GetCommandState(id, enabled, check);
                             if (enabled)
                             {
                                 SendMessage(WM_COMMAND, id);
                             }
                         });
        // A shortcut answers only when its action has been added to a widget; being a child of the
        // window is not enough.
        window->addAction(action);
        m_accelActions.emplace_back(id, action);
    }
}

QAction* CFrameWnd::FindMenuAction(UINT id) const
{
    // Searches the template's menu items alone, not recent files or accelerators. When an id
    // appears twice, the first in template order is returned.
    for (const auto& [actionId, action] : m_menuActions)
    {
        if (actionId == id)
        {
            return action;
        }
    }
    return nullptr;
}

QMenu* CFrameWnd::FindPopup(LPCTSTR text) const
{
    if (!m_pWidget)
    {
        return nullptr;
    }
    QString wanted = ToQString(text);
    for (QMenu* menu : GetMainWindow()->menuBar()->findChildren<QMenu*>())
    {
        // Titles are compared as the template writes them, mnemonic mark included: "&File"
        // matches, "File" does not.
        if (menu->title() == wanted)
        {
            return menu;
        }
    }
    return nullptr;
}
