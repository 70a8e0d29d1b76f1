// The clusters' colours in the program: View, Cluster Colors, the status bar's word for a
// sweep without a current cluster, and the head on screen as a sweep adds faces and the
// cluster dialog changes a colour.
#include "FormViewFixture.h"
#include "GLTestSupport.h"

#include "ClusterColors.h"
#include "ClusterDlg.h"

using namespace form_view_test;

namespace
{
// A face of the form's head seen from the front: its material times 0.8.
QColor FacingTint(COLORREF color, float share)
{
    const float skin[3] = {0.625f, 0.4576f, 0.3759f};
    const float rgb[3] = {GetRValue(color) / 255.0f, GetGValue(color) / 255.0f,
                          GetBValue(color) / 255.0f};
    auto channel = [&](int i)
    { return static_cast<int>((skin[i] + (rgb[i] - skin[i]) * share) * 0.8f * 255.0f + 0.5f); };
    return QColor(channel(0), channel(1), channel(2));
}
} // namespace

TEST_F(FormViewTest, ViewClusterColorsIsCheckedAtStartAndHidesAndShowsTheColours)
{
    QAction* item = m_pFrame->FindMenuAction(ID_VIEW_CLUSTER_COLORS);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text(), QStringLiteral("&Cluster Colors"));
    QMenu* view = m_pFrame->FindPopup("&View");
    ASSERT_NE(view, nullptr);
    const QList<QAction*> items = view->actions();
    const qsizetype at = items.indexOf(item);
    ASSERT_GT(at, 0);
    EXPECT_EQ(items[at - 1], m_pFrame->FindMenuAction(ID_VIEW_STATUS_BAR));

    CSelWnd& head = m_pView->m_selWnd;
    m_pFrame->UpdateCommandUI();
    EXPECT_TRUE(item->isEnabled());
    EXPECT_TRUE(item->isCheckable());
    EXPECT_TRUE(item->isChecked());
    EXPECT_TRUE(head.m_bClusterColors);

    item->showStatusText(m_pFrame->GetMainWindow());
    EXPECT_EQ(MessagePane(), CString("Show or hide the clusters' colors on the head"));
    EXPECT_EQ(AfxLoadString(ID_VIEW_CLUSTER_COLORS),
              CString("Show or hide the clusters' colors on the head\nToggle Cluster Colors"));

    item->trigger();
    m_pFrame->UpdateCommandUI();
    EXPECT_FALSE(head.m_bClusterColors);
    EXPECT_FALSE(item->isChecked());
    item->trigger();
    m_pFrame->UpdateCommandUI();
    EXPECT_TRUE(head.m_bClusterColors);
    EXPECT_TRUE(item->isChecked());
}

