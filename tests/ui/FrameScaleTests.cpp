// The main frame on scaled displays. CTest runs this suite once per scale with
// QT_SCALE_FACTOR set (1, 1.5 and 2); every case first checks that it got that scale.
// At 1.5 and 2 the form is larger than a 1024 x 768 screen (and than 1280 x 1024 at 2):
// the frame must stay inside the screen's available area and the form scroll in it.
#include "CommandIds.h"
#include "DocTemplate.h"
#include "FormView_p.h"
#include "MainFrame.h"
#include "MessageBox.h"
#include "ModalSeam.h"
#include "Profile.h"
#include "Resource.h"
#include "TestFiles.h"
#include "VelmoraApp.h"
#include "VelmoraDoc.h"
#include "VelmoraResources.h"
#include "VelmoraView.h"

#include <QApplication>
#include <QMainWindow>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

namespace
{
double ExpectedScale()
{
    const char* factor = std::getenv("QT_SCALE_FACTOR");
    return factor && *factor ? std::atof(factor) : 1.0;
}

class FrameScaleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CProfile::SetFolder(m_profile.path().c_str());
        CMessageBoxSeam::BeginRecording();
        CModalSeam::Begin();
        VelmoraRegisterResources();
        theApp.ResetModel();
        theApp.AddDocTemplate(new CSingleDocTemplate(IDR_MAINFRAME, RUNTIME_CLASS(CVelmoraDoc),
                                                     RUNTIME_CLASS(CMainFrame),
                                                     RUNTIME_CLASS(CVelmoraView)));
        theApp.OnFileNew();
        m_pFrame = dynamic_cast<CMainFrame*>(theApp.m_pMainWnd);
        ASSERT_NE(m_pFrame, nullptr);
        m_pView = dynamic_cast<CVelmoraView*>(m_pFrame->GetActiveView());
        ASSERT_NE(m_pView, nullptr);
        QApplication::processEvents();
        ASSERT_DOUBLE_EQ(Window()->devicePixelRatioF(), ExpectedScale())
            << "the suite runs at the scale QT_SCALE_FACTOR names";
    }
    void TearDown() override
    {
        theApp.CloseAllDocumentsAndTemplates();
        theApp.ResetModel();
        CModalSeam::End();
        CMessageBoxSeam::EndRecording();
        CProfile::SetFolder("");
        QApplication::processEvents();
    }
    QMainWindow* Window() const { return m_pFrame->GetMainWindow(); }
    QRect Available() const { return Window()->screen()->availableGeometry(); }

    TempDir m_profile;
    CMainFrame* m_pFrame = nullptr;
    CVelmoraView* m_pView = nullptr;
};

// Fitted to the form, the frame keeps the form's size where the screen has room for it;
// where it has not, the frame fills the screen in that direction and the form scrolls,
// so that every control can be brought into view.
TEST_F(FrameScaleTest, TheFittedFrameStaysOnTheScreenAndTheFormScrolls)
{
    const QRect area = Available();
    const QRect frame = Window()->frameGeometry();
    EXPECT_TRUE(area.contains(frame))
        << "frame " << frame.x() << "," << frame.y() << " " << frame.width() << " x "
        << frame.height() << " on " << area.width() << " x " << area.height();
    // The form at this scale, and what the frame's client shows of it.
    const CSize form = m_pView->GetTotalSize();
    QScrollArea* scroll = AfxGetFormScrollArea(*m_pView);
    ASSERT_NE(scroll, nullptr);
    const QSize shown = scroll->viewport()->size();
    struct Direction
    {
        const char* name;
        int form, shown, frame, area;
        QScrollBar* bar;
    } directions[] = {
        {"width", static_cast<int>(form.cx), shown.width(), frame.width(), area.width(),
         scroll->horizontalScrollBar()},
        {"height", static_cast<int>(form.cy), shown.height(), frame.height(), area.height(),
         scroll->verticalScrollBar()},
    };
    for (const Direction& d : directions)
    {
        SCOPED_TRACE(d.name);
        if (d.shown >= d.form)
        {
            EXPECT_EQ(d.bar->maximum(), 0) << "a form that fits does not scroll";
            continue;
        }
        // One pixel may go to the rounding of a fractional scale.
        EXPECT_GE(d.frame, d.area - 1) << "a form that does not fit gets the whole screen";
        EXPECT_EQ(d.bar->maximum(), d.form - d.shown);
    }
    // The far corners of the form: the lists and their New... buttons.
    for (UINT id : {IDC_NEW_CLUSTER, IDC_CLUSTER_LIST, IDC_NEW_BLEND_SHAPE, IDC_BLEND_LIST})
    {
        QWidget* control = m_pView->GetDlgItem(static_cast<int>(id))->GetWidget();
        scroll->ensureWidgetVisible(control, 0, 0);
        QApplication::processEvents();
        const QRect inViewport(control->mapTo(scroll->viewport(), QPoint(0, 0)), control->size());
        EXPECT_TRUE(scroll->viewport()->rect().contains(inViewport))
            << "control " << id << " can be scrolled into view";
    }
}

