/*
 * Builds two dialog templates as values and hands each to AfxRegisterDialogTemplate under its own
 * id. Both builders share the style constants at the top, so changing one of those alters both
 * dialogs. Each control row gives class, id, text, x, y, width, height and style.
 */
#include "Templates130_134.h"

#include "Controls.h"
#include "DialogTemplate.h"

namespace
{
constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
// DS_SETFONT makes the dialog use the font and point size set in the template, and positions and
// sizes scale with that font.
constexpr DWORD kModalDialog = DS_MODALFRAME | DS_SETFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU;
constexpr DWORD kEdit = kChild | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL;
constexpr DWORD kButton = kChild | WS_TABSTOP | BS_PUSHBUTTON;
constexpr DWORD kDefButton = kChild | WS_TABSTOP | BS_DEFPUSHBUTTON;
constexpr DWORD kLabel = kChild | SS_LEFT;

CDialogTemplate HeadShapeTemplate()
{
    CDialogTemplate t;
    t.m_caption = "Head shape selection";
    t.m_fontName = "MS Sans Serif";
    t.m_pointSize = 8;
    t.m_cx = 301;
    t.m_cy = 95;
    t.m_style = kModalDialog;
    using C = CControlClass;
    // OK and Cancel start at 244 and are 50 wide, so they end at 294, a margin of 7 in the width
    // of 301.
    t.m_items = {
        {C::Button, IDC_STATIC, "Head", 7, 7, 223, 81, kChild | BS_GROUPBOX},
        {C::Static, IDC_STATIC, "Name", 11, 25, 20, 8, kLabel | WS_GROUP},
        {C::Edit, IDC_SHAPE_NAME, "", 12, 36, 97, 14, kEdit},
        {C::Static, IDC_STATIC, "Filename", 11, 52, 29, 8, kLabel | WS_GROUP},
        {C::Edit, IDC_SHAPE_FILENAME, "", 12, 63, 160, 14, kEdit},
        {C::Button, IDC_SHAPE_BROWSE, "Browse...", 175, 65, 45, 14, kButton},
        {C::Button, IDOK, "OK", 244, 7, 50, 14, kDefButton},
        {C::Button, IDCANCEL, "Cancel", 244, 23, 50, 14, kButton},
        {C::Static, IDC_STATIC, "Picture", 143, 17, 23, 8, kLabel | WS_GROUP},
        {C::Static, IDC_STATIC, "", 175, 15, 47, 43, kChild | SS_BLACKFRAME | SS_SUNKEN},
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
    using C = CControlClass;
    // ES_READONLY stops typing in the Faces box, but kEdit still makes it a tab stop. The Name box
    // has the same id, 1010, as the one in the head shape template; ids need to differ only within
    // one dialog.
    t.m_items = {
        {C::Static, IDC_STATIC, "Name", 7, 18, 20, 8, kLabel},
        {C::Edit, IDC_CLUSTER_NAME, "", 35, 14, 73, 14, kEdit},
        {C::Static, IDC_STATIC, "Color", 7, 38, 17, 8, kLabel},
        {C::Static, IDC_CLUSTER_SWATCH, "", 36, 35, 15, 12, kChild | SS_BLACKFRAME | SS_SUNKEN},
        {C::Button, IDC_CLUSTER_CHANGE_COLOR, "Change...", 72, 34, 36, 14, kButton},
        {C::Static, IDC_STATIC, "Faces", 7, 58, 20, 8, kLabel},
        {C::Edit, IDC_CLUSTER_FACES, "", 34, 52, 40, 14, kEdit | ES_READONLY},
        {C::Button, IDOK, "OK", 160, 7, 50, 14, kDefButton},
        {C::Button, IDCANCEL, "Cancel", 160, 24, 50, 14, kButton},
    };
    return t;
}
} // namespace

void VelmoraRegisterHeadShapeAndClusterTemplates()
{
    AfxRegisterDialogTemplate(IDD_HEAD_SHAPE, HeadShapeTemplate());
    AfxRegisterDialogTemplate(IDD_CLUSTER, ClusterTemplate());
}
