/*
 * Ties an OpenGL context to a window's lifetime. OnCreate takes the device context, sets its pixel
 * format, creates the context and makes it current before InitGL runs; OnDestroy gives both
 * handles back. Sizes are turned into device pixels before they reach OpenGL. SetProjection
 * remembers the last size, so that SetFarPlane can rebuild the projection without waiting for a
 * resize.
 */
#include "OpenGLWnd.h"

#include "Dc.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <cmath>

// The zero projection size keeps SetFarPlane from issuing OpenGL calls before the first
// SetProjection.
COpenGLWnd::COpenGLWnd()
    : m_hDC(nullptr), m_hRC(nullptr), m_farPlane(2000.0), m_projectionWidth(0),
      m_projectionHeight(0)
{
}

COpenGLWnd::~COpenGLWnd()
{
    // The base destructor could only reach CWnd::OnDestroy: release the context here.
    if (IsWindow())
    {
        DestroyWindow();
    }
}

BOOL COpenGLWnd::SetupPixelFormat(HDC hdc)
{
    PIXELFORMATDESCRIPTOR pfd = {};
    pfd.nSize = sizeof(PIXELFORMATDESCRIPTOR);
    pfd.nVersion = 1;
    pfd.dwFlags = PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    pfd.iPixelType = PFD_TYPE_RGBA;
    pfd.cColorBits = 16;
    pfd.cDepthBits = 16;
    pfd.iLayerType = PFD_MAIN_PLANE;

    int pixelFormat = ChoosePixelFormat(hdc, &pfd);
    if (pixelFormat == 0)
    {
        MessageBox("ChoosePixelFormat failed", "Error", MB_OK);
        return FALSE;
    }
    // ChoosePixelFormat returns the closest match, which may differ from the request, so the
    // format is read back to find out whether it needs a palette.
    PIXELFORMATDESCRIPTOR chosen = {};
    DescribePixelFormat(hdc, pixelFormat, sizeof(PIXELFORMATDESCRIPTOR), &chosen);
    if (chosen.dwFlags & PFD_NEED_PALETTE)
    {
        MessageBox("Needs palette", "Error", MB_OK);
        return FALSE;
    }
    if (!::SetPixelFormat(hdc, pixelFormat, &pfd))
    {
        MessageBox("SetPixelFormat failed", "Error", MB_OK);
        return FALSE;
    }
    return TRUE;
}

int COpenGLWnd::OnCreate(LPCREATESTRUCT createStruct)
{
    if (CWnd::OnCreate(createStruct) == -1)
    {
        return -1;
    }
    CDC* dc = GetDC();
    m_hDC = dc ? dc->GetSafeHdc() : nullptr;
    // The pixel format has to be set before wglCreateContext, which builds the context for the
    // format of the device context.
    if (!SetupPixelFormat(m_hDC))
    {
        PostQuitMessage(0);
    }
    m_hRC = wglCreateContext(m_hDC);
    if (!m_hRC)
    {
        MessageBox("Can't create OpenGL drawing context", nullptr, MB_OK);
    }
    wglMakeCurrent(m_hDC, m_hRC);
    RECT client;
    GetClientRect(&client);
    InitGL(ToDevicePixels(client.right), ToDevicePixels(client.bottom));
    return 0;
}

// Halves round away from zero: a length of 101 at a ratio of 1.5 gives 151.5, so 152.
int COpenGLWnd::ToDevicePixels(int length) const
{
    // Rounded as the native window is sized from the client size.
    return static_cast<int>(std::lround(length * GetDevicePixelRatio()));
}

void COpenGLWnd::OnSize(UINT /*type*/, int cx, int cy)
{
    cx = ToDevicePixels(cx);
    cy = ToDevicePixels(cy);
    // A window can shrink to no height, and the aspect ratio divides by it.
    if (cy == 0)
    {
        cy = 1;
    }
    SetProjection(cx, cy);
}

// Acts on whichever context is current, and leaves the modelview matrix selected for the drawing
// code that follows.
void COpenGLWnd::SetProjection(int cx, int cy)
{
    m_projectionWidth = cx;
    m_projectionHeight = cy;
    glViewport(0, 0, cx, cy);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(10.0, static_cast<double>(cx) / static_cast<double>(cy), 1.0, m_farPlane);
    glMatrixMode(GL_MODELVIEW);
}

