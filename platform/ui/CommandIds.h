// The framework's command, control-bar, pane and string ids, with the values the
// application's resources use for them.
#pragma once

#include "PlatformTypes.h"

// A separator in a toolbar or status-bar table; the message pane
constexpr UINT ID_SEPARATOR = 0;

// File
constexpr UINT ID_FILE_NEW = 57600;
constexpr UINT ID_FILE_OPEN = 57601;
constexpr UINT ID_FILE_CLOSE = 57602;
constexpr UINT ID_FILE_SAVE = 57603;
constexpr UINT ID_FILE_SAVE_AS = 57604;
constexpr UINT ID_FILE_PRINT = 57607;
constexpr UINT ID_FILE_MRU_FILE1 = 57616;
constexpr UINT ID_FILE_MRU_FILE2 = 57617;
constexpr UINT ID_FILE_MRU_FILE3 = 57618;
constexpr UINT ID_FILE_MRU_FILE4 = 57619;
constexpr UINT ID_FILE_MRU_FILE5 = 57620;
constexpr UINT ID_FILE_MRU_FILE6 = 57621;
constexpr UINT ID_FILE_MRU_FILE7 = 57622;
constexpr UINT ID_FILE_MRU_FILE8 = 57623;
constexpr UINT ID_FILE_MRU_FILE9 = 57624;
constexpr UINT ID_FILE_MRU_FILE10 = 57625;
constexpr UINT ID_FILE_MRU_FILE11 = 57626;
constexpr UINT ID_FILE_MRU_FILE12 = 57627;
constexpr UINT ID_FILE_MRU_FILE13 = 57628;
constexpr UINT ID_FILE_MRU_FILE14 = 57629;
constexpr UINT ID_FILE_MRU_FILE15 = 57630;
constexpr UINT ID_FILE_MRU_FILE16 = 57631;
constexpr UINT ID_FILE_MRU_LAST = ID_FILE_MRU_FILE16; // sixteen entries at most
// Edit
constexpr UINT ID_EDIT_CLEAR = 57632;
constexpr UINT ID_EDIT_CLEAR_ALL = 57633;
constexpr UINT ID_EDIT_COPY = 57634;
constexpr UINT ID_EDIT_CUT = 57635;
constexpr UINT ID_EDIT_FIND = 57636;
constexpr UINT ID_EDIT_PASTE = 57637;
constexpr UINT ID_EDIT_REPEAT = 57640;
constexpr UINT ID_EDIT_REPLACE = 57641;
constexpr UINT ID_EDIT_SELECT_ALL = 57642;
constexpr UINT ID_EDIT_UNDO = 57643;
constexpr UINT ID_EDIT_REDO = 57644;
// Window
constexpr UINT ID_WINDOW_SPLIT = 57653;
// Application
constexpr UINT ID_APP_ABOUT = 57664;
constexpr UINT ID_APP_EXIT = 57665;
constexpr UINT ID_NEXT_PANE = 57680;
constexpr UINT ID_PREV_PANE = 57681;
// Status-bar indicators
constexpr UINT ID_INDICATOR_EXT = 59136;
constexpr UINT ID_INDICATOR_CAPS = 59137;
constexpr UINT ID_INDICATOR_NUM = 59138;
constexpr UINT ID_INDICATOR_SCRL = 59139;
constexpr UINT ID_INDICATOR_OVR = 59140;
constexpr UINT ID_INDICATOR_REC = 59141;
// View: the commands carry the ids of the bars they show and hide
constexpr UINT ID_VIEW_TOOLBAR = 59392;
constexpr UINT ID_VIEW_STATUS_BAR = 59393;

// Control-bar and pane window ids
constexpr UINT AFX_IDW_TOOLBAR = 59392;
constexpr UINT AFX_IDW_STATUS_BAR = 59393;
constexpr UINT AFX_IDW_REBAR = 59396;
constexpr UINT AFX_IDW_DIALOGBAR = 59397;
constexpr UINT AFX_IDW_PANE_FIRST = 59648;

// Strings
constexpr UINT AFX_IDS_APP_TITLE = 57344;
constexpr UINT AFX_IDS_IDLEMESSAGE = 57345;
// The system menu's commands, as status-bar prompts
constexpr UINT AFX_IDS_SCSIZE = 61184;
constexpr UINT AFX_IDS_SCMOVE = 61185;
constexpr UINT AFX_IDS_SCMINIMIZE = 61186;
constexpr UINT AFX_IDS_SCMAXIMIZE = 61187;
constexpr UINT AFX_IDS_SCNEXTWINDOW = 61188;
constexpr UINT AFX_IDS_SCPREVWINDOW = 61189;
constexpr UINT AFX_IDS_SCCLOSE = 61190;
constexpr UINT AFX_IDS_SCRESTORE = 61202;
constexpr UINT AFX_IDS_SCTASKLIST = 61203;
