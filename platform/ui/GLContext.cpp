/*
 * Puts pixel formats, HGLRC contexts and buffer swaps on top of QWindow and QOpenGLContext.
 * SurfaceOf turns a device context into its CGLSurfaceWindow, and that object carries the window's
 * state from call to call: SetPixelFormat stores the format number there, wglMakeCurrent stores
 * the context, and SwapBuffers and GLEndPaint read them back through Present. The order matters,
 * because wglCreateContext refuses a surface without a format and Present fails until a context
 * has been made current on the surface. Two process-wide variables sit beside this: the current
 * HGLRC and the armed test failures.
 */
#include "GLContext.h"
#include "GLContext_p.h"

#include "Dc_p.h"
#include "Wnd.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QPointer>
#include <QSurfaceFormat>
#include <QWidget>
#include <QWindow>

#include <GL/gl.h>

#include <algorithm>
#include <iterator>
#include <memory>

#if defined(__SANITIZE_ADDRESS__)
#include <cstring>
#include <dlfcn.h>
#include <link.h>
#endif

struct HGLRC__
{
    // The handle owns its context, so deleting the HGLRC__ in wglDeleteContext destroys the Qt
    // context too. Pointers from GLGetQtContext are borrowed from here.
    std::unique_ptr<QOpenGLContext> m_pContext;
};

namespace
{
// The surface behind an OpenGL window's device context.
class CGLSurfaceWindow : public QWindow
{
public:
    // The surface type has to be in place before the native window is created, and SetPixelFormat
    // creates it later.
    CGLSurfaceWindow() { setSurfaceType(QSurface::OpenGLSurface); }

