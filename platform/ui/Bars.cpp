#include "Bars.h"

#include "CommandIds.h"
#include "Controls_p.h"
#include "DialogTemplate_p.h"
#include "FrameWnd.h"
#include "MessageBox.h"
#include "Resources.h"
#include "TestHooks.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QPixmap>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

namespace
{
// The bits of a window style kept as the bar style: the low 16 and bit 22. WS_VISIBLE is not among
// them, so visibility is read from the full style.
constexpr DWORD kBarStyleMask = 0x0040FFFF;
constexpr int kIndicatorInterval = 250; // ms between readings of the lock keys

// A command's string holds both texts, parted by the first line feed: "Open a file\nOpen" gives
// the prompt "Open a file" and the tip "Open". Without a line feed the whole string is the prompt
// and the tip is empty.
void SplitPrompt(UINT id, QString& prompt, QString& tip)
{
    QString text = ToQString(AfxLoadString(id));
    qsizetype lf = text.indexOf(QLatin1Char('\n'));
    prompt = lf >= 0 ? text.left(lf) : text;
    tip = lf >= 0 ? text.mid(lf + 1) : QString();
}

// The names of the framework's standard toolbar commands, as a screen reader announces
// their buttons (a button shows only its picture); other buttons go by their tooltip.
QString StandardButtonName(UINT id)
{
    static constexpr struct
    {
        UINT m_nID;
        const char* m_name;
    } kNames[] = {
        {ID_FILE_NEW, "New"},     {ID_FILE_OPEN, "Open"},   {ID_FILE_SAVE, "Save"},
        {ID_EDIT_CUT, "Cut"},     {ID_EDIT_COPY, "Copy"},   {ID_EDIT_PASTE, "Paste"},
        {ID_FILE_PRINT, "Print"}, {ID_APP_ABOUT, "About"},
    };
    for (const auto& entry : kNames)
    {
        if (entry.m_nID == id)
        {
            return QString::fromLatin1(entry.m_name);
        }
    }
    return QString();
}

// The button a bar shows when its buttons do not all fit, named for assistive
// technologies (Qt gives it no name).
void NameOverflowButton(QToolBar* bar)
{
    if (auto* more = bar->findChild<QWidget*>(QStringLiteral("qt_toolbar_ext_button")))
    {
        more->setAccessibleName(QStringLiteral("More buttons"));
        more->setAccessibleDescription(
            QStringLiteral("Shows the buttons that do not fit in the bar"));
    }
}

// The sides are tested in a fixed order, so bottom wins over left and left over right if several
// bits are set; a style with none of them docks at the top.
Qt::ToolBarArea AreaFor(DWORD style)
{
    if (style & CBRS_ALIGN_BOTTOM)
    {
        return Qt::BottomToolBarArea;
    }
    if (style & CBRS_ALIGN_LEFT)
    {
        return Qt::LeftToolBarArea;
    }
    if (style & CBRS_ALIGN_RIGHT)
    {
        return Qt::RightToolBarArea;
    }
    return Qt::TopToolBarArea;
}

// Swallows the tooltips of a bar whose style has no CBRS_TOOLTIPS.
class CTipFilter : public QObject
{
public:
    // Keeps a pointer to the bar's style, not a copy, so that a later SetBarStyle takes effect at
    // the next tooltip. The style must outlive this filter.
    explicit CTipFilter(const DWORD* style, QObject* parent) : QObject(parent), m_pStyle(style) {}
    bool eventFilter(QObject*, QEvent* event) override
    {
        return event->type() == QEvent::ToolTip && !(*m_pStyle & CBRS_TOOLTIPS);
    }

private:
    const DWORD* m_pStyle;
};

// Reads the lock keys again when a key goes down or up anywhere in the application.
class CKeyWatch : public QObject
{
public:
    CKeyWatch(CStatusBar* bar, QObject* parent) : QObject(parent), m_pBar(bar) {}
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)
        {
            // The filter runs before the key is delivered, so the reading waits until control is
            // back in the event loop. With this as the context, a pending reading is dropped when
            // the watch is deleted, and m_pBar is not used after that.
            QTimer::singleShot(0, this, [this]() { m_pBar->UpdateIndicators(); });
        }
        return false;
    }

