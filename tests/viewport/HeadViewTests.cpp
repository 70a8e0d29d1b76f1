// The head view: the camera gestures and their commit, attaching and centring a mesh,
// the drawing modes, where deformed corners are drawn (OpenGL feedback), and the lit and
// wireframe pictures.
#include "GLTestSupport.h"
#include "HeadViewFixture.h"
#include "ViewTestSupport.h"

#include "BlendDeform.h"
#include "Cluster.h"
#include "Dc.h"
#include "MessageBox.h"
#include "SelWnd.h"

#include <QMouseEvent>
#include <QProcess>
#include <gtest/gtest.h>

#include <GL/glu.h>

#include <cmath>
#include <limits>
#include <string>

namespace
{
class CCountingSelWnd : public CSelWnd
{
public:
    void Render() override
    {
        ++m_nRenders;
        CSelWnd::Render();
    }
    int m_nRenders = 0;
};

class HeadViewTest : public CHeadViewFixture<CCountingSelWnd>
{
protected:
    HeadViewTest() : CHeadViewFixture() {}

    void CreateHidden()
    {
        ASSERT_TRUE(
            m_wnd.Create(nullptr, "Sel window", WS_CHILD, RECT{0, 0, 320, 240}, nullptr, 157));
    }
    void CreateShown(int width = 320, int height = 240)
    {
        ASSERT_TRUE(m_frame.CreateFrame(width, height));
        ASSERT_TRUE(m_wnd.Create(nullptr, "Sel window", WS_CHILD | WS_VISIBLE,
                                 RECT{0, 0, width, height}, &m_frame, 157));
        ASSERT_TRUE(PumpUntil([&] { return m_wnd.GetNativeWindow()->isExposed(); }));
        ASSERT_TRUE(PumpUntil([&] { return m_wnd.m_nRenders > 0; }));
        PumpFor(50);
    }
    // Whether a paint follows within a short while.
    bool Repaints()
    {
        int before = m_wnd.m_nRenders;
        return PumpUntil([&] { return m_wnd.m_nRenders > before; }, 300);
    }
    void Settle() { PumpFor(60); }

    CHostFrame m_frame;
};

void ExpectVector(const CVector3& v, float x, float y, float z, float tolerance = 1e-5f)
{
    EXPECT_NEAR(v.x, x, tolerance);
    EXPECT_NEAR(v.y, y, tolerance);
    EXPECT_NEAR(v.z, z, tolerance);
}

// A 2 x 2 square facing the viewer, normals towards the viewer.
std::unique_ptr<CMesh> FacingSquare(float z = 0.0f)
{
    return BuildMesh({{-1, -1, z}, {1, -1, z}, {1, 1, z}, {-1, 1, z}},
                     {{{0, 1, 2, 3}, {0, 0, 0, 0}}}, {{0, 0, 1}});
}
} // namespace

TEST_F(HeadViewTest, CameraGesturesFollowTheTable)
{
    // Hidden, so that no expose from other windows on the screen adds a paint of its own:
    // every paint counted is one an invalidation asked for.
    CreateHidden();
    struct Row
    {
        const char* name;
        UINT flags;
        int x, y; // moved to, from (100, 100)
        CVector3 rotation;
        CVector3 translation;
        bool viewChanged;
        bool remembers;
        bool repaints;
    };
    const Row rows[] = {
        {"rotate", MK_CONTROL | MK_LBUTTON, 110, 104, {2.0f, 5.0f, 0}, {}, true, true, true},
        {"pan", MK_CONTROL | MK_RBUTTON, 120, 110, {}, {1.0f, -0.5f, 0}, true, true, true},
        {"zoom",
         MK_CONTROL | MK_LBUTTON | MK_RBUTTON,
         110,
         150,
         {},
         {0, 0, 3.0f},
         true,
         true,
         true},
        {"zoom with the middle button too",
         MK_CONTROL | MK_LBUTTON | MK_RBUTTON | MK_MBUTTON,
         90,
         100,
         {},
         {0, 0, -3.0f},
         true,
         true,
         true},
        {"middle button alone", MK_CONTROL | MK_MBUTTON, 130, 70, {}, {}, false, true, true},
        {"Ctrl without a button", MK_CONTROL, 130, 70, {}, {}, false, true, true},
        {"left button without Ctrl", MK_LBUTTON, 130, 70, {}, {}, false, false, false},
        {"Shift picks only", MK_SHIFT | MK_LBUTTON, 130, 70, {}, {}, false, false, true},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        ResetCamera();
        g_viewChanged = false;
        g_lastMouseX = 100;
        g_lastMouseY = 100;
        Settle();
        int before = m_wnd.m_nRenders;
        m_wnd.OnMouseMove(row.flags, CPoint(row.x, row.y));
        ExpectVector(g_dragRotation, row.rotation.x, row.rotation.y, 0.0f);
        ExpectVector(g_dragTranslation, row.translation.x, row.translation.y, row.translation.z);
        ExpectVector(g_rotation, 0, 0, 0);
        ExpectVector(g_translation, 0, 0, -80.0f);
        EXPECT_EQ(g_viewChanged, row.viewChanged);
        EXPECT_EQ(g_lastMouseX, row.remembers ? row.x : 100);
        EXPECT_EQ(g_lastMouseY, row.remembers ? row.y : 100);
        PumpFor(80);
        EXPECT_EQ(m_wnd.m_nRenders > before, row.repaints);
    }

    // Moves add up, each measured from the last one.
    ResetCamera();
    g_lastMouseX = 100;
    g_lastMouseY = 100;
    m_wnd.OnMouseMove(MK_CONTROL | MK_LBUTTON, CPoint(102, 100));
    m_wnd.OnMouseMove(MK_CONTROL | MK_LBUTTON, CPoint(106, 98));
    ExpectVector(g_dragRotation, -1.0f, 3.0f, 0.0f);
}