    // 1-based index into kFormats, 0 while no format is set. SetPixelFormat writes it once the
    // native surface exists, so a nonzero value also means that creation succeeded.
    int m_nPixelFormat = 0;
    // Set by SwapBuffers inside a paint bracket and cleared by GLEndPaint, so several swaps in one
    // bracket end in a single present.
    bool m_bFramePending = false;
    // A QPointer, because the HGLRC owns the context and may be deleted first. It then reads as
    // null and Present returns FALSE instead of using a dead context.
    QPointer<QOpenGLContext> m_pContext; // the context last made current on this surface
    // The drawn part of the device layer, ready for glDrawPixels, as of the layer's
    // cache key (QImage gives a new key whenever anything paints on it).
    qint64 m_nLayerKey = 0;
    // In layer pixels with y going down; empty when the layer holds nothing visible, in which case
    // m_layerPart is a null image.
    QRect m_layerBounds;
    QImage m_layerPart;
};

// One row of the format table. The rows in kFormats are initialised by position, so a field added
// or moved here must be matched in every row.
struct CFormatEntry
{
    DWORD m_dwFlags;
    BYTE m_type;
    BYTE m_colorBits;
    BYTE m_red;
    BYTE m_redShift;
    BYTE m_green;
    BYTE m_greenShift;
    BYTE m_blue;
    BYTE m_blueShift;
    BYTE m_alpha;
    BYTE m_alphaShift;
    BYTE m_depth;
    BYTE m_stencil;
};

constexpr DWORD kWindowGL = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL;

// 1-based, as pixel formats are numbered.
constexpr CFormatEntry kFormats[] = {
    {kWindowGL | PFD_DOUBLEBUFFER, PFD_TYPE_RGBA, 24, 8, 16, 8, 8, 8, 0, 0, 0, 24, 8},
    {kWindowGL | PFD_DOUBLEBUFFER, PFD_TYPE_RGBA, 32, 8, 16, 8, 8, 8, 0, 8, 24, 24, 8},
    {kWindowGL, PFD_TYPE_RGBA, 24, 8, 16, 8, 8, 8, 0, 0, 0, 24, 8},
    {kWindowGL | PFD_DOUBLEBUFFER | PFD_NEED_PALETTE, PFD_TYPE_RGBA, 8, 3, 0, 3, 3, 2, 6, 0, 0, 16,
     0},
    {kWindowGL | PFD_DOUBLEBUFFER | PFD_NEED_PALETTE, PFD_TYPE_COLORINDEX, 8, 0, 0, 0, 0, 0, 0, 0,
     0, 16, 0},
};
// The highest valid format number, and also what DescribePixelFormat returns. The constants below
// name rows by their 1-based position, so reordering kFormats means renumbering them.
constexpr int kFormatCount = static_cast<int>(std::size(kFormats));
constexpr int kRgbaFormat = 1;
constexpr int kAlphaFormat = 2;
constexpr int kSingleFormat = 3;
constexpr int kPaletteRgbFormat = 4;
constexpr int kPaletteIndexFormat = 5;

// One slot for each EGLFailure value, indexed by the enumerator's number (0 to 3). A new
// enumerator needs a larger array.
bool g_failNext[4] = {false, false, false, false};
HGLRC g_pCurrent = nullptr;

// Reads and clears the flag in one step, so an armed failure hits one call and the next call of
// that kind runs normally.
bool TakeFailure(EGLFailure failure)
{
    bool& flag = g_failNext[static_cast<int>(failure)];
    bool fail = flag;
    flag = false;
    return fail;
}

// Gives null for a null device context, one without a window, or a window whose native window is
// not a CGLSurfaceWindow. The dynamic_cast is what tells OpenGL windows from others, so callers
// need no separate check of hdc or m_pWnd after a non-null result.
CGLSurfaceWindow* SurfaceOf(HDC hdc)
{
    if (!hdc || !hdc->m_pWnd)
    {
        return nullptr;
    }
    return dynamic_cast<CGLSurfaceWindow*>(hdc->m_pWnd->GetNativeWindow());
}

// Translates a table row into the format Qt is asked for. Row 1, for example, becomes a
// double-buffered 2.1 compatibility format with 8 bits each for red, green and blue, no alpha, 24
// depth bits and 8 stencil bits.
QSurfaceFormat SurfaceFormatFor(const CFormatEntry& entry)
{
    QSurfaceFormat format;
    format.setRenderableType(QSurfaceFormat::OpenGL);
    // Fixed-function drawing needs a context without the core profile's removals.
    format.setVersion(2, 1);
    format.setProfile(QSurfaceFormat::CompatibilityProfile);
    format.setSwapBehavior((entry.m_dwFlags & PFD_DOUBLEBUFFER) ? QSurfaceFormat::DoubleBuffer
                                                                : QSurfaceFormat::SingleBuffer);
    format.setRedBufferSize(entry.m_red);
    format.setGreenBufferSize(entry.m_green);
    format.setBlueBufferSize(entry.m_blue);
    format.setAlphaBufferSize(entry.m_alpha);
    // The explicit int is needed because m_depth is a BYTE and 16 an int. The lowest depth in the
    // table is 16 already, so the floor matters only for a row added with less.
    format.setDepthBufferSize(std::max<int>(entry.m_depth, 16));
    format.setStencilBufferSize(entry.m_stencil);
    return format;
}

// The rectangle of the layer that holds anything drawn (alpha above 0), or an empty one.
QRect DrawnBounds(const QImage& layer)
{
    // Starts from an inverted range (left at width, right at -1) so that the first row with a
    // drawn pixel sets both sides through min and max. Rows are read as QRgb, so the layer must
    // hold 32-bit ARGB pixels.
    const int width = layer.width();
    const int height = layer.height();
    int left = width;
    int right = -1;
    int top = -1;
    int bottom = -1;
    for (int y = 0; y < height; ++y)
    {
        const auto* row = reinterpret_cast<const QRgb*>(layer.constScanLine(y));
        int first = -1;
        int last = -1;
        for (int x = 0; x < width; ++x)
        {
            if (qAlpha(row[x]) != 0)
            {
                if (first < 0)
                {
                    first = x;
                }
                last = x;
            }
        }
        if (first >= 0)
        {
            if (top < 0)
            {
                top = y;
            }
            bottom = y;
            left = std::min(left, first);
            right = std::max(right, last);
        }
    }
    if (top < 0)
    {
        return QRect();
    }
    // This QRect constructor takes inclusive corners. A single drawn pixel at (3, 5) gives left =
    // right = 3 and top = bottom = 5, a rectangle of 1 by 1.
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

// Draws the device layer over the back buffer, leaving every OpenGL state as it was.
void CompositeLayer(HDC hdc, CGLSurfaceWindow* surface)
{
    if (!hdc->m_bLayerUsed || hdc->m_layer.isNull())
    {
        return;
    }
    // Scanning, converting and flipping the layer is costly, so it is redone only when the cache
    // key has changed. The key, the bounds and the part must be updated together, or a later frame
    // would place an old image at new bounds.
    if (surface->m_nLayerKey != hdc->m_layer.cacheKey())
    {
        surface->m_nLayerKey = hdc->m_layer.cacheKey();
        surface->m_layerBounds = DrawnBounds(hdc->m_layer);
        // glDrawPixels takes rows from the bottom up while QImage stores them from the top down,
        // hence the vertical flip. The conversion gives the byte order that GL_RGBA with
        // GL_UNSIGNED_BYTE expects.
        surface->m_layerPart = surface->m_layerBounds.isEmpty()
                                   ? QImage()
                                   : hdc->m_layer.copy(surface->m_layerBounds)
                                         .convertToFormat(QImage::Format_RGBA8888_Premultiplied)
                                         .mirrored(false, true);
    }
    const QRect bounds = surface->m_layerBounds;
    const QImage& part = surface->m_layerPart;
    if (bounds.isEmpty())
    {
        return;
    }
    const qreal ratio = surface->devicePixelRatio();
    // Rounded, as Qt sizes the native window.
    const int fbWidth = std::max(1, qRound(surface->width() * ratio));
    const int fbHeight = std::max(1, qRound(surface->height() * ratio));

    // Saved before the first glMatrixMode call, so the caller's matrix mode comes back with
    // glPopAttrib. The matrices are not part of the attributes and are pushed separately. The
    // pixel store settings are client state and need the client stack.
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    // One unit equals one framebuffer pixel with the origin at the lower left, so the raster
    // position below can be given in pixels.
    glOrtho(0.0, fbWidth, 0.0, fbHeight, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();

    glViewport(0, 0, fbWidth, fbHeight);
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_TEXTURE_1D);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_FOG);
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_COLOR_LOGIC_OP);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    if (surface->format().swapBehavior() != QSurfaceFormat::SingleBuffer)
    {
        glDrawBuffer(GL_BACK);
    }
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA); // the layer is premultiplied
    // RGBA pixels take 4 bytes, so the image rows are already aligned to 4. The other unpack
    // values are reset because the program may have left its own, which would make glDrawPixels
    // read from wrong offsets.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
    glPixelStorei(GL_UNPACK_SWAP_BYTES, GL_FALSE);
    // One layer pixel covers ratio by ratio framebuffer pixels. With ratio 2, a window 100 high
    // and drawn rows 20 to 29, fbHeight is 200 and the raster y is 200 - 30 * 2 = 140; the 10 rows
    // then fill 140 to 160.
    glPixelZoom(static_cast<GLfloat>(ratio), static_cast<GLfloat>(ratio));
    // The raster position is the lower left corner of the part, in framebuffer pixels.
    glRasterPos2d(bounds.left() * ratio, fbHeight - (bounds.bottom() + 1) * ratio);
    glDrawPixels(part.width(), part.height(), GL_RGBA, GL_UNSIGNED_BYTE, part.constBits());

    // The matrix mode is set before each pop because a pop acts on the stack of the current mode.
    // Both pops come before glPopAttrib, which restores the caller's mode.
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glPopClientAttrib();
    glPopAttrib();
}

