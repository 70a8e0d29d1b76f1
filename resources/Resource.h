// Resource, command and control ids of the application.
#pragma once

#include "PlatformTypes.h"

// Dialog templates, menu, accelerators, toolbar, document string and icons
constexpr UINT IDD_ABOUTBOX = 100;
constexpr UINT IDD_VELMORA_FORM = 101;
constexpr UINT IDR_MAINFRAME = 128; // also the dialog bar's template and the toolbar bitmap
constexpr UINT IDR_VELMORTYPE = 129;
constexpr UINT IDD_HEAD_SHAPE = 130;
constexpr UINT IDI_CLUSTER_CURRENT = 131; // red square with a ragged yellow halo
constexpr UINT IDI_CLUSTER = 132;         // plain red square
constexpr UINT IDI_BLEND_SHAPE = 133;
constexpr UINT IDI_FACE = 134;
constexpr UINT IDD_CLUSTER = 134;
constexpr UINT IDD_BLEND_WEIGHTS = 140;  // the Blend Shape Weights window
constexpr UINT IDD_BLEND_PROGRESS = 141; // Add Blend Shapes' progress

// Strings
constexpr UINT IDP_SOCKETS_INIT_FAILED = 104;

// Commands of the application
constexpr UINT ID_EDIT_PROPERTIES = 32771;
constexpr UINT ID_FACE_SHAPE = 32772;
constexpr UINT ID_OPENGL_INFO = 32773;
constexpr UINT ID_VIEW_CLUSTER_COLORS = 32774;
// View, Head View Fills the Window: the head view grows and shrinks with the frame.
constexpr UINT ID_VIEW_HEAD_FILLS = 32780;
constexpr UINT ID_FILE_EXPORT_CLUSTERS = 32775;
constexpr UINT ID_FILE_IMPORT_CLUSTERS = 32776;
constexpr UINT ID_FILE_EXPORT_MIXED_HEAD = 32777;
constexpr UINT ID_BLEND_ADD_SHAPES = 32790;
constexpr UINT ID_BLEND_WEIGHTS = 32791;

// Controls: the dialog bar
constexpr UINT IDC_HEAD = 1002;
constexpr UINT IDC_DISP = 1003;
constexpr UINT IDC_CENTER = 1004;
// Controls: the About box
constexpr UINT IDC_WHO = 1005;
constexpr UINT IDC_WHICH = 1006;
constexpr UINT IDC_VERSION = 1007;
constexpr UINT IDC_EXTENSIONS = 1008;
// Controls: the form
constexpr UINT IDC_CLUSTER_LIST = 1008;
constexpr UINT IDC_NEW_CLUSTER = 1009;
constexpr UINT IDC_NEW_BLEND_SHAPE = 1011;
constexpr UINT IDC_BLEND_LIST = 1016;
constexpr UINT IDC_WEIGHT_SLIDER0 = 1017;
constexpr UINT IDC_WEIGHT_SLIDER1 = 1018;
constexpr UINT IDC_WEIGHT_SLIDER2 = 1019;
constexpr UINT IDC_SEL_WINDOW = 157;
// Controls: the Head shape dialog
constexpr UINT IDC_SHAPE_FILENAME = 1000;
constexpr UINT IDC_SHAPE_BROWSE = 1001;
constexpr UINT IDC_SHAPE_NAME = 1010;
// Controls: the cluster dialog
constexpr UINT IDC_CLUSTER_FACES = 1005;
constexpr UINT IDC_CLUSTER_NAME = 1010;
constexpr UINT IDC_CLUSTER_CHANGE_COLOR = 1011;
constexpr UINT IDC_CLUSTER_SWATCH = 1012;
// Controls: Add Blend Shapes' progress dialog
constexpr UINT IDC_PROGRESS_TEXT = 1100;
constexpr UINT IDC_PROGRESS_FILE = 1101;
// Controls: the Blend Shape Weights window (every row's controls share their ids)
constexpr UINT IDC_WEIGHTS_ZERO_ALL = 1110;
constexpr UINT IDC_WEIGHTS_PANE = 1111;
constexpr UINT IDC_WEIGHTS_HEADER = 1112;
constexpr UINT IDC_WEIGHT_ROW_SLOT = 1120;
constexpr UINT IDC_WEIGHT_ROW_NAME = 1121;
constexpr UINT IDC_WEIGHT_ROW_SLIDER = 1122;
constexpr UINT IDC_WEIGHT_ROW_VALUE = 1123;
