// Controls: the sorted list box with item data, the small-icon list view with its
// states, background, image list and reflected clicks, the trackbar's notifications for
// drags, keys, channel clicks and the wheel, image lists with and without masks, frame
// statics with and without a bitmap, edits' change notifications.
#include "Controls_p.h"
#include "Dc_p.h"
#include "EventPump.h"
#include "WidgetProbes.h"

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QSlider>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace
{
// Style bits shared by the tests below; each test ORs in the bits of the control it creates.
constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;

// One OnHScroll call, kept in arrival order so that a test can compare the whole sequence of
// notifications.
struct ScrollCall
{
    UINT code;
    // The position passed with the notification. The tests expect the thumb's position for the two
    // thumb codes and 0 for line, page, home, end and wheel steps.
    UINT pos;
    // Not owned; compared by address with the slider under test.
    CWnd* bar;
    int sliderPos; // what the slider reported while the notification ran
};

// A parent window that records what its controls tell it.
class CHostWnd : public CWnd
{
public:
    // The window exists as soon as the object does, so a test can pass &host as parent at once.
    // Tests declare the host before its controls, so the controls are destroyed first.
    CHostWnd() { Create(nullptr, "host", WS_VISIBLE, CRect(0, 0, 400, 300), nullptr, 0); }

    // Records the call and does not pass it on to the base class.
    void OnHScroll(UINT code, UINT pos, CWnd* bar) override
    {
        // The position is read while the notification is running, which is how the slider tests
        // show that the slider has already moved when its parent hears of it. A bar that is not a
        // slider is recorded as -1.
        auto* slider = dynamic_cast<CSliderCtrl*>(bar);
        m_scrolls.push_back(ScrollCall{code, pos, bar, slider ? slider->GetPos() : -1});
    }
    // The low word of wParam is the control's id and the high word its notification code, so a
    // click on button 1011 is stored as {1011, BN_CLICKED}.
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override
    {
        m_commands.push_back({LOWORD(wParam), HIWORD(wParam)});
        // The base class still handles the command after it is recorded. The edit test depends on
        // this: it checks that this default handling routes nothing to OnCmdMsg.
        return CWnd::OnCommand(wParam, lParam);
    }

    std::vector<ScrollCall> m_scrolls;
    std::vector<std::pair<int, int>> m_commands;
};

// Reduces the calls to their codes, so that one comparison checks their number and order together.
std::vector<UINT> Codes(const std::vector<ScrollCall>& calls)
{
    std::vector<UINT> codes;
    for (const ScrollCall& c : calls)
    {
        codes.push_back(c.code);
    }
    return codes;
}

// Reads the entries back through GetText in index order, which for a sorted box is the sorted
// order.
std::vector<std::string> Texts(const CListBox& box)
{
    std::vector<std::string> texts;
    for (int i = 0; i < box.GetCount(); ++i)
    {
        CString text;
        box.GetText(i, text);
        texts.push_back(text.str());
    }
    return texts;
}

TEST(ListBoxTest, SortedAddReturnsTheSortedIndexAndDataFollowsItsEntry)
{
    CHostWnd host;
    CListBox box;
    ASSERT_TRUE(box.Create(kChild | LBS_SORT | LBS_NOTIFY | WS_VSCROLL | WS_BORDER,
                           CRect(0, 0, 100, 80), &host, 1016));
    struct Step
    {
        const char* text;
        int index;
    };
    // The expected index is the place at the time of insertion: "frown" goes before "smile" at 0,
    // "jaw" lands at 2 between "frown" and "smile", the second "smile" at 4 after its equal, and
    // the empty text at 0 before everything.
    const Step steps[] = {{"smile", 0}, {"frown", 0}, {"Blink", 0},
                          {"jaw", 2},   {"smile", 4}, {"", 0}};
    for (const Step& s : steps)
    {
        int index = box.AddString(s.text);
        EXPECT_EQ(index, s.index) << s.text;
        // The data is the address of the entry's own text, so each entry can later be checked
        // against itself wherever it has moved. The literals outlive the box, so the addresses
        // stay valid.
        box.SetItemData(index, reinterpret_cast<DWORD_PTR>(s.text));
    }
    EXPECT_EQ(Texts(box),
              (std::vector<std::string>{"", "Blink", "frown", "jaw", "smile", "smile"}));
    // The message route has to report the same contents as the methods do.
    EXPECT_EQ(box.SendMessage(LB_GETCOUNT), 6);
    // Each entry keeps its own data while later entries push it down.
    for (int i = 0; i < box.GetCount(); ++i)
    {
        CString text;
        box.GetText(i, text);
        EXPECT_EQ(text.str(), reinterpret_cast<const char*>(box.GetItemData(i)));
    }
    // The first "smile" was added at index 0 and has been pushed to 4 by the entries sorted in
    // before it; the second one follows at 5.
    EXPECT_EQ(box.GetItemData(4), reinterpret_cast<DWORD_PTR>(steps[0].text));
    EXPECT_EQ(box.GetItemData(5), reinterpret_cast<DWORD_PTR>(steps[4].text));

    // DeleteString returns the number of entries left, 6 - 1 = 5, so index 7 in the next call is
    // out of range.
    EXPECT_EQ(box.DeleteString(2), 5);
    EXPECT_EQ(box.DeleteString(7), LB_ERR);
    // GetItemData returns an unsigned value, so LB_ERR has to be cast before the two can be
    // compared.
    EXPECT_EQ(box.GetItemData(9), static_cast<DWORD_PTR>(LB_ERR));
    CString none;
    EXPECT_EQ(box.GetText(9, none), LB_ERR);

    // Without LBS_SORT the entries keep the order in which they were added, so "b" stays before
    // "a".
    CListBox unsorted;
    ASSERT_TRUE(unsorted.Create(kChild, CRect(0, 0, 100, 80), &host, 1));
    EXPECT_EQ(unsorted.AddString("b"), 0);
    EXPECT_EQ(unsorted.AddString("a"), 1);
    EXPECT_EQ(Texts(unsorted), (std::vector<std::string>{"b", "a"}));
}

// Records the reflected clicks and what the double-click handler saw after default
// processing.
class CRecordingListCtrl : public CListCtrl
{
public:
    // Handles the click notification that comes back to the control itself. Returning TRUE with a
    // result of 0 marks it as handled; other messages go on to the base class.
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override
    {
        // lParam points to an NMHDR only for WM_NOTIFY. The message is tested first in the
        // condition below, so the header is not read for other messages.
        auto* header = reinterpret_cast<NMHDR*>(lParam);
        if (message == WM_NOTIFY && header->code == NM_CLICK)
        {
            // Window handles are compared with the CWnd object itself here. The id below is fixed,
            // so a list of this class must be created with id 1008.
            EXPECT_EQ(header->hwndFrom, this);
            EXPECT_EQ(header->idFrom, 1008u);
            // Taken at the moment of the notification, so the entry shows whether the selection
            // had been updated by then; -1 stands for no selection.
            m_clicks.push_back(GetNextItem(-1, LVNI_SELECTED));
            *result = 0;
            return TRUE;
        }
        return CListCtrl::OnChildNotify(message, wParam, lParam, result);
    }
    // Samples the selection on both sides of the base class call, to show that it is the default
    // processing which selects the item under the mouse.
    void OnLButtonDblClk(UINT flags, CPoint point) override
    {
        m_beforeDefault.push_back(GetNextItem(-1, LVNI_SELECTED));
        CListCtrl::OnLButtonDblClk(flags, point); // default processing
        m_afterDefault.push_back(GetNextItem(-1, LVNI_SELECTED));
    }

    std::vector<int> m_clicks;
    std::vector<int> m_beforeDefault;
    std::vector<int> m_afterDefault;
};

// Draws a 16 x 16 square in the middle of a transparent 32 x 32 icon, covering pixels 8 to 23 each
// way. The corners stay transparent, which the mask test needs; scaled to 16 x 16 the square
// covers 4 to 11.
QIcon SquareIcon(QColor color)
{
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.fillRect(8, 8, 16, 16, color);
    // Painting has to end before the pixmap is handed to the icon.
    painter.end();
    return QIcon(pixmap);
}

TEST(ListCtrlTest, ItemsStatesAndData)
{
    CHostWnd host;
    CListCtrl list;
    ASSERT_TRUE(list.Create(kChild | LVS_SMALLICON | LVS_SINGLESEL | LVS_SHOWSELALWAYS |
                                LVS_AUTOARRANGE | WS_TABSTOP,
                            CRect(0, 0, 200, 120), &host, 1008));
    // The state is 0 under the mask LVIS_SELECTED, so the item is explicitly inserted unselected.
    int first = list.InsertItem(LVIF_TEXT | LVIF_STATE, 0, "<New>", 0, LVIS_SELECTED, 0, 0);
    // Inserted at 0 again, so this item takes the first place and pushes the earlier one to index
    // 1.
    int second = list.InsertItem(LVIF_TEXT | LVIF_STATE, 0, "<New>", 0, LVIS_SELECTED, 0, 0);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 0);
    int third = list.InsertItem(LVIF_TEXT | LVIF_PARAM | LVIF_IMAGE, 99, "last", 0, 0, 1, 77);
    EXPECT_EQ(third, 2) << "an index past the end appends";
    EXPECT_EQ(list.GetItemCount(), 3);

    LVITEM item{};
    // The mask limits the update to the data. The checks below confirm that the item's text and
    // the data of its neighbours are unchanged.
    item.mask = LVIF_PARAM;
    item.iItem = 1;
    item.lParam = 1234;
    EXPECT_TRUE(list.SetItem(&item));
    EXPECT_EQ(list.GetItemData(1), 1234u);
    EXPECT_EQ(list.GetItemData(0), 0u);
    EXPECT_EQ(list.GetItemData(2), 77u);
    EXPECT_EQ(list.GetItemText(1, 0).str(), "<New>");

    LVITEM image{};
    image.mask = LVIF_IMAGE;
    image.iItem = 2;
    ASSERT_TRUE(list.GetItem(&image));
    EXPECT_EQ(image.iImage, 1);
    // Item 0 was inserted without LVIF_IMAGE, unlike item 2, which was given image 1.
    image.iItem = 0;
    ASSERT_TRUE(list.GetItem(&image));
    EXPECT_EQ(image.iImage, 0) << "no image in the mask shows image 0";

    // The inserts above selected nothing, so the search starts out empty-handed.
    EXPECT_EQ(list.GetNextItem(-1, LVNI_SELECTED), -1);
    list.SetItemState(2, LVIS_SELECTED, LVIS_SELECTED);
    EXPECT_EQ(list.GetNextItem(-1, LVNI_SELECTED), 2);
    // Under LVS_SINGLESEL, selecting item 1 takes the selection away from item 2.
    list.SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
    EXPECT_EQ(list.GetNextItem(-1, LVNI_SELECTED), 1) << "single selection";
    // The search begins after the given index. Item 1 is the one selected, so starting from 1
    // finds nothing, while starting from 0 with LVNI_ALL gives the next item, 1.
    EXPECT_EQ(list.GetNextItem(1, LVNI_SELECTED), -1);
    EXPECT_EQ(list.GetNextItem(0, LVNI_ALL), 1);

    EXPECT_TRUE(list.SetItem(1, 0, LVIF_TEXT, "smile", 0, 0, 0, 0));
    EXPECT_EQ(list.GetItemText(1, 0).str(), "smile");
    EXPECT_EQ(list.GetItemData(1), 1234u) << "a text update keeps the data";
    // The list has three items, so index 5 is refused; unlike InsertItem, SetItem does not append.
    EXPECT_FALSE(list.SetItem(5, 0, LVIF_TEXT, "x", 0, 0, 0, 0));
}