TEST_F(FormViewTest, ASweepWithoutACurrentClusterSaysOnceHowToGetOne)
{
    CSelWnd& head = m_pView->m_selWnd;
    VELMORA_NEEDS_DISPLAY(head.m_hRC, "no OpenGL context on this display");
    head.Render();
    ASSERT_EQ(head.m_nFaceRects, 2);
    const RECT& r = head.m_faceRects[0];
    const CPoint centre((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    const CPoint background(2, 2);

    // Over the background too: the sweep is what the user does. Only a click makes a
    // cluster current (a keyboard selection does not), so the text asks for a click.
    m_pFrame->SetMessageText("Ready");
    head.OnMouseMove(MK_SHIFT, background);
    EXPECT_EQ(MessagePane(),
              CString("Click a cluster in the list, or make one with New..., to add faces"));
    m_pFrame->SetMessageText("Ready");
    head.OnMouseMove(MK_SHIFT | MK_LBUTTON, centre);
    head.OnMouseMove(MK_SHIFT, centre);
    EXPECT_EQ(MessagePane(), CString("Ready")) << "once a sweep";

    // A move without Shift ends the sweep; the next one says it again.
    head.OnMouseMove(0, centre);
    head.OnMouseMove(MK_SHIFT, centre);
    EXPECT_EQ(MessagePane(), CString(kNoClusterText));

    // With a current cluster the sweep picks and counts, and says nothing else.
    head.OnMouseMove(0, centre);
    Click(Control(IDC_NEW_CLUSTER));
    theApp.SetCurrentCluster(static_cast<Cluster*>(theApp.m_clusters[0]));
    head.OnMouseMove(MK_SHIFT, background);
    EXPECT_EQ(MessagePane(), CString(kNoClusterText)) << "unchanged";
    head.OnMouseMove(MK_SHIFT, centre);
    EXPECT_EQ(MessagePane(), CString("Cluster <New>: 1 face"));
    EXPECT_TRUE(CMessageBoxSeam::Take().empty());
}

TEST_F(FormViewTest, TheHeadShowsEachSweptFaceAtOnceAndANewColourAfterOK)
{
    CSelWnd& head = m_pView->m_selWnd;
    VELMORA_NEEDS_DISPLAY(head.m_hRC, "no OpenGL context on this display");
    head.Render();
    ASSERT_EQ(head.m_nFaceRects, 2);
    auto centre = [&](int f)
    {
        const RECT& r = head.m_faceRects[f];
        return CPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    };
    Click(Control(IDC_NEW_CLUSTER));
    auto* cluster = static_cast<Cluster*>(theApp.m_clusters[0]);
    auto* items = qobject_cast<QListWidget*>(Control(IDC_CLUSTER_LIST));
    ASSERT_NE(items, nullptr);
    const QPoint item = items->visualItemRect(items->item(0)).center();
    auto mouse = [&](std::initializer_list<QEvent::Type> types)
    {
        for (QEvent::Type type : types)
        {
            const bool down = type != QEvent::MouseButtonRelease;
            QMouseEvent event(type, QPointF(item), items->viewport()->mapToGlobal(QPointF(item)),
                              Qt::LeftButton, down ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(items->viewport(), &event);
        }
    };
    // A click makes it current.
    mouse({QEvent::MouseButtonPress, QEvent::MouseButtonRelease});
    ASSERT_EQ(theApp.m_pCurrentCluster, cluster);

    // What the screen shows after the events of now are handled: nothing is raised or
    // exposed here, so only a repaint the program asked for changes the picture.
    auto screenShows = [&](CPoint at, QColor colour)
    {
        PumpFor(80);
        const QColor shown = GrabScreenOf(head.GetNativeWindow()).pixelColor(at.x, at.y);
        return ::testing::AssertionResult(
                   NearColor(shown, colour.red(), colour.green(), colour.blue()))
               << "shows " << shown.name().toStdString() << ", not " << colour.name().toStdString();
    };
    m_pFrame->GetWidget()->raise();
    const QColor skin = FacingTint(0, 0.0f);
    EXPECT_TRUE(screenShows(centre(0), skin));
    head.OnMouseMove(MK_SHIFT, centre(0));
    EXPECT_TRUE(screenShows(centre(0), FacingTint(kNewClusterColor, kCurrentClusterTint)));
    EXPECT_TRUE(screenShows(centre(1), skin));

    // Another colour in the cluster dialog shows once the dialog ends with OK.
    CModalSeam::Queue(
        [](CModalRun& run)
        {
            static_cast<CClusterDlg*>(run.Dialog())->m_color = RGB(0, 120, 255);
            run.Click(IDOK);
        });
    mouse({QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
           QEvent::MouseButtonRelease});
    ASSERT_EQ(CModalSeam::Take().size(), 1u);
    EXPECT_TRUE(screenShows(centre(0), FacingTint(RGB(0, 120, 255), kCurrentClusterTint)));

    // Unchecked, the head is the skin again.
    Command(ID_VIEW_CLUSTER_COLORS);
    EXPECT_TRUE(screenShows(centre(0), skin));
}