private:
    CStatusBar* m_pBar;
};

// Puts the prompts that reach the frame's window into the message pane.
class CPromptWatch : public QObject
{
public:
    CPromptWatch(CStatusBar* bar, QObject* parent) : QObject(parent), m_pBar(bar) {}
    bool eventFilter(QObject*, QEvent* event) override
    {
        // The count is tested as well because GetItemID also answers ID_SEPARATOR for an index out
        // of range; without that test a bar with no panes would swallow the prompt.
        if (event->type() != QEvent::StatusTip || m_pBar->GetCount() == 0 ||
            m_pBar->GetItemID(0) != ID_SEPARATOR)
        {
            return false;
        }
        // Qt ends a prompt by sending an empty tip, which brings the idle text back.
        QString tip = static_cast<QStatusTipEvent*>(event)->tip();
        m_pBar->SetPaneText(0,
                            tip.isEmpty() ? AfxLoadString(AFX_IDS_IDLEMESSAGE) : FromQString(tip));
        // Handled: the main window must not show the prompt a second time as a temporary message.
        return true;
    }

private:
    CStatusBar* m_pBar;
};
// Holds a dialog bar's template at its own size and shrinks to nothing in width.
class CBandPanel : public QWidget
{
public:
    // The height is fixed and the width can go from nothing up to the template's: a template 600
    // wide in a space of 400 shows its left 400 pixels.
    explicit CBandPanel(QSize size) : m_size(size)
    {
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        setMaximumSize(size);
    }
    QSize sizeHint() const override { return m_size; }
    QSize minimumSizeHint() const override { return QSize(0, m_size.height()); }

private:
    QSize m_size;
};
} // namespace

// ---------------------------------------------------------------- CControlBar

CControlBar::CControlBar() = default;

// Covers a bar that still has its frame; OnDestroy clears m_pFrame, so the frame is told once and
// keeps no pointer to a dead bar.
CControlBar::~CControlBar()
{
    if (m_pFrame)
    {
        m_pFrame->RemoveControlBar(this);
    }
}

void CControlBar::OnDestroy()
{
    if (m_pFrame)
    {
        m_pFrame->RemoveControlBar(this);
        m_pFrame = nullptr;
    }
    CWnd::OnDestroy();
}

void CControlBar::SetBarStyle(DWORD style)
{
    m_dwBarStyle = style & kBarStyleMask;
}

// Needs the window to exist, since style and widget are read from it. A parent that is no
// CFrameWnd is not a failure: m_pFrame stays null, and the code that uses it tests for that.
BOOL CControlBar::AttachToFrame(CWnd* parent)
{
    m_dwBarStyle = GetStyle() & kBarStyleMask;
    m_pFrame = dynamic_cast<CFrameWnd*>(parent);
    if (!m_pFrame)
    {
        return TRUE; // a bar in a plain window stays where it was put
    }
    m_pFrame->AddControlBar(this);
    if (QToolBar* bar = GetToolBarWidget())
    {
        m_pFrame->GetMainWindow()->addToolBar(AreaFor(m_dwBarStyle), bar);
        bar->setVisible((GetStyle() & WS_VISIBLE) != 0);
    }
    return TRUE;
}

// ---------------------------------------------------------------- CToolBar

QWidget* CToolBar::CreateWidget(QWidget* parent)
{
    auto* bar = new QToolBar(parent);
    bar->setObjectName(QStringLiteral("velmora.toolbar"));
    bar->setMovable(false);
    bar->setFloatable(false);
    bar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    NameOverflowButton(bar);
    return bar;
}

// Null before the window is created, which LoadToolBar and CReBar::AddBar use as their test for a
// usable bar.
QToolBar* CToolBar::GetToolBarWidget() const
{
    return qobject_cast<QToolBar*>(m_pWidget);
}

BOOL CToolBar::CreateEx(CWnd* parent, DWORD /*ctrlStyle*/, DWORD style, CRect borders, UINT id)
{
    if (!Create(nullptr, nullptr, style, CRect(0, 0, 0, 0), parent, id))
    {
        return FALSE;
    }
    GetToolBarWidget()->setContentsMargins(borders.left, borders.top, borders.right,
                                           borders.bottom);
    return AttachToFrame(parent);
}