TEST_F(HeadViewTest, GestureStepsAreSummedInDoublePrecision)
{
    // Each row's member and step round differently when the product and the sum are
    // taken in single precision: the result is the double sum stored in single.
    CreateHidden();
    struct Row
    {
        const char* name;
        UINT flags;
        int dx, dy;
        float* member;
        float factor;
    };
    const Row rows[] = {
        {"zoom", MK_CONTROL | MK_LBUTTON | MK_RBUTTON, 9, 0, &g_dragTranslation.z, 0.3f},
        {"pan x", MK_CONTROL | MK_RBUTTON, 7, 0, &g_dragTranslation.x, 0.05f},
        {"pan y", MK_CONTROL | MK_RBUTTON, 0, 3, &g_dragTranslation.y, -0.05f},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        ResetCamera();
        *row.member = 0.1f;
        g_lastMouseX = 100;
        g_lastMouseY = 100;
        const int step = row.dx != 0 ? row.dx : row.dy;
        const float single = 0.1f + static_cast<float>(step) * row.factor;
        const auto expected = static_cast<float>(0.1 + step * static_cast<double>(row.factor));
        ASSERT_NE(single, expected) << "the row must tell the two apart";
        m_wnd.OnMouseMove(row.flags, CPoint(100 + row.dx, 100 + row.dy));
        EXPECT_EQ(*row.member, expected);
    }
}

TEST_F(HeadViewTest, GesturesMeasureFromTheLastRememberedPosition)
{
    CreateHidden();
    m_wnd.OnLButtonDown(MK_LBUTTON, CPoint(50, 50));
    EXPECT_EQ(g_lastMouseX, 50);
    m_wnd.OnRButtonDown(MK_RBUTTON, CPoint(200, 200)); // not remembered
    EXPECT_EQ(g_lastMouseX, 50);
    m_wnd.OnMouseMove(MK_CONTROL | MK_RBUTTON, CPoint(60, 40));
    ExpectVector(g_dragTranslation, 0.5f, 0.5f, 0.0f);

    m_wnd.OnMButtonDown(MK_MBUTTON, CPoint(10, 20));
    EXPECT_EQ(g_lastMouseX, 10);
    EXPECT_EQ(g_lastMouseY, 20);

    // Moves without Ctrl do not update the position the next gesture measures from.
    m_wnd.OnMouseMove(MK_LBUTTON, CPoint(300, 300));
    m_wnd.OnMouseMove(MK_CONTROL | MK_LBUTTON, CPoint(12, 20));
    ExpectVector(g_dragRotation, 0.0f, 1.0f, 0.0f);
}