// Composites and swaps with the context last made current on the surface, whichever context is
// current now. FALSE means there is no such context or it cannot be made current.
BOOL Present(HDC hdc, CGLSurfaceWindow* surface)
{
    QOpenGLContext* context = surface->m_pContext;
    if (!context)
    {
        return FALSE;
    }
    // The context may be current but bound to another window, since one HGLRC can serve several.
    // Comparing the surface as well keeps the layer from being drawn into the wrong one.
    if (QOpenGLContext::currentContext() != context || context->surface() != surface)
    {
        if (!context->makeCurrent(surface))
        {
            return FALSE;
        }
    }
    CompositeLayer(hdc, surface);
    if (!surface->isExposed())
    {
        return TRUE; // nothing of the window is on screen: the frame is simply not shown
    }
    context->swapBuffers(surface);
    return TRUE;
}
} // namespace

int ChoosePixelFormat(HDC hdc, const PIXELFORMATDESCRIPTOR* pfd)
{
    // Tested ahead of the arguments, so a call with a bad descriptor uses up this failure too.
    // NeedsPalette is tested further down and stays armed until a descriptor passes the checks.
    if (TakeFailure(EGLFailure::ChoosePixelFormat))
    {
        return 0;
    }
    if (!SurfaceOf(hdc) || !pfd || pfd->nSize != sizeof(PIXELFORMATDESCRIPTOR) ||
        pfd->nVersion != 1)
    {
        return 0;
    }
    if (!(pfd->dwFlags & PFD_SUPPORT_OPENGL) || (pfd->dwFlags & PFD_DRAW_TO_BITMAP) ||
        pfd->iLayerType != PFD_MAIN_PLANE)
    {
        return 0;
    }
    if (pfd->iPixelType != PFD_TYPE_RGBA && pfd->iPixelType != PFD_TYPE_COLORINDEX)
    {
        return 0;
    }
    if (TakeFailure(EGLFailure::NeedsPalette))
    {
        return pfd->iPixelType == PFD_TYPE_COLORINDEX ? kPaletteIndexFormat : kPaletteRgbFormat;
    }
    if (pfd->iPixelType == PFD_TYPE_COLORINDEX)
    {
        return kPaletteIndexFormat;
    }
    // 0 colour bits means no preference and falls through to the true-colour formats. A request
    // for 8 gets format 4, one for 24 without alpha gets 1 or 3 by its double-buffer flag, and one
    // with alpha bits gets 2 whatever that flag says.
    if (pfd->cColorBits > 0 && pfd->cColorBits <= 8)
    {
        return kPaletteRgbFormat;
    }
    if (pfd->cAlphaBits > 0)
    {
        return kAlphaFormat;
    }
    return (pfd->dwFlags & PFD_DOUBLEBUFFER) ? kRgbaFormat : kSingleFormat;
}

