// A named, coloured set of faces of the head mesh, in the order they were picked.
#pragma once

#include "Arrays.h"
#include "String.h"

struct Cluster
{
    CString m_name;
    CDWordArray m_faces; // 0-based face indices, 32-bit: every face of any head fits
    COLORREF m_color = 0;
};