void COpenGLWnd::SetFarPlane(double farPlane)
{
    if (farPlane == m_farPlane)
    {
        return;
    }
    // Stored even when there is no context or size yet; the next SetProjection picks it up.
    m_farPlane = farPlane;
    if (m_hRC && m_projectionWidth > 0 && m_projectionHeight > 0)
    {
        // Another window's context may be current, and the projection would then change there.
        wglMakeCurrent(m_hDC, m_hRC);
        SetProjection(m_projectionWidth, m_projectionHeight);
    }
}

void COpenGLWnd::OnPaint()
{
    // Never used by name: its lifetime is the paint bracket, which marks the window as painted.
    CPaintDC dc(this);
    Render();
}

void COpenGLWnd::OnDestroy()
{
    CWnd::OnDestroy();
    // The context goes before the device context it draws to. The cleared handles make a second
    // call harmless and turn DrawFocusFrame and SetFarPlane away from OpenGL.
    if (m_hRC)
    {
        wglDeleteContext(m_hRC);
        m_hRC = nullptr;
    }
    if (m_hDC)
    {
        ReleaseDC(CDC::FromHandle(m_hDC));
    }
    m_hDC = nullptr;
    m_hRC = nullptr;
}

void COpenGLWnd::GetGLInfo(CString& vendor, CString& renderer, CString& version,
                           CString& extensions)
{
    auto text = [](GLenum name)
    {
        const GLubyte* s = glGetString(name);
        return CString(s ? reinterpret_cast<const char*>(s) : "");
    };
    vendor = text(GL_VENDOR);
    renderer = text(GL_RENDERER);
    version = text(GL_VERSION);
    extensions = text(GL_EXTENSIONS);
}

void COpenGLWnd::DrawOverlay()
{
    CDC* windowDC = GetDC();
    CDC* dc = CDC::FromHandle(windowDC ? windowDC->GetSafeHdc() : nullptr);
    if (dc)
    {
        // The box spans x 1 to 131 and y 5 to 30, and is filled first so that the text at 10, 10
        // lands on top of it.
        dc->FillSolidRect(1, 5, 130, 25, 0x00333333);
        ReleaseDC(dc);
    }
    CDC* kept = CDC::FromHandle(m_hDC);
    if (kept)
    {
        // Colours are 0x00BBGGRR, so this is yellow; the transparent mode leaves the box visible
        // between the letters.
        kept->SetTextColor(0x0000FFFF);
        kept->SetBkMode(TRANSPARENT);
        kept->TextOut(10, 10, m_overlayText, m_overlayText.GetLength());
    }
}

void COpenGLWnd::DrawFocusFrame()
{
    if (!m_hRC)
    {
        return;
    }
    RECT client;
    GetClientRect(&client);
    const int width = ToDevicePixels(client.right);
    const int height = ToDevicePixels(client.bottom);
    // The inner ring needs this much room: at a width of 3 its left and right edges would both lie
    // at 1.5.
    if (width < 4 || height < 4)
    {
        return;
    }
    // Saves the settings changed below, viewport included, but not the matrices themselves, which
    // are pushed one by one.
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    // One unit is one device pixel, with the origin at the bottom left.
    glOrtho(0.0, width, 0.0, height, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glViewport(0, 0, width, height);
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_TEXTURE_2D);
    glLineWidth(1.0f);
    // Lines through pixel centres: the outermost ring of pixels, then the one inside it.
    for (int ring = 0; ring < 2; ++ring)
    {
        // At a width of 100, ring 0 runs from 0.5 to 99.5 and ring 1 from 1.5 to 98.5.
        const double inset = ring + 0.5;
        if (ring == 0)
        {
            glDisable(GL_LINE_STIPPLE);
            glColor3f(0.0f, 0.0f, 0.0f);
        }
        else
        {
            glEnable(GL_LINE_STIPPLE);
            // The pattern repeats two pixels drawn, two skipped; the gaps keep what Render drew
            // there.
            glLineStipple(1, 0x3333);
            glColor3f(1.0f, 1.0f, 1.0f);
        }
        glBegin(GL_LINE_LOOP);
        glVertex2d(inset, inset);
        glVertex2d(width - inset, inset);
        glVertex2d(width - inset, height - inset);
        glVertex2d(inset, height - inset);
        glEnd();
    }
    // Each matrix is popped with its own mode selected, as glPopMatrix works on the current stack.
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopAttrib();
}