TEST(ListCtrlTest, BackgroundColourAndSmallImages)
{
    CHostWnd host;
    CListCtrl list;
    ASSERT_TRUE(
        list.Create(kChild | LVS_SMALLICON | LVS_SINGLESEL, CRect(0, 0, 200, 120), &host, 1008));
    CImageList images;
    ASSERT_TRUE(images.Create(32, 32, ILC_MASK, 4, 4));
    EXPECT_EQ(AfxAddImageListIcon(images, SquareIcon(Qt::red)), 0);
    EXPECT_EQ(AfxAddImageListIcon(images, SquareIcon(Qt::green)), 1);
    // The previous image list is returned, and there was none.
    EXPECT_EQ(list.SetImageList(&images, LVSIL_SMALL), nullptr);
    EXPECT_EQ(list.GetImageList(LVSIL_SMALL), &images);
    // No LVIF_IMAGE in the mask, so this item is expected to show image 0, the red one.
    list.InsertItem(LVIF_TEXT, 0, "a", 0, 0, 0, 0);
    list.InsertItem(LVIF_TEXT | LVIF_IMAGE, 1, "b", 0, 0, 1, 0);
    EXPECT_TRUE(list.SetBkColor(0x004C4C4C));
    EXPECT_EQ(list.GetBkColor(), 0x004C4C4Cu);

    auto* view = qobject_cast<QListWidget*>(list.GetWidget());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->iconSize(), QSize(32, 32));
    // The whole control, so that its own paint handling runs as on screen.
    QImage shot = view->grab().toImage();
    // Item rectangles are relative to the viewport, but the picture is of the whole view including
    // its border, so they are moved by the viewport's origin.
    QPoint origin = view->viewport()->mapTo(view, QPoint(0, 0));
    QRect a = view->visualItemRect(view->item(0)).translated(origin);
    QRect b = view->visualItemRect(view->item(1)).translated(origin);
    // Three pixels in from the viewport's bottom right corner, away from both items, so only the
    // background shows there.
    QColor empty = shot.pixelColor(origin.x() + view->viewport()->width() - 3,
                                   origin.y() + view->viewport()->height() - 3);
    EXPECT_EQ(COLORREFFromColor(empty), 0x004C4C4Cu);
    // Each item shows its own image: item a image 0 (red), item b image 1 (green).
    auto iconCentre = [&](QRect r)
    { return shot.pixelColor(r.left() + view->spacing() + 16, r.center().y()); };
    // The limits are loose so that small differences from drawing the icon do not matter; they
    // only have to tell red from green.
    EXPECT_GT(iconCentre(a).red(), 200);
    EXPECT_LT(iconCentre(a).green(), 50);
    EXPECT_GT(iconCentre(b).green(), 100);
    EXPECT_LT(iconCentre(b).red(), 50);

    // Released while the list shows it, the images stay until another list replaces them.
    images.DeleteImageList();
    // Once deleted, the image list is no longer reported by the control, yet the items keep the
    // icons they already show.
    EXPECT_EQ(list.GetImageList(LVSIL_SMALL), nullptr);
    EXPECT_FALSE(view->item(1)->icon().isNull());
}