int DescribePixelFormat(HDC hdc, int iPixelFormat, UINT nBytes, LPPIXELFORMATDESCRIPTOR pfd)
{
    if (!SurfaceOf(hdc) || iPixelFormat < 1 || iPixelFormat > kFormatCount)
    {
        return 0;
    }
    // With a null pfd or too small an nBytes nothing is written, but the count is still returned,
    // so a caller can ask for the number of formats alone.
    if (pfd && nBytes >= sizeof(PIXELFORMATDESCRIPTOR))
    {
        const CFormatEntry& e = kFormats[iPixelFormat - 1];
        *pfd = PIXELFORMATDESCRIPTOR{};
        pfd->nSize = sizeof(PIXELFORMATDESCRIPTOR);
        pfd->nVersion = 1;
        pfd->dwFlags = e.m_dwFlags;
        pfd->iPixelType = e.m_type;
        pfd->cColorBits = e.m_colorBits;
        pfd->cRedBits = e.m_red;
        pfd->cRedShift = e.m_redShift;
        pfd->cGreenBits = e.m_green;
        pfd->cGreenShift = e.m_greenShift;
        pfd->cBlueBits = e.m_blue;
        pfd->cBlueShift = e.m_blueShift;
        pfd->cAlphaBits = e.m_alpha;
        pfd->cAlphaShift = e.m_alphaShift;
        pfd->cDepthBits = e.m_depth;
        pfd->cStencilBits = e.m_stencil;
        pfd->iLayerType = PFD_MAIN_PLANE;
    }
    return kFormatCount;
}

int GetPixelFormat(HDC hdc)
{
    CGLSurfaceWindow* surface = SurfaceOf(hdc);
    return surface ? surface->m_nPixelFormat : 0;
}

// The descriptor is ignored; the format number alone decides.
BOOL SetPixelFormat(HDC hdc, int format, const PIXELFORMATDESCRIPTOR* /*pfd*/)
{
    if (TakeFailure(EGLFailure::SetPixelFormat))
    {
        return FALSE;
    }
    CGLSurfaceWindow* surface = SurfaceOf(hdc);
    if (!surface || format < 1 || format > kFormatCount)
    {
        return FALSE;
    }
    // Comes before the handle() test because a successful call leaves a native surface behind. In
    // the other order, repeating the same format would fail instead of returning TRUE.
    if (surface->m_nPixelFormat != 0)
    {
        return surface->m_nPixelFormat == format ? TRUE : FALSE; // set once per window
    }
    const CFormatEntry& entry = kFormats[format - 1];
    if (entry.m_dwFlags & PFD_NEED_PALETTE)
    {
        return FALSE; // OpenGL through Qt has no palette formats
    }
    if (surface->handle())
    {
        return FALSE; // the native surface exists already with a format of its own
    }
    surface->setFormat(SurfaceFormatFor(entry));
    // The native surface is created now, with the format, so that the context can be
    // made current before the window is first shown.
    surface->create();
    if (!surface->handle())
    {
        return FALSE;
    }
    // Recorded last, so a failed creation leaves the number at 0 and wglCreateContext goes on
    // refusing the window.
    surface->m_nPixelFormat = format;
    return TRUE;
}

