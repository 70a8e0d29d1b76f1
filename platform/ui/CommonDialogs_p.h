// The Qt side of the common dialogs, private to platform/ and the tests (it includes Qt).
#pragma once

#include "CommonDialogs.h"

#include <QStringList>

// The filter entries as Qt name filters: "text (patterns)".
QStringList AfxQtNameFilters(const std::vector<CFileFilter>& filters);
