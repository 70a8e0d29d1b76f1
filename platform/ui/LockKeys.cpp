// The lock keys' state as the keyboard's LEDs show it, read from the X server. Qt tells
// modifiers but not locks, so the status bar's CAP, NUM and SCRL panes ask here.
#include "Bars.h"
#include "CommandIds.h"

#include <QGuiApplication>

#ifdef VELMORA_HAVE_X11
#include <QtGui/qguiapplication_platform.h>
// X11's headers define macros (None, Bool, Status) that Qt's use: they come last.
#include <X11/XKBlib.h>
#endif

BOOL AfxIsLockKeyOn(UINT indicatorId)
{
#ifdef VELMORA_HAVE_X11
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    Display* display = x11 ? x11->display() : nullptr;
    if (!display)
    {
        return FALSE;
    }
    const char* name = indicatorId == ID_INDICATOR_CAPS   ? "Caps Lock"
                       : indicatorId == ID_INDICATOR_NUM  ? "Num Lock"
                       : indicatorId == ID_INDICATOR_SCRL ? "Scroll Lock"
                                                          : nullptr;
    if (!name)
    {
        return FALSE;
    }
    Atom atom = XInternAtom(display, name, True);
    int on = 0;
    if (atom == 0 || !XkbGetNamedIndicator(display, atom, nullptr, &on, nullptr, nullptr))
    {
        return FALSE;
    }
    return on ? TRUE : FALSE;
#else
    (void)indicatorId;
    return FALSE;
#endif
}
