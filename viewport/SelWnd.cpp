#include "SelWnd.h"

#include "CMesh.h"
#include "Cluster.h"
#include "ClusterColors.h"
#include "Dc.h"
#include "FrameBatch.h"
#include "HeadLook.h"
#include "VelmoraApp.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

CVector3 g_rotation(0.0f, 0.0f, 0.0f);
CVector3 g_dragRotation(0.0f, 0.0f, 0.0f);
// Negative because OpenGL's eye looks down the negative z axis; SetMesh replaces this starting
// distance with one that suits the mesh.
CVector3 g_translation(0.0f, 0.0f, -80.0f);
CVector3 g_dragTranslation(0.0f, 0.0f, 0.0f);
int g_lastMouseX = 0;
int g_lastMouseY = 0;
// Starts true so that the first frame with a mesh computes its rectangles; frames without a mesh
// leave it set.
bool g_viewChanged = true;

namespace
{
// member + step x factor, the product and the sum carried in double, stored in single.
float AddStep(float member, int step, float factor)
{
    return static_cast<float>(static_cast<double>(member) +
                              static_cast<double>(step) * static_cast<double>(factor));
}

// The camera distance for a bounding box: its half height times -15 (the look's distance
// factor, towards -z). A box taller than
// the float range can hold would make it infinite, and an infinite translation turns
// every projected corner into NaN; such a box gets the farthest distance a float holds.
float CameraDistance(const CVector3& min, const CVector3& max)
{
    constexpr double kFarthest = std::numeric_limits<float>::max();
    const CVector3 half = (max - min) / 2.0f;
    double distance = static_cast<double>(half.y) * -kHeadDistancePerHalfHeight;
    if (!(std::fabs(distance) <= kFarthest))
    {
        // Also keeps the conversion to float below inside the float range.
        distance = (static_cast<double>(max.y) - static_cast<double>(min.y)) / 2.0 *
                   -kHeadDistancePerHalfHeight;
        if (std::isnan(distance))
        {
            return 0.0f; // no height to measure, as for a mesh without faces
        }
        distance = std::clamp(distance, -kFarthest, kFarthest);
    }
    return static_cast<float>(distance);
}

// The far plane of every resize, which sees every head up to about 266 units tall from
// its camera distance (7.5 times its height).
constexpr double kFarPlane = 2000.0;

// The far plane for a head seen from distance: kFarPlane for every head it reaches at its
// starting view (the camera's distance plus half the box's depth); for a taller one,
// room for the head turned any way: the distance plus the box's half diagonal (the mesh
// is centred on its box), with a tenth to spare.
double FarPlaneFor(const CVector3& min, const CVector3& max, float distance)
{
    const double dx = static_cast<double>(max.x) - min.x;
    const double dy = static_cast<double>(max.y) - min.y;
    const double dz = static_cast<double>(max.z) - min.z;
    const double away = std::fabs(static_cast<double>(distance));
    if (!(away + dz / 2.0 > kFarPlane))
    {
        return kFarPlane; // reached, or a box of no size or NaN
    }
    const double reach = (away + std::sqrt(dx * dx + dy * dy + dz * dz) / 2.0) * 1.1;
    return std::min(reach, static_cast<double>(std::numeric_limits<float>::max()));
}
} // namespace

CSelWnd::CSelWnd()
    : m_modelview{}, m_projection{}, m_viewport{},
      m_pMesh(nullptr),
      m_light0Position{kHeadLight0Position[0], kHeadLight0Position[1], kHeadLight0Position[2],
                       kHeadLight0Position[3]},
      m_light1Position{kHeadLight1Position[0], kHeadLight1Position[1], kHeadLight1Position[2],
                       kHeadLight1Position[3]},
      m_lightAmbient{kHeadLightAmbient[0], kHeadLightAmbient[1], kHeadLightAmbient[2],
                     kHeadLightAmbient[3]},
      m_lightDiffuse{kHeadLightDiffuse[0], kHeadLightDiffuse[1], kHeadLightDiffuse[2],
                     kHeadLightDiffuse[3]},
      m_nFaceRects(0), m_faceRects(nullptr), m_bLit(0), m_bClusterColors(TRUE)
{
}

CSelWnd::~CSelWnd()
{
    // The worker writes to m_faceRects, so it is joined before the array is freed; destroying a
    // std::thread that is still joinable would also end the program.
    FinishRefreshFaceRects();
    delete[] m_faceRects;
    m_faceRects = nullptr;
    m_nFaceRects = 0;
}

