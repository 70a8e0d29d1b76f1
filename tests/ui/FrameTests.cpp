// The main frame as the user meets it: bars, menus, enabling by command routing, the
// View toggles, tooltips and prompts, the status bar's panes and the About box.
#include "AboutDlg.h"
#include "Bars.h"
#include "CommandIds.h"
#include "CommandLine.h"
#include "Controls.h"
#include "Dialog.h"
#include "DocTemplate.h"
#include "EventPump.h"
#include "GLContext.h"
#include "MainFrame.h"
#include "MessageBox.h"
#include "ModalSeam.h"
#include "NeedsDisplay.h"
#include "Profile.h"
#include "Resource.h"
#include "Resources.h"
#include "SelWnd.h"
#include "TestFiles.h"
#include "VelmoraApp.h"
#include "VelmoraDoc.h"
#include "VelmoraResources.h"
#include "View.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMouseEvent>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTest>
#include <QThread>
#include <QToolBar>
#include <QToolTip>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#ifdef VELMORA_HAVE_X11
#include <QtGui/qguiapplication_platform.h>
#include <X11/XKBlib.h>
#endif

namespace
{
// The framework creates the view from its runtime class, so a test holds no pointer to it;
// CTestView reports here instead. SetUp empties the list, which keeps one test's clicks out of the
// next.
std::vector<UINT> g_viewCommands;
} // namespace

// A view that handles the dialog bar's three commands, as the form view does.
class CTestView : public CView
{
    // The document template is given only RUNTIME_CLASS(CTestView), so the view has to be
    // creatable by the framework without arguments.
    DECLARE_DYNCREATE(CTestView)
public:
    // Answers TRUE for the three ids whatever the code, so a query about the command finds a
    // handler too, but records only CN_COMMAND. Without that split, merely updating the buttons
    // would add entries to g_viewCommands. Other ids go on to CView, and that is why a test can
    // count on Cut or Undo having no handler in this view.
    BOOL OnCmdMsg(UINT id, int code) override
    {
        if (id == IDC_HEAD || id == IDC_DISP || id == IDC_CENTER)
        {
            if (code == CN_COMMAND)
            {
                g_viewCommands.push_back(id);
            }
            return TRUE;
        }
        return CView::OnCmdMsg(id, code);
    }
};
IMPLEMENT_DYNCREATE(CTestView, CView)

namespace
{
class FrameTest : public ::testing::Test
{
protected:
    // Builds the whole program state for one test: a private profile folder, both recorders, the
    // resources, one document template and a new untitled document with its frame. The order
    // matters: the folder is set before the settings are loaded from it, and resources and
    // template must be in place before OnFileNew makes the frame.
    void SetUp() override
    {
        CProfile::SetFolder(m_profile.path().c_str());
        CMessageBoxSeam::BeginRecording();
        CModalSeam::Begin();
        VelmoraRegisterResources();
        AfxRegisterRuntimeClass(RUNTIME_CLASS(CAboutDlg));
        g_viewCommands.clear();
        // Reads the settings from the temporary folder set above, so the recent-file list starts
        // without entries from earlier tests or from the user's own profile.
        theApp.LoadStdProfileSettings(4);
        theApp.AddDocTemplate(new CSingleDocTemplate(IDR_MAINFRAME, RUNTIME_CLASS(CVelmoraDoc),
                                                     RUNTIME_CLASS(CMainFrame),
                                                     RUNTIME_CLASS(CTestView)));
        theApp.OnFileNew();
        m_pFrame = dynamic_cast<CMainFrame*>(theApp.m_pMainWnd);
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests use m_pFrame
        // without checking it. TearDown still runs in that case.
        ASSERT_NE(m_pFrame, nullptr);
        QApplication::processEvents();
    }
    // theApp is shared by all tests in the process, so the documents and the template added in
    // SetUp are taken out again here. Modal errors are collected before the seam ends, and an
    // error noted during any test fails that test even if its body never looked.
    void TearDown() override
    {
        theApp.CloseAllDocumentsAndTemplates();
        EXPECT_TRUE(CModalSeam::TakeErrors().empty());
        CModalSeam::End();
        CMessageBoxSeam::EndRecording();
        CProfile::SetFolder("");
        QApplication::processEvents();
        // Closing the main frame raises the quit request, as
        // ClosingTheFrameDestroysItAndEndsTheLoop shows. It is cleared last, after the remaining
        // events have run, so the next test does not start with a program that is already
        // quitting.
        AfxResetQuitRequest();
    }

    QAction* MenuItem(UINT id) { return m_pFrame->FindMenuAction(id); }
    // Opens the pop-up the way Qt does before showing it: its items are brought up to date.
    void Prepare(LPCTSTR popup)
    {
        QMenu* menu = m_pFrame->FindPopup(popup);
        ASSERT_NE(menu, nullptr) << popup;
        emit menu->aboutToShow();
    }
    QToolBar* ToolBar() { return m_pFrame->m_wndToolBar.GetToolBarWidget(); }
    // The index counts separators as well. In the order checked by the first test, New is 0, the
    // separator after Save is 3 and Print is 8.
    QWidget* ToolButton(int index)
    {
        return ToolBar()->widgetForAction(m_pFrame->m_wndToolBar.GetButtonAction(index));
    }
    // The id must belong to a control of the dialog bar, because the result of GetDlgItem is used
    // without a null check.
    QWidget* DialogBarButton(UINT id) { return m_pFrame->m_wndDlgBar.GetDlgItem(id)->GetWidget(); }
    // Pane 0 is the one with ID_SEPARATOR as its id; the lock indicators follow it from index 1.
    CString MessagePane() { return m_pFrame->m_wndStatusBar.GetPaneText(0); }

