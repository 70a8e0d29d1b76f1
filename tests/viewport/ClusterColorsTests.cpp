// The clusters' colours on the head, read back from the frame: where a cluster's faces
// are drawn after deformation, in both modes; the current cluster standing out; the
// newest cluster winning a shared face; no tint through the head; and the frame left
// exactly as it was when there is nothing to show.
#include "GLTestSupport.h"
#include "HeadViewFixture.h"
#include "ViewTestSupport.h"

#include "BlendShape.h"
#include "CObjReader.h"
#include "Cluster.h"
#include "ClusterColors.h"
#include "MessageBox.h"

#include <gtest/gtest.h>

#include <GL/glu.h>

#include <string>

namespace
{
constexpr int kWidth = 400;
constexpr int kHeight = 300;

class ClusterColorsTest : public CHeadViewFixture<>
{
protected:
    ClusterColorsTest() : CHeadViewFixture(kWidth, kHeight) {}

    // theApp owns the cluster.
    Cluster* AddCluster(COLORREF color, const std::vector<DWORD>& faces)
    {
        auto* cluster = new Cluster;
        cluster->m_name = CString("c");
        cluster->m_color = color;
        for (DWORD f : faces)
        {
            cluster->m_faces.Add(f);
        }
        theApp.AddCluster(cluster);
        return cluster;
    }

    void SetMode(bool lit)
    {
        if (lit)
        {
            m_wnd.SetLit();
        }
        else
        {
            m_wnd.SetUnlit();
        }
    }

    // The frame Render draws; the window is not shown, so the back buffer keeps it.
    QImage Picture()
    {
        m_wnd.Render();
        QImage image(kWidth, kHeight, QImage::Format_RGBA8888);
        glReadBuffer(GL_BACK);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, image.bits());
        return image;
    }

    // Window coordinates (y upwards) of a point of the mesh, with the last frame's camera.
    QPoint Project(double x, double y, double z) const
    {
        double wx, wy, wz;
        gluProject(x, y, z, m_wnd.m_modelview, m_wnd.m_projection, m_wnd.m_viewport, &wx, &wy, &wz);
        return QPoint(static_cast<int>(wx), static_cast<int>(wy));
    }

};

int DifferingPixels(const QImage& a, const QImage& b)
{
    int count = 0;
    for (int y = 0; y < a.height(); ++y)
    {
        for (int x = 0; x < a.width(); ++x)
        {
            count += a.pixel(x, y) != b.pixel(x, y) ? 1 : 0;
        }
    }
    return count;
}

// A face lit from behind only, facing the viewer, shows its material times 0.8 (0.2 of
// the global ambient and 0.3 of each light's).
QColor FacingColor(float r, float g, float b)
{
    auto channel = [](float c) { return static_cast<int>(c * 0.8f * 255.0f + 0.5f); };
    return QColor(channel(r), channel(g), channel(b));
}

QColor TintColor(COLORREF color, float share)
{
    const float skin[3] = {0.625f, 0.4576f, 0.3759f};
    const float rgb[3] = {GetRValue(color) / 255.0f, GetGValue(color) / 255.0f,
                          GetBValue(color) / 255.0f};
    return FacingColor(skin[0] + (rgb[0] - skin[0]) * share, skin[1] + (rgb[1] - skin[1]) * share,
                       skin[2] + (rgb[2] - skin[2]) * share);
}

bool Near(QColor c, QColor expected, int tolerance = 3)
{
    return NearColor(c, expected.red(), expected.green(), expected.blue(), tolerance);
}

std::string Name(QColor c)
{
    return c.name().toStdString();
}

// The sample head as theApp's head, with "jaw open" at 0.7.
void LoadSampleHeadWithAShape()
{
    CObjReader reader;
    reader.Load((std::string(VELMORA_SOURCE_DIR) + "/assets/head.obj").c_str());
    theApp.m_pHeadMesh = reader.Detach();
    EXPECT_NE(theApp.m_pHeadMesh, nullptr);
    theApp.m_pHeadMesh->Center();
    CObjReader shapeReader;
    shapeReader.Load((std::string(VELMORA_SOURCE_DIR) + "/assets/jaw_open.obj").c_str());
    auto* shape = new BlendShape;
    shape->m_pTargetMesh = shapeReader.Detach();
    EXPECT_EQ(theApp.AddBlendShape(shape), 0);
    theApp.m_blendWeights[0] = 0.7f;
}
} // namespace