int CSelWnd::OnCreate(LPCREATESTRUCT createStruct)
{
    if (COpenGLWnd::OnCreate(createStruct) == -1)
    {
        return -1;
    }
    // The keyboard's camera (OnKeyDown) needs the focus: by Tab and by a click.
    SetTabStop(TRUE);
    SetAccessibleName("Head view");
    SetAccessibleDescription(
        "The head. Ctrl with the left button turns it, Ctrl with the right button pans it, "
        "Ctrl with both buttons zooms; Shift adds the face under the pointer to the current "
        "cluster. With the focus: the arrow keys turn it, Ctrl with the arrow keys pans it, "
        "plus and minus zoom, Home brings it back to its starting view.");
    return 0;
}

void CSelWnd::OnSize(UINT type, int cx, int cy)
{
    COpenGLWnd::OnSize(type, cx, cy);
    g_viewChanged = true;
}

void CSelWnd::InitGL(int cx, int cy)
{
    glClearColor(kHeadClearColor[0], kHeadClearColor[1], kHeadClearColor[2], kHeadClearColor[3]);
    glClearDepth(1.0);
    glDepthFunc(GL_LEQUAL);
    glShadeModel(GL_SMOOTH);
    glEnable(GL_DEPTH_TEST);
    glMatrixMode(GL_PROJECTION);
    gluPerspective(kHeadFieldOfView, static_cast<double>(cx) / static_cast<double>(cy), kHeadNear,
                   kHeadFar);
    glMatrixMode(GL_MODELVIEW);
    SetLit();
}

void CSelWnd::Render()
{
    wglMakeCurrent(m_hDC, m_hRC);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glPushMatrix();
    glLightfv(GL_LIGHT0, GL_POSITION, m_light0Position);
    glLightfv(GL_LIGHT1, GL_POSITION, m_light1Position);
    if (m_pMesh)
    {
        glTranslatef(g_dragTranslation.x + g_translation.x, g_dragTranslation.y + g_translation.y,
                     g_dragTranslation.z + g_translation.z);
        glRotatef(g_dragRotation.x + g_rotation.x, 1.0f, 0.0f, 0.0f);
        glRotatef(g_dragRotation.y + g_rotation.y, 0.0f, 1.0f, 0.0f);
        if (g_viewChanged)
        {
            // Computed beside the drawing; ready when Render returns.
            StartRefreshFaceRects();
            g_viewChanged = false;
        }
        const bool clusters = m_bClusterColors && HoldClusterFaces(*m_pMesh);
        if (m_bLit == 1)
        {
            m_pMesh->DrawLit();
        }
        else
        {
            m_pMesh->DrawUnlit();
        }
        if (clusters)
        {
            DrawClusterColors(*m_pMesh, m_bLit == 1);
        }
        FrameBatch().EndFrame();
    }
    glPopMatrix();
    glFlush();
    SwapBuffers(m_hDC);
    FinishRefreshFaceRects();
}

void CSelWnd::OnPaint()
{
    CPaintDC dc(this);
    Render();
    DrawOverlay();
    if (HasFocus())
    {
        DrawFocusFrame();
    }
    ReportFirstFrame();
}

void CSelWnd::ReportFirstFrame()
{
    // For the start-up benchmark: one line once the first frame with a mesh is finished.
    static const bool report = std::getenv("VELMORA_REPORT_FIRST_FRAME") != nullptr;
    static bool reported = false;
    if (report && !reported && m_pMesh && m_hRC)
    {
        // Waits until OpenGL has completed the frame; otherwise the line could be printed while
        // drawing is still queued.
        glFinish();
        reported = true;
        std::fprintf(stderr, "velmora: first frame drawn (%d faces)\n", m_pMesh->m_nFaces);
        std::fflush(stderr);
    }
}

void CSelWnd::SetUnlit()
{
    glDisable(GL_LIGHTING);
    // Without the depth test the lines at the back of the head show through those in front.
    glDisable(GL_DEPTH_TEST);
    glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    m_bLit = 0;
}

// Must set back everything SetUnlit changes (polygon mode, depth test, lighting), since OpenGL
// keeps its state from frame to frame.
void CSelWnd::SetLit()
{
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_DEPTH_TEST);
    glLightfv(GL_LIGHT0, GL_POSITION, m_light0Position);
    glLightfv(GL_LIGHT1, GL_POSITION, m_light1Position);
    glLightfv(GL_LIGHT0, GL_AMBIENT, m_lightAmbient);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, m_lightDiffuse);
    glLightfv(GL_LIGHT1, GL_AMBIENT, m_lightAmbient);
    glLightfv(GL_LIGHT1, GL_DIFFUSE, m_lightDiffuse);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glEnable(GL_LIGHT1);
    m_bLit = 1;
}

