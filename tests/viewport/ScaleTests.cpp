// The head view on a scaled display. CTest runs this suite once per scale with
// QT_SCALE_FACTOR set (1, 1.5 and 2); every case first checks that the window really has
// that scale. The framebuffer has the device pixels, the client area the logical ones:
// the picture must cover the whole framebuffer, the face picked must be the face drawn
// under the pointer's device pixel, and a drag must turn the head as far per logical
// pixel as at scale 1.
#include "GLTestSupport.h"
#include "HeadViewFixture.h"
#include "ViewTestSupport.h"

#include "Cluster.h"
#include "MessageBox.h"
#include "SelWnd.h"

#include <QMouseEvent>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

namespace
{
constexpr int kWidth = 240;  // logical client size of the view
constexpr int kHeight = 183; // 274.5 device pixels at 1.5, which Qt rounds to 275

double ExpectedScale()
{
    const char* factor = std::getenv("QT_SCALE_FACTOR");
    return factor && *factor ? std::atof(factor) : 1.0;
}

int Device(int length)
{
    return static_cast<int>(std::lround(length * ExpectedScale()));
}

// A grid of columns x rows quads facing the viewer, filling x0..x1 by y0..y1 at z = 0.
std::unique_ptr<CMesh> Grid(int columns, int rows, float x0, float y0, float x1, float y1)
{
    std::vector<CVector3> vertices;
    std::vector<CTestFace> faces;
    for (int j = 0; j <= rows; ++j)
    {
        for (int i = 0; i <= columns; ++i)
        {
            vertices.emplace_back(
                x0 + (x1 - x0) * static_cast<float>(i) / static_cast<float>(columns),
                y0 + (y1 - y0) * static_cast<float>(j) / static_cast<float>(rows), 0.0f);
        }
    }
    for (int j = 0; j < rows; ++j)
    {
        for (int i = 0; i < columns; ++i)
        {
            const int a = j * (columns + 1) + i;
            faces.push_back({{a, a + 1, a + columns + 2, a + columns + 1}, {0, 0, 0, 0}});
        }
    }
    return BuildMesh(vertices, faces, {{0, 0, 1}});
}

class ScaledViewTest : public CHeadViewFixture<>
{
protected:
    // Hidden: never swapped, so the back buffer keeps each frame for reading, and no
    // other window on the screen can cover it.
    ScaledViewTest() : CHeadViewFixture(kWidth, kHeight) {}
    void SetUp() override
    {
        CHeadViewFixture::SetUp();
        if (HasFatalFailure())
        {
            return;
        }
        ASSERT_DOUBLE_EQ(m_wnd.GetDevicePixelRatio(), ExpectedScale())
            << "the suite runs at the scale QT_SCALE_FACTOR names";
        theApp.m_pCurrentCluster = &m_cluster;
    }

    // A mouse event on the view's surface at a position in logical pixels, which may
    // fall between them, as Qt reports a device pixel on a scaled display.
    void Send(QEvent::Type type, QPointF position, Qt::MouseButton button, Qt::MouseButtons buttons,
              Qt::KeyboardModifiers modifiers)
    {
        QWindow* surface = m_wnd.GetNativeWindow();
        QMouseEvent event(type, position, surface->mapToGlobal(position), button, buttons,
                          modifiers);
        QCoreApplication::sendEvent(surface, &event);
    }
    // A Shift move to the device pixel (x, y).
    void ShiftMoveToDevicePixel(int x, int y, Qt::MouseButtons buttons = Qt::NoButton)
    {
        const double ratio = ExpectedScale();
        Send(QEvent::MouseMove, QPointF(x / ratio, y / ratio), Qt::NoButton, buttons,
             Qt::ShiftModifier);
    }

    Cluster m_cluster;
};
} // namespace