TEST_F(ClusterColorsTest, WithNothingToShowTheFrameIsTheFrameWithoutClusters)
{
    LoadSampleHeadWithAShape();
    CMesh& head = *theApp.m_pHeadMesh;
    m_wnd.SetMesh(&head);
    g_rotation = CVector3(10.0f, -25.0f, 0.0f);
    const DWORD nFaces = static_cast<DWORD>(head.m_nFaces);
    struct Row
    {
        const char* name;
        std::function<void()> make;
        bool changes;
    };
    const Row rows[] = {
        {"clusters without faces",
         [&]
         {
             AddCluster(RGB(255, 0, 0), {});
             theApp.SetCurrentCluster(AddCluster(RGB(0, 0, 255), {}));
         },
         false},
        {"faces that are not in the head",
         [&] {
             AddCluster(RGB(255, 0, 0), {nFaces, nFaces + 7, 0xFFFFFFFFu});
         },
         false},
        {"a hole in the cluster list", [&] { theApp.m_clusters.Add(nullptr); }, false},
        {"Cluster Colors unchecked",
         [&]
         {
             std::vector<DWORD> faces;
             for (DWORD f = 0; f < nFaces; f += 2)
             {
                 faces.push_back(f);
             }
             theApp.SetCurrentCluster(AddCluster(RGB(255, 0, 0), faces));
             m_wnd.m_bClusterColors = FALSE;
         },
         false},
        {"a cluster with faces shows",
         [&] {
             AddCluster(RGB(255, 0, 0), {0, 100, 2000, 9000});
         },
         true},
    };
    for (bool lit : {true, false})
    {
        SCOPED_TRACE(lit ? "lit" : "wireframe");
        SetMode(lit);
        theApp.m_clusters.RemoveAll();
        const QImage without = Picture();
        for (const Row& row : rows)
        {
            SCOPED_TRACE(row.name);
            row.make();
            const int differing = DifferingPixels(Picture(), without);
            if (row.changes)
            {
                EXPECT_GT(differing, 0);
            }
            else
            {
                EXPECT_EQ(differing, 0);
            }
            // The pass puts back what it set: the next frame without it is the same again.
            for (int i = 0; i < theApp.m_clusters.GetSize(); ++i)
            {
                delete static_cast<Cluster*>(theApp.m_clusters.GetAt(i));
            }
            theApp.m_clusters.RemoveAll();
            theApp.m_pCurrentCluster = nullptr;
            m_wnd.m_bClusterColors = TRUE;
            EXPECT_EQ(DifferingPixels(Picture(), without), 0) << "after the pass";
        }
    }
}

TEST_F(ClusterColorsTest, EveryFaceOfACoveringClusterShowsItsTintAndNoSkinIsLeft)
{
    // Drawn again with the corners and depths of the frame, the tint covers each face
    // exactly: where the head shows, no pixel keeps the frame's colour.
    LoadSampleHeadWithAShape();
    CMesh& head = *theApp.m_pHeadMesh;
    m_wnd.SetMesh(&head);
    g_rotation = CVector3(-10.0f, 30.0f, 0.0f);
    for (bool lit : {true, false})
    {
        SCOPED_TRACE(lit ? "lit" : "wireframe");
        SetMode(lit);
        theApp.m_clusters.RemoveAll();
        const QImage without = Picture();
        std::vector<DWORD> all;
        for (DWORD f = 0; f < static_cast<DWORD>(head.m_nFaces); ++f)
        {
            all.push_back(f);
        }
        AddCluster(RGB(40, 200, 255), all);
        const QImage with = Picture();
        int head = 0;
        int untinted = 0;
        const QRgb background = without.pixel(0, 0);
        for (int y = 0; y < kHeight; ++y)
        {
            for (int x = 0; x < kWidth; ++x)
            {
                if (without.pixel(x, y) != background)
                {
                    ++head;
                    untinted += with.pixel(x, y) == without.pixel(x, y) ? 1 : 0;
                }
            }
        }
        EXPECT_GT(head, 1000);
        EXPECT_EQ(untinted, 0) << "of " << head << " pixels of the head";
        delete static_cast<Cluster*>(theApp.m_clusters.GetAt(0));
        theApp.m_clusters.RemoveAll();
    }
}