TEST(ListCtrlTest, ClickIsReflectedAfterTheSelectionAndDoubleClickSelectsFirst)
{
    CHostWnd host;
    CRecordingListCtrl list;
    ASSERT_TRUE(list.Create(kChild | LVS_SMALLICON | LVS_SINGLESEL | LVS_AUTOARRANGE,
                            CRect(0, 0, 300, 120), &host, 1008));
    list.InsertItem(0, "first");
    list.InsertItem(1, "second");
    auto* view = qobject_cast<QListWidget*>(list.GetWidget());
    QPoint first = view->visualItemRect(view->item(0)).center();
    QPoint second = view->visualItemRect(view->item(1)).center();
    // A point near the bottom right corner. The assertion below makes sure that no item lies
    // there, since the second click depends on hitting empty space.
    QPoint nothing(view->viewport()->width() - 4, view->viewport()->height() - 4);
    ASSERT_EQ(view->itemAt(nothing), nullptr);

    // Each click is recorded with the selection it produced: the second item gives 1, empty space
    // clears the selection and gives -1, the first item gives 0.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, second);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, nothing);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, first);
    EXPECT_EQ(list.m_clicks, (std::vector<int>{1, -1, 0}));

    // A double-click arriving without the click before it (a synthetic one) still
    // selects the item under the mouse before the handler reads the selection.
    list.SetItemState(0, 0, LVIS_SELECTED);
    // Built and sent by hand because a simulated double-click from QTest would send a press first,
    // and that press would already select the item.
    QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(second),
                    view->viewport()->mapToGlobal(QPointF(second)), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &dbl);
    // Nothing was selected when the handler started, and after the base class call the item under
    // the mouse, index 1, was.
    EXPECT_EQ(list.m_beforeDefault, (std::vector<int>{-1}));
    EXPECT_EQ(list.m_afterDefault, (std::vector<int>{1}));
}

