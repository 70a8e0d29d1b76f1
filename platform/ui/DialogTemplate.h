// Dialog templates: a dialog or a form described as data, the way its resource gives
// it: caption, font, size and styles of the window, and its controls in template order,
// which is also the tab order. Positions and sizes are in dialog units.
//
//   AfxRegisterDialogTemplate(130, tmpl);              // once, at start-up
//   const CDialogTemplate* t = AfxFindDialogTemplate(130); // null when not registered
//
// Dialog units convert to pixels from the template font's average character width and
// height: x = units * width / 4, y = units * height / 8, each rounded as MulDiv rounds.
// The width is the framework's: the advance of "A".."Z" "a".."z" divided by 26, plus 1,
// halved. Faces that Linux lacks ("MS Sans Serif", "MS Shell Dlg", ...) map to the
// system sans-serif at the same point size.
#pragma once

#include "String.h"
#include "Messages.h"

#include <vector>

// IDC_STATIC: a control without an id of its own.
constexpr int IDC_STATIC = -1;

// The window class of a template control.
enum class CControlClass
{
    Button,   // push button, default push button, check box, group box (BS_*)
    Static,   // text, frame or icon (SS_*)
    Edit,     // single- or multi-line edit (ES_*)
    ListBox,  // LBS_*
    ListView, // LVS_*
    Trackbar, // TBS_*
};

struct CDialogItemTemplate
{
    CControlClass m_class;
    int m_id;
    CString m_text;
    int m_x;
    int m_y;
    int m_cx;
    int m_cy;
    DWORD m_style; // WS_CHILD and WS_VISIBLE are written out, as in a compiled resource
    DWORD m_exStyle = 0;
};

struct CDialogTemplate
{
    CString m_caption;
    CString m_fontName;
    int m_pointSize = 8;
    int m_x = 0;
    int m_y = 0;
    int m_cx = 0;
    int m_cy = 0;
    DWORD m_style = 0;
    DWORD m_exStyle = 0;
    std::vector<CDialogItemTemplate> m_items;
};

// Dialog styles
constexpr DWORD DS_SETFONT = 0x0040;
constexpr DWORD DS_MODALFRAME = 0x0080;

// The registry by resource id. Registering an id again replaces its template.
void AfxRegisterDialogTemplate(UINT id, const CDialogTemplate& dialogTemplate);
const CDialogTemplate* AfxFindDialogTemplate(UINT id);

// Dialog units to pixels: position and size are each converted and rounded.
CRect AfxMapDialogRect(CSize baseUnits, int x, int y, int cx, int cy);
// The client size of a template's window, in pixels.
CSize AfxGetDialogTemplateSize(const CDialogTemplate& dialogTemplate);