TEST_F(ScaledViewTest, ThePictureCoversTheWholeClientAreaInDevicePixels)
{
    // A square larger than what the camera sees: the head view's skin everywhere.
    auto mesh = Grid(1, 1, -50, -50, 50, 50);
    m_wnd.SetMesh(mesh.get());
    g_translation.z = -30.0f;
    m_wnd.Render();

    const int w = Device(kWidth);
    const int h = Device(kHeight);
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[0], 0);
    EXPECT_EQ(viewport[1], 0);
    EXPECT_EQ(viewport[2], w);
    EXPECT_EQ(viewport[3], h);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(m_wnd.m_viewport[i], viewport[i]) << "the captured viewport, entry " << i;
    }
    // The projection's aspect is the framebuffer's.
    EXPECT_NEAR(m_wnd.m_projection[5] / m_wnd.m_projection[0], static_cast<double>(w) / h, 1e-6);

    const struct
    {
        const char* name;
        int x, y; // window coordinates, y upwards
    } probes[] = {
        {"lower left", 1, 1},          {"lower right", w - 2, 1}, {"upper left", 1, h - 2},
        {"upper right", w - 2, h - 2}, {"centre", w / 2, h / 2},
    };
    for (const auto& probe : probes)
    {
        QColor c = ReadBackPixel(probe.x, probe.y);
        EXPECT_TRUE(NearColor(c, 128, 93, 77))
            << probe.name << " at " << probe.x << "," << probe.y << ": " << c.name().toStdString();
    }

    // The overlay box, logical rows 5 to 29, lies over the same device rows as the
    // logical ones: the layer is placed from the top of the whole framebuffer.
    m_wnd.OnPaint();
    const double ratio = ExpectedScale();
    const int x = Device(60);
    int first = -1;
    int last = -1;
    for (int row = 0; row < h; ++row)
    {
        if (NearColor(ReadBackPixel(x, h - 1 - row), 51, 51, 51, 0))
        {
            first = first < 0 ? row : first;
            last = row;
        }
    }
    // A device row that an edge halves may go either way.
    EXPECT_NEAR(first, 5 * ratio, 0.5);
    EXPECT_NEAR(last + 1, 30 * ratio, 0.5);
}

TEST_F(ScaledViewTest, TheFacePickedIsTheFaceDrawnUnderThePointer)
{
    // 12 x 8 cells over most of the view (the camera at 30 sees y -2.62..2.62).
    const int columns = 12;
    const int rows = 8;
    auto mesh = Grid(columns, rows, -3.0f, -2.4f, 3.0f, 2.4f);
    m_wnd.SetMesh(mesh.get());
    g_translation = CVector3(0.13f, -0.07f, -30.0f);
    m_wnd.Render();

    // What is drawn where: each face in a colour of its own, through the matrices and
    // the viewport the frame was drawn with.
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_DITHER);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadMatrixd(m_wnd.m_projection);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadMatrixd(m_wnd.m_modelview);
    for (int f = 0; f < mesh->m_nFaces; ++f)
    {
        glColor3ub(static_cast<GLubyte>(f + 1), 0, 0);
        glBegin(GL_QUADS);
        for (int c = 0; c < 4; ++c)
        {
            const CVector3 v = mesh->GetFaceVertex(f, c);
            glVertex3f(v.x, v.y, v.z);
        }
        glEnd();
    }
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopAttrib();

    const int w = Device(kWidth);
    const int h = Device(kHeight);
    std::vector<unsigned char> pixels(static_cast<size_t>(w) * h * 4);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    // The face drawn at device pixel (x, y), y downwards; -1 for the background.
    auto drawn = [&](int x, int y)
    {
        if (x < 0 || y < 0 || x >= w || y >= h)
        {
            return -1;
        }
        return pixels[(static_cast<size_t>(h - 1 - y) * w + x) * 4] - 1;
    };

    // Every third device pixel each way (odd ones included), where the same face is drawn
    // two pixels around it: away from the edges, where rasterising and the rectangles'
    // truncation may tell a pixel to either neighbour.
    int probed = 0;
    int backgrounds = 0;
    for (int y = 0; y < h; y += 3)
    {
        for (int x = 0; x < w; x += 3)
        {
            const int face = drawn(x, y);
            bool inside = true;
            for (int d = -2; d <= 2 && inside; ++d)
            {
                inside = drawn(x + d, y - 2) == face && drawn(x + d, y + 2) == face &&
                         drawn(x - 2, y + d) == face && drawn(x + 2, y + d) == face;
            }
            if (!inside)
            {
                continue;
            }
            m_cluster.m_faces.RemoveAll();
            ShiftMoveToDevicePixel(x, y);
            if (face < 0)
            {
                ++backgrounds;
                EXPECT_EQ(m_cluster.m_faces.GetSize(), 0) << "background at " << x << "," << y;
                continue;
            }
            ++probed;
            ASSERT_EQ(m_cluster.m_faces.GetSize(), 1) << "face " << face << " at " << x << "," << y;
            EXPECT_EQ(static_cast<int>(m_cluster.m_faces.GetAt(0)), face)
                << "at device pixel " << x << "," << y;
        }
    }
    EXPECT_GT(probed, 500);
    EXPECT_GT(backgrounds, 50);
}

