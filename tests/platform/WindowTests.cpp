/*
 * Checks CWnd windows, control subclassing, device contexts and message boxes against the real Qt
 * widgets behind them. Small CWnd subclasses record what their message handlers receive, and
 * SendMouse feeds them Qt mouse events synchronously, so a test can read the recorded state on the
 * next line. The creation and destruction order goes into one log shared by the logging windows,
 * which a test has to clear before it compares. The message box tests answer through seams that
 * must be begun and primed before the box is shown, since showing it blocks or consumes an answer.
 * Where a deletion is deferred, the test pumps events until a QPointer turns null.
 */
#include "Controls.h"
#include "Controls_p.h"
#include "Dc.h"
#include "MessageBox.h"
#include "ModalSeam.h"
#include "Wnd.h"

#include "EventPump.h"

#include <QApplication>
#include <QGuiApplication>
#include <QListWidget>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QWidget>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Global, so entries outlive the window and the test that wrote them. Each entry starts with the
// window's name, which lets parent and child share one sequence.
std::vector<std::string> g_log;

class CLoggingWnd : public CWnd
{
public:
    explicit CLoggingWnd(std::string name) : m_name(std::move(name)) {}
    // Logs before it decides, so a refused creation still leaves its ":create" entry. Returning -1
    // is how a window vetoes its own creation.
    int OnCreate(LPCREATESTRUCT cs) override
    {
        g_log.push_back(m_name + ":create");
        return m_failCreate ? -1 : CWnd::OnCreate(cs);
    }
    void OnDestroy() override
    {
        g_log.push_back(m_name + ":destroy");
        CWnd::OnDestroy();
    }
    void OnSize(UINT, int cx, int cy) override
    {
        g_log.push_back(m_name + ":size " + std::to_string(cx) + "x" + std::to_string(cy));
    }
    void OnMouseMove(UINT flags, CPoint point) override
    {
        m_flags = flags;
        m_point = point;
        ++m_moves;
    }
    // Writes the same m_flags as OnMouseMove, so a test sees the flags of whichever message came
    // last.
    void OnRButtonUp(UINT flags, CPoint) override { m_flags = flags; }

    std::string m_name;
    bool m_failCreate = false;
    UINT m_flags = 0;
    CPoint m_point;
    int m_moves = 0;
};

// The position is in the widget's own coordinates. The button argument is the one that changed and
// buttons are those held after the event: a left press passes LeftButton in both, while a release
// leaves the released button out of buttons. sendEvent delivers before it returns, so the event
// can live on the stack.
void SendMouse(QWidget* w, QEvent::Type type, QPoint pos, Qt::MouseButton button,
               Qt::MouseButtons buttons, Qt::KeyboardModifiers mods)
{
    QMouseEvent e(type, QPointF(pos), w->mapToGlobal(QPointF(pos)), button, buttons, mods);
    QApplication::sendEvent(w, &e);
}
} // namespace

TEST(WindowTest, CreateSendsCreateThenSizeAndDestroyGoesChildrenFirst)
{
    g_log.clear();
    CLoggingWnd parent("parent");
    ASSERT_TRUE(parent.Create(nullptr, "Parent", WS_VISIBLE, CRect(0, 0, 300, 200), nullptr, 0));
    CLoggingWnd child("child");
    // The rectangle holds edges, not a size: 110 - 10 = 100 wide and 65 - 15 = 50 high, which are
    // the client size and the logged size expected below.
    ASSERT_TRUE(child.Create(nullptr, "Child", WS_CHILD | WS_VISIBLE, CRect(10, 15, 110, 65),
                             &parent, 157));
    EXPECT_EQ(parent.GetDlgItem(157), &child);
    EXPECT_EQ(child.GetParent(), &parent);
    RECT client;
    child.GetClientRect(&client);
    EXPECT_EQ(client.right, 100);
    EXPECT_EQ(client.bottom, 50);
    // The child is never destroyed directly. It has to go with its parent, and its destroy entry
    // has to come before the parent's.
    parent.DestroyWindow();
    EXPECT_FALSE(child.IsWindow());
    std::vector<std::string> expected{"parent:create",     "parent:size 300x200", "child:create",
                                      "child:size 100x50", "child:destroy",       "parent:destroy"};
    EXPECT_EQ(g_log, expected);
}

