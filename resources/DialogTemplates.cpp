// Dialog templates 100 (About box), 101 (the main form), 128 (the dialog bar), 130 (the
// Head shape dialog) and 134 (the cluster dialog).
#include "Controls.h"
#include "DialogTemplate.h"
#include "Resource.h"
#include "VelmoraResources.h"

namespace
{
using K = CControlClass;
// Base style of every control in these tables. Without WS_VISIBLE a control would be created but
// stay hidden until shown by code, so new items should build on this or on a constant that
// includes it.
constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;

// Each item row gives class, ID, text, x, y, width, height and style, with an optional extended
// style last. Positions and sizes are dialog units, scaled by the template's font in Win32, so a
// change of font or point size rescales the whole layout.
CDialogTemplate AboutBox()
{
    CDialogTemplate t;
    t.m_caption = "About Velmora";
    t.m_fontName = "MS Sans Serif";
    t.m_pointSize = 8;
    t.m_x = 0;
    t.m_y = 0;
    t.m_cx = 235;
    t.m_cy = 114;
    t.m_style = DS_MODALFRAME | DS_SETFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU;
    // Read-only rather than disabled: the text can still be focused, selected and copied, and
    // WS_TABSTOP keeps the field reachable by keyboard.
    constexpr DWORD kReadOnlyEdit = kChild | ES_AUTOHSCROLL | ES_READONLY | WS_BORDER | WS_TABSTOP;
    // Captions share IDC_STATIC, so an ID lookup can't tell them apart; the four edits have their
    // own IDs and start empty, to be filled at run time. "#128" is the Win32 spelling of a
    // resource named by number, here the icon.
    t.m_items = {
        {K::Static, IDC_STATIC, "#128", 6, 17, 21, 20, kChild | SS_ICON},
        {K::Static, IDC_STATIC, "Velmora Version 1.0", 40, 10, 119, 8,
         kChild | SS_LEFT | SS_NOPREFIX | WS_GROUP},
        {K::Static, IDC_STATIC, "Facial animation data preparation", 40, 22, 119, 8,
         kChild | SS_LEFT | WS_GROUP},
        {K::Button, IDOK, "OK", 178, 7, 50, 14, kChild | BS_DEFPUSHBUTTON | WS_GROUP | WS_TABSTOP},
        {K::Edit, static_cast<int>(IDC_WHO), "", 63, 40, 151, 14, kReadOnlyEdit},
        {K::Edit, static_cast<int>(IDC_WHICH), "", 63, 55, 151, 14, kReadOnlyEdit},
        {K::Edit, static_cast<int>(IDC_VERSION), "", 63, 70, 151, 14, kReadOnlyEdit},
        {K::Edit, static_cast<int>(IDC_EXTENSIONS), "", 63, 85, 151, 14, kReadOnlyEdit},
        {K::Static, IDC_STATIC, "Who", 20, 46, 16, 8, kChild | SS_LEFT | WS_GROUP},
        {K::Static, IDC_STATIC, "Which", 20, 61, 22, 8, kChild | SS_LEFT | WS_GROUP},
        {K::Static, IDC_STATIC, "Version", 20, 76, 24, 8, kChild | SS_LEFT | WS_GROUP},
        {K::Static, IDC_STATIC, "Extensions", 20, 91, 35, 8, kChild | SS_LEFT | WS_GROUP},
    };
    return t;
}

// All controls stand in a column at the right: the lists start at x 547 and end at 547 + 96 = 643,
// as the New buttons do at 618 + 25, leaving 5 units of the 648. Everything left of x 545 is free
// of controls.
CDialogTemplate Form()
{
    CDialogTemplate t;
    t.m_fontName = "MS Sans Serif";
    t.m_pointSize = 8;
    t.m_cx = 648;
    t.m_cy = 398;
    // WS_CHILD without caption or popup style: the form lives inside another window and has no
    // frame of its own.
    t.m_style = DS_SETFONT | WS_CHILD;
    constexpr DWORD kSlider = kChild | TBS_BOTH | TBS_NOTICKS | WS_TABSTOP;
    // Row order is the tab order in a Win32 dialog, so moving a row changes keyboard navigation
    // even when its coordinates stay. LBS_SORT orders the blend list by text, so an entry's index
    // need not match the order of insertion. The sliders share the text "Slider1"; only their IDs
    // distinguish them.
    t.m_items = {
        {K::Static, IDC_STATIC, "Blend shapes", 547, 12, 44, 8, kChild | SS_LEFT | WS_GROUP},
        {K::Button, static_cast<int>(IDC_NEW_BLEND_SHAPE), "New...", 618, 7, 25, 14,
         kChild | BS_PUSHBUTTON | WS_TABSTOP},
        {K::Static, IDC_STATIC, "Clusters", 545, 311, 26, 8, kChild | SS_LEFT | WS_GROUP},
        {K::Button, static_cast<int>(IDC_NEW_CLUSTER), "New...", 618, 308, 25, 14,
         kChild | BS_PUSHBUTTON | WS_TABSTOP},
        {K::ListView, static_cast<int>(IDC_CLUSTER_LIST), "List1", 547, 327, 96, 64,
         kChild | LVS_SMALLICON | LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_AUTOARRANGE | WS_TABSTOP,
         WS_EX_CLIENTEDGE},
        {K::ListBox, static_cast<int>(IDC_BLEND_LIST), "", 547, 26, 96, 81,
         kChild | LBS_NOTIFY | LBS_SORT | LBS_NOINTEGRALHEIGHT | WS_VSCROLL | WS_BORDER |
             WS_TABSTOP},
        {K::Trackbar, static_cast<int>(IDC_WEIGHT_SLIDER0), "Slider1", 547, 124, 81, 15, kSlider},
        {K::Trackbar, static_cast<int>(IDC_WEIGHT_SLIDER1), "Slider1", 547, 143, 81, 15, kSlider},
        {K::Trackbar, static_cast<int>(IDC_WEIGHT_SLIDER2), "Slider1", 547, 164, 81, 15, kSlider},
    };
    return t;
}

// A strip 16 units high whose buttons take y 1 to 15. The last button ends at 65 + 25 = 90 of the
// 330 units, so there is room for more to its right.
CDialogTemplate DialogBar()
{
    CDialogTemplate t;
    t.m_fontName = "MS Sans Serif";
    t.m_pointSize = 8;
    t.m_cx = 330;
    t.m_cy = 16;
    t.m_style = DS_SETFONT | WS_CHILD;
    constexpr DWORD kButton = kChild | BS_PUSHBUTTON | WS_TABSTOP;
    t.m_items = {
        {K::Button, static_cast<int>(IDC_HEAD), "Head", 8, 1, 23, 14, kButton},
        {K::Button, static_cast<int>(IDC_DISP), "Disp", 36, 1, 23, 14, kButton},
        {K::Button, static_cast<int>(IDC_CENTER), "Center", 65, 1, 25, 14, kButton},
    };
    return t;
}
// Frame style of the dialogs with a fixed border. The style alone does not make a dialog modal;
// that depends on how it is run.
constexpr DWORD kModalDialog = DS_MODALFRAME | DS_SETFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU;
// Includes WS_TABSTOP, so an edit that adds ES_READONLY to it still takes the focus.
constexpr DWORD kEdit = kChild | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL;
constexpr DWORD kButton = kChild | WS_TABSTOP | BS_PUSHBUTTON;
// The default button answers Enter in a Win32 dialog, so a template should use this for one button
// at most.
constexpr DWORD kDefButton = kChild | WS_TABSTOP | BS_DEFPUSHBUTTON;
// Leaves out WS_GROUP and SS_NOPREFIX; rows that need them add them. Without SS_NOPREFIX an
// ampersand in the text marks a mnemonic instead of being drawn.
constexpr DWORD kLabel = kChild | SS_LEFT;

// The group box encloses the name, file and picture controls, while OK and Cancel stand outside
// it. Margins are 7 units: the box ends at 7 + 81 = 88 of 95, and the buttons at 244 + 50 = 294 of
// 301.
CDialogTemplate HeadShapeTemplate()
{
    CDialogTemplate t;
    t.m_caption = "Head shape selection";
    t.m_fontName = "MS Sans Serif";
    t.m_pointSize = 8;
    t.m_cx = 301;
    t.m_cy = 95;
    t.m_style = kModalDialog;
    t.m_items = {
        {K::Button, IDC_STATIC, "Head", 7, 7, 223, 81, kChild | BS_GROUPBOX},
        {K::Static, IDC_STATIC, "Name", 11, 25, 20, 8, kLabel | WS_GROUP},
        {K::Edit, static_cast<int>(IDC_SHAPE_NAME), "", 12, 36, 97, 14, kEdit},
        {K::Static, IDC_STATIC, "Filename", 11, 52, 29, 8, kLabel | WS_GROUP},
        {K::Edit, static_cast<int>(IDC_SHAPE_FILENAME), "", 12, 63, 160, 14, kEdit},
        {K::Button, static_cast<int>(IDC_SHAPE_BROWSE), "Browse...", 175, 65, 45, 14, kButton},
        {K::Button, IDOK, "OK", 244, 7, 50, 14, kDefButton},
        {K::Button, IDCANCEL, "Cancel", 244, 23, 50, 14, kButton},
        {K::Static, IDC_STATIC, "Picture", 143, 17, 23, 8, kLabel | WS_GROUP},
        {K::Static, IDC_STATIC, "", 175, 15, 47, 43, kChild | SS_BLACKFRAME | SS_SUNKEN},
    };
    return t;
}

CDialogTemplate ClusterTemplate()
{
    CDialogTemplate t;
    t.m_caption = "Vertice cluster";
    t.m_fontName = "MS Sans Serif";
    t.m_pointSize = 8;
    t.m_cx = 217;
    t.m_cy = 95;
    t.m_style = kModalDialog;
    // The swatch is a static with its own ID, so code can find it to show the chosen color, unlike
    // the caption beside it. The face count field is read-only: the user can change only the name
    // and, through the button, the color.
    t.m_items = {
        {K::Static, IDC_STATIC, "Name", 7, 18, 20, 8, kLabel},
        {K::Edit, static_cast<int>(IDC_CLUSTER_NAME), "", 35, 14, 73, 14, kEdit},
        {K::Static, IDC_STATIC, "Color", 7, 38, 17, 8, kLabel},
        {K::Static, static_cast<int>(IDC_CLUSTER_SWATCH), "", 36, 35, 15, 12,
         kChild | SS_BLACKFRAME | SS_SUNKEN},
        {K::Button, static_cast<int>(IDC_CLUSTER_CHANGE_COLOR), "Change...", 72, 34, 36, 14,
         kButton},
        {K::Static, IDC_STATIC, "Faces", 7, 58, 20, 8, kLabel},
        {K::Edit, static_cast<int>(IDC_CLUSTER_FACES), "", 34, 52, 40, 14, kEdit | ES_READONLY},
        {K::Button, IDOK, "OK", 160, 7, 50, 14, kDefButton},
        {K::Button, IDCANCEL, "Cancel", 160, 24, 50, 14, kButton},
    };
    return t;
}
// Add Blend Shapes' progress, modal while the set is read.
CDialogTemplate BlendProgressTemplate()
{
    CDialogTemplate t;
    t.m_caption = "Add Blend Shapes";
    t.m_fontName = "MS Sans Serif";
    t.m_pointSize = 8;
    t.m_cx = 250;
    t.m_cy = 56;
    t.m_style = kModalDialog;
    // Both text lines start empty and are addressed by ID. SS_NOPREFIX matters here because a file
    // name may contain an ampersand, which would otherwise vanish and underline the next letter.
    // Cancel is the only button; there is no IDOK to confirm with.
    t.m_items = {
        {K::Static, static_cast<int>(IDC_PROGRESS_TEXT), "", 7, 9, 236, 8, kLabel | SS_NOPREFIX},
        {K::Static, static_cast<int>(IDC_PROGRESS_FILE), "", 7, 21, 236, 8, kLabel | SS_NOPREFIX},
        {K::Button, IDCANCEL, "Cancel", 193, 35, 50, 14, kButton},
    };
    return t;
}

// The Blend Shape Weights window: modeless; its rows are made at run time in the pane.
CDialogTemplate BlendWeightsTemplate()
{
    CDialogTemplate t;
    t.m_caption = "Blend Shape Weights";
    t.m_fontName = "MS Sans Serif";
    t.m_pointSize = 8;
    t.m_cx = 262;
    t.m_cy = 214;
    t.m_style = DS_SETFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU;
    // The pane ends at 22 + 165 = 187, 6 units above the buttons. "&Zero All" relies on prefix
    // handling to make Z its mnemonic. The Close button carries IDCANCEL, so it sends the same
    // command as Escape does in a Win32 dialog.
    t.m_items = {
        {K::Static, static_cast<int>(IDC_WEIGHTS_HEADER), "Slot, name, weight of every blend shape",
         7, 4, 248, 16, kLabel | SS_NOPREFIX},
        {K::Static, static_cast<int>(IDC_WEIGHTS_PANE), "", 7, 22, 248, 165, kChild | SS_GRAYFRAME},
        {K::Button, static_cast<int>(IDC_WEIGHTS_ZERO_ALL), "&Zero All", 7, 193, 50, 14, kButton},
        {K::Button, IDCANCEL, "Close", 205, 193, 50, 14, kButton},
    };
    return t;
}
} // namespace

// Builds each template once and files it under its resource ID, so this has to run before a dialog
// is created from one of these IDs. A new template needs a line here as well as its builder, since
// the builders are local to this file.
void VelmoraRegisterDialogTemplates()
{
    AfxRegisterDialogTemplate(IDD_ABOUTBOX, AboutBox());
    AfxRegisterDialogTemplate(IDD_VELMORA_FORM, Form());
    AfxRegisterDialogTemplate(IDR_MAINFRAME, DialogBar());
    AfxRegisterDialogTemplate(IDD_HEAD_SHAPE, HeadShapeTemplate());
    AfxRegisterDialogTemplate(IDD_CLUSTER, ClusterTemplate());
    AfxRegisterDialogTemplate(IDD_BLEND_PROGRESS, BlendProgressTemplate());
    AfxRegisterDialogTemplate(IDD_BLEND_WEIGHTS, BlendWeightsTemplate());
}
