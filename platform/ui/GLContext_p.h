// The Qt side of OpenGL windows, private to platform/ and the tests (it names Qt types).
#pragma once

#include "GLContext.h"

class QOpenGLContext;
class QWidget;
class QWindow;

// The Qt objects of an OpenGL window: the surface window of the given size inside a
// container widget, which is returned; *window receives the surface.
QWidget* GLCreateSurfaceWidget(QWidget* parent, int width, int height, QWindow** window);
// Closes a paint bracket: presents the frame SwapBuffers marked ready inside it.
void GLEndPaint(HDC hdc);
// The device layer changed outside a paint: a new frame is scheduled to show it.
void GLPresentDeviceLayer(HDC hdc);
QOpenGLContext* GLGetQtContext(HGLRC hglrc);