void CSelWnd::SetMesh(CMesh* mesh)
{
    m_pMesh = mesh;
    if (!mesh)
    {
        SetFarPlane(kFarPlane);
        return;
    }
    CVector3 min(0.0f, 0.0f, 0.0f);
    CVector3 max(0.0f, 0.0f, 0.0f);
    mesh->GetBoundingBox(min, max);
    // The export of the mixed head writes from the file's own numbers.
    mesh->KeepFilePositions();
    mesh->Center();
    g_translation.z = CameraDistance(min, max);
    SetFarPlane(FarPlaneFor(min, max, g_translation.z));
    g_viewChanged = true;
}

void CSelWnd::CenterView()
{
    if (!m_pMesh)
    {
        return;
    }
    CVector3 min(0.0f, 0.0f, 0.0f);
    CVector3 max(0.0f, 0.0f, 0.0f);
    m_pMesh->GetBoundingBox(min, max);
    g_translation = CVector3(0.0f, 0.0f, CameraDistance(min, max));
    g_rotation = CVector3(0.0f, 0.0f, 0.0f);
    g_viewChanged = true;
}

void CSelWnd::OnLButtonDown(UINT /*flags*/, CPoint point)
{
    g_lastMouseX = point.x;
    g_lastMouseY = point.y;
    Default();
}

void CSelWnd::OnMButtonDown(UINT /*flags*/, CPoint point)
{
    g_lastMouseX = point.x;
    g_lastMouseY = point.y;
}

void CSelWnd::OnMouseDefault(UINT /*flags*/, CPoint /*point*/)
{
    Default();
}

void CSelWnd::OnRButtonDown(UINT flags, CPoint point)
{
    OnMouseDefault(flags, point);
}

void CSelWnd::OnMButtonUp(UINT flags, CPoint point)
{
    OnMouseDefault(flags, point);
}

void CSelWnd::OnLButtonDblClk(UINT flags, CPoint point)
{
    OnMouseDefault(flags, point);
}

// Render sees the same sum before and after: 30 committed plus 15 dragged becomes 45 plus 0. The
// rectangles therefore stay valid and g_viewChanged is left alone.
void CSelWnd::CommitDrag()
{
    g_rotation += g_dragRotation;
    g_dragRotation = CVector3(0.0f, 0.0f, 0.0f);
    g_translation += g_dragTranslation;
    g_dragTranslation = CVector3(0.0f, 0.0f, 0.0f);
    Invalidate(TRUE);
}

void CSelWnd::OnKeyDown(UINT key, UINT repeatCount, UINT /*flags*/)
{
    const int step = kKeyStepPixels * static_cast<int>(std::max(1u, repeatCount));
    int dx = 0;
    int dy = 0;
    int zoom = 0;
    switch (key)
    {
    case VK_LEFT:
        dx = -step;
        break;
    case VK_RIGHT:
        dx = step;
        break;
    case VK_UP:
        dy = -step;
        break;
    case VK_DOWN:
        dy = step;
        break;
    case VK_ADD:
    case VK_OEM_PLUS:
        zoom = step;
        break;
    case VK_SUBTRACT:
    case VK_OEM_MINUS:
        zoom = -step;
        break;
    case VK_HOME:
        CenterView();
        Invalidate(TRUE);
        return;
    default:
        Default();
        return;
    }
    // The drag's own steps (OnMouseMove), then its release.
    if (zoom != 0)
    {
        g_dragTranslation.z = AddStep(g_dragTranslation.z, zoom, 0.3f);
    }
    else if (GetKeyState(VK_CONTROL) < 0)
    {
        g_dragTranslation.x = AddStep(g_dragTranslation.x, dx, 0.05f);
        g_dragTranslation.y = AddStep(g_dragTranslation.y, dy, -0.05f);
    }
    else
    {
        g_dragRotation.x = AddStep(g_dragRotation.x, dy, 0.5f);
        g_dragRotation.y = AddStep(g_dragRotation.y, dx, 0.5f);
    }
    g_viewChanged = true;
    CommitDrag();
}

void CSelWnd::OnSetFocus(CWnd* /*oldWnd*/)
{
    Invalidate(TRUE);
    Default();
}

void CSelWnd::OnKillFocus(CWnd* /*newWnd*/)
{
    Invalidate(TRUE);
    Default();
}

void CSelWnd::OnLButtonUp(UINT /*flags*/, CPoint /*point*/)
{
    CommitDrag();
    Default();
}

