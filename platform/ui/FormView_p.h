// The Qt side of form views, private to platform/ and the tests (it includes Qt).
#pragma once

#include "FormView.h"

class QScrollArea;

// The scroll area that shows the form, or null before the view is created.
QScrollArea* AfxGetFormScrollArea(const CFormView& view);
