// Basic value types shared by every layer: flags, sizes, colours and rectangles
// as the application code names them.
#pragma once

#include <cstddef>
#include <cstdint>

using BOOL = int;
using UINT = unsigned int;
using DWORD = std::uint32_t;
using WORD = std::uint16_t;
using BYTE = std::uint8_t;
using LONG = std::int32_t;
using COLORREF = std::uint32_t; // 0x00BBGGRR
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using UINT_PTR = std::uintptr_t;
using LRESULT = std::intptr_t;
using LPCTSTR = const char*;
using LPTSTR = char*;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

// Red sits in the lowest byte: RGB(255, 128, 0) is 0x000080FF. The masks keep the low eight bits
// of a component, so 256 becomes 0 rather than spilling into its neighbour.
constexpr COLORREF RGB(int r, int g, int b)
{
    return static_cast<COLORREF>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
constexpr int GetRValue(COLORREF c)
{
    return static_cast<int>(c & 0xFF);
}
constexpr int GetGValue(COLORREF c)
{
    return static_cast<int>((c >> 8) & 0xFF);
}
// The mask drops whatever the top byte holds, so a nonzero one does not disturb the result.
constexpr int GetBValue(COLORREF c)
{
    return static_cast<int>((c >> 16) & 0xFF);
}

struct RECT
{
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
};
using LPRECT = RECT*;
using LPCRECT = const RECT*;

struct POINT
{
    LONG x;
    LONG y;
};

struct SIZE
{
    LONG cx;
    LONG cy;
};

// Right and bottom edges are outside the rectangle.
inline BOOL PtInRect(const RECT* r, POINT p)
{
    return p.x >= r->left && p.x < r->right && p.y >= r->top && p.y < r->bottom;
}

class CPoint : public POINT
{
public:
    // A plain POINT declared without an initialiser has indeterminate fields; this starts at 0, 0.
    CPoint() : POINT{0, 0} {}
    CPoint(int px, int py) : POINT{px, py} {}
};

class CSize : public SIZE
{
public:
    CSize() : SIZE{0, 0} {}
    CSize(int w, int h) : SIZE{w, h} {}
};

// Adds no fields to RECT, so copying one into a plain RECT loses nothing.
class CRect : public RECT
{
public:
    CRect() : RECT{0, 0, 0, 0} {}
    CRect(int l, int t, int r, int b) : RECT{l, t, r, b} {}
    CRect(const RECT& r) : RECT(r) {}
    // Edges are not reordered: a rectangle whose right is less than its left has a negative width.
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    // The leading :: is required, since the member's name hides the free function. CRect(0, 0, 10,
    // 10) contains (9, 9) but not (10, 9).
    BOOL PtInRect(POINT p) const { return ::PtInRect(this, p); }
    // Lets a CRect be passed where a rectangle pointer is expected; a const one converts to
    // LPCRECT only.
    operator LPRECT() { return this; }
    operator LPCRECT() const { return this; }
};
