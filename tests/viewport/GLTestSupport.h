// Helpers for tests that need a real OpenGL window: a visible top-level frame to host a
// view, event pumping with a deadline, and reading back what the screen shows.
#pragma once

#include "EventPump.h"
#include "Wnd.h"

#include <QColor>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <GL/gl.h>

#include <algorithm>

// A plain top-level window that hosts the view under test, placed inside the screen's
// available area whatever its size (the tests read the frame's pixels back from the
// screen). Every suite that uses the display holds CTest's "display" lock, so no window of
// another test program shares the screen.
class CHostFrame : public CWnd
{
public:
    BOOL CreateFrame(int width, int height)
    {
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        const int x = area.left() + std::clamp(area.width() - width, 0, 40);
        const int y = area.top() + std::clamp(area.height() - height, 0, 40);
        RECT r{x, y, x + width, y + height};
        return Create(nullptr, "viewport test", WS_OVERLAPPEDWINDOW | WS_VISIBLE, r, nullptr, 0);
    }
};

// What the screen shows at a window's client area: the root window's pixels, so that
// anything not actually on screen (a frame never swapped, an overlay never composited)
// is not seen.
inline QImage GrabScreenOf(QWindow* window)
{
    QScreen* screen = QGuiApplication::primaryScreen();
    QPoint origin = window->mapToGlobal(QPoint(0, 0));
    return screen->grabWindow(0, origin.x(), origin.y(), window->width(), window->height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

// Whether the screen shows what check expects over the surface after show() has put a
// frame there, with the view's top-level window raised first. A window of another test
// program may cover ours for a moment, so a mismatch is tried again a few times; a view
// that never shows it fails every time.
inline bool ScreenShowsAfter(CWnd& frame, QWindow* surface, const std::function<void()>& show,
                             const std::function<bool(const QImage&)>& check,
                             QImage* shot = nullptr)
{
    for (int attempt = 0; attempt < 5; ++attempt)
    {
        frame.GetWidget()->raise();
        PumpFor(20);
        show();
        PumpFor(30);
        QImage image = GrabScreenOf(surface);
        if (shot)
        {
            *shot = image;
        }
        if (check(image))
        {
            return true;
        }
    }
    return false;
}

// The same after a repaint of the view (wnd counts its renders in m_nRenders).
template <typename TWnd>
bool ScreenShows(CWnd& frame, TWnd& wnd, const std::function<bool(const QImage&)>& check,
                 QImage* shot = nullptr)
{
    return ScreenShowsAfter(
        frame, wnd.GetNativeWindow(),
        [&]
        {
            const int before = wnd.m_nRenders;
            wnd.Invalidate();
            PumpUntil([&] { return wnd.m_nRenders > before; }, 1000);
        },
        check, shot);
}

// A check that the pixel at client (x, y) has the colour, within the tolerance.
inline std::function<bool(const QImage&)> PixelIs(int x, int y, int r, int g, int b,
                                                  int tolerance = 3);

inline bool NearColor(QColor c, int r, int g, int b, int tolerance = 3)
{
    return std::abs(c.red() - r) <= tolerance && std::abs(c.green() - g) <= tolerance &&
           std::abs(c.blue() - b) <= tolerance;
}

inline std::function<bool(const QImage&)> PixelIs(int x, int y, int r, int g, int b, int tolerance)
{
    return [=](const QImage& image)
    { return NearColor(image.pixelColor(x, y), r, g, b, tolerance); };
}

// The pixel at window coordinates (x, y), y upwards, of the back buffer. A window that is
// not shown is never swapped, so its back buffer keeps the frame it rendered last.
inline QColor ReadBackPixel(int x, int y)
{
    unsigned char rgba[4] = {0, 0, 0, 0};
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return QColor(rgba[0], rgba[1], rgba[2]);
}
