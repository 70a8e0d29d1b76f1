// The Qt side of dialog templates, private to platform/ and the tests (it includes Qt):
// the dialog font, its base units, and the controls built from a template.
#pragma once

#include "DialogTemplate.h"

#include <QFont>

#include <vector>

class QWidget;

// The font a template's controls are drawn in, with the face mapped for this system.
QFont AfxGetDialogFont(const CDialogTemplate& dialogTemplate);
QFont AfxMapDialogFont(const CString& faceName, int pointSize);
// Average character width (cx) and height (cy) of a font: the dialog base units.
CSize AfxGetDialogBaseUnits(const QFont& font);

// Builds every control of the template as a child widget of parent, in template order:
// the id set (SetDlgCtrlID), the geometry in pixels, the tab order that of the template,
// notifications wired to the nearest window object above the control. The parent gets
// the template's font. Returns the widgets in template order. An SS_ICON static's text
// names its icon as "#id" (or the id alone); an icon not registered leaves it empty.
std::vector<QWidget*> AfxCreateDialogControls(const CDialogTemplate& dialogTemplate,
                                              QWidget* parent);