    TempDir m_profile;
    // Set by SetUp from theApp.m_pMainWnd and not owned by the fixture, so nothing here deletes
    // it.
    CMainFrame* m_pFrame = nullptr;
};
} // namespace

TEST_F(FrameTest, FrameCarriesRebarBandsStatusBarTitleAndIcon)
{
    QMainWindow* window = m_pFrame->GetMainWindow();
    EXPECT_EQ(m_pFrame->GetWindowText(), CString("Untitled - Velmora"));
    EXPECT_FALSE(window->windowIcon().isNull());

    ASSERT_EQ(m_pFrame->m_wndReBar.GetBandCount(), 2);
    EXPECT_EQ(m_pFrame->m_wndReBar.GetBand(0), &m_pFrame->m_wndToolBar);
    EXPECT_EQ(m_pFrame->m_wndReBar.GetBand(1), &m_pFrame->m_wndDlgBar);
    QToolBar* dialogBar = m_pFrame->m_wndDlgBar.GetToolBarWidget();
    for (QToolBar* band : {ToolBar(), dialogBar})
    {
        EXPECT_EQ(window->toolBarArea(band), Qt::TopToolBarArea);
        // No break in front of either band means neither starts a new row; the comparison of the y
        // positions below confirms the same from the finished layout.
        EXPECT_FALSE(window->toolBarBreak(band));
        EXPECT_TRUE(band->isMovable()) << "bands have grippers";
        EXPECT_TRUE(band->isVisible());
    }
    EXPECT_EQ(ToolBar()->y(), dialogBar->y()) << "both bands on one row";

    const std::vector<UINT> buttons = {ID_FILE_NEW,   ID_FILE_OPEN, ID_FILE_SAVE,  ID_SEPARATOR,
                                       ID_EDIT_CUT,   ID_EDIT_COPY, ID_EDIT_PASTE, ID_SEPARATOR,
                                       ID_FILE_PRINT, ID_SEPARATOR, ID_APP_ABOUT};
    // Fatal, because the loop below uses the toolbar's own count to index the expected list; a
    // longer toolbar would read past its end.
    ASSERT_EQ(m_pFrame->m_wndToolBar.GetCount(), static_cast<int>(buttons.size()));
    for (int i = 0; i < m_pFrame->m_wndToolBar.GetCount(); ++i)
    {
        EXPECT_EQ(m_pFrame->m_wndToolBar.GetItemID(i), buttons[static_cast<size_t>(i)]) << i;
    }
    EXPECT_EQ(ToolBar()->iconSize(), QSize(16, 15));

    CStatusBar& status = m_pFrame->m_wndStatusBar;
    EXPECT_EQ(window->statusBar(), status.GetStatusBarWidget());
    ASSERT_EQ(status.GetCount(), 4);
    EXPECT_EQ(status.GetItemID(0), ID_SEPARATOR);
    EXPECT_EQ(status.GetItemID(1), ID_INDICATOR_CAPS);
    EXPECT_EQ(status.GetItemID(2), ID_INDICATOR_NUM);
    EXPECT_EQ(status.GetItemID(3), ID_INDICATOR_SCRL);
    EXPECT_EQ(MessagePane(), CString("Ready"));
}

TEST_F(FrameTest, ABandDraggedByItsGripperStaysInTheRebar)
{
    // A band moves along the rebar or to a row of its own; it is never docked at a side
    // of the frame (where the dialog bar kept its width and took half the window) nor
    // torn off into a window of its own.
    QMainWindow* window = m_pFrame->GetMainWindow();
    // A fixed client size gives the drags room, since the targets are worked out from the window's
    // size.
    m_pFrame->ResizeClientTo(700, 400);
    QApplication::processEvents();
    for (QToolBar* band : {ToolBar(), m_pFrame->m_wndDlgBar.GetToolBarWidget()})
    {
        const QPoint grip(4, band->height() / 2); // on the gripper
        // In window coordinates: the middle of the left edge, of the right edge and of the bottom
        // edge, which are the other three docking areas of a QMainWindow, then a point 200 pixels
        // below the window, where a toolbar could be torn off.
        const QPoint targets[] = {QPoint(4, window->height() / 2),
                                  QPoint(window->width() - 4, window->height() / 2),
                                  QPoint(window->width() / 2, window->height() - 4),
                                  QPoint(window->width() / 2, window->height() + 200)};
        for (const QPoint& target : targets)
        {
            QTest::mousePress(band, Qt::LeftButton, {}, grip);
            const QPoint start = band->mapTo(window, grip);
            // Ten moves in equal parts, as a real drag arrives, rather than one jump. With a start
            // at y = 20 and a target at y = 220 the pointer passes 40, 60 and so on, and step 10
            // lands exactly on the target.
            for (int step = 1; step <= 10; ++step)
            {
                QPoint at = start + (target - start) * step / 10;
                // The band may itself move during the drag, so its local coordinates are worked
                // out anew from the window position at each step.
                QTest::mouseMove(band, band->mapFrom(window, at));
                QApplication::processEvents();
            }
            QTest::mouseRelease(band, Qt::LeftButton, {}, band->mapFrom(window, target));
            // Put back where it was, the band slides there.
            (void)QTest::qWaitFor([band] { return !band->isFloating(); }, 2000);
            QApplication::processEvents();
            EXPECT_EQ(window->toolBarArea(band), Qt::TopToolBarArea)
                << band->windowTitle().toStdString() << " dragged to " << target.x() << ", "
                << target.y();
            EXPECT_FALSE(band->isFloating());
        }
    }
}