// Both the template and its bitmap are looked up before anything is cleared, so a failed load
// leaves the present buttons as they were.
BOOL CToolBar::LoadToolBar(UINT id)
{
    QToolBar* bar = GetToolBarWidget();
    const CToolBarTemplate* resource = AfxFindToolBar(id);
    if (!bar || !resource)
    {
        return FALSE;
    }
    QImage strip = AfxLoadBitmapImage(resource->m_nBitmapID);
    if (strip.isNull())
    {
        return FALSE;
    }
    // The toolbar and m_buttons are emptied together, because an index into m_buttons stands for a
    // position on the bar.
    bar->clear();
    m_buttons.clear();
    bar->setIconSize(QSize(resource->m_cxButton, resource->m_cyButton));
    // Counts pictures, not positions, since separators have none in the strip. With buttons 16
    // wide, the ids A, separator, B take A from x = 0 and B from x = 16, not 32.
    int image = 0;
    for (UINT command : resource->m_ids)
    {
        if (command == ID_SEPARATOR)
        {
            bar->addSeparator();
            // Recorded with no action, so that indexes follow the template; loops over m_buttons
            // must skip the null.
            m_buttons.push_back(Button{ID_SEPARATOR, nullptr});
            continue;
        }
        QImage picture =
            strip.copy(image * resource->m_cxButton, 0, resource->m_cxButton, resource->m_cyButton);
        ++image;
        QString prompt;
        QString tip;
        SplitPrompt(command, prompt, tip);
        QAction* action = bar->addAction(QIcon(QPixmap::fromImage(picture)), tip);
        action->setProperty(kCommandProperty, command);
        // The target is chosen at the click, not now, so a bar loaded before it is attached still
        // reaches its frame later. The bar widget is the context, so the connection ends with it.
        QObject::connect(action, &QAction::triggered, bar,
                         [this, command]()
                         {
                             CWnd* target = m_pFrame ? static_cast<CWnd*>(m_pFrame) : GetParent();
                             if (target)
                             {
                                 target->SendMessage(WM_COMMAND, command);
                             }
                         });
        if (QWidget* button = bar->widgetForAction(action))
        {
            AfxSetWidgetCtrlID(button, static_cast<int>(command));
            // The filter is a child of its button and is deleted with it.
            button->installEventFilter(new CTipFilter(&m_dwBarStyle, button));
        }
        m_buttons.push_back(Button{command, action});
    }
    ApplyTips();
    UpdateCommandUI();
    return TRUE;
}

// The fly-by prompts are stored in the actions, so a new style has to be written into them again;
// CTipFilter reads the tooltip bit itself.
void CToolBar::SetBarStyle(DWORD style)
{
    CControlBar::SetBarStyle(style);
    ApplyTips();
}

void CToolBar::ApplyTips()
{
    for (const Button& button : m_buttons)
    {
        if (!button.m_pAction)
        {
            continue;
        }
        QString prompt;
        QString tip;
        SplitPrompt(button.m_nID, prompt, tip);
        button.m_pAction->setToolTip(tip);
        // Fly-by: the prompt shows in the status bar while the pointer is over the button.
        button.m_pAction->setStatusTip((m_dwBarStyle & CBRS_FLYBY) ? prompt : QString());
        if (QToolBar* bar = GetToolBarWidget())
        {
            if (QWidget* widget = bar->widgetForAction(button.m_pAction))
            {
                const QString name = StandardButtonName(button.m_nID);
                widget->setAccessibleName(name.isEmpty() ? tip : name);
                widget->setAccessibleDescription(prompt);
            }
        }
    }
}

// Without a frame there is no one to ask, and the buttons keep their state. Each query starts from
// disabled, so a command is enabled only if GetCommandState says so.
void CToolBar::UpdateCommandUI()
{
    if (!m_pFrame)
    {
        return;
    }
    for (const Button& button : m_buttons)
    {
        if (button.m_pAction)
        {
            BOOL enabled = FALSE;
            int check = -1;
            m_pFrame->GetCommandState(button.m_nID, enabled, check);
            button.m_pAction->setEnabled(enabled != FALSE);
        }
    }
}

