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
#include "FrameBatch.h"
#include "MessageBox.h"

#include <gtest/gtest.h>

#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr int kWidth = 400;
constexpr int kHeight = 300;

class ClusterColorsTest : public CHeadViewFixture<>
{
protected:
    ClusterColorsTest() : CHeadViewFixture(kWidth, kHeight) {}
    void TearDown() override
    {
        FrameBatch().RefuseArrays(false);
        FrameBatch().SetFacesPerPart(CFrameBatch::kFacesPerPart);
        CHeadViewFixture::TearDown();
    }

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

    // Everything OpenGL's feedback mode returns for one Render: every vertex the frame
    // sends, in order, with its window position and lit colour.
    std::vector<GLfloat> Feedback()
    {
        wglMakeCurrent(m_wnd.m_hDC, m_wnd.m_hRC);
        std::vector<GLfloat> buffer(1 << 22);
        glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), GL_3D_COLOR, buffer.data());
        glRenderMode(GL_FEEDBACK);
        m_wnd.Render();
        const int count = glRenderMode(GL_RENDER);
        EXPECT_GE(count, 0) << "the feedback buffer overflowed";
        buffer.resize(static_cast<size_t>(std::max(count, 0)));
        return buffer;
    }

    // The frame as the colours were drawn before the frame left the cluster faces out:
    // every face in the frame, then every cluster face again over it, where the depth
    // test finds that very face.
    QImage PictureDrawingClusterFacesTwice()
    {
        wglMakeCurrent(m_wnd.m_hDC, m_wnd.m_hRC);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glPushMatrix();
        glLightfv(GL_LIGHT0, GL_POSITION, m_wnd.m_light0Position);
        glLightfv(GL_LIGHT1, GL_POSITION, m_wnd.m_light1Position);
        glTranslatef(g_translation.x, g_translation.y, g_translation.z);
        glRotatef(g_rotation.x, 1.0f, 0.0f, 0.0f);
        glRotatef(g_rotation.y, 0.0f, 1.0f, 0.0f);
        if (m_wnd.m_bLit)
        {
            m_wnd.m_pMesh->DrawLit();
        }
        else
        {
            m_wnd.m_pMesh->DrawUnlit();
        }
        EXPECT_FALSE(FrameBatch().HeldBack(*m_wnd.m_pMesh));
        DrawClusterColors(*m_wnd.m_pMesh, m_wnd.m_bLit == 1);
        FrameBatch().EndFrame();
        glPopMatrix();
        glFlush();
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
        const std::vector<GLfloat> sentWithout = Feedback();
        ASSERT_FALSE(sentWithout.empty());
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
                EXPECT_TRUE(Feedback() == sentWithout) << "what the frame sends";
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

namespace
{
// A sheet of 15 x 10 cells over the view, rippled so that faces hide parts of others when
// it is turned: cells cut into two triangles (one with normals of their own, one without),
// quads (half of them without normals, taking the one sent last), and two neighbouring
// cells joined into a hexagon.
std::unique_ptr<CMesh> MixedSheet()
{
    constexpr int kColumns = 15;
    constexpr int kRows = 10;
    std::vector<CVector3> vertices;
    std::vector<CVector3> normals;
    for (int y = 0; y <= kRows; ++y)
    {
        for (int x = 0; x <= kColumns; ++x)
        {
            const float z = 1.5f * std::sin(0.9f * static_cast<float>(x)) *
                            std::cos(0.7f * static_cast<float>(y));
            vertices.emplace_back(-7.5f + static_cast<float>(x), -5.0f + static_cast<float>(y), z);
            const float nx = 0.3f * std::cos(0.9f * static_cast<float>(x));
            const float ny = 0.2f * std::sin(0.7f * static_cast<float>(y));
            normals.emplace_back(nx, ny, std::sqrt(1.0f - nx * nx - ny * ny));
        }
    }
    auto at = [](int x, int y) { return y * (kColumns + 1) + x; };
    std::vector<CTestFace> faces;
    for (int y = 0; y < kRows; ++y)
    {
        for (int x = 0; x < kColumns; ++x)
        {
            const int a = at(x, y), b = at(x + 1, y), c = at(x + 1, y + 1), d = at(x, y + 1);
            switch ((x + 2 * y) % 5)
            {
            case 0:
                faces.push_back({{a, b, c}, {a, b, c}});
                faces.push_back({{a, c, d}, {}});
                break;
            case 1:
                faces.push_back({{a, b, c, d}, {a, b, c, d}});
                break;
            case 2:
                faces.push_back({{a, b, c, d}, {}});
                break;
            case 3:
                if (x + 1 < kColumns)
                {
                    const int e = at(x + 2, y), g = at(x + 2, y + 1);
                    faces.push_back({{a, b, e, g, c, d}, (y % 2) ? std::vector<int>{} :
                                                                   std::vector<int>{a, b, e, g, c, d}});
                    ++x;
                    break;
                }
                [[fallthrough]];
            default:
                faces.push_back({{a, b, c}, {d, a, b}});
                faces.push_back({{a, c, d}, {a, c, d}});
                break;
            }
        }
    }
    return BuildMesh(vertices, faces, normals);
}
} // namespace

TEST_F(ClusterColorsTest, ClusterFacesDrawnOnceGiveThePictureOfFacesDrawnTwice)
{
    // The frame leaves the cluster faces out and draws them once after it; the picture
    // is the one of drawing them again over the whole frame, and the one of the frame
    // drawn face by face when the arrays cannot be had, in either mode, wherever the
    // clusters lie, with every kind of face, and with the frame built in parts.
    struct Head
    {
        const char* name;
        std::function<CMesh*()> load;
        // Drawn again face by face, a cluster face without normals takes the normal of
        // the cluster face before it rather than the frame's: the same faces show their
        // colours, shaded a little differently.
        bool sameShadingFaceByFace;
    };
    std::unique_ptr<CMesh> sheet;
    const Head heads[] = {
        {"the sample head with a blend shape",
         [&]
         {
             LoadSampleHeadWithAShape();
             return theApp.m_pHeadMesh;
         },
         true},
        {"a sheet of every kind of face",
         [&]
         {
             sheet = MixedSheet();
             return sheet.get();
         },
         false},
    };
    struct Layout
    {
        const char* name;
        std::function<std::vector<std::vector<DWORD>>(DWORD)> clusters; // of a mesh of n faces
    };
    const Layout layouts[] = {
        {"three patches",
         [](DWORD n)
         {
             std::vector<std::vector<DWORD>> clusters(3);
             for (DWORD f = 0; f < n; ++f)
             {
                 const DWORD at = f * 10 / n;
                 if (at == 1 || at == 4 || at == 7)
                 {
                     clusters[at / 3].push_back(f);
                 }
             }
             return clusters;
         }},
        {"scattered: cluster k holds the faces f with f mod 21 = 7k",
         [](DWORD n)
         {
             std::vector<std::vector<DWORD>> clusters(3);
             for (DWORD f = 0; f < n; ++f)
             {
                 if (f % 7 == 0)
                 {
                     clusters[f % 21 / 7].push_back(f);
                 }
             }
             return clusters;
         }},
        {"overlapping clusters, every face in one",
         [](DWORD n)
         {
             std::vector<std::vector<DWORD>> clusters(2);
             for (DWORD f = 0; f < n; ++f)
             {
                 clusters[0].push_back(f);
                 if (f % 3 == 0)
                 {
                     clusters[1].push_back(f);
                 }
             }
             return clusters;
         }},
    };
    const COLORREF colours[] = {RGB(255, 64, 64), RGB(64, 220, 120), RGB(80, 120, 255)};
    for (const Head& headRow : heads)
    {
        SCOPED_TRACE(headRow.name);
        CMesh* mesh = headRow.load();
        ASSERT_NE(mesh, nullptr);
        m_wnd.SetMesh(mesh);
        g_rotation = CVector3(25.0f, -35.0f, 0.0f);
        if (mesh == sheet.get())
        {
            g_translation = CVector3(0.0f, 0.0f, -160.0f);
        }
        for (const Layout& layout : layouts)
        {
            SCOPED_TRACE(layout.name);
            theApp.m_clusters.RemoveAll();
            theApp.m_pCurrentCluster = nullptr;
            const auto clusters = layout.clusters(static_cast<DWORD>(mesh->m_nFaces));
            for (size_t k = 0; k < clusters.size(); ++k)
            {
                Cluster* cluster = AddCluster(colours[k], clusters[k]);
                if (k == 1)
                {
                    theApp.SetCurrentCluster(cluster);
                }
            }
            for (bool lit : {true, false})
            {
                SCOPED_TRACE(lit ? "lit" : "wireframe");
                SetMode(lit);
                m_wnd.m_bClusterColors = FALSE;
                const QImage without = Picture();
                m_wnd.m_bClusterColors = TRUE;
                const QImage once = Picture();
                EXPECT_GT(DifferingPixels(once, without), 100) << "the colours show";
                EXPECT_EQ(DifferingPixels(once, PictureDrawingClusterFacesTwice()), 0);
                FrameBatch().SetFacesPerPart(7);
                EXPECT_EQ(DifferingPixels(Picture(), once), 0) << "built in parts";
                FrameBatch().SetFacesPerPart(CFrameBatch::kFacesPerPart);
                FrameBatch().RefuseArrays(true);
                const QImage faceByFace = Picture();
                FrameBatch().RefuseArrays(false);
                if (headRow.sameShadingFaceByFace || !lit)
                {
                    EXPECT_EQ(DifferingPixels(faceByFace, once), 0) << "face by face";
                }
                else
                {
                    EXPECT_EQ(DifferingPixels(faceByFace, without), DifferingPixels(once, without))
                        << "face by face, the same pixels coloured";
                }
            }
            for (int i = 0; i < theApp.m_clusters.GetSize(); ++i)
            {
                delete static_cast<Cluster*>(theApp.m_clusters.GetAt(i));
            }
            theApp.m_clusters.RemoveAll();
            theApp.m_pCurrentCluster = nullptr;
        }
        m_wnd.SetMesh(nullptr);
        ResetCamera();
    }
}