// A trackbar 200 wide and 30 high in a recording parent. If an assertion in SetUp fails, the test
// body does not run, so the tests can use m_pSlider without checking it.
class SliderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_slider.Create(kChild | TBS_BOTH | TBS_NOTICKS | WS_TABSTOP,
                                    CRect(10, 10, 210, 40), &m_host, 1018));
        m_pSlider = qobject_cast<QSlider*>(m_slider.GetWidget());
        ASSERT_NE(m_pSlider, nullptr);
    }

    // Declared before the slider, so that it is destroyed after it.
    CHostWnd m_host;
    CSliderCtrl m_slider;
    // The Qt widget behind m_slider, for sending input to it; not owned here.
    QSlider* m_pSlider = nullptr;
};

// The step sizes matter to the key and wheel test below, which counts on a line of 1 and a page of
// 20.
TEST_F(SliderTest, DefaultsAreTheFrameworksTrackbar)
{
    EXPECT_EQ(m_slider.GetRangeMin(), 0);
    EXPECT_EQ(m_slider.GetRangeMax(), 100);
    EXPECT_EQ(m_slider.GetPos(), 0);
    EXPECT_EQ(m_slider.GetLineSize(), 1);
    EXPECT_EQ(m_slider.GetPageSize(), 20);
    m_slider.SetPos(30);
    EXPECT_EQ(m_slider.GetPos(), 30);
    EXPECT_TRUE(m_host.m_scrolls.empty()) << "setting the position notifies nobody";
}