TEST_F(FrameTest, AMessageBoxWithoutAnOwnerBelongsToTheMainWindow)
{
    // A command's message box, shown just after its file dialog closed, while no
    // window of the program is active: it is the main window's, with its icon, and
    // opens over it rather than as a window of its own.
    CMessageBoxSeam::EndRecording();
    QApplication::setActiveWindow(nullptr);
    QWidget* parent = nullptr;
    QIcon icon;
    // Queued first because AfxMessageBox does not return until the box is closed: the callback
    // runs inside that wait, copies out what the checks need and clicks OK. The locals it captures
    // by reference outlive it, since the call below returns before they go.
    CModalSeam::QueueInLoop(
        [&](CModalRun& run)
        {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            parent = box->parentWidget();
            icon = box->windowIcon();
            run.Click(IDOK);
        },
        20);
    AfxMessageBox("Cannot import the clusters. /tmp/x.json: it is not JSON.", MB_ICONERROR);
    CMessageBoxSeam::BeginRecording();
    ASSERT_EQ(CModalSeam::Take().size(), 1u);
    EXPECT_EQ(parent, m_pFrame->GetMainWindow());
    // QIcon has no equality operator. Copies of one icon share a cache key, while an icon built
    // separately would have another, so this proves the box carries the window's own icon.
    EXPECT_EQ(icon.cacheKey(), m_pFrame->GetMainWindow()->windowIcon().cacheKey());
}

TEST_F(FrameTest, ItemsAndButtonsWhoseCommandNobodyHandlesAreDisabled)
{
    for (LPCTSTR popup : {"&File", "&Edit", "P&roperties", "&View", "&Help"})
    {
        Prepare(popup);
    }
    // The pop-ups were refreshed by Prepare; this brings the state of the bars' buttons up to date
    // before they are read.
    m_pFrame->UpdateCommandUI();
    struct Case
    {
        UINT id;
        bool enabled;
    };
    // ID_FILE_MRU_FILE1 is off because the list is empty in a fresh profile. The edit commands are
    // off because no object on the command route, CTestView included, takes them.
    const Case menuItems[] = {
        {ID_FILE_NEW, true},        {ID_FILE_OPEN, true},       {ID_FILE_SAVE, true},
        {ID_FILE_SAVE_AS, true},    {ID_FILE_MRU_FILE1, false}, {ID_APP_EXIT, true},
        {ID_EDIT_UNDO, false},      {ID_EDIT_CUT, false},       {ID_EDIT_COPY, false},
        {ID_EDIT_PASTE, false},     {ID_FACE_SHAPE, false},     {ID_VIEW_TOOLBAR, true},
        {ID_VIEW_STATUS_BAR, true}, {ID_APP_ABOUT, true},       {ID_OPENGL_INFO, false},
    };
    for (const Case& c : menuItems)
    {
        ASSERT_NE(MenuItem(c.id), nullptr) << c.id;
        EXPECT_EQ(MenuItem(c.id)->isEnabled(), c.enabled) << "menu item " << c.id;
    }
    const Case buttons[] = {
        {ID_FILE_NEW, true},   {ID_FILE_OPEN, true},   {ID_FILE_SAVE, true},   {ID_EDIT_CUT, false},
        {ID_EDIT_COPY, false}, {ID_EDIT_PASTE, false}, {ID_FILE_PRINT, false}, {ID_APP_ABOUT, true},
    };
    for (const Case& c : buttons)
    {
        // Buttons are looked up by command, not by position, so a different order of the toolbar
        // would not break this test. A command without a button leaves action null and stops at
        // the assertion.
        QAction* action = nullptr;
        for (int i = 0; i < m_pFrame->m_wndToolBar.GetCount(); ++i)
        {
            if (m_pFrame->m_wndToolBar.GetItemID(i) == c.id)
            {
                action = m_pFrame->m_wndToolBar.GetButtonAction(i);
            }
        }
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->isEnabled(), c.enabled) << "button " << c.id;
    }
    // The view handles the dialog bar's commands: its buttons are enabled and reach it.
    for (UINT id : {IDC_HEAD, IDC_DISP, IDC_CENTER})
    {
        auto* button = qobject_cast<QAbstractButton*>(DialogBarButton(id));
        ASSERT_NE(button, nullptr);
        EXPECT_TRUE(button->isEnabled()) << id;
        button->click();
    }
    // Comparing the whole list checks three things at once: each click arrived, it arrived once,
    // and the updates before the clicks recorded nothing.
    EXPECT_EQ(g_viewCommands, (std::vector<UINT>{IDC_HEAD, IDC_DISP, IDC_CENTER}));
}

TEST_F(FrameTest, RecentFilesReplaceTheGrayedPlaceholderAndOpenTheirFile)
{
    TempDir files;
    std::string a = files.Write("a.doc", "");
    std::string b = files.Write("b.doc", "");
    // The newest file goes to the front, so after these two calls b.doc is entry 1 and a.doc is
    // entry 2.
    theApp.AddToRecentFileList(a.c_str());
    theApp.AddToRecentFileList(b.c_str());
    Prepare("&File");
    QMenu* file = m_pFrame->FindPopup("&File");
    std::vector<QString> recent;
    for (QAction* action : file->actions())
    {
        // Recent entries are recognised by a mnemonic digit, such as "&1 " before the name.
        // Separators have no text and fail at startsWith, so at(1) is not reached for them.
        if (action->isVisible() && action->text().startsWith(QLatin1Char('&')) &&
            action->text().at(1).isDigit())
        {
            recent.push_back(action->text());
        }
    }
    ASSERT_EQ(recent.size(), 2u);
    EXPECT_TRUE(recent[0].startsWith(QStringLiteral("&1 ")) && recent[0].endsWith("b.doc"));
    EXPECT_TRUE(recent[1].startsWith(QStringLiteral("&2 ")) && recent[1].endsWith("a.doc"));
    EXPECT_FALSE(MenuItem(ID_FILE_MRU_FILE1)->isVisible()) << "the placeholder gives way";

    // Offset 1 is the second entry, a.doc. Opening it moves it to the front, so the list becomes
    // a.doc, b.doc, and the same command further down then means b.doc.
    m_pFrame->SendMessage(WM_COMMAND, ID_FILE_MRU_FILE1 + 1);
    EXPECT_EQ(m_pFrame->GetActiveDocument()->GetPathName(), CString(a));
    EXPECT_EQ(m_pFrame->GetWindowText(), CString("a.doc - Velmora"));

    // An entry whose file has gone says so and leaves the list.
    std::remove(b.c_str());
    m_pFrame->SendMessage(WM_COMMAND, ID_FILE_MRU_FILE1 + 1);
    // Exactly one box was recorded since SetUp, so opening a.doc earlier went without a message.
    EXPECT_EQ(CMessageBoxSeam::Take().size(), 1u);
    ASSERT_EQ(theApp.GetRecentFileList()->GetCount(), 1);
    EXPECT_EQ((*theApp.GetRecentFileList())[0], CString(a));
}