TEST(WindowTest, FailedCreateLeavesNoWindow)
{
    g_log.clear();
    CLoggingWnd w("w");
    // Must be set before Create, because OnCreate runs inside that call.
    w.m_failCreate = true;
    EXPECT_FALSE(w.Create(nullptr, "W", WS_VISIBLE, CRect(0, 0, 50, 50), nullptr, 0));
    EXPECT_FALSE(w.IsWindow());
}

TEST(WindowTest, MouseFlagsAndClientCoordinates)
{
    CLoggingWnd w("w");
    ASSERT_TRUE(w.Create(nullptr, "W", WS_VISIBLE, CRect(0, 0, 200, 200), nullptr, 0));
    struct Case
    {
        const char* name;
        Qt::MouseButtons buttons;
        Qt::KeyboardModifiers mods;
        UINT flags;
    } cases[] = {
        {"none", Qt::NoButton, Qt::NoModifier, 0},
        {"ctrl+left", Qt::LeftButton, Qt::ControlModifier, MK_CONTROL | MK_LBUTTON},
        {"ctrl+left+right", Qt::LeftButton | Qt::RightButton, Qt::ControlModifier,
         MK_CONTROL | MK_LBUTTON | MK_RBUTTON},
        {"shift+middle", Qt::MiddleButton, Qt::ShiftModifier, MK_SHIFT | MK_MBUTTON},
    };
    // The cases share one window, so m_flags still holds the previous case's value when a move
    // arrives; each case expects different flags, so a lost move would show.
    for (const Case& c : cases)
    {
        SendMouse(w.GetWidget(), QEvent::MouseMove, QPoint(12, 34), Qt::NoButton, c.buttons,
                  c.mods);
        EXPECT_EQ(w.m_flags, c.flags) << c.name;
        EXPECT_EQ(w.m_point.x, 12) << c.name;
        EXPECT_EQ(w.m_point.y, 34) << c.name;
    }
    // A release reports the buttons still held, not the one released.
    SendMouse(w.GetWidget(), QEvent::MouseButtonRelease, QPoint(1, 1), Qt::RightButton,
              Qt::LeftButton, Qt::ControlModifier);
    EXPECT_EQ(w.m_flags, MK_LBUTTON | MK_CONTROL);
    w.DestroyWindow();
}

namespace
{
// Brackets Default() with two reads of the current row, to show that the list handles the press
// inside that call and not after the handler returns.
class CListProbe : public CWnd
{
public:
    void OnLButtonDown(UINT, CPoint) override
    {
        m_rowBefore = List()->currentRow();
        Default();
        m_rowAfter = List()->currentRow();
    }
    QListWidget* List() { return static_cast<QListWidget*>(GetWidget()); }
    // Qt reports -1 for no current row, so -2 can't be mistaken for a real reading if the handler
    // never ran.
    int m_rowBefore = -2;
    int m_rowAfter = -2;
};
} // namespace

TEST(WindowTest, DefaultRunsTheControlsOwnProcessingAtOnce)
{
    QListWidget list;
    list.addItems({"a", "b", "c"});
    list.resize(200, 200);
    list.show();
    CListProbe probe;
    ASSERT_TRUE(probe.SubclassWidget(&list));
    QRect second = list.visualItemRect(list.item(1));
    // An item view takes its mouse input on the viewport, and visualItemRect is in viewport
    // coordinates, so the press goes there although the probe is attached to the list itself.
    SendMouse(list.viewport(), QEvent::MouseButtonPress, second.center(), Qt::LeftButton,
              Qt::LeftButton, Qt::NoModifier);
    EXPECT_EQ(probe.m_rowBefore, -1);
    EXPECT_EQ(probe.m_rowAfter, 1);
    // The list is a local of this test and not a widget the probe made, so the probe lets go of it
    // before both leave scope.
    probe.Detach();
}