TEST_F(HeadViewTest, ReleasingLeftOrRightCommitsTheDrag)
{
    CreateHidden();
    for (bool left : {true, false})
    {
        SCOPED_TRACE(left ? "left" : "right");
        ResetCamera();
        g_rotation = CVector3(10.0f, 20.0f, 30.0f);
        g_translation = CVector3(1.0f, 2.0f, -50.0f);
        g_dragRotation = CVector3(2.0f, 5.0f, 1.0f);
        g_dragTranslation = CVector3(0.5f, -0.5f, 3.0f);
        g_viewChanged = false;
        Settle();
        if (left)
        {
            m_wnd.OnLButtonUp(0, CPoint(5, 5));
        }
        else
        {
            m_wnd.OnRButtonUp(MK_SHIFT, CPoint(5, 5));
        }
        ExpectVector(g_rotation, 12.0f, 25.0f, 31.0f);
        ExpectVector(g_dragRotation, 0, 0, 0);
        ExpectVector(g_translation, 1.5f, 1.5f, -47.0f);
        ExpectVector(g_dragTranslation, 0, 0, 0);
        EXPECT_FALSE(g_viewChanged) << "the drawn camera is the same";
        EXPECT_TRUE(Repaints());
    }
    // The middle button does not commit.
    g_dragRotation = CVector3(1.0f, 0.0f, 0.0f);
    m_wnd.OnMButtonUp(0, CPoint(5, 5));
    ExpectVector(g_dragRotation, 1.0f, 0.0f, 0.0f);
}

TEST_F(HeadViewTest, MouseEventsOnTheSurfaceReachTheGestures)
{
    CreateShown();
    QWindow* surface = m_wnd.GetNativeWindow();
    auto send = [&](QEvent::Type type, QPoint p, Qt::MouseButton button, Qt::MouseButtons buttons,
                    Qt::KeyboardModifiers mods)
    {
        QMouseEvent e(type, QPointF(p), surface->mapToGlobal(QPointF(p)), button, buttons, mods);
        QCoreApplication::sendEvent(surface, &e);
    };
    send(QEvent::MouseButtonPress, {100, 100}, Qt::LeftButton, Qt::LeftButton, Qt::ControlModifier);
    send(QEvent::MouseMove, {110, 104}, Qt::NoButton, Qt::LeftButton, Qt::ControlModifier);
    ExpectVector(g_dragRotation, 2.0f, 5.0f, 0.0f);
    send(QEvent::MouseButtonRelease, {110, 104}, Qt::LeftButton, Qt::NoButton, Qt::ControlModifier);
    ExpectVector(g_rotation, 2.0f, 5.0f, 0.0f);
    ExpectVector(g_dragRotation, 0, 0, 0);
}

TEST_F(HeadViewTest, ADragThatLeavesTheViewKeepsTheMouseUntilTheButtonIsUp)
{
    // Real pointer and key events from the X server (xdotool), so that what is tested is
    // the grab the window gets while a button is held, not events sent to it.
    CreateShown();
    auto mesh = FacingSquare();
    m_wnd.SetMesh(mesh.get());
    // The square straddles the right edge: its rectangle reaches past the view.
    g_translation = CVector3(3.0f, 0.0f, -30.0f);
    m_wnd.Invalidate();
    ASSERT_TRUE(Repaints());
    ASSERT_GT(m_wnd.m_faceRects[0].right, 330);
    ASSERT_LT(m_wnd.m_faceRects[0].left, 290);

    // Where the pointer can go past the edge on any screen of 1024 x 768.
    m_frame.MoveWindow(20, 20, 320, 240);
    ASSERT_TRUE(
        PumpUntil([&] { return m_wnd.GetNativeWindow()->mapToGlobal(QPoint(0, 0)).x() < 100; }));
    const QPoint origin = m_wnd.GetNativeWindow()->mapToGlobal(QPoint(0, 0));
    auto xdo = [](const QStringList& args) { return QProcess::execute("xdotool", args) == 0; };
    auto moveTo = [&](int x, int y)
    {
        return xdo({"mousemove", "--sync", QString::number(origin.x() + x),
                    QString::number(origin.y() + y)});
    };
    struct CRelease
    {
        std::function<bool(const QStringList&)> m_xdo;
        ~CRelease()
        {
            m_xdo({"mouseup", "1"});
            m_xdo({"keyup", "ctrl", "shift"});
        }
    } release{xdo};
    ASSERT_TRUE(moveTo(100, 120)) << "xdotool is needed (scripts/lib.sh installs it)";
    PumpFor(50);

    // Ctrl and the left button: the moves past the right edge go on turning the head,
    // and the release out there commits.
    ASSERT_TRUE(xdo({"keydown", "ctrl"}));
    ASSERT_TRUE(xdo({"mousedown", "1"}));
    ASSERT_TRUE(PumpUntil([] { return g_lastMouseX == 100; }));
    ASSERT_TRUE(moveTo(200, 120));
    ASSERT_TRUE(moveTo(420, 130));
    EXPECT_TRUE(PumpUntil([] { return g_dragRotation.y == 160.0f; }))
        << "turned by " << g_dragRotation.y;
    EXPECT_EQ(g_dragRotation.x, 5.0f);
    ASSERT_TRUE(xdo({"mouseup", "1"}));
    EXPECT_TRUE(PumpUntil([] { return g_rotation.y == 160.0f; })) << "committed " << g_rotation.y;
    ExpectVector(g_dragRotation, 0, 0, 0);
    ASSERT_TRUE(xdo({"keyup", "ctrl"}));
    ResetCamera();
    g_translation = CVector3(3.0f, 0.0f, -30.0f);
    m_wnd.Invalidate();
    ASSERT_TRUE(Repaints());

    // Shift and the left button from the background: past the edge, over the part of
    // the square's rectangle that lies outside, nothing is picked; back inside, the
    // square is.
    Cluster cluster;
    theApp.m_pCurrentCluster = &cluster;
    ASSERT_TRUE(moveTo(100, 120));
    ASSERT_TRUE(xdo({"keydown", "shift"}));
    ASSERT_TRUE(xdo({"mousedown", "1"}));
    ASSERT_TRUE(moveTo(330, 120));
    ASSERT_TRUE(moveTo(335, 125));
    PumpFor(150);
    EXPECT_EQ(cluster.m_faces.GetSize(), 0);
    ASSERT_TRUE(moveTo(300, 120));
    EXPECT_TRUE(PumpUntil([&] { return cluster.m_faces.GetSize() == 1; }));
    ASSERT_TRUE(xdo({"mouseup", "1"}));
    ASSERT_TRUE(xdo({"keyup", "shift"}));
    PumpFor(50);
    theApp.m_pCurrentCluster = nullptr;
}