void GLKeepDriversLoaded()
{
#if defined(__SANITIZE_ADDRESS__)
    // Mesa unloads its driver when the display closes, before the process ends. The
    // driver's one-time allocations, reachable only from its own globals, would then look
    // leaked to LeakSanitizer, whose report could not even name the library. Pinning the
    // loaded drivers keeps them reachable; only sanitizer builds do it.
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*)
        {
            if (info->dlpi_name && std::strstr(info->dlpi_name, "/dri/"))
            {
                // RTLD_NOLOAD loads nothing and only finds a library already in memory;
                // RTLD_NODELETE then marks it to stay there. The returned handle need not be kept,
                // as the mark outlasts it.
                dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
            }
            // Zero tells dl_iterate_phdr to go on to the next library.
            return 0;
        },
        nullptr);
#endif
}

HGLRC wglCreateContext(HDC hdc)
{
    if (TakeFailure(EGLFailure::CreateContext))
    {
        return nullptr;
    }
    CGLSurfaceWindow* surface = SurfaceOf(hdc);
    if (!surface || surface->m_nPixelFormat == 0 || !surface->handle())
    {
        return nullptr;
    }
    auto context = std::make_unique<QOpenGLContext>();
    // Uses the format requested for the surface, so context and surface agree and makeCurrent can
    // pair them.
    context->setFormat(surface->requestedFormat());
    context->setScreen(surface->screen());
    if (!context->create())
    {
        return nullptr;
    }
    // Asking for a compatibility profile does not guarantee one. Core profiles exist from version
    // 3.2 on, which is why the profile counts only from there.
    if (context->isOpenGLES() || (context->format().profile() == QSurfaceFormat::CoreProfile &&
                                  context->format().version() >= qMakePair(3, 2)))
    {
        return nullptr; // no fixed-function pipeline
    }
    // Called after create(), when the driver is loaded and can be found.
    GLKeepDriversLoaded();
    auto* rc = new HGLRC__;
    rc->m_pContext = std::move(context);
    return rc;
}

BOOL wglMakeCurrent(HDC hdc, HGLRC hglrc)
{
    // Releasing looks at neither the device context nor its window, so hdc may be null here.
    if (!hglrc)
    {
        if (QOpenGLContext* current = QOpenGLContext::currentContext())
        {
            current->doneCurrent();
        }
        g_pCurrent = nullptr;
        return TRUE;
    }
    CGLSurfaceWindow* surface = SurfaceOf(hdc);
    if (!surface || !surface->handle() || !hglrc->m_pContext)
    {
        return FALSE;
    }
    QOpenGLContext* context = hglrc->m_pContext.get();
    if (QOpenGLContext::currentContext() != context || context->surface() != surface)
    {
        if (!context->makeCurrent(surface))
        {
            return FALSE;
        }
    }
    // Stored only after the context is current. SwapBuffers gets just the HDC and finds the
    // context to present through this pointer.
    surface->m_pContext = context;
    g_pCurrent = hglrc;
    return TRUE;
}

BOOL wglDeleteContext(HGLRC hglrc)
{
    if (!hglrc)
    {
        return FALSE;
    }
    // The context is released before it is destroyed, and g_pCurrent is cleared before the handle
    // is freed so that wglGetCurrentContext never follows a dangling pointer.
    if (hglrc->m_pContext && QOpenGLContext::currentContext() == hglrc->m_pContext.get())
    {
        hglrc->m_pContext->doneCurrent();
    }
    if (g_pCurrent == hglrc)
    {
        g_pCurrent = nullptr;
    }
    delete hglrc;
    return TRUE;
}