TEST_F(ScaledViewTest, ADragTurnsTheHeadAsFarPerLogicalPixelAsAtScaleOne)
{
    Send(QEvent::MouseButtonPress, QPointF(100, 100), Qt::LeftButton, Qt::LeftButton,
         Qt::ControlModifier);
    Send(QEvent::MouseMove, QPointF(110, 104), Qt::NoButton, Qt::LeftButton, Qt::ControlModifier);
    EXPECT_FLOAT_EQ(g_dragRotation.x, 2.0f);
    EXPECT_FLOAT_EQ(g_dragRotation.y, 5.0f);
    Send(QEvent::MouseButtonRelease, QPointF(110, 104), Qt::LeftButton, Qt::NoButton,
         Qt::ControlModifier);
    EXPECT_FLOAT_EQ(g_rotation.y, 5.0f);

    // Pan and zoom alike: 20 logical pixels pan by 1 and zoom by 6.
    Send(QEvent::MouseButtonPress, QPointF(50, 50), Qt::LeftButton, Qt::LeftButton,
         Qt::ControlModifier);
    Send(QEvent::MouseButtonPress, QPointF(50, 50), Qt::RightButton,
         Qt::LeftButton | Qt::RightButton, Qt::ControlModifier);
    Send(QEvent::MouseMove, QPointF(70, 50), Qt::NoButton, Qt::LeftButton | Qt::RightButton,
         Qt::ControlModifier);
    EXPECT_FLOAT_EQ(g_dragTranslation.z, 6.0f);
    Send(QEvent::MouseButtonRelease, QPointF(70, 50), Qt::LeftButton, Qt::RightButton,
         Qt::ControlModifier);
    Send(QEvent::MouseMove, QPointF(90, 50), Qt::NoButton, Qt::RightButton, Qt::ControlModifier);
    EXPECT_FLOAT_EQ(g_dragTranslation.x, 1.0f);
}