TEST_F(HeadViewTest, SetMeshCentresTheMeshAndSetsTheDistance)
{
    CreateHidden();
    auto mesh = BuildMesh({{0, -4, 0}, {2, 6, 1}, {1, 0, 3}}, {{{0, 1, 2}, {}}});
    g_translation = CVector3(3.0f, 4.0f, -10.0f);
    g_rotation = CVector3(5.0f, 6.0f, 0.0f);
    g_dragTranslation = CVector3(1.0f, 0.0f, 0.0f);
    g_viewChanged = false;
    m_wnd.SetMesh(mesh.get());
    EXPECT_EQ(m_wnd.m_pMesh, mesh.get());
    ExpectVector(g_translation, 3.0f, 4.0f, -75.0f);
    ExpectVector(g_rotation, 5.0f, 6.0f, 0.0f);
    ExpectVector(g_dragTranslation, 1.0f, 0.0f, 0.0f);
    EXPECT_TRUE(g_viewChanged);
    CVector3 min, max;
    ASSERT_TRUE(mesh->GetBoundingBox(min, max));
    ExpectVector(min, -1.0f, -5.0f, -1.5f);
    ExpectVector(max, 1.0f, 5.0f, 1.5f);

    // CenterView resets the committed camera and does not move the mesh again.
    g_translation = CVector3(7.0f, 8.0f, -20.0f);
    g_rotation = CVector3(30.0f, 40.0f, 50.0f);
    g_dragRotation = CVector3(1.0f, 1.0f, 0.0f);
    g_viewChanged = false;
    m_wnd.CenterView();
    ExpectVector(g_translation, 0.0f, 0.0f, -75.0f);
    ExpectVector(g_rotation, 0.0f, 0.0f, 0.0f);
    ExpectVector(g_dragRotation, 1.0f, 1.0f, 0.0f);
    EXPECT_TRUE(g_viewChanged);
    ASSERT_TRUE(mesh->GetBoundingBox(min, max));
    ExpectVector(min, -1.0f, -5.0f, -1.5f);

    // A mesh without faces puts the camera at distance 0; null detaches.
    auto empty = BuildMesh({{0, 0, 0}}, {});
    m_wnd.SetMesh(empty.get());
    EXPECT_EQ(g_translation.z, 0.0f);
    g_translation = CVector3(0.0f, 0.0f, -33.0f);
    g_viewChanged = false;
    m_wnd.SetMesh(nullptr);
    EXPECT_EQ(m_wnd.m_pMesh, nullptr);
    EXPECT_EQ(g_translation.z, -33.0f);
    EXPECT_FALSE(g_viewChanged);
    m_wnd.CenterView();
    EXPECT_EQ(g_translation.z, -33.0f) << "no mesh: nothing to centre on";
}

