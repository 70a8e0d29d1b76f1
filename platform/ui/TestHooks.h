// Hooks for the end-to-end test, which drives the real program with X input events and
// reads the screen back. Each is off unless its environment variable names a file; the
// program behaves the same either way.
//
//   VELMORA_STATUS_LOG=<file>   every text the status bar's message pane is given is
//                               appended to the file, one line each ("\n" in a text
//                               becomes a space).
//   VELMORA_WIDGET_MAP=<file>   whenever a top-level window has been shown, moved or
//                               resized, a block is appended that places its controls:
//                                 window <X window id in hex> <title>
//                                 <control id> <x> <y> <width> <height> <visible 0|1>
//                                 ...
//                                 end
//                               Positions are pixels from the window's top left corner;
//                               every widget with a control id is listed, at any depth.
#pragma once

#include "String.h"

// Installs the widget map when VELMORA_WIDGET_MAP is set; once, after the QApplication.
void AfxInstallTestHooks();
// Appends text to the status log when VELMORA_STATUS_LOG is set.
void AfxLogStatusText(const CString& text);