TEST_F(FrameTest, ViewItemsToggleTheirBarsAndCarryACheckMarkWhileItShows)
{
    struct Case
    {
        UINT id;
        QWidget* bar;
    };
    const Case cases[] = {
        {ID_VIEW_TOOLBAR, ToolBar()},
        {ID_VIEW_STATUS_BAR, m_pFrame->m_wndStatusBar.GetStatusBarWidget()},
    };
    // Each bar is hidden and shown again, so the second case starts with everything visible, just
    // as the first did.
    for (const Case& c : cases)
    {
        QAction* item = MenuItem(c.id);
        Prepare("&View");
        EXPECT_TRUE(item->isCheckable());
        EXPECT_TRUE(item->isChecked());
        EXPECT_TRUE(c.bar->isVisible());

        item->trigger();
        // The check mark is brought up to date when the menu is about to open, so it is read only
        // after another Prepare; the user would see it at that same moment.
        Prepare("&View");
        EXPECT_FALSE(c.bar->isVisible()) << c.id;
        EXPECT_FALSE(item->isChecked()) << c.id;

        item->trigger();
        Prepare("&View");
        EXPECT_TRUE(c.bar->isVisible()) << c.id;
        EXPECT_TRUE(item->isChecked()) << c.id;
    }
    EXPECT_TRUE(m_pFrame->m_wndDlgBar.GetToolBarWidget()->isVisible()) << "only the toolbar went";
}

TEST_F(FrameTest, PointingAtAToolbarButtonShowsItsTipAndItsPrompt)
{
    QWidget* first = ToolButton(0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->toolTip(), QStringLiteral("New"));
    EXPECT_EQ(MessagePane(), CString("Ready"));

    // The events are sent straight to the button, so the result does not depend on where the real
    // mouse pointer is.
    QEnterEvent enter(QPointF(4, 4), QPointF(4, 4), first->mapToGlobal(QPointF(4, 4)));
    QApplication::sendEvent(first, &enter);
    EXPECT_EQ(MessagePane(), CString("Create a new document"));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(first, &leave);
    EXPECT_EQ(MessagePane(), CString("Ready"));

    QHelpEvent help(QEvent::ToolTip, QPoint(4, 4), first->mapToGlobal(QPoint(4, 4)));
    QApplication::sendEvent(first, &help);
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), QStringLiteral("New"));
    QToolTip::hideText();
    // The tip fades out on a timer of its own.
    for (int i = 0; i < 100 && QToolTip::isVisible(); ++i)
    {
        QThread::msleep(10);
        QApplication::processEvents();
    }
    // Fatal, because a tip left over from the first half would spoil the later check that no tip
    // opens.
    ASSERT_FALSE(QToolTip::isVisible());

    // Without the fly-by and tooltip styles the button says nothing.
    CToolBar& bar = m_pFrame->m_wndToolBar;
    // Clears just the two bits and keeps the rest of the style. CBRS_FLYBY governs the prompt in
    // the message pane and CBRS_TOOLTIPS the tip, so each is then tried with the same events as
    // before.
    bar.SetBarStyle(bar.GetBarStyle() & ~(CBRS_TOOLTIPS | CBRS_FLYBY));
    QApplication::sendEvent(first, &enter);
    EXPECT_EQ(MessagePane(), CString("Ready"));
    QApplication::sendEvent(first, &help);
    EXPECT_FALSE(QToolTip::isVisible());
    QApplication::sendEvent(first, &leave);
}