TEST_F(HeadViewTest, NaNAndOverlongCoordinatesLeaveTheCameraFiniteAndTheHeadDrawn)
{
    CreateHidden();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The box ignores the NaN vertex: the distance is the other vertices' (-75, as for a
    // box from y -4 to 6), and the square facing the viewer is still drawn, lit and as a
    // wireframe, around a triangle with the NaN corner.
    auto mesh = BuildMesh({{-2, -4, 0}, {2, -4, 0}, {2, 6, 0}, {-2, 6, 0}, {nan, nan, nan}},
                          {{{0, 1, 2, 3}, {0, 0, 0, 0}}, {{0, 4, 2}, {0, 0, 0}}}, {{0, 0, 1}});
    m_wnd.SetMesh(mesh.get());
    EXPECT_EQ(g_translation.z, -75.0f);
    m_wnd.CenterView();
    EXPECT_EQ(g_translation.z, -75.0f);
    m_wnd.Render();
    EXPECT_EQ(m_wnd.m_nFaceRects, 2);
    EXPECT_TRUE(NearColor(ReadBackPixel(160, 120), 128, 93, 77)) << "the square, lit";
    EXPECT_EQ(m_wnd.m_faceRects[1].right, m_wnd.m_faceRects[0].right)
        << "the triangle's finite corners";
    m_wnd.SetUnlit();
    m_wnd.Render();
    m_wnd.SetLit();

    // A box taller than the float range: the farthest finite distance, never an infinity
    // that would make every projected corner NaN.
    const float huge = 3.0e38f;
    auto tall = BuildMesh({{0, -huge, 0}, {1, huge, 0}, {0, 0, 1}}, {{{0, 1, 2}, {}}});
    m_wnd.SetMesh(tall.get());
    EXPECT_TRUE(std::isfinite(g_translation.z));
    EXPECT_EQ(g_translation.z, -std::numeric_limits<float>::max());
    m_wnd.CenterView();
    EXPECT_EQ(g_translation.z, -std::numeric_limits<float>::max());
    m_wnd.Render();
    for (double m : m_wnd.m_modelview)
    {
        EXPECT_FALSE(std::isnan(m));
    }
}

TEST_F(HeadViewTest, DrawingModesSwitchTheWholeState)
{
    CreateHidden();
    auto expectLit = [&](bool lit)
    {
        EXPECT_EQ(m_wnd.m_bLit, lit ? 1 : 0);
        EXPECT_EQ(glIsEnabled(GL_LIGHTING), lit ? GL_TRUE : GL_FALSE);
        EXPECT_EQ(glIsEnabled(GL_DEPTH_TEST), lit ? GL_TRUE : GL_FALSE);
        GLint mode[2] = {0, 0};
        glGetIntegerv(GL_POLYGON_MODE, mode);
        EXPECT_EQ(mode[0], lit ? GL_FILL : GL_LINE);
        EXPECT_EQ(mode[1], lit ? GL_FILL : GL_LINE);
        if (lit)
        {
            EXPECT_TRUE(glIsEnabled(GL_LIGHT0));
            EXPECT_TRUE(glIsEnabled(GL_LIGHT1));
            GLint func = 0;
            glGetIntegerv(GL_DEPTH_FUNC, &func);
            EXPECT_EQ(func, GL_LEQUAL);
            GLfloat v[4];
            glGetLightfv(GL_LIGHT1, GL_AMBIENT, v);
            EXPECT_FLOAT_EQ(v[0], 0.3f);
            glGetLightfv(GL_LIGHT0, GL_DIFFUSE, v);
            EXPECT_FLOAT_EQ(v[1], 0.7f);
            glGetLightfv(GL_LIGHT0, GL_POSITION, v);
            EXPECT_FLOAT_EQ(v[0], -500.0f);
            EXPECT_FLOAT_EQ(v[3], 0.0f);
        }
    };
    expectLit(true);
    GLfloat clear[4];
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    EXPECT_FLOAT_EQ(clear[0], 0.3f);
    EXPECT_FLOAT_EQ(clear[3], 0.0f);
    m_wnd.SetUnlit();
    expectLit(false);
    m_wnd.SetLit();
    expectLit(true);
    m_wnd.SetUnlit();
    m_wnd.SetUnlit();
    m_wnd.SetLit();
    expectLit(true);

    // InitGL's own projection: far plane 1000, on the identity.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    m_wnd.InitGL(300, 150);
    GLdouble m[16];
    glGetDoublev(GL_PROJECTION_MATRIX, m);
    const double f = 1.0 / std::tan(5.0 * M_PI / 180.0);
    EXPECT_NEAR(m[0], f / 2.0, 1e-5);
    EXPECT_NEAR(m[10], -1001.0 / 999.0, 1e-6);
    EXPECT_NEAR(m[14], -2000.0 / 999.0, 1e-6);
}