TEST_F(SliderTest, DraggingTheThumbTracksThenEndsTheScroll)
{
    // The thumb's place is computed for the values 0 and 37, so the drag ends at exactly 37
    // whatever the style's thumb size.
    QPoint from = SliderHandleRect(m_pSlider, 0).center();
    QPoint to = SliderHandleRect(m_pSlider, 37).center();
    QTest::mousePress(m_pSlider, Qt::LeftButton, {}, from);
    // The move carries the left button as held, which is what makes it a drag.
    QMouseEvent move(QEvent::MouseMove, QPointF(to), m_pSlider->mapToGlobal(QPointF(to)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(m_pSlider, &move);
    // back() on an empty vector is undefined, so the test has to stop here if nothing arrived.
    ASSERT_FALSE(m_host.m_scrolls.empty());
    // This reference is valid only until the next notification: the release below appends to the
    // vector and may move its elements. That is why its fields are all checked first.
    const ScrollCall& track = m_host.m_scrolls.back();
    EXPECT_EQ(track.code, SB_THUMBTRACK);
    EXPECT_EQ(track.pos, 37u);
    EXPECT_EQ(track.sliderPos, 37);
    EXPECT_EQ(track.bar, &m_slider);
    QTest::mouseRelease(m_pSlider, Qt::LeftButton, {}, to);
    // The release happens where the move ended, so it adds no second tracking call, just the final
    // position and the end of the scroll.
    EXPECT_EQ(Codes(m_host.m_scrolls),
              (std::vector<UINT>{SB_THUMBTRACK, SB_THUMBPOSITION, SB_ENDSCROLL}));
    EXPECT_EQ(m_host.m_scrolls[1].pos, 37u);
    EXPECT_EQ(m_slider.GetPos(), 37);
}

// Each case starts at 50 and expects one step code followed by SB_ENDSCROLL. A line moves 1 and a
// page 20, so the arrows end at 51 and 49 and the page keys at 70 and 30.
TEST_F(SliderTest, KeysChannelClicksAndTheWheelStepAndEnd)
{
    struct Case
    {
        const char* name;
        std::function<void(QSlider*)> act;
        UINT code;
        int pos; // the slider's position afterwards
    };
    const Case cases[] = {
        {"right arrow", [](QSlider* s) { QTest::keyClick(s, Qt::Key_Right); }, SB_LINERIGHT, 51},
        {"left arrow", [](QSlider* s) { QTest::keyClick(s, Qt::Key_Left); }, SB_LINELEFT, 49},
        {"page key up", [](QSlider* s) { QTest::keyClick(s, Qt::Key_PageUp); }, SB_PAGERIGHT, 70},
        {"page key down", [](QSlider* s) { QTest::keyClick(s, Qt::Key_PageDown); }, SB_PAGELEFT,
         30},
        {"home", [](QSlider* s) { QTest::keyClick(s, Qt::Key_Home); }, SB_LEFT, 0},
        {"end", [](QSlider* s) { QTest::keyClick(s, Qt::Key_End); }, SB_RIGHT, 100},
        {"click in the channel right of the thumb",
         [](QSlider* s)
         { QTest::mouseClick(s, Qt::LeftButton, {}, QPoint(s->width() - 3, s->height() / 2)); },
         SB_PAGERIGHT, 70},
        {"wheel",
         [](QSlider* s)
         {
             // An angle of 120 is one wheel notch. It moves the slider three lines, from 50 to 53,
             // but is reported as a single SB_LINERIGHT.
             QPointF at(s->width() / 2.0, s->height() / 2.0);
             QWheelEvent wheel(at, s->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton,
                               Qt::NoModifier, Qt::NoScrollPhase, false);
             QApplication::sendEvent(s, &wheel);
         },
         SB_LINERIGHT, 53},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_slider.SetPos(50);
        // Drops the calls of the previous case, so that the sequence compared below belongs to
        // this one alone.
        m_host.m_scrolls.clear();
        c.act(m_pSlider);
        EXPECT_EQ(Codes(m_host.m_scrolls), (std::vector<UINT>{c.code, SB_ENDSCROLL}));
        EXPECT_EQ(m_slider.GetPos(), c.pos);
        // The comparison above does not stop the test when it fails, so element 0 may be missing.
        if (!m_host.m_scrolls.empty())
        {
            EXPECT_EQ(m_host.m_scrolls[0].pos, 0u);
            EXPECT_EQ(m_host.m_scrolls[0].sliderPos, c.pos) << "the new position is readable";
        }
    }
}

TEST(ButtonTest, ClickIsACommandToTheParent)
{
    CHostWnd host;
    CButton button;
    ASSERT_TRUE(button.Create("New...", kChild | WS_TABSTOP, CRect(0, 0, 60, 20), &host, 1011));
    EXPECT_EQ(button.GetWindowText().str(), "New...");
    QTest::mouseClick(button.GetWidget(), Qt::LeftButton);
    // Comparing the whole list also shows that one click sends one command and no more.
    EXPECT_EQ(host.m_commands, (std::vector<std::pair<int, int>>{{1011, BN_CLICKED}}));
}

TEST(ImageListTest, MaskKeepsTheSurroundingsTransparent)
{
    // The same icon goes through a list with a mask and one without; only the treatment of its
    // transparent part may differ.
    for (UINT flags : {ILC_MASK | ILC_COLOR4, ILC_COLOR4})
    {
        CImageList list;
        ASSERT_TRUE(list.Create(16, 16, flags, 2, 2));
        // An empty icon is refused and takes no place, so the next icon still gets index 0 and the
        // count ends at 1.
        EXPECT_EQ(AfxAddImageListIcon(list, QIcon()), -1);
        ASSERT_EQ(AfxAddImageListIcon(list, SquareIcon(Qt::red)), 0);
        EXPECT_EQ(list.GetImageCount(), 1);
        EXPECT_EQ(list.GetIconSize().cx, 16);
        QImage image = AfxGetImageListIcon(list, 0).pixmap(16, 16).toImage();
        // Stops the test before the pixel reads below if the picture has another size.
        ASSERT_EQ(image.size(), QSize(16, 16));
        EXPECT_EQ(image.pixelColor(8, 8), QColor(Qt::red)) << "scaled from 32 x 32";
        // The corner lies outside the square. With a mask it stays transparent; without one there
        // is nowhere to keep transparency, so it comes out as opaque black.
        QColor corner = image.pixelColor(0, 0);
        if (flags & ILC_MASK)
        {
            EXPECT_EQ(corner.alpha(), 0);
        }
        else
        {
            EXPECT_EQ(corner, QColor(Qt::black));
        }
    }
    // Adding to a list on which Create was not called fails with -1.
    CImageList notCreated;
    EXPECT_EQ(AfxAddImageListIcon(notCreated, SquareIcon(Qt::red)), -1);
}
} // namespace

TEST(StaticTest, FrameStaticsDrawTheirFrameAndTheSunkenEdgeAroundIt)
{
    // The host is not shown; grab() renders a widget without it being on screen.
    QWidget host;
    host.resize(200, 100);
    struct Case
    {
        const char* name;
        DWORD style;
        QColor frame;
        bool sunken;
    };
    const Case cases[] = {
        {"black", SS_BLACKFRAME, Qt::black, false},
        {"black and sunken", SS_BLACKFRAME | SS_SUNKEN, Qt::black, true},
        {"white and sunken", SS_WHITEFRAME | SS_SUNKEN, Qt::white, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        QWidget* frame =
            AfxCreateControlWidget(CControlClass::Static, kChild | c.style, 0, CString(), &host);
        frame->setGeometry(10, 10, 40, 30);
        const QImage image = frame->grab().toImage();
        const QPalette palette = frame->palette();
        // The sunken edge takes the outermost pixel on each side, which moves the frame one pixel
        // inwards.
        const int in = c.sunken ? 1 : 0;
        // Two opposite corners and a point on the top and left sides. In a 40 x 30 widget with a
        // sunken edge these are (1, 1), (38, 28), (20, 1) and (1, 15).
        for (QPoint p : {QPoint(in, in), QPoint(39 - in, 29 - in), QPoint(20, in), QPoint(in, 15)})
        {
            EXPECT_EQ(image.pixel(p), c.frame.rgb()) << p.x() << ", " << p.y();
        }
        if (c.sunken)
        {
            // The edge looks sunken because it is dark at the top left and light at the bottom
            // right.
            EXPECT_EQ(image.pixel(0, 0), palette.color(QPalette::Dark).rgb());
            EXPECT_EQ(image.pixel(39, 29), palette.color(QPalette::Light).rgb());
        }
        EXPECT_NE(image.pixel(20, 15), c.frame.rgb()) << "the inside is not filled";
        // Deleted by hand, though the host would do it at the end, so that the next case starts
        // without this widget.
        delete frame;
    }
}

TEST(EditTest, ANewTextShowsFromItsStartAndAReadOnlyEditHasTheDialogsFace)
{
    QWidget host;
    host.resize(300, 100);
    // Both edits share these styles, so ES_READONLY is the one difference between them.
    const DWORD field = kChild | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL;
    QWidget* edit = AfxCreateControlWidget(CControlClass::Edit, field, 0, CString(), &host);
    QWidget* readOnly =
        AfxCreateControlWidget(CControlClass::Edit, field | ES_READONLY, 0, CString(), &host);
    edit->setGeometry(10, 10, 120, 24);
    readOnly->setGeometry(10, 50, 120, 24);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));

    // Grows to 18 + 40 * 22 = 898 characters, far more than fit into a field 120 pixels wide, so a
    // field scrolled to its end would be noticed.
    CString text = "GL_ARB_multisample";
    for (int i = 0; i < 40; ++i)
    {
        text += " GL_EXT_something_long";
    }
    for (QWidget* w : {edit, readOnly})
    {
        AfxSetWidgetText(w, text);
        auto* line = qobject_cast<QLineEdit*>(w);
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(line->cursorPosition(), 0);
        // The cursor sits at position 0, so its rectangle near the left edge proves that the start
        // of the text is in view.
        EXPECT_LT(line->inputMethodQuery(Qt::ImCursorRectangle).toRect().left(), 10)
            << "scrolled to the start";
        // Emptied so that no letter covers the pixel at (60, 12), the centre of the field, which
        // is read below.
        AfxSetWidgetText(w, CString());
    }
    // Empty, the middle of each shows its face: white to type in, grey read-only.
    const QRgb face = host.palette().color(QPalette::Window).rgb();
    EXPECT_NE(edit->grab().toImage().pixel(60, 12), face);
    EXPECT_EQ(edit->grab().toImage().pixel(60, 12), edit->palette().color(QPalette::Base).rgb());
    EXPECT_EQ(readOnly->grab().toImage().pixel(60, 12), face);
}