TEST_F(FrameTest, TheHeadDispAndCenterButtonsAndPrintHaveAPromptAndATip)
{
    // For these buttons one text serves as both tip and prompt, unlike New, whose tip is "New" and
    // whose prompt is a sentence. Print is in the list although it is disabled: a greyed button
    // must still explain itself.
    const struct
    {
        const char* name;
        QWidget* button;
        const char* text;
    } cases[] = {
        {"Head", DialogBarButton(IDC_HEAD), "Load another head from an OBJ file"},
        {"Disp", DialogBarButton(IDC_DISP), "Switch between lit shading and wireframe"},
        {"Center", DialogBarButton(IDC_CENTER), "Bring the head back to its starting view"},
        {"Print", ToolButton(8), "Print is not available"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ASSERT_NE(c.button, nullptr);
        EXPECT_EQ(c.button->toolTip(), QString::fromUtf8(c.text));
        QEnterEvent enter(QPointF(4, 4), QPointF(4, 4), c.button->mapToGlobal(QPointF(4, 4)));
        QApplication::sendEvent(c.button, &enter);
        EXPECT_EQ(MessagePane(), CString(c.text));
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(c.button, &leave);
        EXPECT_EQ(MessagePane(), CString("Ready"));
    }
    // Guards the fixed index 8 used in the table above: if the toolbar's order changed, this would
    // show that another button had been tested.
    EXPECT_EQ(m_pFrame->m_wndToolBar.GetItemID(8), ID_FILE_PRINT);
    EXPECT_FALSE(ToolButton(8)->isEnabled()) << "Print stays greyed";
}

TEST_F(FrameTest, HighlightingAMenuItemShowsItsPrompt)
{
    QAction* item = MenuItem(ID_VIEW_STATUS_BAR);
    // Sends the item's status tip to the main window as Qt does when a menu highlights it, without
    // opening the menu. The tip event without text that follows stands for the highlight leaving.
    item->showStatusText(m_pFrame->GetMainWindow());
    EXPECT_EQ(MessagePane(), CString("Show or hide the status bar"));
    QStatusTipEvent none{QString()};
    QApplication::sendEvent(m_pFrame->GetMainWindow(), &none);
    EXPECT_EQ(MessagePane(), CString("Ready"));
}

// The idle text, a menu item's prompt, a button's prompt and a text the program sets
// all go into the one message pane: drawn at the same place, and each one a text the
// pane was given (which is what the status log records).
TEST_F(FrameTest, EveryMessagePaneTextStartsAtTheSamePlace)
{
    QStatusBar* bar = m_pFrame->m_wndStatusBar.GetStatusBarWidget();
    // Finds the left edge of the drawn text by scanning a picture of the bar column by column and
    // returning the first x with a pixel darker than grey level 96, or -1 if there is none. Only
    // the left half is searched, which keeps the indicators at the right out of it, and two rows
    // at the top and bottom are left out so that a border line does not count as text.
    auto textLeft = [bar]()
    {
        // Pending layout and repaint work must be done first, or the picture could show the pane
        // before the new text.
        QApplication::processEvents();
        QImage image = bar->grab().toImage();
        for (int x = 0; x < image.width() / 2; ++x)
        {
            for (int y = 2; y < image.height() - 2; ++y)
            {
                if (qGray(image.pixel(x, y)) < 96)
                {
                    return x;
                }
            }
        }
        return -1;
    };
    QWidget* button = ToolButton(0);
    ASSERT_NE(button, nullptr);
    QEnterEvent enter(QPointF(4, 4), QPointF(4, 4), button->mapToGlobal(QPointF(4, 4)));
    QEvent leave(QEvent::Leave);
    QStatusTipEvent none{QString()};
    struct Case
    {
        const char* what;
        std::function<void()> show;
        CString text;
    };
    // The four ways a text can reach the pane. The last one contains angle brackets, which have to
    // arrive as written.
    const Case cases[] = {
        {"the idle text", [this] { m_pFrame->SetMessageText(AFX_IDS_IDLEMESSAGE); }, "Ready"},
        {"a menu item's prompt",
         [this] { MenuItem(ID_FILE_OPEN)->showStatusText(m_pFrame->GetMainWindow()); },
         "Open an existing document"},
        {"a button's prompt", [&] { QApplication::sendEvent(button, &enter); },
         "Create a new document"},
        {"the program's text", [this] { m_pFrame->SetMessageText("Cluster <New>: 7 faces"); },
         "Cluster <New>: 7 faces"},
    };
    m_pFrame->SetMessageText(AFX_IDS_IDLEMESSAGE);
    const int idleLeft = textLeft();
    // Without this, a bar with nothing visible would give -1 for the idle text and for every case,
    // and the comparison below would pass.
    ASSERT_GE(idleLeft, 0);
    for (const Case& c : cases)
    {
        c.show();
        EXPECT_EQ(MessagePane(), c.text) << c.what;
        // A temporary QStatusBar message is painted in place of the bar's normal widgets. It could
        // look right on screen and yet never have been put into the pane, so it has to stay empty.
        EXPECT_TRUE(bar->currentMessage().isEmpty()) << c.what << " is a message of Qt's own";
        // One pixel of tolerance, because the first letters differ and do not all begin at the
        // same distance from their origin.
        EXPECT_NEAR(textLeft(), idleLeft, 1) << c.what;
        // Both ways of leaving are sent after every case, whichever source set the text, so each
        // case begins from the idle text. Even the program's own text gives way to it.
        QApplication::sendEvent(button, &leave);
        QApplication::sendEvent(m_pFrame->GetMainWindow(), &none);
        EXPECT_EQ(MessagePane(), CString("Ready")) << "after " << c.what;
    }
}

TEST_F(FrameTest, MenuPromptsShowForDisabledItemsTooAndGiveWayToTheIdleText)
{
    // Moves the pointer over the item in two events one pixel apart, for example (60, 30) and then
    // (61, 30), so that the menu's own mouse tracking picks the item and asks for its prompt. The
    // item's position comes from the menu's layout, so the menu should be open first.
    auto hover = [](QMenu* menu, QAction* action)
    {
        QPoint local = menu->actionGeometry(action).center();
        for (int i = 0; i < 2; ++i)
        {
            QMouseEvent move(QEvent::MouseMove, QPointF(local + QPoint(i, 0)),
                             QPointF(menu->mapToGlobal(local + QPoint(i, 0))), Qt::NoButton,
                             Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(menu, &move);
        }
    };
    auto open = [this](LPCTSTR title)
    {
        // From the menu bar, as the user opens it.
        QMenu* menu = m_pFrame->FindPopup(title);
        m_pFrame->GetMainWindow()->menuBar()->setActiveAction(menu->menuAction());
        // The pop-up may not be visible as soon as setActiveAction returns, so events are pumped
        // until it is. The check is EXPECT because a fatal assertion cannot be used in a function
        // that returns a value.
        EXPECT_TRUE(PumpUntil([menu] { return menu->isVisible(); }));
        return menu;
    };
    auto close = [](QMenu* menu)
    {
        menu->hide();
        // Lets whatever the closing menu leaves in the event queue finish, so that the pane can be
        // read right after close returns.
        QApplication::processEvents();
    };

    // What another part wrote into the pane before the menu opened does not come back.
    m_pFrame->SetMessageText("Cluster <New>: 7 faces");
    QMenu* file = open("&File");
    hover(file, MenuItem(ID_FILE_NEW));
    EXPECT_EQ(MessagePane(), CString("Create a new document"));
    QAction* recent = MenuItem(ID_FILE_MRU_FILE1);
    // Establishes the point of the next lines: the item is greyed, as no file has been opened yet,
    // and still has to show its prompt.
    ASSERT_FALSE(recent->isEnabled());
    hover(file, recent);
    EXPECT_EQ(MessagePane(), CString("Open this document")) << "the empty recent-file item";
    close(file);
    EXPECT_EQ(MessagePane(), CString("Ready"));

    // Opened and closed without pointing at an item.
    m_pFrame->SetMessageText("Cluster <New>: 7 faces");
    close(open("&View"));
    EXPECT_EQ(MessagePane(), CString("Ready"));

    m_pFrame->SetMessageText("Cluster <New>: 7 faces");
    QMenu* edit = open("&Edit");
    struct Case
    {
        UINT id;
        const char* prompt;
    };
    const Case cases[] = {
        {ID_EDIT_UNDO, "Undo the last action"},
        {ID_EDIT_CUT, "Cut the selection and put it on the Clipboard"},
        {ID_EDIT_COPY, "Copy the selection and put it on the Clipboard"},
        {ID_EDIT_PASTE, "Insert Clipboard contents"},
    };
    for (const Case& c : cases)
    {
        QAction* item = MenuItem(c.id);
        ASSERT_FALSE(item->isEnabled()) << c.id;
        hover(edit, item);
        EXPECT_EQ(MessagePane(), CString(c.prompt)) << c.id;
    }
    // The separator below Undo is no item: the prompt ends there.
    QAction* separator = edit->actions().at(1);
    // Holds the menu to the layout that index 1 relies on; over an ordinary item the idle text
    // expected below would be wrong.
    ASSERT_TRUE(separator->isSeparator());
    hover(edit, separator);
    EXPECT_EQ(MessagePane(), CString("Ready"));
    // Going back from the separator to an item must bring the prompt up again, so the idle text is
    // not final while the menu is open.
    hover(edit, MenuItem(ID_EDIT_UNDO));
    EXPECT_EQ(MessagePane(), CString("Undo the last action"));
    close(edit);
    EXPECT_EQ(MessagePane(), CString("Ready"));
}

TEST_F(FrameTest, TheFrameFitsItsClientToAGivenSize)
{
    m_pFrame->ResizeClientTo(900, 500);
    QApplication::processEvents();
    // The size asked for is that of the central widget; the frame itself comes out larger by its
    // menu, bars and borders.
    QWidget* client = m_pFrame->GetMainWindow()->centralWidget();
    ASSERT_NE(client, nullptr);
    EXPECT_EQ(client->size(), QSize(900, 500));
    // With TRUE a size is applied only if it makes the client smaller: 1200 by 700 leaves 900 by
    // 500 alone, while 760 by 400 takes effect. Both results are read without processing events,
    // so the new size has to be in place when the call returns.
    m_pFrame->ResizeClientTo(1200, 700, TRUE);
    EXPECT_EQ(client->size(), QSize(900, 500)) << "shrink-only never grows";
    m_pFrame->ResizeClientTo(760, 400, TRUE);
    EXPECT_EQ(client->size(), QSize(760, 400));
}

TEST_F(FrameTest, OthersWriteIntoTheMessagePane)
{
    m_pFrame->SetMessageText("Reading head.obj");
    EXPECT_EQ(MessagePane(), CString("Reading head.obj"));
    // The same function takes either a text or the id of a string resource; the id of the idle
    // message is how the pane is put back to "Ready".
    m_pFrame->SetMessageText(AFX_IDS_IDLEMESSAGE);
    EXPECT_EQ(MessagePane(), CString("Ready"));
}

TEST_F(FrameTest, ALongMessageIsCutAtTheFramesEdgeAndNeverWidensTheFrame)
{
    // A reader's problem can run to a few hundred characters; the frame keeps its size
    // and the lock indicators stay inside it.
    QMainWindow* window = m_pFrame->GetMainWindow();
    m_pFrame->ResizeClientTo(600, 400);
    QApplication::processEvents();
    const QSize before = window->size();
    CString longText;
    // Forty pieces of 37 characters make 1480, far more than fits across a window about 600 pixels
    // wide.
    for (int i = 0; i < 40; ++i)
    {
        longText += "\"head.obj\": 1 problem while reading; ";
    }
    m_pFrame->SetMessageText(longText);
    QApplication::processEvents();
    // The pane keeps the full text even though only part of it can be seen; the cut is a matter of
    // drawing.
    EXPECT_EQ(MessagePane(), longText);
    EXPECT_EQ(window->size(), before);
    // The window could keep its size now and still be forced wider at the next layout if the text
    // counted towards its minimum width, so the minimum is checked as well.
    EXPECT_LE(window->minimumSizeHint().width(), before.width());
    QStatusBar* bar = m_pFrame->m_wndStatusBar.GetStatusBarWidget();
    for (QLabel* pane : bar->findChildren<QLabel*>())
    {
        // Picks out the short labels, such as the lock indicators, and passes over one that holds
        // the 1480 characters, which may be cut at the edge.
        if (pane->text().size() < 100)
        {
            EXPECT_LE(pane->geometry().right(), bar->width()) << pane->text().toStdString();
        }
    }
}

#ifdef VELMORA_HAVE_X11
TEST_F(FrameTest, LockIndicatorsFollowTheKeyboard)
{
    // The interface is null when Qt runs on a platform other than X11, so the display is taken
    // from it only if it exists.
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    Display* display = x11 ? x11->display() : nullptr;
    VELMORA_NEEDS_DISPLAY(display, "not an X11 session");
    CStatusBar& status = m_pFrame->m_wndStatusBar;
    // The first mask says which modifiers to change and the second what to set them to: LockMask
    // turns Caps Lock on, and 0 in the later call turns it off. This acts on the keyboard state of
    // the X server, not only on this program.
    XkbLockModifiers(display, XkbUseCoreKbd, LockMask, LockMask);
    // Xlib buffers requests. XSync sends them and waits until the server has handled them, so
    // UpdateIndicators reads the new state and not the old one.
    XSync(display, False);
    status.UpdateIndicators();
    EXPECT_EQ(status.GetPaneText(1), CString("CAP"));
    XkbLockModifiers(display, XkbUseCoreKbd, LockMask, 0);
    XSync(display, False);
    status.UpdateIndicators();
    EXPECT_EQ(status.GetPaneText(1), CString(""));
}
#endif

#ifdef VELMORA_HAVE_X11
TEST_F(FrameTest, ModalTemplatesAskTheWindowManagerForACloseButtonOnly)
{
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    Display* display = x11 ? x11->display() : nullptr;
    if (!display)
    {
        GTEST_SKIP() << "not an X11 session";
    }
    // The window manager reads the buttons from the Motif hints: flags, functions,
    // decorations.
    constexpr unsigned long kFuncMinimize = 0x08, kFuncMaximize = 0x10, kFuncClose = 0x20;
    constexpr unsigned long kDecorTitle = 0x08, kDecorMenu = 0x10, kDecorMinimize = 0x20,
                            kDecorMaximize = 0x40;
    const Atom hintsAtom = XInternAtom(display, "_MOTIF_WM_HINTS", False);
    for (UINT id : {IDD_ABOUTBOX, IDD_HEAD_SHAPE, IDD_CLUSTER})
    {
        SCOPED_TRACE(id);
        std::vector<unsigned long> hints;
        // The callback runs while DoModal is waiting and fills hints, which is declared outside it
        // so that the checks can be made after the dialog has closed.
        CModalSeam::Queue(
            [&](CModalRun& run)
            {
                QWidget* window = run.Dialog()->GetWidget();
                // Asking for the id makes Qt create the native window if there is none yet; the
                // property can only be read from a native window.
                window->winId();
                QApplication::processEvents();
                XSync(display, False);
                Atom type = 0;
                int format = 0;
                unsigned long count = 0;
                unsigned long after = 0;
                unsigned char* data = nullptr;
                if (XGetWindowProperty(display, static_cast<Window>(window->winId()), hintsAtom, 0,
                                       5, False, AnyPropertyType, &type, &format, &count, &after,
                                       &data) == Success &&
                    data)
                {
                    // Xlib hands back 32-bit properties as an array of long, even where a long has
                    // 64 bits, so the cast to unsigned long matches the memory. The values are
                    // copied before XFree releases the buffer.
                    auto* values = reinterpret_cast<unsigned long*>(data);
                    hints.assign(values, values + count);
                    XFree(data);
                }
                run.End(IDCANCEL);
            });
        // A plain CDialog on each template, so what is tested comes from the template and the
        // common dialog code, not from a derived class.
        CDialog dlg(id);
        dlg.DoModal();
        // If the property could not be read, hints is empty; stopping here keeps the indexes 1 and
        // 2 below within bounds.
        ASSERT_GE(hints.size(), 3u);
        EXPECT_TRUE(hints[1] & kFuncClose);
        EXPECT_FALSE(hints[1] & (kFuncMinimize | kFuncMaximize));
        // Both bits are required, hence the comparison with the mask 0x18: a value with only the
        // title bit, 0x08, is not zero and would pass a plain truth test.
        EXPECT_EQ(hints[2] & (kDecorTitle | kDecorMenu), kDecorTitle | kDecorMenu);
        EXPECT_FALSE(hints[2] & (kDecorMinimize | kDecorMaximize));
    }
}
#endif

TEST_F(FrameTest, AboutBoxShowsVersionAndFourReadOnlyFieldsAndClosesWithOkOrEscape)
{
    struct Case
    {
        const char* name;
        int key; // 0: click OK
        int result;
    };
    const Case cases[] = {{"OK", 0, IDOK}, {"Escape", Qt::Key_Escape, IDCANCEL}};
    // An earlier test may have left a context current on this thread. With none, there is nothing
    // to identify, and the four fields are expected to be empty.
    wglMakeCurrent(nullptr, nullptr);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Has to be queued before the command is sent: SendMessage opens the box and returns only
        // once this callback has closed it.
        CModalSeam::Queue(
            [&](CModalRun& run)
            {
                CDialog* dlg = run.Dialog();
                ASSERT_NE(dlg, nullptr);
                EXPECT_EQ(dlg->GetWindowText(), CString("About Velmora"));
                std::vector<QString> texts;
                for (QLabel* label : dlg->GetWidget()->findChildren<QLabel*>())
                {
                    texts.push_back(label->text());
                }
                EXPECT_NE(std::find(texts.begin(), texts.end(), "Velmora Version 1.0"),
                          texts.end());
                for (UINT id : {IDC_WHO, IDC_WHICH, IDC_VERSION, IDC_EXTENSIONS})
                {
                    auto* edit = qobject_cast<QLineEdit*>(dlg->GetDlgItem(id)->GetWidget());
                    ASSERT_NE(edit, nullptr) << id;
                    EXPECT_TRUE(edit->isReadOnly()) << id;
                    EXPECT_EQ(edit->text(), QString()) << "no OpenGL context is current";
                }
                if (c.key)
                {
                    run.PressKey(c.key);
                }
                else
                {
                    run.Click(IDOK);
                }
            });
        m_pFrame->SendMessage(WM_COMMAND, ID_APP_ABOUT);
        // Also empties the list of runs, so the count of one holds for the second case too.
        auto runs = CModalSeam::Take();
        ASSERT_EQ(runs.size(), 1u);
        EXPECT_EQ(runs[0].m_result, c.result);
    }
}

TEST_F(FrameTest, AboutBoxShowsTheHeadWindowsOpenGLIdentification)
{
    // The head window as the form makes it: child 157 of the view.
    CSelWnd headWnd;
    // The rectangle gives left, top, right and bottom, so the window is 200 by 150. headWnd is a
    // local and is destroyed when the body ends, before TearDown closes the view that is its
    // parent.
    ASSERT_TRUE(headWnd.Create(nullptr, "Sel window", WS_CHILD | WS_VISIBLE,
                               CRect(10, 15, 210, 165), m_pFrame->GetActiveView(), IDC_SEL_WINDOW));
    VELMORA_NEEDS_DISPLAY(headWnd.m_hRC, "no OpenGL context on this display");
    CString vendor, renderer, version, extensions;
    headWnd.GetGLInfo(vendor, renderer, version, extensions);
    // Reference values read directly from the window. If they were empty, a box that shows nothing
    // would pass the comparison below.
    ASSERT_FALSE(vendor.IsEmpty());
    std::vector<CString> shown;
    CModalSeam::Queue(
        [&](CModalRun& run)
        {
            for (int id : {IDC_WHO, IDC_WHICH, IDC_VERSION, IDC_EXTENSIONS})
            {
                shown.push_back(run.GetText(id));
                // Each field shows its text from the start: Extensions its first one.
                auto* field = qobject_cast<QLineEdit*>(run.Dialog()->GetDlgItem(id)->GetWidget());
                ASSERT_NE(field, nullptr);
                // QLineEdit puts the cursor at the end when its text is set, which scrolls a long
                // text to its tail. Position 0 shows that the box moved it back to the start.
                EXPECT_EQ(field->cursorPosition(), 0) << id;
            }
            run.Click(IDOK);
        });
    m_pFrame->SendMessage(WM_COMMAND, ID_APP_ABOUT);
    // The fields were read in the order of the id list, which is also the order of these four
    // strings, so a swapped pair would be noticed.
    EXPECT_EQ(shown, (std::vector<CString>{vendor, renderer, version, extensions}));
    CMessageBoxSeam::Take();
}

TEST_F(FrameTest, ClosingTheFrameDestroysItAndEndsTheLoop)
{
    // Cleared first, so that a request found at the end can only come from this close.
    AfxResetQuitRequest();
    QCloseEvent close;
    QApplication::sendEvent(m_pFrame->GetMainWindow(), &close);
    // No events are processed in between: the window must be gone by the time the close event has
    // been handled. The C++ object is still asked here, so it has to outlive its window.
    EXPECT_FALSE(m_pFrame->IsWindow());
    EXPECT_EQ(theApp.m_pMainWnd, nullptr);
    EXPECT_TRUE(AfxQuitRequested());
}

// Does not use the fixture, because SetUp insists on a frame and here there must not be one. The
// profile folder, the recorder and the template are therefore set up and taken down by hand.
TEST(FrameCreationTest, ABarThatCannotBeMadeFailsTheFrameAndLeavesNoWindow)
{
    TempDir profile;
    CProfile::SetFolder(profile.path().c_str());
    CMessageBoxSeam::BeginRecording();
    VelmoraRegisterResources();
    AfxResetResources(); // the toolbar and its bitmap are gone
    // Strings and menus are put back so that the frame gets past them and fails on its toolbar,
    // which is what this test is about.
    VelmoraRegisterStringTable();
    VelmoraRegisterMenus();
    const std::vector<UINT> none;
    AfxRegisterToolBar(IDR_MAINFRAME, CToolBarTemplate{9999, 16, 15, none});
    theApp.AddDocTemplate(new CSingleDocTemplate(IDR_MAINFRAME, RUNTIME_CLASS(CVelmoraDoc),
                                                 RUNTIME_CLASS(CMainFrame),
                                                 RUNTIME_CLASS(CTestView)));
    CCommandLineInfo info;
    // With no command line parsed, the default shell command is to open a new document. It goes
    // through the same template as OnFileNew but reports failure in its result, which SetUp's call
    // does not look at.
    EXPECT_FALSE(theApp.ProcessShellCommand(info));
    EXPECT_EQ(theApp.m_pMainWnd, nullptr);
    QApplication::processEvents();
    // Qt lists hidden top-level widgets as well, so a frame that was built but not shown would
    // also be found.
    for (QWidget* w : QApplication::topLevelWidgets())
    {
        EXPECT_EQ(qobject_cast<QMainWindow*>(w), nullptr) << "a frame was left behind";
    }
    EXPECT_TRUE(CMessageBoxSeam::Take().empty()) << "the frame reports no failure of its own";
    theApp.CloseAllDocumentsAndTemplates();
    // The resource registry is shared by the whole process, so the full set is registered again
    // for whatever runs next.
    VelmoraRegisterResources();
    CMessageBoxSeam::EndRecording();
    CProfile::SetFolder("");
}