namespace
{
// Ends a window from inside its own mouse handler, in one of the ways a handler can.
class CEndingWnd : public CWnd
{
public:
    enum EEnd
    {
        DeleteSelf,    // the window object goes; its widget is deleted later
        DestroyParent, // the parent takes the widget with it at once; the object stays
    };
    explicit CEndingWnd(EEnd end, CWnd* parent = nullptr) : m_end(end), m_pParentWnd(parent) {}
    void OnLButtonDown(UINT, CPoint) override
    {
        if (m_end == DeleteSelf)
        {
            // Needs an object made with new, and nothing after this line may touch a member.
            delete this;
        }
        else
        {
            m_pParentWnd->DestroyWindow();
        }
    }
    int OnCreate(LPCREATESTRUCT cs) override
    {
        ++m_nCreates;
        return CWnd::OnCreate(cs); // runs Default(), which has no message to process here
    }

    EEnd m_end;
    CWnd* m_pParentWnd;
    int m_nCreates = 0;
};
} // namespace

// The message being handled ends with its handler on every path: a handler that
// destroys its own window, or the window object itself, leaves nothing behind that a
// later Default() or DestroyWindow() would trip over.
TEST(WindowTest, WindowEndedDuringItsOwnMessage)
{
    {
        // The press below deletes the object, so wnd dangles from then on. The widget is watched
        // through a QPointer, which turns null when the widget is destroyed.
        auto* wnd = new CEndingWnd(CEndingWnd::DeleteSelf);
        ASSERT_TRUE(wnd->Create(nullptr, "W", WS_VISIBLE, CRect(0, 0, 100, 100), nullptr, 0));
        QPointer<QWidget> widget(wnd->GetWidget());
        SendMouse(widget, QEvent::MouseButtonPress, QPoint(5, 5), Qt::LeftButton, Qt::LeftButton,
                  Qt::NoModifier);
        ASSERT_TRUE(PumpUntil([&] { return widget.isNull(); }));
    }
    {
        CWnd parent;
        ASSERT_TRUE(parent.Create(nullptr, "P", WS_VISIBLE, CRect(0, 0, 200, 200), nullptr, 0));
        CEndingWnd child(CEndingWnd::DestroyParent, &parent);
        ASSERT_TRUE(
            child.Create(nullptr, "C", WS_CHILD | WS_VISIBLE, CRect(0, 0, 50, 50), &parent, 1));
        SendMouse(child.GetWidget(), QEvent::MouseButtonPress, QPoint(5, 5), Qt::LeftButton,
                  Qt::LeftButton, Qt::NoModifier);
        EXPECT_FALSE(parent.IsWindow());
        EXPECT_FALSE(child.IsWindow());
        // The same object makes a new window, outside any message: its widget goes at once.
        ASSERT_TRUE(child.Create(nullptr, "C", WS_VISIBLE, CRect(0, 0, 50, 50), nullptr, 0));
        // One creation as a child and one as a top-level window, both on the same object.
        EXPECT_EQ(child.m_nCreates, 2);
        QPointer<QWidget> widget(child.GetWidget());
        child.DestroyWindow();
        // Checked without pumping events first: outside a message the deletion may not be
        // deferred.
        EXPECT_TRUE(widget.isNull());
    }
}