TEST(EditTest, TextChangesNotifyTheParentAndRouteNoCommand)
{
    // The parent's command map would run for the edit's id were EN_CHANGE routed.
    class CParent : public CHostWnd
    {
    public:
        // Notes the id and then lets the normal routing go on.
        BOOL OnCmdMsg(UINT id, int code) override
        {
            m_routed.push_back(id);
            return CHostWnd::OnCmdMsg(id, code);
        }
        std::vector<UINT> m_routed;
    };
    CParent host;
    CWnd* edit = nullptr;
    QWidget* widget = AfxCreateControlWidget(CControlClass::Edit, kChild | WS_BORDER | WS_TABSTOP,
                                             0, CString(), host.GetWidget());
    // The id has to be set before GetDlgItem can find the edit by it.
    AfxSetWidgetCtrlID(widget, 1000);
    edit = host.GetDlgItem(1000);
    ASSERT_NE(edit, nullptr);
    widget->setFocus();
    QTest::keyClicks(widget, "ab");
    edit->SetWindowText("typed.obj");
    AfxSetWidgetText(widget, "typed.obj"); // the same text again: no change
    // One change each for "a", "b" and the first "typed.obj"; setting the same text a second time
    // adds none.
    const std::vector<std::pair<int, int>> changes(3, {1000, static_cast<int>(EN_CHANGE)});
    EXPECT_EQ(host.m_commands, changes);
    EXPECT_TRUE(host.m_routed.empty());
}