// An index out of range gives the same answer as a real separator; compare with GetCount to tell
// them apart.
UINT CToolBar::GetItemID(int index) const
{
    if (index < 0 || index >= GetCount())
    {
        return ID_SEPARATOR;
    }
    return m_buttons[static_cast<size_t>(index)].m_nID;
}

// Null for a separator as well as for an index out of range.
QAction* CToolBar::GetButtonAction(int index) const
{
    if (index < 0 || index >= GetCount())
    {
        return nullptr;
    }
    return m_buttons[static_cast<size_t>(index)].m_pAction;
}

// ---------------------------------------------------------------- CDialogBar

QWidget* CDialogBar::CreateWidget(QWidget* parent)
{
    auto* bar = new QToolBar(parent);
    bar->setObjectName(QStringLiteral("velmora.dialogbar"));
    bar->setMovable(false);
    bar->setFloatable(false);
    NameOverflowButton(bar);
    return bar;
}

QToolBar* CDialogBar::GetToolBarWidget() const
{
    return qobject_cast<QToolBar*>(m_pWidget);
}

BOOL CDialogBar::Create(CWnd* parent, UINT idTemplate, UINT style, UINT id)
{
    const CDialogTemplate* resource = AfxFindDialogTemplate(idTemplate);
    if (!resource)
    {
        return FALSE;
    }
    if (!CWnd::Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE | style, CRect(0, 0, 0, 0), parent,
                      id))
    {
        return FALSE;
    }
    CSize size = AfxGetDialogTemplateSize(*resource);
    // The band asks for the template's width but, like a band of a narrow rebar, gives
    // way and cuts the template off at the right: the frame may be narrower than the
    // template on a small or scaled screen.
    auto* band = new CBandPanel(QSize(size.cx, size.cy));
    m_pPanel = new QWidget(band);
    m_pPanel->setFixedSize(size.cx, size.cy);
    AfxCreateDialogControls(*resource, m_pPanel);
    // A button whose id has a string shows it as the toolbar's buttons do: the tip when
    // the pointer rests on it, the prompt in the status bar while the pointer is over it.
    for (QAbstractButton* button : m_pPanel->findChildren<QAbstractButton*>())
    {
        const int buttonId = AfxGetWidgetCtrlID(button);
        QString prompt;
        QString tip;
        if (buttonId > 0)
        {
            SplitPrompt(static_cast<UINT>(buttonId), prompt, tip);
        }
        button->setToolTip(tip);
        button->setStatusTip(prompt);
    }
    GetToolBarWidget()->addWidget(band);
    AttachToFrame(parent);
    UpdateCommandUI();
    return TRUE;
}

// Passes on button clicks only; another notification, such as an edit control's EN_CHANGE, is left
// unhandled. A click counts as handled once it is sent, whatever the target answers.
BOOL CDialogBar::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (HIWORD(wParam) != BN_CLICKED)
    {
        return FALSE;
    }
    CWnd* target = m_pFrame ? static_cast<CWnd*>(m_pFrame) : GetParent();
    if (!target)
    {
        return FALSE;
    }
    target->SendMessage(WM_COMMAND, LOWORD(wParam), lParam);
    return TRUE;
}

void CDialogBar::UpdateCommandUI()
{
    if (!m_pFrame || !m_pPanel)
    {
        return;
    }
    for (QWidget* child : m_pPanel->findChildren<QWidget*>())
    {
        int id = AfxGetWidgetCtrlID(child);
        // Labels, edit fields and children without a command id keep their own enabled state.
        if (id <= 0 || !qobject_cast<QAbstractButton*>(child))
        {
            continue;
        }
        BOOL enabled = FALSE;
        int check = -1;
        m_pFrame->GetCommandState(static_cast<UINT>(id), enabled, check);
        child->setEnabled(enabled != FALSE);
    }
}

// ---------------------------------------------------------------- CReBar

BOOL CReBar::Create(CWnd* parent, DWORD /*ctrlStyle*/, DWORD style, UINT id)
{
    // The bands are the frame's top bar area; the rebar itself draws nothing.
    if (!CWnd::Create(nullptr, nullptr, style & ~WS_VISIBLE, CRect(0, 0, 0, 0), parent, id))
    {
        return FALSE;
    }
    m_pWidget->hide();
    // This sets m_pFrame, without which AddBar refuses every band.
    return AttachToFrame(parent);
}

