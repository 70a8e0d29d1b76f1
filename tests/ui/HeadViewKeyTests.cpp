// The head view's keyboard camera: it takes the focus by Tab and by a click, shows a
// focus frame, and its keys move the camera as the drags do, committed at once.
#include "FormViewFixture.h"
#include "GLTestSupport.h"

#include <QKeyEvent>
#include <QTest>

namespace form_view_test
{
namespace
{
void ExpectVector(const CVector3& v, float x, float y, float z)
{
    EXPECT_FLOAT_EQ(v.x, x);
    EXPECT_FLOAT_EQ(v.y, y);
    EXPECT_FLOAT_EQ(v.z, z);
}
} // namespace

class HeadViewKeyTest : public FormViewTest
{
protected:
    void SetUp() override
    {
        FormViewTest::SetUp();
        QWidget* window = m_pFrame->GetMainWindow();
        window->activateWindow();
        PumpUntil([window] { return window->isActiveWindow(); });
    }
    CSelWnd& Head() { return m_pView->m_selWnd; }
    // A key pressed and released on target: by default the view's container widget,
    // which has the keys while the view has the focus.
    void Press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, QObject* target = nullptr)
    {
        target = target ? target : Head().GetWidget();
        QKeyEvent press(QEvent::KeyPress, key, modifiers);
        QCoreApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, key, modifiers);
        QCoreApplication::sendEvent(target, &release);
    }
    void FocusHead()
    {
        Head().SetFocus();
        ASSERT_TRUE(PumpUntil([this] { return Head().HasFocus() != FALSE; }));
    }
};

TEST_F(HeadViewKeyTest, EachKeyMovesTheCameraAsATenPixelDragAndCommitsIt)
{
    struct Case
    {
        const char* name;
        int key;
        Qt::KeyboardModifiers modifiers;
        CVector3 rotation;    // added to g_rotation
        CVector3 translation; // added to g_translation
    };
    const Case cases[] = {
        {"Right turns as a drag to the right", Qt::Key_Right, Qt::NoModifier, {0, 5, 0}, {0, 0, 0}},
        {"Left", Qt::Key_Left, Qt::NoModifier, {0, -5, 0}, {0, 0, 0}},
        {"Down turns as a drag downwards", Qt::Key_Down, Qt::NoModifier, {5, 0, 0}, {0, 0, 0}},
        {"Up", Qt::Key_Up, Qt::NoModifier, {-5, 0, 0}, {0, 0, 0}},
        {"Ctrl+Right pans right", Qt::Key_Right, Qt::ControlModifier, {0, 0, 0}, {0.5f, 0, 0}},
        {"Ctrl+Left", Qt::Key_Left, Qt::ControlModifier, {0, 0, 0}, {-0.5f, 0, 0}},
        {"Ctrl+Up pans up", Qt::Key_Up, Qt::ControlModifier, {0, 0, 0}, {0, 0.5f, 0}},
        {"Ctrl+Down", Qt::Key_Down, Qt::ControlModifier, {0, 0, 0}, {0, -0.5f, 0}},
        {"+ zooms in", Qt::Key_Plus, Qt::ShiftModifier, {0, 0, 0}, {0, 0, 3}},
        {"= (the + key unshifted)", Qt::Key_Equal, Qt::NoModifier, {0, 0, 0}, {0, 0, 3}},
        {"+ on the keypad", Qt::Key_Plus, Qt::KeypadModifier, {0, 0, 0}, {0, 0, 3}},
        {"- zooms out", Qt::Key_Minus, Qt::NoModifier, {0, 0, 0}, {0, 0, -3}},
        {"- on the keypad", Qt::Key_Minus, Qt::KeypadModifier, {0, 0, 0}, {0, 0, -3}},
        {"another key moves nothing", Qt::Key_A, Qt::NoModifier, {0, 0, 0}, {0, 0, 0}},
    };
    FocusHead();
    CUpdateCounter updates;
    Head().GetNativeWindow()->installEventFilter(&updates);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        g_rotation = CVector3(10.0f, 20.0f, 0.0f);
        g_translation = CVector3(1.0f, 2.0f, -40.0f);
        g_dragRotation = CVector3(0.0f, 0.0f, 0.0f);
        g_dragTranslation = CVector3(0.0f, 0.0f, 0.0f);
        g_viewChanged = false;
        updates.m_nUpdates = 0;
        Press(c.key, c.modifiers);
        ExpectVector(g_rotation, 10.0f + c.rotation.x, 20.0f + c.rotation.y, 0.0f);
        ExpectVector(g_translation, 1.0f + c.translation.x, 2.0f + c.translation.y,
                     -40.0f + c.translation.z);
        ExpectVector(g_dragRotation, 0, 0, 0);
        ExpectVector(g_dragTranslation, 0, 0, 0);
        const bool moves = c.key != Qt::Key_A;
        EXPECT_EQ(g_viewChanged, moves) << "the face rectangles follow the view";
        EXPECT_EQ(PumpUntil([&] { return updates.m_nUpdates > 0; }, moves ? 3000 : 100), moves);
    }

    // A key commits a drag left pending (its release went elsewhere), as a release does.
    g_rotation = CVector3(0.0f, 0.0f, 0.0f);
    g_translation = CVector3(0.0f, 0.0f, -40.0f);
    g_dragRotation = CVector3(1.0f, 2.0f, 0.0f);
    g_dragTranslation = CVector3(0.25f, 0.0f, 0.0f);
    Press(Qt::Key_Right);
    ExpectVector(g_rotation, 1.0f, 7.0f, 0.0f);
    ExpectVector(g_translation, 0.25f, 0.0f, -40.0f);
    ExpectVector(g_dragRotation, 0, 0, 0);
    ExpectVector(g_dragTranslation, 0, 0, 0);

    // Home does what Center does: the committed camera frames the head (2 units high),
    // the drag values stay.
    g_rotation = CVector3(30.0f, 40.0f, 0.0f);
    g_translation = CVector3(1.0f, 2.0f, -40.0f);
    g_dragRotation = CVector3(1.0f, 0.0f, 0.0f);
    Press(Qt::Key_Home);
    ExpectVector(g_rotation, 0, 0, 0);
    ExpectVector(g_translation, 0, 0, -15.0f);
    ExpectVector(g_dragRotation, 1.0f, 0, 0);
    EXPECT_TRUE(g_viewChanged);
}

