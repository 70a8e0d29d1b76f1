/*
 * Describes the main window's menu, keyboard shortcuts and toolbar as constant tables and
 * registers all three under IDR_MAINFRAME. They are tied together by command ids alone: a menu
 * item, a key and a button with the same id trigger the same command. ID_FILE_PRINT is reachable
 * here only from the toolbar, and the pane commands only from the keyboard.
 */
#include "CommandIds.h"
#include "Resource.h"
#include "Resources.h"
#include "VelmoraResources.h"

#include <iterator>

namespace
{
// A flat list that nests by markers: MF_POPUP opens a submenu and the next unmatched MF_END closes
// it, so Properties inside Edit leads to two MF_END entries in a row. Text after a tab is only a
// label; the key itself works through kMainAccelerators, so change both together.
const CMenuTemplateItem kMainMenu[] = {
    {MF_POPUP, 0, "&File"},
    {MF_STRING, ID_FILE_NEW, "&New\tCtrl+N"},
    {MF_STRING, ID_FILE_OPEN, "&Open...\tCtrl+O"},
    {MF_STRING, ID_FILE_SAVE, "&Save\tCtrl+S"},
    {MF_STRING, ID_FILE_SAVE_AS, "Save &As..."},
    {MF_SEPARATOR, 0, nullptr},
    {MF_STRING, ID_FILE_EXPORT_CLUSTERS, "&Export Clusters..."},
    {MF_STRING, ID_FILE_IMPORT_CLUSTERS, "&Import Clusters..."},
    {MF_STRING, ID_FILE_EXPORT_MIXED_HEAD, "Export &Mixed Head..."},
    {MF_SEPARATOR, 0, nullptr},
    {MF_STRING | MF_GRAYED, ID_FILE_MRU_FILE1, "Recent File"},
    {MF_SEPARATOR, 0, nullptr},
    {MF_STRING, ID_APP_EXIT, "E&xit"},
    {MF_END, 0, nullptr},
    {MF_POPUP, 0, "&Edit"},
    {MF_STRING, ID_EDIT_UNDO, "&Undo\tCtrl+Z"},
    {MF_SEPARATOR, 0, nullptr},
    {MF_STRING, ID_EDIT_CUT, "Cu&t\tCtrl+X"},
    {MF_STRING, ID_EDIT_COPY, "&Copy\tCtrl+C"},
    {MF_STRING, ID_EDIT_PASTE, "&Paste\tCtrl+V"},
    {MF_SEPARATOR, 0, nullptr},
    {MF_POPUP, 0, "P&roperties"},
    {MF_STRING, ID_FACE_SHAPE, "Face shape..."},
    {MF_END, 0, nullptr},
    {MF_END, 0, nullptr},
    {MF_POPUP, 0, "&View"},
    {MF_STRING, ID_VIEW_TOOLBAR, "&Toolbar"},
    {MF_STRING, ID_VIEW_STATUS_BAR, "&Status Bar"},
    {MF_STRING, ID_VIEW_CLUSTER_COLORS, "&Cluster Colors"},
    {MF_STRING, ID_VIEW_HEAD_FILLS, "Head View &Fills the Window"},
    {MF_END, 0, nullptr},
    {MF_POPUP, 0, "Blend &Shapes"},
    {MF_STRING, ID_BLEND_ADD_SHAPES, "&Add Blend Shapes..."},
    {MF_STRING, ID_BLEND_WEIGHTS, "Blend Shape &Weights"},
    {MF_END, 0, nullptr},
    {MF_POPUP, 0, "&Help"},
    {MF_STRING, ID_APP_ABOUT, "&About Velmora..."},
    {MF_STRING, ID_OPENGL_INFO, "OpenGL..."},
    {MF_END, 0, nullptr},
};

// Undo, Cut, Copy and Paste have two keys each; the menu shows just the Ctrl+letter one.
const ACCEL kMainAccelerators[] = {
    {FVIRTKEY | FCONTROL, 'N', ID_FILE_NEW},       {FVIRTKEY | FCONTROL, 'O', ID_FILE_OPEN},
    {FVIRTKEY | FCONTROL, 'S', ID_FILE_SAVE},      {FVIRTKEY | FCONTROL, 'Z', ID_EDIT_UNDO},
    {FVIRTKEY | FCONTROL, 'X', ID_EDIT_CUT},       {FVIRTKEY | FCONTROL, 'C', ID_EDIT_COPY},
    {FVIRTKEY | FCONTROL, 'V', ID_EDIT_PASTE},     {FVIRTKEY | FALT, VK_BACK, ID_EDIT_UNDO},
    {FVIRTKEY | FSHIFT, VK_DELETE, ID_EDIT_CUT},   {FVIRTKEY | FCONTROL, VK_INSERT, ID_EDIT_COPY},
    {FVIRTKEY | FSHIFT, VK_INSERT, ID_EDIT_PASTE}, {FVIRTKEY, VK_F6, ID_NEXT_PANE},
    {FVIRTKEY | FSHIFT, VK_F6, ID_PREV_PANE},
};
} // namespace

void VelmoraRegisterMenus()
{
    AfxRegisterMenu(IDR_MAINFRAME, kMainMenu, static_cast<int>(std::size(kMainMenu)));
    AfxRegisterAccelerators(IDR_MAINFRAME, kMainAccelerators,
                            static_cast<int>(std::size(kMainAccelerators)));
    // The button size must equal kButtonCx and kButtonCy of the bitmap strip. Leaving out the
    // separators, the eight commands stand in the order of the strip's eight pictures.
    AfxRegisterToolBar(IDR_MAINFRAME,
                       CToolBarTemplate{IDR_MAINFRAME,
                                        16,
                                        15,
                                        {ID_FILE_NEW, ID_FILE_OPEN, ID_FILE_SAVE, ID_SEPARATOR,
                                         ID_EDIT_CUT, ID_EDIT_COPY, ID_EDIT_PASTE, ID_SEPARATOR,
                                         ID_FILE_PRINT, ID_SEPARATOR, ID_APP_ABOUT}});
}
