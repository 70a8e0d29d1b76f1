// The form's three weight sliders: a drag sets its slot's weight and repaints the head;
// keys, channel clicks and the wheel move the thumb without touching any weight.
#include "AnimationTestSupport.h"
#include "WidgetProbes.h"

#include <QApplication>
#include <QSlider>
#include <QTest>
#include <QWindow>

namespace
{
// Drags the thumb from where it stands to position, with real mouse events.
void Drag(QSlider* slider, int position)
{
    // The press has to land on the thumb itself; beside it, QSlider would treat the press as a
    // click in the channel and not as the start of a drag.
    QPoint from = SliderHandleRect(slider, slider->sliderPosition()).center();
    QPoint to = SliderHandleRect(slider, position).center();
    QTest::mousePress(slider, Qt::LeftButton, {}, from);
    // A move changes no button, hence NoButton, but it reports the left one as still held, as in a
    // real drag.
    QMouseEvent move(QEvent::MouseMove, QPointF(to), slider->mapToGlobal(QPointF(to)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(slider, &move);
    QTest::mouseRelease(slider, Qt::LeftButton, {}, to);
}

class ViewSliderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ResetModel();
        BuildForm(m_view);
        ASSERT_NE(m_view.m_selWnd.GetNativeWindow(), nullptr);
        // The filter counts the head window's updates, which is how the tests notice a repaint
        // without looking at pixels.
        m_view.m_selWnd.GetNativeWindow()->installEventFilter(&m_updates);
        PumpFor(50);
        // The weights are set last, after the form is built and its first events have run, so
        // nothing in the set-up can overwrite them.
        for (int k = 0; k < 3; ++k)
        {
            theApp.m_blendWeights[k] = kUntouched[k];
        }
    }
    void TearDown() override
    {
        m_view.DestroyWindow();
        ResetModel();
    }

    QSlider* Slider(UINT id)
    {
        return qobject_cast<QSlider*>(m_view.GetDlgItem(static_cast<int>(id))->GetWidget());
    }

    // The three values differ from each other and from each weight the drags set, so a write to
    // the wrong slot shows. They are exact in binary, which suits comparison with EXPECT_EQ.
    static constexpr float kUntouched[3] = {0.25f, 0.5f, 0.75f};
    CVelmoraView m_view;
    CUpdateCounter m_updates;
};

TEST_F(ViewSliderTest, DraggingASliderSetsOnlyItsSlotsWeight)
{
    struct Case
    {
        UINT id;
        int slot;
        int position;
    };
    const Case cases[] = {
        {IDC_WEIGHT_SLIDER1, 1, 37}, {IDC_WEIGHT_SLIDER0, 0, 100}, {IDC_WEIGHT_SLIDER2, 2, 1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.id);
        // The weights are restored for each case, so a slot dragged in an earlier case counts as
        // untouched again.
        for (int k = 0; k < 3; ++k)
        {
            theApp.m_blendWeights[k] = kUntouched[k];
        }
        m_updates.m_nUpdates = 0;
        Drag(Slider(c.id), c.position);
        ASSERT_EQ(Slider(c.id)->value(), c.position);
        for (int k = 0; k < 3; ++k)
        {
            // The product is formed in double from the float 0.01f and then rounded to float.
            // EXPECT_EQ is exact, so the same rounding is needed here; position 37 gives about
            // 0.37.
            float expected =
                k == c.slot ? static_cast<float>(c.position * double(0.01f)) : kUntouched[k];
            EXPECT_EQ(theApp.m_blendWeights[k], expected) << "slot " << k;
        }
        EXPECT_TRUE(PumpUntil([&] { return m_updates.m_nUpdates > 0; }))
            << "the head window repaints";
    }
}

TEST_F(ViewSliderTest, StepsMoveTheThumbButNotTheWeight)
{
    QSlider* slider = Slider(IDC_WEIGHT_SLIDER1);
    // The order matters: Home sends the thumb to its minimum, so the click near the right end that
    // follows hits the channel and not the thumb.
    const std::function<void()> steps[] = {
        [&] { QTest::keyClick(slider, Qt::Key_Right); },
        [&] { QTest::keyClick(slider, Qt::Key_PageUp); },
        [&] { QTest::keyClick(slider, Qt::Key_End); },
        [&] { QTest::keyClick(slider, Qt::Key_Home); },
        [&]
        {
            QTest::mouseClick(slider, Qt::LeftButton, {},
                              QPoint(slider->width() - 3, slider->height() / 2));
        },
    };
    int moves = 0;
    for (const auto& step : steps)
    {
        int before = slider->value();
        step();
        // The comparison adds 0 or 1. A total of 5 proves that each step moved the thumb;
        // otherwise unchanged weights would prove nothing.
        moves += slider->value() != before;
        for (int k = 0; k < 3; ++k)
        {
            EXPECT_EQ(theApp.m_blendWeights[k], kUntouched[k]);
        }
    }
    EXPECT_EQ(moves, 5);
    // The weight follows the next drag, from wherever the thumb stands.
    int from = slider->value();
    // The drag starts at the thumb's present place and goes 10 down: from 50 it would end at 40,
    // for a weight of about 0.4.
    Drag(slider, from - 10);
    EXPECT_EQ(theApp.m_blendWeights[1], static_cast<float>((from - 10) * double(0.01f)));
}
} // namespace