TEST_F(HeadViewTest, RenderAppliesTheCameraAndRefreshesRectanglesOnlyAfterAChange)
{
    CreateHidden();
    // Without a mesh: the background only, the view stays marked changed.
    m_wnd.Render();
    EXPECT_TRUE(g_viewChanged);
    EXPECT_EQ(m_wnd.m_nFaceRects, 0);

    auto mesh = FacingSquare();
    m_wnd.SetMesh(mesh.get());
    g_translation = CVector3(1.0f, 0.0f, -15.0f);
    g_dragTranslation = CVector3(0.5f, 0.25f, -1.0f);
    g_rotation = CVector3(20.0f, 0.0f, 0.0f);
    g_dragRotation = CVector3(10.0f, 45.0f, 0.0f);
    m_wnd.Render();
    EXPECT_FALSE(g_viewChanged);
    EXPECT_EQ(m_wnd.m_nFaceRects, 1);

    // The captured modelview is translate, then rotate about X by 30, then about Y by 45.
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glTranslatef(1.5f, 0.25f, -16.0f);
    glRotatef(30.0f, 1, 0, 0);
    glRotatef(45.0f, 0, 1, 0);
    GLdouble expected[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, expected);
    glPopMatrix();
    for (int i = 0; i < 16; ++i)
    {
        EXPECT_NEAR(m_wnd.m_modelview[i], expected[i], 1e-6) << i;
    }
    GLdouble now[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, now);
    EXPECT_EQ(now[12], 0.0);
    EXPECT_EQ(now[0], 1.0) << "the modelview is the identity outside Render";
    EXPECT_EQ(m_wnd.m_viewport[2], 320);
    EXPECT_EQ(m_wnd.m_viewport[3], 240);

    // A plain repaint keeps the rectangles; a camera change recomputes them.
    m_wnd.m_faceRects[0] = RECT{1, 2, 3, 4};
    m_wnd.Render();
    EXPECT_EQ(m_wnd.m_faceRects[0].right, 3);
    g_viewChanged = true;
    m_wnd.Render();
    EXPECT_NE(m_wnd.m_faceRects[0].right, 3);
}

TEST(BlendDeformTest, SumsInDoublePrecisionInSlotOrderAndStopsAtTheFirstNullSlot)
{
    theApp.ResetModel();
    CVector3 d0[1] = {CVector3(0.5f, 2.0f, 0.0f)};
    CVector3 d1[1] = {CVector3(std::ldexp(1.0f, -25), 0.0f, 0.0f)};
    CVector3 d2[1] = {CVector3(std::ldexp(1.0f, -25), 0.0f, 0.0f)};
    CVector3* deltas[3] = {d0, d1, d2};
    for (int k = 0; k < 3; ++k)
    {
        theApp.m_blendVertexDeltas[k] = deltas[k];
        theApp.m_blendWeights[k] = 1.0f;
        theApp.m_blendVertexCounts[k] = 1;
    }
    CBlendSlots active;
    GatherBlendSlots(active);
    ASSERT_EQ(active.m_nSlots, 3);
    // 0.5 + 2^-25 + 2^-25 in single precision would stay 0.5.
    CVector3 p = DeformVertex(active, CVector3(0.0f, 1.0f, 0.0f), 0);
    EXPECT_EQ(p.x, 0.5f + std::ldexp(1.0f, -24));
    EXPECT_EQ(p.y, 3.0f);

    // A null slot ends the list, whatever follows it.
    theApp.m_blendVertexDeltas[1] = nullptr;
    GatherBlendSlots(active);
    EXPECT_EQ(active.m_nSlots, 1);

    // All 64 active filled: every one is read, none beyond.
    static CVector3 unit[kBlendSlots][1];
    for (int k = 0; k < kBlendSlots; ++k)
    {
        unit[k][0] = CVector3(1.0f, 0.0f, 0.0f);
        theApp.m_blendVertexDeltas[k] = unit[k];
        theApp.m_blendWeights[k] = 0.5f;
        theApp.m_blendVertexCounts[k] = 1;
    }
    GatherBlendSlots(active);
    EXPECT_EQ(active.m_nSlots, kBlendSlots);
    EXPECT_EQ(DeformVertex(active, CVector3(), 0).x, 32.0f);
    theApp.ResetModel();
}