// At 2 on a 1024 x 768 screen the frame has 512 logical pixels: its menu and bars must
// let it be that narrow (the dialog bar's band gives way, as a rebar band does).
TEST_F(FrameScaleTest, TheFrameCanBeAsNarrowAsHalfASmallScreen)
{
    EXPECT_LE(Window()->minimumSizeHint().width(), 500);
    EXPECT_LE(Window()->minimumSize().width(), 500);
    m_pFrame->ResizeClientTo(300, 200);
    QApplication::processEvents();
    EXPECT_LE(Window()->width(), 500);
}
} // namespace

// View, Head View Fills the Window: while checked, the head view grows and shrinks with
// the frame (down to its fixed size, below which the form scrolls) and the column of
// lists, sliders and buttons keeps its size, moved along with the form's right edge; the
// head view's viewport, and so its face rectangles, follow. Unchecked, the fixed form.
TEST_F(FrameScaleTest, TheHeadViewFillsTheWindowWhileThatIsChecked)
{
    QScrollArea* area = AfxGetFormScrollArea(*m_pView);
    ASSERT_NE(area, nullptr);
    QWidget* form = area->widget();
    const CSize total = m_pView->GetTotalSize();
    const QSize fixed(total.cx, total.cy);
    const UINT column[] = {IDC_BLEND_LIST, IDC_WEIGHT_SLIDER0, IDC_WEIGHT_SLIDER2,
                           IDC_CLUSTER_LIST, IDC_NEW_CLUSTER, IDC_NEW_BLEND_SHAPE};
    auto geometryOf = [&](UINT id) { return m_pView->GetDlgItem(static_cast<int>(id))->GetWidget()->geometry(); };
    auto head = [&] { return m_pView->m_selWnd.GetWidget()->geometry(); };
    std::vector<QRect> placed;
    for (UINT id : column)
    {
        placed.push_back(geometryOf(id));
    }
    const QRect fixedHead(10, 15, total.cx - 165, total.cy - 30);
    // The form as the template has it, and the view scrolled to its top left.
    auto expectFixed = [&](const char* when)
    {
        SCOPED_TRACE(when);
        EXPECT_EQ(form->size(), fixed);
        EXPECT_EQ(head(), fixedHead);
        for (size_t i = 0; i < std::size(column); ++i)
        {
            EXPECT_EQ(geometryOf(column[i]), placed[i]) << "control " << column[i];
        }
    };
    // Sizes the frame so that the view shows the form grown by (dx, dy).
    auto sizeView = [&](int dx, int dy)
    {
        const QSize want = QSize(total.cx + dx, total.cy + dy) - area->size();
        Window()->resize(Window()->size() + want);
        for (int i = 0; i < 10; ++i)
        {
            QApplication::processEvents();
        }
    };
    EXPECT_FALSE(m_pView->m_bHeadViewFills) << "unchecked at the first start";
    expectFixed("at start");
    sizeView(300, 200);
    expectFixed("a larger frame, unchecked");

    m_pFrame->SendMessage(WM_COMMAND, ID_VIEW_HEAD_FILLS);
    QApplication::processEvents();
    EXPECT_TRUE(m_pView->m_bHeadViewFills);
    EXPECT_EQ(CProfile::GetProfileString("View", "HeadViewFillsWindow"), CString("1"));
    for (QSize grown : {QSize(300, 200), QSize(120, 40), QSize(0, 0)})
    {
        SCOPED_TRACE(std::to_string(grown.width()) + " x " + std::to_string(grown.height()));
        sizeView(grown.width(), grown.height());
        EXPECT_EQ(form->size(), fixed + grown);
        EXPECT_EQ(head(), fixedHead.adjusted(0, 0, grown.width(), grown.height()));
        for (size_t i = 0; i < std::size(column); ++i)
        {
            EXPECT_EQ(geometryOf(column[i]), placed[i].translated(grown.width(), 0))
                << "control " << column[i];
        }
        // The frame after the resize draws into the whole new client area.
        CSelWnd& view = m_pView->m_selWnd;
        if (view.m_hRC)
        {
            wglMakeCurrent(view.m_hDC, view.m_hRC);
            GLint viewport[4] = {};
            glGetIntegerv(GL_VIEWPORT, viewport);
            EXPECT_EQ(viewport[2], view.ToDevicePixels(head().width()));
            EXPECT_EQ(viewport[3], view.ToDevicePixels(head().height()));
            EXPECT_TRUE(g_viewChanged) << "the face rectangles are made again at the next frame";
        }
    }
    // Smaller than the fixed form: the form keeps its fixed size and scrolls.
    sizeView(-200, -100);
    expectFixed("a frame smaller than the form, checked");

    sizeView(250, 150);
    m_pFrame->SendMessage(WM_COMMAND, ID_VIEW_HEAD_FILLS);
    QApplication::processEvents();
    EXPECT_FALSE(m_pView->m_bHeadViewFills);
    EXPECT_EQ(CProfile::GetProfileString("View", "HeadViewFillsWindow"), CString("0"));
    expectFixed("unchecked again");

    // The next initial update takes the remembered choice.
    CProfile::WriteProfileString("View", "HeadViewFillsWindow", "1");
    m_pView->OnInitialUpdate();
    EXPECT_TRUE(m_pView->m_bHeadViewFills);
}