TEST_F(HeadViewKeyTest, WithoutTheFocusTheKeysAreTheFocusedControls)
{
    // The surface window may still have the keyboard after the focus moved on (it had it
    // when it was active): its keys go to the control that has the focus, and the camera
    // stays.
    QWidget* slider = Control(IDC_WEIGHT_SLIDER0);
    slider->setFocus();
    ASSERT_TRUE(PumpUntil([slider] { return slider->hasFocus(); }));
    const int before = qobject_cast<QSlider*>(slider)->value();
    g_rotation = CVector3(0.0f, 0.0f, 0.0f);
    Press(Qt::Key_Right, Qt::NoModifier, Head().GetNativeWindow());
    ExpectVector(g_rotation, 0, 0, 0);
    EXPECT_EQ(qobject_cast<QSlider*>(slider)->value(), before + 1);
}

TEST_F(HeadViewKeyTest, TheViewTakesTheFocusByTabAndByAClickAndShowsAFrameWhileItHasIt)
{
    // After the form's last control, Tab reaches the head view; from it, Tab goes on.
    QWidget* last = Control(IDC_WEIGHT_SLIDER2);
    last->setFocus();
    ASSERT_TRUE(PumpUntil([last] { return last->hasFocus(); }));
    QTest::keyClick(last, Qt::Key_Tab);
    EXPECT_TRUE(PumpUntil([this] { return Head().HasFocus() != FALSE; }));
    QTest::keyClick(Head().GetWidget(), Qt::Key_Tab);
    EXPECT_TRUE(PumpUntil([this] { return !Head().HasFocus(); }));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    EXPECT_TRUE(PumpUntil([this] { return Head().HasFocus() != FALSE; }));

    // A click without Ctrl gives it the focus, and moves nothing.
    last->setFocus();
    ASSERT_TRUE(PumpUntil([this] { return !Head().HasFocus(); }));
    g_rotation = CVector3(0.0f, 0.0f, 0.0f);
    QWindow* surface = Head().GetNativeWindow();
    QTest::mouseClick(surface, Qt::LeftButton, Qt::NoModifier, QPoint(50, 50));
    EXPECT_TRUE(PumpUntil([this] { return Head().HasFocus() != FALSE; }));
    ExpectVector(g_rotation, 0, 0, 0);

    // The frame: black along the edges while the view has the focus (its left and bottom
    // edges: the form's column may cover the right one); once the focus has gone, the
    // background's grey below the head and no black at its side.
    RECT client;
    Head().GetClientRect(&client);
    const int middle = client.bottom / 2;
    const int bottom = client.bottom - 1;
    auto repaint = [this]
    {
        Head().Invalidate();
        PumpFor(50);
    };
    EXPECT_TRUE(ScreenShowsAfter(*m_pFrame, surface, repaint, PixelIs(0, middle, 0, 0, 0)));
    EXPECT_TRUE(ScreenShowsAfter(*m_pFrame, surface, repaint, PixelIs(100, bottom, 0, 0, 0)));
    last->setFocus();
    ASSERT_TRUE(PumpUntil([this] { return !Head().HasFocus(); }));
    EXPECT_TRUE(ScreenShowsAfter(*m_pFrame, surface, repaint, [middle](const QImage& image)
                                 { return !NearColor(image.pixelColor(0, middle), 0, 0, 0, 10); }));
    EXPECT_TRUE(ScreenShowsAfter(*m_pFrame, surface, repaint, PixelIs(100, bottom, 77, 77, 77, 4)));
}
} // namespace form_view_test