// The bar must already have been created with a QToolBar of its own; a plain window or a status
// bar is refused.
BOOL CReBar::AddBar(CWnd* bar, LPCTSTR /*text*/, void* /*bitmap*/, DWORD bandStyle)
{
    auto* controlBar = dynamic_cast<CControlBar*>(bar);
    QToolBar* band = controlBar ? controlBar->GetToolBarWidget() : nullptr;
    if (!band || !m_pFrame)
    {
        return FALSE;
    }
    QMainWindow* window = m_pFrame->GetMainWindow();
    // The break goes in before the band, so that the band starts the new row.
    if (bandStyle & RBBS_BREAK)
    {
        window->addToolBarBreak(Qt::TopToolBarArea);
    }
    // isHidden tells whether the band itself was hidden; isVisible would also be false while the
    // frame is not yet shown. Kept here because removeToolBar hides the band.
    bool visible = !band->isHidden();
    band->setMovable(!(bandStyle & RBBS_NOGRIPPER));
    // A band moves within the rebar only: Qt would dock it at any side of the frame or
    // tear it off into a window of its own.
    band->setAllowedAreas(Qt::TopToolBarArea);
    band->setFloatable(false);
    // Taken out and put back, the band is measured anew with its buttons.
    window->removeToolBar(band);
    window->addToolBar(Qt::TopToolBarArea, band);
    band->setVisible(visible);
    m_bands.push_back(controlBar);
    return TRUE;
}

// ---------------------------------------------------------------- CStatusBar

CStatusBar::CStatusBar() = default;

// The window is destroyed while the object is still a CStatusBar; once this destructor has ended,
// a virtual OnDestroy would no longer reach the version that removes the watches and the timer.
CStatusBar::~CStatusBar()
{
    if (IsWindow())
    {
        DestroyWindow();
    }
}

QWidget* CStatusBar::CreateWidget(QWidget* parent)
{
    auto* bar = new QStatusBar(parent);
    bar->setObjectName(QStringLiteral("velmora.statusbar"));
    return bar;
}

QStatusBar* CStatusBar::GetStatusBarWidget() const
{
    return qobject_cast<QStatusBar*>(m_pWidget);
}

BOOL CStatusBar::Create(CWnd* parent, DWORD style, UINT id)
{
    if (!CWnd::Create(nullptr, nullptr, style, CRect(0, 0, 0, 0), parent, id))
    {
        return FALSE;
    }
    if (!AttachToFrame(parent))
    {
        return FALSE;
    }
    if (m_pFrame)
    {
        m_pFrame->GetMainWindow()->setStatusBar(GetStatusBarWidget());
        GetStatusBarWidget()->setVisible((style & WS_VISIBLE) != 0);
    }
    if (m_pFrame)
    {
        // Qt would show a prompt (a menu item's, a button's) as the status bar's
        // temporary message, drawn at a place of its own and past SetPaneText. The
        // message pane shows it instead; a prompt gives way to the idle text when it
        // ends, whatever the pane held before it.
        m_pPromptWatch = new CPromptWatch(this, GetStatusBarWidget());
        m_pFrame->GetMainWindow()->installEventFilter(m_pPromptWatch);
    }
    return TRUE;
}