TEST(StaticTest, ABitmapShowsInsideTheFrameAtOneBitmapPixelPerDevicePixel)
{
    CBitmap none;
    // A width of 0 and a depth of 24 bits are both refused, and the object is left without a
    // handle.
    EXPECT_FALSE(none.CreateBitmap(0, 4, 1, 32, nullptr));
    EXPECT_FALSE(none.CreateBitmap(4, 4, 1, 24, nullptr));
    EXPECT_EQ(none.GetSafeHandle(), nullptr);

    CHostWnd host;
    QWidget* widget = AfxCreateControlWidget(
        CControlClass::Static, kChild | SS_BLACKFRAME | SS_SUNKEN, 0, CString(), host.GetWidget());
    widget->setGeometry(10, 10, 40, 30);
    CStatic frame;
    // Attaches the CStatic to the widget that already exists instead of creating a second one.
    ASSERT_TRUE(frame.SubclassWidget(widget));
    RECT client;
    frame.GetClientRect(&client);
    EXPECT_EQ(client.right, 38) << "inside the sunken edge";
    EXPECT_EQ(client.bottom, 28);

    // A 20 x 10 bitmap, red with a blue top left pixel, centred in the 38 x 28 client area.
    std::vector<DWORD> pixels(20 * 10, 0x00FF0000);
    // The pixels are laid out as 0x00RRGGBB, so this value is blue. GetPixel returns it in the
    // same layout, not in the red-first order of a COLORREF.
    pixels[0] = 0x000000FF;
    {
        CBitmap bitmap;
        ASSERT_TRUE(bitmap.CreateBitmap(20, 10, 1, 32, pixels.data()));
        EXPECT_EQ(bitmap.GetPixel(0, 0), 0x000000FFu);
        EXPECT_EQ(bitmap.GetSize().cx, 20);
        EXPECT_EQ(bitmap.GetSize().cy, 10);
        // Returns the bitmap shown before, and there was none.
        EXPECT_EQ(frame.SetBitmap(bitmap.GetSafeHandle()), nullptr);
        EXPECT_EQ(frame.GetBitmap(), bitmap.GetSafeHandle());
    } // the bitmap goes; the static keeps its pixels
    for (qreal ratio : {1.0, 2.0})
    {
        SCOPED_TRACE(ratio);
        // The picture has 40 x 30 logical pixels at both ratios, so at 2.0 it holds 80 x 60 device
        // pixels.
        QImage image(QSize(40, 30) * ratio, QImage::Format_RGB32);
        image.setDevicePixelRatio(ratio);
        widget->render(&image);
        // At ratio 1 the bitmap starts at 1 + (38 - 20) / 2 = 10, and its top is also 10. At ratio
        // 2 it covers just 10 x 5 logical pixels, so it starts at (1 + 14) * 2 = 30 and (1 + 11.5)
        // * 2 = 25.
        const int left = static_cast<int>((1 + (38 - 20 / ratio) / 2) * ratio);
        const int top = static_cast<int>((1 + (28 - 10 / ratio) / 2) * ratio);
        EXPECT_EQ(image.pixel(left, top), qRgb(0, 0, 255)) << "the top left bitmap pixel";
        EXPECT_EQ(image.pixel(left + 1, top), qRgb(255, 0, 0));
        EXPECT_EQ(image.pixel(left + 19, top + 9), qRgb(255, 0, 0)) << "the bottom right one";
        EXPECT_NE(image.pixel(left + 20, top + 10), qRgb(255, 0, 0)) << "and no further";
        EXPECT_NE(image.pixel(left - 1, top), qRgb(255, 0, 0));
        // The frame's left side, one logical pixel in behind the sunken edge: (1, 15) at ratio 1
        // and (2, 30) at ratio 2.
        EXPECT_EQ(image.pixel(static_cast<int>(ratio), static_cast<int>(ratio * 15)), qRgb(0, 0, 0))
            << "the frame line stays";
    }
    frame.SetBitmap(nullptr);
    EXPECT_EQ(frame.GetBitmap(), nullptr);
    const QImage empty = widget->grab().toImage();
    // The centre was covered by the bitmap, which spanned 10 to 29 across and 10 to 19 down.
    EXPECT_NE(empty.pixel(20, 15), qRgb(255, 0, 0)) << "removed";
}