TEST(WindowTest, SetWindowPosMovesSizesAndPutsBehindTheSiblings)
{
    CWnd parent;
    ASSERT_TRUE(parent.Create(nullptr, "P", WS_VISIBLE, CRect(0, 0, 200, 200), nullptr, 0));
    struct Row
    {
        const char* name;
        const CWnd* insertAfter;
        UINT flags;
        BOOL result;
        QRect geometry;   // of the second window, created over the first at 10,10 50x40
        bool secondOnTop; // at the point both cover
    };
    // Each row passes the same 5,6 70x80, and the flags decide what is used. With SWP_NOSIZE alone
    // the window moves to 5,6 but stays 50x40. The last row names a window other than wndBottom to
    // go behind, so the call returns FALSE and changes nothing.
    const Row rows[] = {
        {"behind the siblings", &CWnd::wndBottom, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE, TRUE,
         QRect(10, 10, 50, 40), false},
        {"moved and sized, same place in the order", nullptr, SWP_NOZORDER, TRUE,
         QRect(5, 6, 70, 80), true},
        {"moved only", &CWnd::wndBottom, SWP_NOSIZE, TRUE, QRect(5, 6, 50, 40), false},
        {"any other window to go behind", &parent, SWP_NOMOVE | SWP_NOSIZE, FALSE,
         QRect(10, 10, 50, 40), true},
    };
    for (const Row& row : rows)
    {
        // A fresh pair for each row, so no move or reordering carries over. The second is created
        // later and therefore starts on top.
        CWnd first;
        CWnd second;
        ASSERT_TRUE(
            first.Create(nullptr, "1", WS_CHILD | WS_VISIBLE, CRect(0, 0, 100, 100), &parent, 1));
        ASSERT_TRUE(
            second.Create(nullptr, "2", WS_CHILD | WS_VISIBLE, CRect(10, 10, 60, 50), &parent, 2));
        EXPECT_EQ(second.SetWindowPos(row.insertAfter, 5, 6, 70, 80, row.flags), row.result)
            << row.name;
        EXPECT_EQ(second.GetWidget()->geometry(), row.geometry) << row.name;
        // The point 20,20 lies inside the first window and inside each geometry in the table; the
        // smallest reach, 5,6 50x40, still covers x 5 to 54 and y 6 to 45. childAt returns the
        // topmost child there.
        QWidget* atPoint = parent.GetWidget()->childAt(20, 20);
        EXPECT_EQ(atPoint, row.secondOnTop ? second.GetWidget() : first.GetWidget()) << row.name;
        second.DestroyWindow();
        first.DestroyWindow();
    }
    CWnd none;
    EXPECT_FALSE(none.SetWindowPos(&CWnd::wndBottom, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE))
        << "no window";
    parent.DestroyWindow();
}

TEST(WindowTest, DeviceContextDrawingShowsOverTheWindow)
{
    CWnd w;
    ASSERT_TRUE(w.Create(nullptr, "W", WS_VISIBLE, CRect(0, 0, 200, 100), nullptr, 0));
    CDC* dc = w.GetDC();
    ASSERT_NE(dc, nullptr);
    // The three colour channels are equal, so the check doesn't depend on their byte order. The
    // fill covers 60,15 and leaves 160,60 untouched.
    dc->FillSolidRect(1, 5, 130, 25, 0x00333333);
    w.ReleaseDC(dc);
    QImage shot = w.GetWidget()->grab().toImage();
    EXPECT_EQ(shot.pixelColor(60, 15), QColor(0x33, 0x33, 0x33));
    EXPECT_NE(shot.pixelColor(160, 60), QColor(0x33, 0x33, 0x33));
    w.DestroyWindow();
}

TEST(MessageBoxTest, SeamRecordsAndAnswers)
{
    AfxSetAppName("Velmora");
    CMessageBoxSeam::BeginRecording();
    // One answer for two boxes: the first takes IDNO, and the second, with none left, returns
    // IDOK.
    CMessageBoxSeam::QueueAnswer(IDNO);
    EXPECT_EQ(AfxMessageBox("Replace it?", MB_YESNO), IDNO);
    EXPECT_EQ(AfxShowMessageBox(nullptr, "Needs palette", "Error", MB_OK), IDOK);
    auto records = CMessageBoxSeam::Take();
    CMessageBoxSeam::EndRecording();
    ASSERT_EQ(records.size(), 2u);
    // AfxMessageBox takes no caption, so the application name set above appears instead.
    EXPECT_EQ(records[0].m_caption, "Velmora");
    EXPECT_EQ(records[1].m_text, "Needs palette");
    EXPECT_EQ(records[1].m_caption, "Error");
}

TEST(MessageBoxTest, TheSecondButtonIsTheDefaultWhenAsked)
{
    struct Case
    {
        const char* name;
        UINT type;
        QMessageBox::StandardButton second;
        bool secondIsDefault;
    };
    const Case cases[] = {
        {"yes and no", MB_YESNO, QMessageBox::No, false},
        {"yes and no, the second the default", MB_YESNO | MB_DEFBUTTON2, QMessageBox::No, true},
        {"OK and Cancel, the second the default", MB_OKCANCEL | MB_DEFBUTTON2, QMessageBox::Cancel,
         true},
    };
    CModalSeam::Begin();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Queued before the box opens, because AfxShowMessageBox does not return until the box is
        // closed; the click at the end closes it. Capturing c by reference works because the box
        // runs within the same loop pass.
        CModalSeam::QueueInLoop(
            [&c](CModalRun& run)
            {
                auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                ASSERT_NE(box, nullptr);
                auto* second = qobject_cast<QPushButton*>(box->button(c.second));
                ASSERT_NE(second, nullptr);
                EXPECT_EQ(second->isDefault(), c.secondIsDefault);
                EXPECT_EQ(box->defaultButton() == second, c.secondIsDefault);
                run.Click(c.second == QMessageBox::No ? IDNO : IDCANCEL);
            },
            30);
        EXPECT_EQ(AfxShowMessageBox(nullptr, "Add it anyway?", "Velmora", c.type),
                  c.second == QMessageBox::No ? IDNO : IDCANCEL);
    }
    EXPECT_TRUE(CModalSeam::TakeErrors().empty());
    CModalSeam::End();
}

