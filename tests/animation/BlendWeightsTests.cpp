// The Blend Shape Weights window: a row per blend shape in slot order; its slider, keys and
// field set the slot's weight; rows 0 to 2 and the form's sliders move together without the
// form's handler running twice; renaming, Zero All, additions, a head of another vertex
// count, accessible names and tooltips, and the place it remembers.
#include "AnimationTestSupport.h"
#include "WidgetProbes.h"

#include "BlendShapeListBox.h"
#include "BlendWeightsWnd.h"
#include "MessageBox.h"
#include "ModalSeam.h"
#include "TestFiles.h"

#include <QApplication>
#include <QLineEdit>
#include <QSlider>
#include <QTest>

#include <cstdlib>

namespace
{
// Drives the form and its weights window with simulated mouse, key and text input, and checks what
// lands in theApp.m_blendWeights. The fixture loads a head, registers four shapes in slots 0 to 3
// and opens the window; the tests then change one side and read the other. theApp outlives every
// test, so the model is reset both before and after. The view class counts thumb-track scroll
// messages, which tells a user's drag on the form from a slider moved by the program.
class CCountingView : public CVelmoraView
{
public:
    void OnHScroll(UINT code, UINT pos, CWnd* scrollBar) override
    {
        // Other scroll codes pass uncounted, so a drag made of a single mouse move counts as 1.
        // The base handler still runs for every code, and without it the form would no longer set
        // the weight.
        if (code == SB_THUMBTRACK)
        {
            ++m_nTracks;
        }
        CVelmoraView::OnHScroll(code, pos, scrollBar);
    }
    int m_nTracks = 0;
};

// Presses on the middle of the handle, moves once and releases where the handle would stand at the
// wanted position. Both points are worked out before the press, so the slider must already be laid
// out at its final size.
void Drag(QSlider* slider, int position)
{
    QPoint from = SliderHandleRect(slider, slider->sliderPosition()).center();
    QPoint to = SliderHandleRect(slider, position).center();
    QTest::mousePress(slider, Qt::LeftButton, {}, from);
    // A move event names no button of its own but lists the left one as held; the slider follows
    // the mouse only while that button counts as down.
    QMouseEvent move(QEvent::MouseMove, QPointF(to), slider->mapToGlobal(QPointF(to)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(slider, &move);
    QTest::mouseRelease(slider, Qt::LeftButton, {}, to);
}

QSlider* SliderOf(CWnd* wnd)
{
    return qobject_cast<QSlider*>(wnd->GetWidget());
}

QLineEdit* EditOf(CWnd* wnd)
{
    return qobject_cast<QLineEdit*>(wnd->GetWidget());
}

class BlendWeightsTest : public ::testing::Test
{
protected:
    // The profile folder is redirected before the window first opens, so a place remembered
    // elsewhere cannot leak in. A failed assertion here skips the test body, yet TearDown still
    // runs.
    void SetUp() override
    {
        ::setenv("VELMORA_PROFILE_DIR", m_profile.path().c_str(), 1);
        ResetModel();
        LoadHead(m_dir.Write("head.obj", kHeadObj));
        BuildForm(m_view);
        m_view.OnInitialUpdate();
        CModalSeam::Begin();
        CMessageBoxSeam::BeginRecording();
        // The names are out of alphabetical order: zeta takes slot 0 but sorts last. Rows built
        // from sorted names instead of slots would therefore fail.
        for (const char* name : {"zeta", "alpha", "mid", "beta"})
        {
            AddShape(name);
        }
        m_view.OnBlendShapeWeights();
        ASSERT_TRUE(m_view.m_weightsWnd.IsWindowVisible());
        PumpFor(30);
    }
    void TearDown() override
    {
        // Errors are taken while the seam is still active. The form is destroyed before the model
        // is reset, because its list keeps raw BlendShape pointers as item data.
        EXPECT_TRUE(CModalSeam::TakeErrors().empty());
        CModalSeam::End();
        CMessageBoxSeam::EndRecording();
        m_view.DestroyWindow();
        ResetModel();
        ::unsetenv("VELMORA_PROFILE_DIR");
    }

    // A blend shape as New blend shape registers one: entry, record, slot.
    void AddShape(const std::string& name)
    {
        // Not deleted here: the model keeps the record once AddBlendShape has accepted it.
        auto* shape = new BlendShape;
        CObjReader reader;
        const std::string file = m_dir.Write(name + ".obj", kSmileObj);
        reader.Load(file.c_str());
        shape->m_pTargetMesh = reader.Detach();
        shape->m_name = name.c_str();
        shape->m_fileName = file.c_str();
        // This index is a place in the form's list, not the slot. The slot comes from
        // AddBlendShape and follows the order of the calls.
        const int index = m_view.m_blendList.AddString(shape->m_name);
        m_view.m_blendList.SetItemData(index, reinterpret_cast<DWORD_PTR>(shape));
        ASSERT_GE(theApp.AddBlendShape(shape), 0);
        // SetUp reaches this line before it calls OnBlendShapeWeights, so Refresh has to work
        // ahead of that call too.
        m_view.m_weightsWnd.Refresh();
    }

    // Valid for slots 0 to 2 only; the index is not checked against the array of three IDs.
    QSlider* FormSlider(int slot)
    {
        const UINT ids[3] = {IDC_WEIGHT_SLIDER0, IDC_WEIGHT_SLIDER1, IDC_WEIGHT_SLIDER2};
        return qobject_cast<QSlider*>(m_view.GetDlgItem(static_cast<int>(ids[slot]))->GetWidget());
    }
    CBlendWeightsWnd& Wnd() { return m_view.m_weightsWnd; }

    // Members are destroyed in reverse order, so the view goes first and the two folders after it.
    TempDir m_profile;
    TempDir m_dir;
    CCountingView m_view;
};

TEST_F(BlendWeightsTest, RowsAreInSlotOrderWithNamesTooltipsAndAccessibleNames)
{
    ASSERT_EQ(Wnd().GetRowCount(), 4);
    const char* names[] = {"zeta", "alpha", "mid", "beta"};
    for (int k = 0; k < 4; ++k)
    {
        SCOPED_TRACE(k);
        EXPECT_EQ(Wnd().GetRowSlot(k)->GetWindowText().str(), std::to_string(k));
        EXPECT_EQ(Wnd().GetRowName(k)->GetWindowText().str(), names[k]);
        EXPECT_EQ(Wnd().GetRowValue(k)->GetWindowText().str(), "0.00");
        EXPECT_EQ(Wnd().GetRowSlider(k)->GetAccessibleName().str(), names[k]);
        EXPECT_EQ(Wnd().GetRowValue(k)->GetAccessibleName().str(), std::string(names[k]) + ": weight");
        const std::string file = static_cast<BlendShape*>(theApp.m_blendShapes[k])->m_fileName.str();
        EXPECT_EQ(Wnd().GetRowSlider(k)->GetToolTipText().str(), file);
        // One slider step is a hundredth of a weight, so 100 stands for 1.0.
        EXPECT_EQ(SliderOf(Wnd().GetRowSlider(k))->maximum(), 100);
    }
}

TEST_F(BlendWeightsTest, TheWindowsRowsAndTheFormsSlidersMoveTogether)
{
    // Form to window: one drag, one run of the form's handler.
    Drag(FormSlider(1), 40);
    EXPECT_EQ(m_view.m_nTracks, 1);
    // The expected value repeats the arithmetic exactly: 0.01f widened to double, multiplied, then
    // rounded once to float. For 40 that gives about 0.39999998, one float step below 0.4f, so
    // comparing with 0.4f would fail.
    EXPECT_EQ(theApp.m_blendWeights[1], static_cast<float>(40 * double(0.01f)));
    EXPECT_EQ(Wnd().GetRowSlider(1)->GetPos(), 40);
    EXPECT_EQ(Wnd().GetRowValue(1)->GetWindowText().str(), "0.40");

    // Window to form: the form's thumb follows, its handler does not run.
    m_view.m_nTracks = 0;
    // With the counter back at 0, any thumb-track message the form's slider sent while following
    // along would show up below.
    Drag(SliderOf(Wnd().GetRowSlider(2)), 70);
    EXPECT_EQ(theApp.m_blendWeights[2], static_cast<float>(70 * double(0.01f)));
    EXPECT_EQ(FormSlider(2)->value(), 70);
    EXPECT_EQ(Wnd().GetRowValue(2)->GetWindowText().str(), "0.70");
    EXPECT_EQ(m_view.m_nTracks, 0);

    // A slot past 2 has no form slider; the field sets it too.
    EditOf(Wnd().GetRowValue(3))->setText("0.37");
    EXPECT_EQ(theApp.m_blendWeights[3], 0.37f);
    EXPECT_EQ(Wnd().GetRowSlider(3)->GetPos(), 37);
    // Not a number, above 1, below 0 and empty: each leaves the slot at the last accepted weight.
    // The limits themselves belong to the range, as the "1" typed into row 0 shows.
    for (const char* bad : {"abc", "1.5", "-0.1", ""})
    {
        EditOf(Wnd().GetRowValue(3))->setText(bad);
        EXPECT_EQ(theApp.m_blendWeights[3], 0.37f) << bad;
    }
    EditOf(Wnd().GetRowValue(0))->setText("1");
    EXPECT_EQ(theApp.m_blendWeights[0], 1.0f);
    EXPECT_EQ(FormSlider(0)->value(), 100);
    EXPECT_EQ(m_view.m_nTracks, 0);

    // By now the slots hold about 1.0, 0.4, 0.7 and 0.37, so each row has something to clear.
    Wnd().ZeroAll();
    for (int k = 0; k < 4; ++k)
    {
        EXPECT_EQ(theApp.m_blendWeights[k], 0.0f) << k;
        EXPECT_EQ(Wnd().GetRowSlider(k)->GetPos(), 0) << k;
        EXPECT_EQ(Wnd().GetRowValue(k)->GetWindowText().str(), "0.00") << k;
    }
    EXPECT_EQ(FormSlider(2)->value(), 0);
}

TEST_F(BlendWeightsTest, KeysOnTheWindowsSlidersChangeTheWeight)
{
    QSlider* slider = SliderOf(Wnd().GetRowSlider(3));
    slider->setFocus();
    struct Step
    {
        Qt::Key key;
        int pos;
    };
    // The positions build on each other, starting from 0: arrows step by 1 and page keys by 20, so
    // Page Up takes 2 to 22 and Page Down takes 100 to 80. Reordering the steps changes the
    // expected numbers.
    const Step steps[] = {{Qt::Key_Right, 1},    {Qt::Key_Up, 2},    {Qt::Key_PageUp, 22},
                          {Qt::Key_Left, 21},    {Qt::Key_End, 100}, {Qt::Key_PageDown, 80},
                          {Qt::Key_Home, 0}};
    for (const Step& s : steps)
    {
        QTest::keyClick(slider, s.key);
        EXPECT_EQ(slider->value(), s.pos) << s.key;
        EXPECT_EQ(theApp.m_blendWeights[3], static_cast<float>(s.pos * double(0.01f))) << s.key;
    }
    // Tab walks on to the row's field, then to the next row's name.
    QTest::keyClick(slider, Qt::Key_Tab);
    EXPECT_EQ(slider->window()->focusWidget(), Wnd().GetRowValue(3)->GetWidget());
    // Row 3 is the last one, so the step into a following row is tried from row 2.
    Wnd().GetRowValue(2)->GetWidget()->setFocus();
    QTest::keyClick(Wnd().GetRowValue(2)->GetWidget(), Qt::Key_Tab);
    EXPECT_EQ(slider->window()->focusWidget(), Wnd().GetRowName(3)->GetWidget());
    EXPECT_EQ(m_view.m_nTracks, 0);
}

TEST_F(BlendWeightsTest, RenamingARowRenamesTheShapeAndResortsTheFormsList)
{
    // Slot 0 goes from last to first in the sorted list while keeping its slot. The item data must
    // travel with the text, and a count of 4 shows that the old entry was replaced, not doubled.
    EditOf(Wnd().GetRowName(0))->setText("aaa");
    auto* shape = static_cast<BlendShape*>(theApp.m_blendShapes[0]);
    EXPECT_EQ(shape->m_name.str(), "aaa");
    CString first;
    m_view.m_blendList.GetText(0, first);
    EXPECT_EQ(first.str(), "aaa");
    EXPECT_EQ(m_view.m_blendList.GetItemData(0), reinterpret_cast<DWORD_PTR>(shape));
    EXPECT_EQ(m_view.m_blendList.GetCount(), 4);
    EXPECT_EQ(Wnd().GetRowSlider(0)->GetAccessibleName().str(), "aaa");
}

TEST_F(BlendWeightsTest, TheWindowFollowsAdditionsAndAHeadOfAnotherVertexCount)
{
    theApp.m_blendWeights[4] = 0.6f; // a weight left in the next slot
    const std::string file = m_dir.Write("added.obj", kSmileObj);
    // Queued first, because AddBlendShapeFiles runs a modal window and returns only after it has
    // ended. The callback presses nothing; it just pumps events until the run ends by itself.
    CModalSeam::Queue([](CModalRun& run) { PumpUntil([&] { return run.Ended(); }, 30000); });
    EXPECT_EQ(m_view.m_blendList.AddBlendShapeFiles({CString(file)}), 1);
    CMessageBoxSeam::Take();
    ASSERT_EQ(Wnd().GetRowCount(), 5);
    EXPECT_EQ(Wnd().GetRowName(4)->GetWindowText().str(), "added");
    // Not 0.60: taking a slot clears whatever weight was left in it.
    EXPECT_EQ(Wnd().GetRowValue(4)->GetWindowText().str(), "0.00");

    // A head of another vertex count: the rows say the shapes do not move it.
    CObjReader reader;
    reader.Load(m_dir.Write("other.obj", "v 0 0 0\nv 1 0 0\nv 1 1 0\nf 1 2 3\n").c_str());
    CMesh* other = reader.Detach();
    // Fits the shapes to a mesh that is not the current head; m_pHeadMesh stays as it was, which
    // is why the original can be fitted again below.
    theApp.FitBlendShapes(other);
    Wnd().Refresh();
    EXPECT_NE(Wnd().GetRowSlider(0)->GetToolTipText().str().find("does not move this head"),
              std::string::npos);
    EXPECT_FALSE(Wnd().GetRowSlider(0)->IsWindowEnabled());
    EXPECT_EQ(Wnd().GetDlgItem(IDC_WEIGHTS_HEADER)->GetWindowText().str(),
              "5 blend shapes: slot, name, weight; 5 made for a head of another vertex count do "
              "not move this one");
    theApp.FitBlendShapes(theApp.m_pHeadMesh);
    Wnd().Refresh();
    EXPECT_TRUE(Wnd().GetRowSlider(0)->IsWindowEnabled());
    // The mesh still belongs to the test, and it is deleted only after the shapes have been fitted
    // to the real head again.
    delete other;
}

TEST_F(BlendWeightsTest, ClosingHidesTheWindowAndItReopensWhereItWas)
{
    Wnd().MoveWindow(137, 91, 300, 300, FALSE);
    PumpFor(30);
    CRect before;
    // The stored place is compared with the rectangle the window reports after the move has been
    // processed, not with the numbers asked for, since the desktop may place it elsewhere.
    Wnd().GetWindowRect(&before);
    QTest::keyClick(Wnd().GetWidget(), Qt::Key_Escape);
    EXPECT_FALSE(Wnd().IsWindowVisible());
    EXPECT_EQ(theApp.GetProfileString("Blend Shape Weights", "Left", "").str(),
              std::to_string(before.left));
    EXPECT_EQ(theApp.GetProfileString("Blend Shape Weights", "Top", "").str(),
              std::to_string(before.top));
    m_view.OnBlendShapeWeights();
    EXPECT_TRUE(Wnd().IsWindowVisible());
    EXPECT_EQ(Wnd().GetRowCount(), 4);
}
} // namespace
