// Face clusters in the form's list: new clusters on top, clicks that make a cluster
// current, the cluster dialog on a double-click (name, colour, picker, swatch), and the
// list's dark grey background.
#include "AnimationTestSupport.h"

#include "ClusterDlg.h"
#include "CommonDialogs.h"
#include "Dc_p.h"
#include "MessageBox.h"
#include "ModalSeam.h"
#include "Resource.h"
#include "VelmoraResources.h"

#include <QDialog>
#include <QListWidget>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
// Creates clusters through the form's list, clicks in the underlying Qt list and compares the rows
// with theApp's model. Dialogs are steered by callbacks queued in CModalSeam; each must be queued
// before the click that opens its dialog, because that click does not return until the dialog has
// ended. List and model run in opposite directions: a new cluster is appended to m_clusters but
// inserted as row 0. The current cluster and the list's static s_pLastCluster are shared state
// that decides what a click does.
class ClusterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ResetModel();
        // Registered before any test can open the cluster dialog, which is built from its
        // template.
        VelmoraRegisterDialogTemplates();
        CModalSeam::Begin();
        BuildForm(m_view);
        m_pList = qobject_cast<QListWidget*>(m_view.m_clusterList.GetWidget());
        ASSERT_NE(m_pList, nullptr);
    }
    void TearDown() override
    {
        EXPECT_TRUE(CModalSeam::TakeErrors().empty());
        // A callback still pending means that a dialog the test expected never opened.
        EXPECT_EQ(CModalSeam::Pending(), 0);
        CModalSeam::End();
        // The rows hold raw Cluster pointers, so the list goes before the clusters do.
        m_view.DestroyWindow();
        ResetModel();
    }

    // Takes a row, not a model index: with two clusters, row 0 is m_clusters[1].
    Cluster* ClusterAt(int item) const
    {
        return reinterpret_cast<Cluster*>(m_view.m_clusterList.GetItemData(item));
    }
    // The result is in viewport coordinates, which is why the clicks are sent to the viewport and
    // not to the list widget itself.
    QPoint ItemCentre(int item) const
    {
        return m_pList->visualItemRect(m_pList->item(item)).center();
    }
    void Click(QPoint at) { QTest::mouseClick(m_pList->viewport(), Qt::LeftButton, {}, at); }
    void DoubleClick(QPoint at) { QTest::mouseDClick(m_pList->viewport(), Qt::LeftButton, {}, at); }

    CVelmoraView m_view;
    QListWidget* m_pList = nullptr;
};

// The swatch's colour as the screen would show it (the device layer over the control).
QColor SwatchColor(CModalRun& run)
{
    QWidget* swatch = run.Dialog()->GetDlgItem(IDC_CLUSTER_SWATCH)->GetWidget();
    QImage image = swatch->grab().toImage();
    // Just beside the centre, clear of the two pixels that the sunken edge and the black frame
    // take on each side.
    return image.pixelColor(image.width() / 2 - 1, image.height() / 2 - 1);
}

TEST_F(ClusterTest, NewClustersGoOnTopUnselectedAndNotCurrent)
{
    CClusterListCtrl& list = m_view.m_clusterList;
    EXPECT_TRUE(list.NewCluster());
    EXPECT_TRUE(list.NewCluster());
    ASSERT_EQ(list.GetItemCount(), 2);
    ASSERT_EQ(theApp.m_clusters.GetSize(), 2);
    auto* first = static_cast<Cluster*>(theApp.m_clusters[0]);
    auto* second = static_cast<Cluster*>(theApp.m_clusters[1]);
    EXPECT_EQ(ClusterAt(0), second) << "the newer cluster stands first";
    EXPECT_EQ(ClusterAt(1), first);
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_EQ(list.GetItemText(i, 0).str(), "<New>");
        EXPECT_EQ(ClusterAt(i)->m_name.str(), "<New>");
        EXPECT_EQ(ClusterAt(i)->m_faces.GetSize(), 0);
    }
    EXPECT_EQ(first->m_color, kNewClusterColor);
    EXPECT_NE(second->m_color, first->m_color) << "two new clusters look alike on the head";
    // The search starts before the first row, so -1 as the result means that no row is selected.
    EXPECT_EQ(list.GetNextItem(-1, LVNI_SELECTED), -1);
    EXPECT_EQ(theApp.m_pCurrentCluster, nullptr);
}

