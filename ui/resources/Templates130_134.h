// Dialog templates 130 (the Head shape dialog) and 134 (the cluster dialog) and the ids
// of their controls. VelmoraRegisterHeadShapeAndClusterTemplates registers both; the
// application's resource registration calls it once at start-up.
#pragma once

#include "PlatformTypes.h"

constexpr UINT IDD_HEAD_SHAPE = 130;
constexpr UINT IDD_CLUSTER = 134;

// Template 130
constexpr UINT IDC_SHAPE_FILENAME = 1000;
constexpr UINT IDC_SHAPE_BROWSE = 1001;
constexpr UINT IDC_SHAPE_NAME = 1010;

// Template 134
constexpr UINT IDC_CLUSTER_FACES = 1005;
constexpr UINT IDC_CLUSTER_NAME = 1010;
constexpr UINT IDC_CLUSTER_CHANGE_COLOR = 1011;
constexpr UINT IDC_CLUSTER_SWATCH = 1012;

void VelmoraRegisterHeadShapeAndClusterTemplates();