// Replaces all panes with one for each id. For ID_SEPARATOR and ID_INDICATOR_CAPS, pane 0 is the
// message pane, stretched over the free width, and pane 1 is a sunken box at the right end.
BOOL CStatusBar::SetIndicators(const UINT* ids, int count)
{
    QStatusBar* bar = GetStatusBarWidget();
    if (!bar)
    {
        return FALSE;
    }
    // Removing a widget from a QStatusBar only hides it, so the label is deleted as well.
    for (const Pane& pane : m_panes)
    {
        bar->removeWidget(pane.m_pLabel);
        delete pane.m_pLabel;
    }
    m_panes.clear();
    for (int i = 0; i < count; ++i)
    {
        auto* label = new QLabel(bar);
        if (ids[i] == ID_SEPARATOR)
        {
            label->setText(ToQString(AfxLoadString(AFX_IDS_IDLEMESSAGE)));
            // A label asks for its whole text's width; a long message would widen the
            // frame past the screen. The pane takes the room the frame has and cuts the
            // rest off, as a status bar does.
            label->setSizePolicy(QSizePolicy::Ignored, label->sizePolicy().verticalPolicy());
            bar->addWidget(label, 1);
        }
        else
        {
            QString text = ToQString(AfxLoadString(ids[i]));
            label->setAlignment(Qt::AlignCenter);
            label->setFrameShape(QFrame::Panel);
            label->setFrameShadow(QFrame::Sunken);
            // The width is reserved for the full text, plus 12 pixels, because the label is empty
            // while the key is off; without it the panes would shift with each key press.
            label->setMinimumWidth(label->fontMetrics().horizontalAdvance(text) + 12);
            bar->addPermanentWidget(label);
        }
        m_panes.push_back(Pane{ids[i], label});
    }
    // Indicator labels are made without text: this fills those of the lock keys, and any other
    // stays empty until SetPaneText.
    UpdateIndicators();
    // Made on the first call only; a later call changes the panes under the same timer and watch.
    // The timer catches a lock key changed while another application has the keyboard, and the
    // watch spares the wait of up to 250 ms otherwise.
    if (!m_pTimer)
    {
        m_pTimer = new QTimer(bar);
        m_pTimer->setInterval(kIndicatorInterval);
        QObject::connect(m_pTimer, &QTimer::timeout, bar, [this]() { UpdateIndicators(); });
        m_pTimer->start();
        m_pKeyWatch = new CKeyWatch(this, bar);
        qApp->installEventFilter(m_pKeyWatch);
    }
    return TRUE;
}

// The timer and the watches are children of Qt widgets but call into this object, so they go
// first; deleting a filter also uninstalls it. Null pointers let SetIndicators build them anew.
// The labels belong to the status bar widget, so only their records are dropped here.
void CStatusBar::OnDestroy()
{
    delete m_pTimer;
    m_pTimer = nullptr;
    delete m_pKeyWatch;
    m_pKeyWatch = nullptr;
    delete m_pPromptWatch;
    m_pPromptWatch = nullptr;
    m_panes.clear();
    CControlBar::OnDestroy();
}

UINT CStatusBar::GetItemID(int index) const
{
    if (index < 0 || index >= GetCount())
    {
        return ID_SEPARATOR;
    }
    return m_panes[static_cast<size_t>(index)].m_nID;
}

// Text set on a lock key's pane lasts only until the next UpdateIndicators.
BOOL CStatusBar::SetPaneText(int index, LPCTSTR text, BOOL /*update*/)
{
    if (index < 0 || index >= GetCount())
    {
        return FALSE;
    }
    m_panes[static_cast<size_t>(index)].m_pLabel->setText(ToQString(text));
    // Only the message pane is logged, which includes the prompts and idle texts CPromptWatch puts
    // there.
    if (index == 0 && m_panes[0].m_nID == ID_SEPARATOR)
    {
        AfxLogStatusText(text ? text : "");
    }
    return TRUE;
}

// Empty for an index out of range, and also for a lock key that is off.
CString CStatusBar::GetPaneText(int index) const
{
    if (index < 0 || index >= GetCount())
    {
        return CString();
    }
    return FromQString(m_panes[static_cast<size_t>(index)].m_pLabel->text());
}

void CStatusBar::UpdateIndicators()
{
    for (const Pane& pane : m_panes)
    {
        if (pane.m_nID == ID_INDICATOR_CAPS || pane.m_nID == ID_INDICATOR_NUM ||
            pane.m_nID == ID_INDICATOR_SCRL)
        {
            // Off, the pane keeps its place and shows nothing.
            QString text =
                AfxIsLockKeyOn(pane.m_nID) ? ToQString(AfxLoadString(pane.m_nID)) : QString();
            // This runs four times a second, so the label is touched only when its text changes.
            if (pane.m_pLabel->text() != text)
            {
                pane.m_pLabel->setText(text);
            }
        }
    }
}