HGLRC wglGetCurrentContext()
{
    if (g_pCurrent && QOpenGLContext::currentContext() != g_pCurrent->m_pContext.get())
    {
        g_pCurrent = nullptr; // released behind our back (its surface went away)
    }
    return g_pCurrent;
}

QOpenGLContext* GLGetQtContext(HGLRC hglrc)
{
    return hglrc ? hglrc->m_pContext.get() : nullptr;
}

BOOL SwapBuffers(HDC hdc)
{
    CGLSurfaceWindow* surface = SurfaceOf(hdc);
    if (!surface)
    {
        return FALSE;
    }
    if (hdc->m_pWnd->InPaintBracket())
    {
        // The layer may still be painted on until the bracket closes, so swapping now could show
        // it half drawn. TRUE here means that the frame was accepted, not shown.
        surface->m_bFramePending = true;
        return TRUE;
    }
    return Present(hdc, surface);
}

namespace
{
// GLCreateSurfaceWidget sets this property on the container and SurfaceAccessible reads it, which
// is how the factory picks out these widgets. For other objects it returns null and Qt tries its
// other factories.
constexpr char kSurfaceProperty[] = "velmora.glsurface";

// An OpenGL window is a picture the user works on (a canvas), not an empty filler, to
// assistive technologies; its name and description are its window's.
QAccessibleInterface* SurfaceAccessible(const QString&, QObject* object)
{
    auto* widget = qobject_cast<QWidget*>(object);
    if (widget && widget->property(kSurfaceProperty).toBool())
    {
        return new QAccessibleWidget(widget, QAccessible::Canvas);
    }
    return nullptr;
}
} // namespace

QWidget* GLCreateSurfaceWidget(QWidget* parent, int width, int height, QWindow** window)
{
    // A static initialiser installs the factory once, however many surfaces are made.
    static const bool factoryInstalled = []()
    {
        QAccessible::installFactory(SurfaceAccessible);
        return true;
    }();
    (void)factoryInstalled;
    auto* surface = new CGLSurfaceWindow;
    surface->resize(std::max(width, 0), std::max(height, 0));
    // The container takes ownership of the surface, so the pointer handed out through window is
    // borrowed and ends with the container. No native surface is created here, since
    // SetPixelFormat refuses one that already has a handle.
    QWidget* container = QWidget::createWindowContainer(surface, parent);
    container->setProperty(kSurfaceProperty, true);
    if (window)
    {
        *window = surface;
    }
    return container;
}

void GLEndPaint(HDC hdc)
{
    CGLSurfaceWindow* surface = SurfaceOf(hdc);
    if (surface && surface->m_bFramePending)
    {
        // Cleared before presenting, so a present that fails is dropped and not repeated at the
        // end of the next paint.
        surface->m_bFramePending = false;
        Present(hdc, surface);
    }
}

void GLPresentDeviceLayer(HDC hdc)
{
    if (!SurfaceOf(hdc) || hdc->m_pWnd->InPaintBracket())
    {
        return; // inside a paint the layer goes out with the frame
    }
    // Presents nothing itself: it invalidates the window, and the paint that follows produces the
    // frame. FALSE asks for no background erase.
    hdc->m_pWnd->Invalidate(FALSE);
}

void GLFailNext(EGLFailure failure)
{
    g_failNext[static_cast<int>(failure)] = true;
}

void GLClearFailures()
{
    for (bool& flag : g_failNext)
    {
        flag = false;
    }
}

void GLWarmUp()
{
    if (QOpenGLContext::currentContext())
    {
        return; // OpenGL is loaded, and the current context stays as it is
    }
    // Qt's warnings of a display without OpenGL are the view's to give, when it is made.
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    {
        // The inner block destroys the context and then the surface while messages are still
        // silenced. The context is declared second so that it goes first.
        QOffscreenSurface surface;
        surface.setFormat(SurfaceFormatFor(kFormats[kRgbaFormat - 1]));
        surface.create();
        QOpenGLContext context;
        context.setFormat(surface.requestedFormat());
        if (surface.isValid() && context.create())
        {
            GLKeepDriversLoaded();
            if (context.makeCurrent(&surface))
            {
                context.doneCurrent();
            }
        }
    }
    qInstallMessageHandler(previous);
}