TEST_F(ClusterTest, EachNewClusterTakesThePalettesNextWellSeparatedHue)
{
    // Hue in degrees of a colour.
    auto hue = [](COLORREF c)
    { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)).hueF() * 360.0; };
    // Distance around the colour circle, never more than 180: for 350 and 10 degrees the plain
    // difference is 340, the result 20.
    auto apart = [](double a, double b)
    {
        const double d = std::fabs(a - b);
        return std::min(d, 360.0 - d);
    };
    for (int i = 0; i < kClusterPaletteSize; ++i)
    {
        for (int j = 0; j < i; ++j)
        {
            EXPECT_GE(apart(hue(kClusterPalette[i]), hue(kClusterPalette[j])), 30.0)
                << "entries " << j << " and " << i;
        }
        // Neighbours must lie twice as far apart as other pairs, since they go to clusters made
        // one after the other. Adding the size before the modulo keeps the index from going
        // negative and makes the last entry the neighbour of entry 0.
        EXPECT_GE(apart(hue(kClusterPalette[i]),
                        hue(kClusterPalette[(i + kClusterPaletteSize - 1) % kClusterPaletteSize])),
                  60.0)
            << "entry " << i << " beside the one before it";
    }
    // Made one after another, the clusters take the palette in order and start over.
    CClusterListCtrl& list = m_view.m_clusterList;
    // Two more than the palette holds, so the last two clusters must come round to entries 0 and 1
    // again.
    for (int i = 0; i < kClusterPaletteSize + 2; ++i)
    {
        list.NewCluster();
        EXPECT_EQ(static_cast<Cluster*>(theApp.m_clusters[i])->m_color,
                  kClusterPalette[i % kClusterPaletteSize])
            << "cluster " << i;
    }
}

TEST_F(ClusterTest, ClickMakesTheClickedClusterCurrent)
{
    CClusterListCtrl& list = m_view.m_clusterList;
    list.NewCluster();
    list.NewCluster();
    Cluster* top = ClusterAt(0);
    Cluster* bottom = ClusterAt(1);

    Click(ItemCentre(1));
    EXPECT_EQ(theApp.m_pCurrentCluster, bottom);
    EXPECT_EQ(CClusterListCtrl::s_pLastCluster, bottom);

    // A click on the cluster a click last made current does nothing at all.
    theApp.m_pCurrentCluster = nullptr;
    // With the current cluster cleared by hand, a click that did act would put it back to bottom;
    // the null that remains proves it did nothing. The comparison is with s_pLastCluster, not with
    // the current cluster.
    Click(ItemCentre(1));
    EXPECT_EQ(theApp.m_pCurrentCluster, nullptr);
    // Put back so that the next click is seen to change bottom into top.
    theApp.m_pCurrentCluster = bottom;

    Click(ItemCentre(0));
    EXPECT_EQ(theApp.m_pCurrentCluster, top);
    EXPECT_EQ(CClusterListCtrl::s_pLastCluster, top);

    // Beside every item: nothing selected, the current cluster stays.
    QPoint empty(m_pList->viewport()->width() - 3, m_pList->viewport()->height() - 3);
    // Confirms that the corner is really free; on an item, the click below would test something
    // else.
    ASSERT_EQ(m_pList->itemAt(empty), nullptr);
    Click(empty);
    EXPECT_EQ(list.GetNextItem(-1, LVNI_SELECTED), -1);
    EXPECT_EQ(theApp.m_pCurrentCluster, top);
}

