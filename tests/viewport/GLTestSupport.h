// Helpers for tests that need a real OpenGL window: a visible top-level frame to host a
// view, event pumping with a deadline, and reading back what the screen shows.
#pragma once

#include "Wnd.h"

#include <QColor>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QThread>
#include <QWidget>
#include <QWindow>

#include <GL/gl.h>

#include <functional>

// Runs the event loop until done() holds or timeoutMs passes; returns done().
inline bool PumpUntil(const std::function<bool()>& done, int timeoutMs = 3000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done())
    {
        if (timer.elapsed() > timeoutMs)
        {
            return done();
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
    return true;
}

inline void PumpFor(int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms)
    {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
}

// A plain top-level window that hosts the view under test, at a fixed place on screen.
class CHostFrame : public CWnd
{
public:
    BOOL CreateFrame(int width, int height)
    {
        RECT r{40, 40, 40 + width, 40 + height};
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

inline bool NearColor(QColor c, int r, int g, int b, int tolerance = 3)
{
    return std::abs(c.red() - r) <= tolerance && std::abs(c.green() - g) <= tolerance &&
           std::abs(c.blue() - b) <= tolerance;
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
