// COpenGLWnd: a child window whose client area has an OpenGL rendering context.
//
//   class CMyView : public COpenGLWnd { void InitGL(int cx, int cy) override; void Render()
//   override; }; view.Create(nullptr, "Sel window", WS_CHILD | WS_VISIBLE, rect, &parent, 157);
//
// Creation chooses and sets a double-buffered RGBA pixel format, creates the context,
// makes it current and calls InitGL once; every resize resets the viewport and the
// projection; every paint calls Render inside the paint bracket. A failed pixel format
// or context is shown in a message box and the window is created all the same (a failed
// pixel format also posts a quit); OpenGL calls then have no effect.
//
// What the window draws through a device context (DrawOverlay) shows over the frame that
// Render presents.
//
// Scaled displays: client coordinates, the size OnSize is given and the device context
// are in logical pixels, as in every window; the framebuffer has the device pixels
// (GetDevicePixelRatio() times as many each way). InitGL, the viewport and the projection
// get the client size in device pixels, so the picture covers the whole client area.
#pragma once

#include "String.h"
#include "GLContext.h"
#include "Wnd.h"

class COpenGLWnd : public CWnd
{
public:
    COpenGLWnd();
    ~COpenGLWnd() override;

    // With the context current, once, at the end of creation.
    virtual void InitGL(int cx, int cy) = 0;
    // Makes the context current, draws and presents with SwapBuffers(m_hDC).
    virtual void Render() = 0;

    BOOL SetupPixelFormat(HDC hdc);
    // cx x cy device pixels; the far plane is m_farPlane (2000 unless SetFarPlane moved it).
    void SetProjection(int cx, int cy);
    // Moves the far plane of this and every later projection, and sets the projection
    // again at once when the window has been sized. Needs the context current.
    void SetFarPlane(double farPlane);
    // A client length in the framebuffer's device pixels.
    int ToDevicePixels(int length) const;
    // The identification strings of the current context (empty without one); it need
    // not be this window's.
    static void GetGLInfo(CString& vendor, CString& renderer, CString& version,
                          CString& extensions);
    void DrawOverlay();
    // A frame along the window's edges, drawn into the frame being painted, that shows
    // that the window has the keyboard focus: a solid black line with a dotted white one
    // inside it, one device pixel each.
    void DrawFocusFrame();

    // --- handlers
    int OnCreate(LPCREATESTRUCT createStruct) override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnPaint() override;
    void OnDestroy() override;

    // The client area is an OpenGL surface.
    EWndSurface GetSurfaceKind() const override { return EWndSurface::OpenGL; }

    CString m_overlayText;
    HDC m_hDC;
    HGLRC m_hRC;
    // The far plane of the projection, and the size (device pixels) of the last one set;
    // 0 x 0 before the first resize.
    double m_farPlane;
    int m_projectionWidth;
    int m_projectionHeight;
};