TEST_F(ClusterTest, DoubleClickEditsNameAndColourOnOk)
{
    CClusterListCtrl& list = m_view.m_clusterList;
    list.NewCluster();
    list.NewCluster();
    Cluster* cluster = ClusterAt(1);
    cluster->m_color = RGB(200, 30, 30);
    // A face to lose: the cluster must still have exactly one after the dialog has been accepted.
    cluster->m_faces.Add(7);
    CModalSeam::Queue(
        [](CModalRun& run)
        {
            auto* dlg = static_cast<CClusterDlg*>(run.Dialog());
            EXPECT_EQ(run.GetText(IDC_CLUSTER_NAME).str(), "<New>");
            EXPECT_EQ(run.GetText(IDC_CLUSTER_FACES).str(), "") << "faces are never shown";
            dlg->GetWidget()->grab(); // a paint of the dialog fills the swatch
            EXPECT_EQ(COLORREFFromColor(SwatchColor(run)), RGB(200, 30, 30));

            // The answer to the picker is queued before the button is clicked, because the click
            // opens the picker and comes back only when it has closed.
            run.Nested(
                [](CModalRun& picker)
                {
                    EXPECT_EQ(picker.ColorDialog()->GetColor(), kClusterPickerInitialColor);
                    EXPECT_EQ(picker.ColorDialog()->GetParentWnd(), nullptr);
                    picker.ChooseColor(RGB(0, 180, 60));
                });
            run.Click(IDC_CLUSTER_CHANGE_COLOR);
            // So far the new colour is only in the dialog; the cluster takes it on OK, as the
            // cancelled run in the next test shows.
            EXPECT_EQ(dlg->m_color, RGB(0, 180, 60));
            // Invalidated: the next paint, without any asking, shows the new colour.
            EXPECT_TRUE(
                PumpUntil([&] { return COLORREFFromColor(SwatchColor(run)) == RGB(0, 180, 60); }));
            run.SetText(IDC_CLUSTER_NAME, "Left brow");
            run.Click(IDOK);
        });
    DoubleClick(ItemCentre(1));
    // Two modal runs were recorded, the cluster dialog and the colour picker inside it.
    EXPECT_EQ(CModalSeam::Take().size(), 2u);
    EXPECT_EQ(list.GetItemText(1, 0).str(), "Left brow");
    EXPECT_EQ(cluster->m_name.str(), "Left brow");
    EXPECT_EQ(cluster->m_color, RGB(0, 180, 60));
    EXPECT_EQ(cluster->m_faces.GetSize(), 1);
    EXPECT_EQ(ClusterAt(0)->m_name.str(), "<New>");
}

TEST_F(ClusterTest, CancelAndAnEmptyNameAndNoItem)
{
    CClusterListCtrl& list = m_view.m_clusterList;
    list.NewCluster();
    Cluster* cluster = ClusterAt(0);

    // A colour picked and then the dialog cancelled: nothing changes.
    CModalSeam::Queue(
        [](CModalRun& run)
        {
            run.Nested([](CModalRun& picker) { picker.ChooseColor(RGB(1, 2, 3)); });
            run.Click(IDC_CLUSTER_CHANGE_COLOR);
            run.SetText(IDC_CLUSTER_NAME, "discarded");
            run.Click(IDCANCEL);
        });
    DoubleClick(ItemCentre(0));
    EXPECT_EQ(cluster->m_name.str(), "<New>");
    // The picked colour went no further than the dialog's own m_color and was dropped along with
    // the typed name.
    EXPECT_EQ(cluster->m_color, kNewClusterColor);
    EXPECT_EQ(list.GetItemText(0, 0).str(), "<New>");

    // Cancel in the picker keeps the dialog's colour; an empty name is accepted.
    CModalSeam::Queue(
        [](CModalRun& run)
        {
            run.Nested([](CModalRun& picker) { picker.End(IDCANCEL); });
            run.Click(IDC_CLUSTER_CHANGE_COLOR);
            EXPECT_EQ(static_cast<CClusterDlg*>(run.Dialog())->m_color, kNewClusterColor);
            run.SetText(IDC_CLUSTER_NAME, "");
            // Return accepts the dialog just as a click on OK does.
            run.PressKey(Qt::Key_Return);
        });
    DoubleClick(ItemCentre(0));
    EXPECT_EQ(cluster->m_name.str(), "");
    EXPECT_EQ(list.GetItemText(0, 0).str(), "");
    EXPECT_EQ(cluster->m_color, kNewClusterColor);
    // Discards the runs recorded so far; otherwise the final check for no dialog would find those
    // of the two double-clicks above.
    CModalSeam::Take();

    // Beside the items no cluster is selected: no dialog.
    QPoint empty(m_pList->viewport()->width() - 3, m_pList->viewport()->height() - 3);
    DoubleClick(empty);
    EXPECT_TRUE(CModalSeam::Take().empty());
}