TEST_F(ScaledViewTest, MovesPastTheEdgeKeepTurningAndAShiftSweepThereAddsNothing)
{
    // One face larger than the view: its rectangle reaches past every edge.
    auto mesh = Grid(1, 1, -50, -50, 50, 50);
    m_wnd.SetMesh(mesh.get());
    g_translation.z = -30.0f;
    m_wnd.Render();

    // A Ctrl drag that leaves the view goes on turning the head, and the release out
    // there commits it (the window keeps the mouse while a button is held).
    Send(QEvent::MouseButtonPress, QPointF(200, 100), Qt::LeftButton, Qt::LeftButton,
         Qt::ControlModifier);
    Send(QEvent::MouseMove, QPointF(300, 100), Qt::NoButton, Qt::LeftButton, Qt::ControlModifier);
    EXPECT_FLOAT_EQ(g_dragRotation.y, 50.0f);
    Send(QEvent::MouseMove, QPointF(320, 90), Qt::NoButton, Qt::LeftButton, Qt::ControlModifier);
    Send(QEvent::MouseButtonRelease, QPointF(320, 90), Qt::LeftButton, Qt::NoButton,
         Qt::ControlModifier);
    EXPECT_FLOAT_EQ(g_rotation.y, 60.0f);
    EXPECT_FLOAT_EQ(g_rotation.x, -5.0f);
    EXPECT_FLOAT_EQ(g_dragRotation.y, 0.0f);
    ResetCamera();
    g_translation.z = -30.0f;
    m_wnd.Render();

    // A Shift sweep with the button held, past each edge: nothing is added.
    const int w = Device(kWidth);
    const int h = Device(kHeight);
    const struct
    {
        int x, y; // device pixels
    } outside[] = {{-1, h / 2}, {-40, h / 2}, {w, h / 2},      {w + 30, 10},
                   {w / 2, -1}, {w / 2, h},   {w / 2, h + 25}, {-3, -3}};
    for (const auto& p : outside)
    {
        ShiftMoveToDevicePixel(p.x, p.y, Qt::LeftButton);
        EXPECT_EQ(m_cluster.m_faces.GetSize(), 0) << p.x << "," << p.y;
    }
    // Inside, up to the last device pixel each way, the face is picked.
    ShiftMoveToDevicePixel(w - 1, h - 1, Qt::LeftButton);
    EXPECT_EQ(m_cluster.m_faces.GetSize(), 1);
    m_cluster.m_faces.RemoveAll();
    ShiftMoveToDevicePixel(0, 0, Qt::LeftButton);
    EXPECT_EQ(m_cluster.m_faces.GetSize(), 1);
}

TEST_F(ScaledViewTest, AHeadTallerThanTheFarPlaneReachesIsDrawn)
{
    // The camera stands at 7.5 times the head's height, so the far plane of 2000 reaches
    // a head of about 266 units. A shorter head keeps that plane; a taller one (a head
    // modelled in millimetres) gets one just past its far side, and is drawn.
    const struct
    {
        float height;
        bool keepsThePlane;
    } cases[] = {{1.0f, true}, {247.0f, true}, {297.0f, false}, {2600.0f, false}};
    const int w = Device(kWidth);
    const int h = Device(kHeight);
    for (const auto& c : cases)
    {
        SCOPED_TRACE("a head " + std::to_string(c.height) + " units tall");
        const float half = c.height / 2.0f;
        auto mesh = Grid(2, 2, -half, -half, half, half);
        m_wnd.SetMesh(mesh.get());
        m_wnd.Render();
        const double farPlane = m_wnd.m_projection[14] / (m_wnd.m_projection[10] + 1.0);
        const double nearPlane = m_wnd.m_projection[14] / (m_wnd.m_projection[10] - 1.0);
        // The matrix is single precision: the planes read back to about 1e-4 relative.
        EXPECT_NEAR(nearPlane, 1.0, 1e-3);
        if (c.keepsThePlane)
        {
            EXPECT_NEAR(farPlane, 2000.0, 0.5);
        }
        else
        {
            EXPECT_GT(farPlane, 7.5 * c.height);
            EXPECT_LT(farPlane, 1.2 * (7.5 * c.height + c.height));
        }
        QColor centre = ReadBackPixel(w / 2, h / 2);
        EXPECT_TRUE(NearColor(centre, 128, 93, 77)) << centre.name().toStdString();
        m_wnd.SetMesh(nullptr);
    }
    // Without a head the plane is the one of every resize again.
    m_wnd.Render();
    GLdouble projection[16];
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    EXPECT_NEAR(projection[14] / (projection[10] + 1.0), 2000.0, 0.5);
}