TEST(ListFocusTest, BothListsDrawAFocusFrameWhileTheyHaveTheFocus)
{
    // Tab reaching a list shows a frame along its edges, as the style draws every other
    // control's focus; the edges away from the items are compared, so that the current
    // item's own highlight plays no part.
    CHostWnd host;
    // Gives the focus somewhere else to be, so that each list can be pictured without it.
    CButton before;
    ASSERT_TRUE(before.Create("before", kChild | BS_PUSHBUTTON | WS_TABSTOP,
                              CRect(250, 10, 330, 40), &host, 1001));
    CListBox box;
    ASSERT_TRUE(box.Create(kChild | LBS_NOTIFY | WS_VSCROLL | WS_BORDER | WS_TABSTOP,
                           CRect(10, 10, 110, 110), &host, 1016));
    box.AddString("smile");
    CListCtrl list;
    ASSERT_TRUE(list.Create(kChild | LVS_SMALLICON | LVS_SINGLESEL | LVS_SHOWSELALWAYS |
                                LVS_AUTOARRANGE | WS_TABSTOP,
                            CRect(10, 130, 150, 230), &host, 1008));
    list.InsertItem(LVIF_TEXT | LVIF_STATE, 0, "<New>", 0, 0, 0, 0);
    host.GetWidget()->activateWindow();
    // A widget gets the keyboard focus only in an active window, so the comparison would mean
    // nothing before this.
    ASSERT_TRUE(QTest::qWaitForWindowActive(host.GetWidget()));

    for (CWnd* control : {static_cast<CWnd*>(&box), static_cast<CWnd*>(&list)})
    {
        auto* widget = qobject_cast<QListWidget*>(control->GetWidget());
        ASSERT_NE(widget, nullptr);
        SCOPED_TRACE(control == &box ? "the list box" : "the list view");
        auto grab = [&]
        {
            // Lets the repaint caused by the focus change happen before the picture is taken.
            PumpFor(30);
            return widget->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        };
        before.GetWidget()->setFocus(Qt::TabFocusReason);
        const QImage unfocused = grab();
        widget->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(widget->hasFocus());
        const QImage focused = grab();
        // The pixel comparisons below use one size for both pictures.
        ASSERT_EQ(focused.size(), unfocused.size());
        const int w = focused.width();
        const int h = focused.height();
        // The bottom edge, and the lower half of the right edge: no item reaches them.
        auto differs = [&](int x0, int y0, int x1, int y1)
        {
            for (int y = y0; y < y1; ++y)
            {
                for (int x = x0; x < x1; ++x)
                {
                    if (focused.pixel(x, y) != unfocused.pixel(x, y))
                    {
                        return true;
                    }
                }
            }
            return false;
        };
        EXPECT_TRUE(differs(0, h - 4, w, h)) << "no focus frame along the bottom";
        EXPECT_TRUE(differs(w - 4, h / 2, w, h)) << "no focus frame along the right";
        // The middle of the lower half stays the same, which rules out a change of the whole
        // background.
        EXPECT_FALSE(differs(w / 4, h / 2, 3 * w / 4, h - 6)) << "only the edges change";
        before.GetWidget()->setFocus(Qt::TabFocusReason);
        // The whole picture has to match the first one, so nothing of the frame may be left
        // behind.
        EXPECT_EQ(grab(), unfocused) << "the frame goes with the focus";
    }
}
