// Pixel formats and OpenGL rendering contexts for a window's device context.
//
// A window that draws with OpenGL asks for an OpenGL surface (CWnd::GetSurfaceKind): its
// Qt object is then a QWindow whose surface type is OpenGLSurface, embedded in a
// container widget. Its device context (HDC) stands for that surface, and an HGLRC for
// a QOpenGLContext:
//
//   int format = ChoosePixelFormat(hdc, &pfd);      // 0: nothing matches the descriptor
//   DescribePixelFormat(hdc, format, sizeof pfd, &chosen);
//   SetPixelFormat(hdc, format, &pfd);               // once per window, before rendering
//   HGLRC rc = wglCreateContext(hdc);                // null without a pixel format
//   wglMakeCurrent(hdc, rc);  ...draw...  SwapBuffers(hdc);
//
// SetPixelFormat turns the format into a QSurfaceFormat and creates the native surface
// with it, so it must come before anything shows the window; it fails once a surface
// exists with another format. The formats on offer are a fixed table (DescribePixelFormat
// reads it): double-buffered RGBA with and without alpha, single-buffered RGBA, and an
// 8-bit colour-index format that needs a palette. Qt has no colour-index OpenGL, so that
// last one can be chosen and described but never set. Sizes in a format are minimums;
// the surface may get more bits than it asks for.
//
// Presenting. What a window draws through its CDC (its device layer) shows on top of
// the OpenGL image: inside a paint bracket SwapBuffers only marks the frame ready, and
// the end of the bracket composites the layer over the back buffer and swaps; outside a
// bracket SwapBuffers does both at once. A surface that is not exposed is not swapped.
//
// Failures can be provoked for tests: GLFailNext makes the next call of one kind fail as
// it would on a machine that cannot give the format.
#pragma once

#include "Messages.h"

class CWnd;

struct HDC__;
using HDC = HDC__*;

struct PIXELFORMATDESCRIPTOR
{
    WORD nSize;
    WORD nVersion;
    DWORD dwFlags;
    BYTE iPixelType;
    BYTE cColorBits;
    BYTE cRedBits;
    BYTE cRedShift;
    BYTE cGreenBits;
    BYTE cGreenShift;
    BYTE cBlueBits;
    BYTE cBlueShift;
    BYTE cAlphaBits;
    BYTE cAlphaShift;
    BYTE cAccumBits;
    BYTE cAccumRedBits;
    BYTE cAccumGreenBits;
    BYTE cAccumBlueBits;
    BYTE cAccumAlphaBits;
    BYTE cDepthBits;
    BYTE cStencilBits;
    BYTE cAuxBuffers;
    BYTE iLayerType;
    BYTE bReserved;
    DWORD dwLayerMask;
    DWORD dwVisibleMask;
    DWORD dwDamageMask;
};
using LPPIXELFORMATDESCRIPTOR = PIXELFORMATDESCRIPTOR*;
static_assert(sizeof(PIXELFORMATDESCRIPTOR) == 40, "the descriptor is 40 bytes");

constexpr DWORD PFD_DOUBLEBUFFER = 0x00000001;
constexpr DWORD PFD_DRAW_TO_WINDOW = 0x00000004;
constexpr DWORD PFD_DRAW_TO_BITMAP = 0x00000008;
constexpr DWORD PFD_SUPPORT_OPENGL = 0x00000020;
constexpr DWORD PFD_NEED_PALETTE = 0x00000080;
constexpr BYTE PFD_TYPE_RGBA = 0;
constexpr BYTE PFD_TYPE_COLORINDEX = 1;
constexpr BYTE PFD_MAIN_PLANE = 0;
constexpr BYTE PFD_OVERLAY_PLANE = 1;

struct HGLRC__;
using HGLRC = HGLRC__*;

// 0 when no format matches: a null or not-OpenGL device context, a descriptor of the
// wrong size or version, no PFD_SUPPORT_OPENGL, a bitmap target, or a layer other than
// the main plane. A colour-index descriptor, or one of 8 colour bits or fewer, gets the
// palette format.
int ChoosePixelFormat(HDC hdc, const PIXELFORMATDESCRIPTOR* pfd);
// The number of formats on offer; fills *pfd (when it is not null and nBytes is large
// enough) with format iPixelFormat. 0 for a format out of range.
int DescribePixelFormat(HDC hdc, int iPixelFormat, UINT nBytes, LPPIXELFORMATDESCRIPTOR pfd);
// The format of the window, 0 while none is set.
int GetPixelFormat(HDC hdc);
// FALSE for a format out of range, the palette format, a window that has another format
// already, or a native surface that cannot be created with it.
BOOL SetPixelFormat(HDC hdc, int format, const PIXELFORMATDESCRIPTOR* pfd);

// Null when the window has no pixel format, or OpenGL gives no context with the
// fixed-function pipeline for it.
HGLRC wglCreateContext(HDC hdc);
// With a null context, makes no context current.
BOOL wglMakeCurrent(HDC hdc, HGLRC hglrc);
BOOL wglDeleteContext(HGLRC hglrc);
HGLRC wglGetCurrentContext();

BOOL SwapBuffers(HDC hdc);

// Loads the OpenGL driver and readies the display for it, for a program that would
// otherwise wait: a context of the format ChoosePixelFormat gives a double-buffered RGBA
// request is made current on an offscreen surface and destroyed with it, so that the
// first OpenGL window is made sooner. Nothing is shown, no window or context is left and
// nothing is said when OpenGL is missing. Does nothing while a context is current.
// Needs the application object.
void GLWarmUp();

// --- test hooks
enum class EGLFailure
{
    ChoosePixelFormat, // the next ChoosePixelFormat returns 0
    NeedsPalette,      // the next ChoosePixelFormat chooses the palette format
    SetPixelFormat,    // the next SetPixelFormat fails
    CreateContext,     // the next wglCreateContext gives null
};
void GLFailNext(EGLFailure failure);
void GLClearFailures();

// Sanitizer builds only: keeps the loaded OpenGL drivers from being unloaded before the
// process ends, so that LeakSanitizer sees their one-time allocations as reachable.
// Does nothing in other builds.
void GLKeepDriversLoaded();