TEST_F(HeadViewTest, DeformedCornersAreDrawnWhereTheBlendSumPutsThem)
{
    CreateHidden();
    // Vertices 0..4, all faces share them; deltas are given per slot.
    const std::vector<CVector3> vertices = {
        {1, 2, 3}, {-1, 0, 0}, {0, -1, 0}, {2, -2, 1}, {-3, 1, -1}};
    CVector3 slot0[5] = {{2, 0, -4}, {1, 1, 1}, {0, 0, 0}, {0, 2, 0}, {4, 4, 4}};
    CVector3 slot1[5] = {{0, 4, 0}, {0, 0, 2}, {-2, 0, 0}, {1, 0, 0}, {4, 4, 4}};
    CVector3 shortSlot[2] = {{1, 1, 1}, {1, 1, 1}}; // a head of the old topology had 2 vertices

    struct Row
    {
        const char* name;
        std::vector<int> corners;
        CVector3* deltas[2];
        int counts[2];
        float weights[2];
        std::vector<CVector3> expected;
        bool unlit;
    };
    const Row rows[] = {
        {"triangle, slot 0 at half weight, slot 1 null",
         {0, 1, 2},
         {slot0, nullptr},
         {5, 0},
         {0.5f, 1.0f},
         {{2, 2, 1}, {-0.5f, 0.5f, 0.5f}, {0, -1, 0}},
         false},
        {"quad, two active",
         {0, 1, 2, 3},
         {slot0, slot1},
         {5, 5},
         {0.5f, 0.25f},
         {{2, 3, 1}, {-0.5f, 0.5f, 1.0f}, {-0.5f, -1, 0}, {2.25f, -1, 1}},
         false},
        {"slot 0 null ends the list",
         {0, 1, 2},
         {nullptr, slot1},
         {0, 5},
         {1.0f, 1.0f},
         {{1, 2, 3}, {-1, 0, 0}, {0, -1, 0}},
         false},
        {"deltas shorter than the head move only the vertices they cover",
         {0, 1, 2, 3},
         {shortSlot, slot1},
         {2, 5},
         {1.0f, 1.0f},
         {{2, 7, 4}, {0, 1, 3}, {-2, -1, 0}, {3, -2, 1}},
         false},
        {"pentagon is drawn undeformed",
         {0, 1, 2, 3, 4},
         {slot0, slot1},
         {5, 5},
         {1.0f, 1.0f},
         {{1, 2, 3}, {-1, 0, 0}, {0, -1, 0}, {2, -2, 1}, {-3, 1, -1}},
         false},
        {"wireframe deforms the same",
         {0, 1, 2},
         {slot0, nullptr},
         {5, 0},
         {0.5f, 1.0f},
         {{2, 2, 1}, {-0.5f, 0.5f, 0.5f}, {0, -1, 0}},
         true},
        {"point", {0}, {slot0, nullptr}, {5, 0}, {1.0f, 0.0f}, {}, false},
        {"segment", {0, 1}, {slot0, nullptr}, {5, 0}, {1.0f, 0.0f}, {}, false},
        {"no corners", {}, {slot0, nullptr}, {5, 0}, {1.0f, 0.0f}, {}, false},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        theApp.ResetModel();
        for (int k = 0; k < 2; ++k)
        {
            theApp.m_blendVertexDeltas[k] = row.deltas[k];
            theApp.m_blendVertexCounts[k] = row.counts[k];
            theApp.m_blendWeights[k] = row.weights[k];
        }
        auto mesh = BuildMesh(vertices, {{row.corners, {}}});
        if (row.unlit)
        {
            m_wnd.SetUnlit();
        }
        else
        {
            m_wnd.SetLit();
        }
        UseFeedbackView();
        std::vector<CVector3> drawn = FeedbackVertices([&] { mesh->DrawFace(0); });
        if (row.expected.empty())
        {
            EXPECT_TRUE(drawn.empty());
            continue;
        }
        // Feedback may split a face into triangles or edges: every drawn vertex is one of
        // the expected corners, and every corner is drawn.
        for (const CVector3& d : drawn)
        {
            bool known = false;
            for (const CVector3& e : row.expected)
            {
                known = known || (std::fabs(d.x - e.x) < 1e-4f && std::fabs(d.y - e.y) < 1e-4f &&
                                  std::fabs(d.z - e.z) < 1e-4f);
            }
            EXPECT_TRUE(known) << d.x << "," << d.y << "," << d.z;
        }
        for (const CVector3& e : row.expected)
        {
            bool seen = false;
            for (const CVector3& d : drawn)
            {
                seen = seen || (std::fabs(d.x - e.x) < 1e-4f && std::fabs(d.y - e.y) < 1e-4f &&
                                std::fabs(d.z - e.z) < 1e-4f);
            }
            EXPECT_TRUE(seen) << e.x << "," << e.y << "," << e.z;
        }
    }
}