TEST_F(ClusterTest, EveryPaintSetsTheDarkGreyBackground)
{
    m_view.m_clusterList.NewCluster();
    // White is set first, so a dark background after the grab can only come from the paint. Both
    // the pixel and the stored colour are checked.
    m_view.m_clusterList.SetBkColor(RGB(255, 255, 255));
    QImage image = m_pList->grab().toImage();
    // The grab covers the whole list widget with its border, so the viewport's corner is mapped
    // into that widget's coordinates.
    QPoint corner = m_pList->viewport()->mapTo(
        m_pList, QPoint(m_pList->viewport()->width() - 3, m_pList->viewport()->height() - 3));
    EXPECT_EQ(COLORREFFromColor(image.pixelColor(corner)), kClusterListBkColor);
    EXPECT_EQ(m_view.m_clusterList.GetBkColor(), kClusterListBkColor);
}

TEST_F(ClusterTest, TheSwatchIsFilledInsideItsBlackFrameAndSunkenEdge)
{
    CClusterDlg dlg;
    dlg.m_color = RGB(200, 30, 30);
    // Only queued here; the callback runs inside DoModal at the end of the test, while dlg is
    // still alive.
    CModalSeam::Queue(
        [&dlg](CModalRun& run)
        {
            dlg.GetWidget()->grab(); // a paint of the dialog fills the swatch
            QWidget* swatch = dlg.GetDlgItem(IDC_CLUSTER_SWATCH)->GetWidget();
            const QImage image = swatch->grab().toImage();
            const int w = image.width();
            const int h = image.height();
            // Two border pixels on each side leave at least two for the filling, so the points at
            // 2 and w - 3 both fall inside it.
            ASSERT_GE(w, 6);
            ASSERT_GE(h, 6);
            const QPalette palette = swatch->palette();
            // From the outside in: pixel 0 is the sunken edge, dark at the top and left and light
            // at the bottom right; pixel 1 is the black frame; the filling starts at pixel 2.
            EXPECT_EQ(image.pixel(0, 0), palette.color(QPalette::Dark).rgb());
            EXPECT_EQ(image.pixel(w / 2, 0), palette.color(QPalette::Dark).rgb());
            EXPECT_EQ(image.pixel(0, h / 2), palette.color(QPalette::Dark).rgb());
            EXPECT_EQ(image.pixel(w - 1, h - 1), palette.color(QPalette::Light).rgb());
            for (QPoint p : {QPoint(1, h / 2), QPoint(w / 2, 1), QPoint(w - 2, h / 2),
                             QPoint(w / 2, h - 2), QPoint(1, 1), QPoint(w - 2, h - 2)})
            {
                EXPECT_EQ(image.pixel(p), QColor(Qt::black).rgb()) << p.x() << ", " << p.y();
            }
            for (QPoint p : {QPoint(2, 2), QPoint(w - 3, h - 3), QPoint(w / 2, h / 2)})
            {
                EXPECT_EQ(COLORREFFromColor(image.pixelColor(p)), RGB(200, 30, 30))
                    << p.x() << ", " << p.y();
            }
            run.Click(IDCANCEL);
        });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
}

TEST_F(ClusterTest, SwatchPaintingSettles)
{
    // The swatch is drawn from the dialog's paint; showing it must not start a stream of
    // paints of the dialog.
    class CCountingDlg : public CClusterDlg
    {
    public:
        // Counts each paint and then hands on to the real one, which draws the swatch; without
        // that call there would be no loop to detect.
        void OnPaint() override
        {
            ++m_nPaints;
            CClusterDlg::OnPaint();
        }
        int m_nPaints = 0;
    };
    CCountingDlg dlg;
    dlg.m_color = RGB(10, 20, 200);
    CModalSeam::Queue(
        [&dlg](CModalRun& run)
        {
            EXPECT_TRUE(PumpUntil([&] { return dlg.m_nPaints > 0; }));
            // Paints that belong to showing the dialog get 100 ms to finish before the count is
            // noted. After that, one stray paint in 300 ms is tolerated, while a paint that
            // triggers the next would give many.
            PumpFor(100);
            int settled = dlg.m_nPaints;
            PumpFor(300);
            EXPECT_LE(dlg.m_nPaints - settled, 1);
            // Read last, because grabbing the swatch can itself cause painting and would disturb
            // the count.
            EXPECT_EQ(COLORREFFromColor(SwatchColor(run)), RGB(10, 20, 200));
            run.Click(IDCANCEL);
        });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
}
} // namespace