TEST(WindowTest, ATopLevelWindowIsPlacedByItsFrameInsideTheScreen)
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    struct Case
    {
        const char* name;
        QPoint asked;
        QPoint placed;
    };
    // QRect::bottomRight is the last pixel inside, so one is added before the window's size is
    // taken off. For an area of 800x600 at 0,0 it is 799,599, and a 300x200 window lands at
    // 500,400.
    const Case cases[] = {
        {"inside", area.topLeft() + QPoint(40, 30), area.topLeft() + QPoint(40, 30)},
        {"above and left of the screen", area.topLeft() - QPoint(200, 100), area.topLeft()},
        {"past the bottom right", area.bottomRight(),
         area.bottomRight() + QPoint(1, 1) - QPoint(300, 200)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CLoggingWnd wnd("top");
        ASSERT_TRUE(wnd.Create(
            nullptr, "Top", 0,
            CRect(c.asked.x(), c.asked.y(), c.asked.x() + 300, c.asked.y() + 200), nullptr, 0));
        EXPECT_EQ(wnd.GetWidget()->frameGeometry().topLeft(), c.placed);
        EXPECT_EQ(wnd.GetWidget()->size(), QSize(300, 200));
        // Moving must apply the same limits as creating, so the unadjusted position is asked for
        // again.
        wnd.MoveWindow(c.asked.x(), c.asked.y(), 300, 200);
        EXPECT_EQ(wnd.GetWidget()->frameGeometry().topLeft(), c.placed) << "moved there again";
        wnd.DestroyWindow();
    }
    // At the default position the window keeps the size its widget was made with, and
    // nothing asks the window manager for a position.
    CLoggingWnd wnd("default");
    ASSERT_TRUE(wnd.Create(nullptr, "Default", 0,
                           RECT{CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT},
                           nullptr, 0));
    // Qt sets WA_Moved once a widget is given an explicit position, so its absence shows that none
    // was.
    EXPECT_FALSE(wnd.GetWidget()->testAttribute(Qt::WA_Moved));
    wnd.DestroyWindow();
}

TEST(WindowTest, GetWindowWalksTheChildrenInCreationOrder)
{
    CWnd host;
    ASSERT_TRUE(host.Create(nullptr, "host", WS_VISIBLE, CRect(0, 0, 400, 300), nullptr, 0));
    constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
    std::vector<QWidget*> made;
    for (int i = 0; i < 3; ++i)
    {
        // These labels are made as bare widgets with no CWnd declared here, yet the walk below
        // must yield a CWnd for each of them, ahead of the button.
        made.push_back(AfxCreateControlWidget(CControlClass::Static, kChild | SS_LEFT, 0,
                                              CString("label"), host.GetWidget()));
    }
    CButton button;
    ASSERT_TRUE(button.Create("OK", kChild, CRect(0, 40, 50, 60), &host, IDOK));
    made.push_back(button.GetWidget());
    host.GetDC()->FillSolidRect(0, 0, 4, 4, 0); // a drawing layer is no child window
    host.ReleaseDC(host.GetDC());
    std::vector<QWidget*> walked;
    for (CWnd* child = host.GetWindow(GW_CHILD); child; child = child->GetNextWindow())
    {
        walked.push_back(child->GetWidget());
    }
    EXPECT_EQ(walked, made);
    EXPECT_EQ(button.GetNextWindow(), nullptr);
    EXPECT_EQ(button.GetWindow(GW_CHILD), nullptr);
}