TEST_F(HeadViewTest, CornersOutsideTheMeshAreNeverRead)
{
    CreateHidden();
    auto mesh = BuildMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}},
                          {{{0, 1, 2}, {0, 0, 0}}, {{0, 1, 2}, {0, 0, 0}}}, {{0, 0, 1}});
    mesh->m_faceVertices[1][2] = 7; // out of range: that face is not drawn
    mesh->m_faceNormals[0][1] = -3; // the face is drawn without its normals
    UseFeedbackView();
    std::vector<CVector3> drawn = FeedbackVertices([&] { mesh->DrawUnlit(); });
    EXPECT_EQ(drawn.size(), 3u) << "face 0 only";
}

TEST_F(HeadViewTest, LitAndWireframePictures)
{
    // Not shown: never swapped, so the back buffer keeps each frame for reading.
    CreateHidden();
    // Left: facing the viewer (ambient only: the lights shine from behind). Right: the
    // normal points at light 1, which adds its full diffuse colour.
    const float lx = 500.0f / 543.139f, ly = 150.0f / 543.139f, lz = -150.0f / 543.139f;
    auto mesh = BuildMesh({{-2, -1, 0}, {0, -1, 0}, {0, 1, 0}, {-2, 1, 0}, {2, -1, 0}, {2, 1, 0}},
                          {{{0, 1, 2, 3}, {0, 0, 0, 0}}, {{1, 4, 5, 2}, {1, 1, 1, 1}}},
                          {{0, 0, 1}, {lx, ly, lz}});
    m_wnd.SetMesh(mesh.get());
    g_translation.z = -30.0f;
    m_wnd.Render();
    auto probe = [&](double x, double y, double z)
    {
        double wx, wy, wz;
        gluProject(x, y, z, m_wnd.m_modelview, m_wnd.m_projection, m_wnd.m_viewport, &wx, &wy, &wz);
        return ReadBackPixel(static_cast<int>(wx), static_cast<int>(wy));
    };
    // Skin (0.625, 0.4576, 0.3759) times 0.2 global + 2 x 0.3 light ambient.
    QColor facing = probe(-1.0, 0.0, 0.0);
    EXPECT_TRUE(NearColor(facing, 128, 93, 77)) << facing.name().toStdString();
    // Plus 0.7 diffuse from light 1.
    QColor lit = probe(1.0, 0.0, 0.0);
    EXPECT_TRUE(NearColor(lit, 239, 175, 144)) << lit.name().toStdString();
    QColor background = ReadBackPixel(300, 20);
    EXPECT_TRUE(NearColor(background, 77, 77, 77, 1)) << background.name().toStdString();

    m_wnd.SetUnlit();
    m_wnd.Render();
    EXPECT_TRUE(NearColor(probe(-1.0, 0.0, 0.0), 77, 77, 77, 1)) << "inside: background";
    // Somewhere within a pixel of the left edge's middle the line is white.
    double wx, wy, wz;
    gluProject(-2.0, 0.0, 0.0, m_wnd.m_modelview, m_wnd.m_projection, m_wnd.m_viewport, &wx, &wy,
               &wz);
    bool white = false;
    for (int dx = -1; dx <= 1; ++dx)
    {
        QColor c = ReadBackPixel(static_cast<int>(wx) + dx, static_cast<int>(wy));
        white = white || NearColor(c, 255, 255, 255, 2);
    }
    EXPECT_TRUE(white);
}

TEST_F(HeadViewTest, PaintShowsTheHeadWithTheOverlayBoxOnScreen)
{
    CreateShown();
    auto mesh = FacingSquare();
    m_wnd.SetMesh(mesh.get());
    QImage shot;
    EXPECT_TRUE(ScreenShows(
        m_frame, m_wnd,
        [](const QImage& image)
        {
            return NearColor(image.pixelColor(60, 17), 51, 51, 51, 0) &&
                   NearColor(image.pixelColor(160, 120), 128, 93, 77) &&
                   NearColor(image.pixelColor(300, 220), 77, 77, 77, 1);
        },
        &shot));
    EXPECT_TRUE(NearColor(shot.pixelColor(60, 17), 51, 51, 51, 0)) << "overlay box";
    EXPECT_TRUE(NearColor(shot.pixelColor(160, 120), 128, 93, 77)) << "head";
    EXPECT_TRUE(NearColor(shot.pixelColor(300, 220), 77, 77, 77, 1)) << "background";
}