// With both buttons down, releasing one commits the drag so far, and the button still held goes on
// from zero.
void CSelWnd::OnRButtonUp(UINT /*flags*/, CPoint /*point*/)
{
    CommitDrag();
    Default();
}

void CSelWnd::OnMouseMove(UINT flags, CPoint point)
{
    if (flags & MK_CONTROL)
    {
        const int dx = point.x - g_lastMouseX;
        const int dy = point.y - g_lastMouseY;
        const bool left = (flags & MK_LBUTTON) != 0;
        const bool right = (flags & MK_RBUTTON) != 0;
        bool moved = true;
        // Tested first, since either single-button test below would also match when both are down.
        if (left && right)
        {
            g_dragTranslation.z = AddStep(g_dragTranslation.z, dx, 0.3f);
        }
        else if (right)
        {
            g_dragTranslation.x = AddStep(g_dragTranslation.x, dx, 0.05f);
            // Client y grows downwards and OpenGL's y upwards, hence the minus sign: 20 pixels
            // down move the head by -1.0.
            g_dragTranslation.y = AddStep(g_dragTranslation.y, dy, -0.05f);
        }
        else if (left)
        {
            // Vertical movement turns about the x axis and horizontal movement about the y axis,
            // half a degree a pixel: 90 pixels make 45 degrees.
            g_dragRotation.x = AddStep(g_dragRotation.x, dy, 0.5f);
            g_dragRotation.y = AddStep(g_dragRotation.y, dx, 0.5f);
        }
        else
        {
            moved = false;
        }
        if (moved)
        {
            g_viewChanged = true;
        }
        // Stored even when no button is down, so each step counts from the previous Ctrl move and
        // a drag begun next does not jump.
        g_lastMouseX = point.x;
        g_lastMouseY = point.y;
        Invalidate(TRUE);
    }
    if (flags & MK_SHIFT)
    {
        // While a button is held the window keeps getting the moves that leave it; the
        // head is not under the pointer there, whatever face rectangles reach past the edge.
        const CPoint device = GetMessageDevicePoint(point);
        RECT client;
        GetClientRect(&client);
        if (device.x >= 0 && device.y >= 0 && device.x < ToDevicePixels(client.right) &&
            device.y < ToDevicePixels(client.bottom))
        {
            if (!theApp.m_pCurrentCluster && m_pMesh && !m_bToldNoCluster)
            {
                // Set before the message goes out, because the parent handles it inside the call
                // and a move arriving meanwhile must not report again.
                m_bToldNoCluster = true;
                NotifyParent(SWN_NOCLUSTER);
            }
            const int entry = PickFace(device.x, device.y);
            Invalidate(TRUE);
            if (entry >= 0)
            {
                NotifyFacePicked(entry);
            }
        }
    }
    else
    {
        m_bToldNoCluster = false;
    }
    Default();
}

void CSelWnd::NotifyParent(int code)
{
    if (CWnd* parent = GetParent())
    {
        NMHDR notice{};
        notice.hwndFrom = this;
        notice.idFrom = static_cast<UINT>(GetDlgCtrlID());
        notice.code = code;
        // SendMessage returns only when the parent has handled the notice, so it can live on the
        // stack; the parent must not keep the pointer.
        parent->SendMessage(WM_NOTIFY, notice.idFrom, reinterpret_cast<LPARAM>(&notice));
    }
}

void CSelWnd::NotifyFacePicked(int entry)
{
    CWnd* parent = GetParent();
    const Cluster* cluster = theApp.m_pCurrentCluster;
    // PickFace gives the index of the entry it appended; the bound is checked again here because
    // the entry is read back from the current cluster.
    if (!parent || !cluster || entry >= cluster->m_faces.GetSize())
    {
        return;
    }
    NMFACEPICKED notice{};
    notice.hdr.hwndFrom = this;
    notice.hdr.idFrom = static_cast<UINT>(GetDlgCtrlID());
    notice.hdr.code = SWN_FACEPICKED;
    notice.iFace = static_cast<int>(cluster->m_faces.GetAt(entry));
    notice.iEntry = entry;
    // hdr is the first member, so the parent can read lParam as an NMHDR, check the code and then
    // use the whole NMFACEPICKED.
    parent->SendMessage(WM_NOTIFY, notice.hdr.idFrom, reinterpret_cast<LPARAM>(&notice));
}

// The wheel leaves the camera alone and goes to the default handling; zooming is done by dragging
// with both buttons.
BOOL CSelWnd::OnMouseWheel(UINT /*flags*/, short /*delta*/, CPoint /*point*/)
{
    return static_cast<BOOL>(Default());
}
