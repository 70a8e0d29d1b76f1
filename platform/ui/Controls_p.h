// The controls' Qt side, private to platform/ and the tests (it includes Qt):
//   - the properties a widget carries for the window layer, spelled here only
//   - control ids, texts and the default push button of widgets
//   - CControlWidget, the interface of a widget that answers control messages itself,
//     and the notifications control widgets send to the window object above them
//   - the control factory that templates and Create use
//   - image lists' icons
#pragma once

#include "Controls.h"
#include "QtText_p.h"

#include <QIcon>
#include <QImage>

class QWidget;

// The window object attached to a widget (CWnd::FromWidget).
inline constexpr char kWndProperty[] = "velmora.cwnd";
// A control's id (SetDlgCtrlID, GetDlgItem); read and written through AfxSetWidgetCtrlID.
inline constexpr char kIdProperty[] = "velmora.id";
// The command id of a menu or toolbar action.
inline constexpr char kCommandProperty[] = "velmora.command";
// The template's default push button, which Qt alone would not keep.
inline constexpr char kDefPushProperty[] = "velmora.defpush";

// Sets and reads the id that GetDlgItem finds a widget by; 0 for none.
void AfxSetWidgetCtrlID(QWidget* widget, int id);
int AfxGetWidgetCtrlID(const QWidget* widget);
// Whether the widget has an id at all (an id of 0 counts).
bool AfxHasWidgetCtrlID(const QWidget* widget);
// The text of a control widget (edit text, label, button caption), or its title.
CString AfxGetWidgetText(const QWidget* widget);
void AfxSetWidgetText(QWidget* widget, const CString& text);
// The template's default push button (BS_DEFPUSHBUTTON).
BOOL AfxIsDefPushButton(const QWidget* widget);
// The window object that a control's notifications go to: the nearest one above it.
CWnd* AfxGetNotifyTarget(QWidget* control);

// A widget that answers control messages itself, so that any window object attached to
// it (a template control under DDX_Control, or one made by Create) sends them the same way.
class CControlWidget
{
public:
    virtual ~CControlWidget() = default;
    virtual LRESULT ControlMessage(UINT message, WPARAM wParam, LPARAM lParam) = 0;
};

// The message answered by widget when it is a control widget (handled set), else 0.
LRESULT AfxSendControlMessage(QWidget* widget, UINT message, WPARAM wParam, LPARAM lParam,
                              bool* handled);
// A message that only reads a control's state, sent from a const member function.
LRESULT AfxSendQuery(const CWnd* control, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);

// The window object notifications name as their sender: the one attached to the control,
// or the target's temporary object for it.
CWnd* AfxGetSenderWindow(QWidget* control, CWnd* target);
// WM_COMMAND with the control's id and code, to the notify target.
void AfxNotifyCommand(QWidget* control, UINT code);
// WM_NOTIFY with an NMHDR of the control and code, to the notify target.
void AfxNotifyParent(QWidget* control, int code);

// Makes the widget of a control of the given class and styles, with its notifications
// wired; the caller places it and gives it its id.
QWidget* AfxCreateControlWidget(CControlClass controlClass, DWORD style, DWORD exStyle,
                                const CString& text, QWidget* parent);
// The factory's makers of the widgets with control messages, one per kind.
QWidget* AfxCreateListBoxWidget(DWORD style, QWidget* parent);
QWidget* AfxCreateListViewWidget(DWORD style, DWORD exStyle, QWidget* parent);
QWidget* AfxCreateTrackbarWidget(DWORD style, QWidget* parent);

// The focus frame of a list (list box, list view) that has the keyboard focus, drawn as
// the style frames a focused edit (a line of the highlight colour), just inside the
// list's visible area; nothing when the list is not focused. Called at the end of the list's
// paint; the list repaints when it gains or loses the focus.
void AfxDrawListFocusFrame(QWidget* list, QWidget* viewport);

// A bitmap's pixels (Format_RGB32), shared; a null image for a null handle.
QImage AfxGetBitmapImage(HBITMAP bitmap);

// Adds an icon drawn at the list's size; the new image's index, or -1 for a null icon or
// a list not created.
int AfxAddImageListIcon(CImageList& list, const QIcon& icon);
// Image i as drawn by the list, or a null icon.
QIcon AfxGetImageListIcon(const CImageList& list, int i);
// For the list views that keep a list: a reference that keeps the images alive.
std::shared_ptr<CImageListData> AfxShareImageList(HIMAGELIST handle);