TEST_F(ClusterColorsTest, ClusterFacesShowTheirColourWhereTheBlendShapesPutThem)
{
    // Face 0, left, and face 1, right, face the viewer at z = 0.5; face 2 lies behind them
    // at z = -0.5, seen between them. The box is centred, so SetMesh moves nothing. The
    // blend shape lifts face 0 by 1 unit.
    auto mesh = BuildMesh({{-3, -1, 0.5f},
                           {-1, -1, 0.5f},
                           {-1, 1, 0.5f},
                           {-3, 1, 0.5f},
                           {1, -1, 0.5f},
                           {3, -1, 0.5f},
                           {3, 1, 0.5f},
                           {1, 1, 0.5f},
                           {-2, -0.5f, -0.5f},
                           {2, -0.5f, -0.5f},
                           {2, 0.5f, -0.5f},
                           {-2, 0.5f, -0.5f}},
                          {{{0, 1, 2, 3}, {0, 0, 0, 0}},
                           {{4, 5, 6, 7}, {0, 0, 0, 0}},
                           {{8, 9, 10, 11}, {0, 0, 0, 0}}},
                          {{0, 0, 1}});
    std::vector<CVector3> lift(12);
    for (int v = 0; v < 4; ++v)
    {
        lift[static_cast<size_t>(v)] = CVector3(0.0f, 2.0f, 0.0f);
    }
    theApp.m_blendVertexDeltas[0] = lift.data();
    theApp.m_blendVertexCounts[0] = 12;
    theApp.m_blendWeights[0] = 0.5f;
    m_wnd.SetMesh(mesh.get());
    g_translation.z = -40.0f;
    const COLORREF red = RGB(255, 0, 0);
    const COLORREF blue = RGB(0, 0, 255);
    Cluster* older = AddCluster(red, {0, 2, 0});
    AddCluster(blue, {2}); // the face behind, in both clusters

    // Lit.
    QImage image = Picture();
    auto at = [&](double x, double y, double z)
    {
        const QPoint p = Project(x, y, z);
        return image.pixelColor(p.x(), p.y());
    };
    const QColor skin = FacingColor(0.625f, 0.4576f, 0.3759f);
    EXPECT_TRUE(Near(at(-2.0, 1.7, 0.5), TintColor(red, kClusterTint)))
        << "face 0 where the shape put it: " << Name(at(-2.0, 1.7, 0.5));
    EXPECT_TRUE(Near(at(-2.0, -0.8, 0.5), image.pixelColor(0, 0), 1))
        << "not where it was: " << Name(at(-2.0, -0.8, 0.5));
    EXPECT_TRUE(Near(at(0.0, 0.0, -0.5), TintColor(blue, kClusterTint)))
        << "the newer cluster's colour: " << Name(at(0.0, 0.0, -0.5));
    EXPECT_TRUE(Near(at(1.5, 0.0, 0.5), skin))
        << "face 2 behind face 1 shows no tint: " << Name(at(1.5, 0.0, 0.5));

    // The current cluster stands out with a stronger tint.
    theApp.SetCurrentCluster(older);
    image = Picture();
    EXPECT_TRUE(Near(at(-2.0, 1.7, 0.5), TintColor(red, kCurrentClusterTint)))
        << Name(at(-2.0, 1.7, 0.5));
    EXPECT_TRUE(Near(at(0.0, 0.0, -0.5), TintColor(blue, kClusterTint)));

    // Wireframe: the edges in the cluster's colour, the current cluster's twice as wide.
    SetMode(false);
    auto columnsOf = [&](QColor colour, double x, double y)
    {
        const QPoint p = Project(x, y, 0.5);
        int count = 0;
        for (int dx = -4; dx <= 4; ++dx)
        {
            count += Near(image.pixelColor(p.x() + dx, p.y()), colour, 2) ? 1 : 0;
        }
        return count;
    };
    for (bool current : {true, false})
    {
        SCOPED_TRACE(current ? "current" : "not current");
        theApp.SetCurrentCluster(current ? older : nullptr);
        image = Picture();
        // The left edge of face 0, lifted, and the right edge of face 1.
        EXPECT_EQ(columnsOf(QColor(255, 0, 0), -3.0, 1.5), current ? 2 : 1);
        EXPECT_EQ(columnsOf(QColor(255, 0, 0), -3.0, -0.8), 0) << "not where it was";
        EXPECT_EQ(columnsOf(QColor(255, 255, 255), 3.0, 0.0), 1);
    }
}
