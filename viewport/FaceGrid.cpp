#include "FaceGrid.h"

#include <algorithm>

namespace
{
constexpr int kMaxCells = 1 << 18;
constexpr int kSmallCells = 32;
// m_faceCells: the one cell a face meets, or one of these.
constexpr int kNoCell = -1;
constexpr int kSeveralCells = -2;
constexpr int kLarge = -3;

struct CCellSpan
{
    int x0, y0, x1, y1; // inclusive cell ranges; x0 > x1 when the rectangle meets no cell
};

CCellSpan SpanOf(const RECT& r, int width, int height, int shift)
{
    const int left = std::max(r.left, 0);
    const int right = std::min(r.right, width);
    const int top = std::max(r.top, 0);
    const int bottom = std::min(r.bottom, height);
    if (left >= right || top >= bottom)
    {
        return CCellSpan{1, 1, 0, 0};
    }
    return CCellSpan{left >> shift, top >> shift, (right - 1) >> shift, (bottom - 1) >> shift};
}
} // namespace

void CFaceGrid::Clear()
{
    m_pRects = nullptr;
    m_nRects = 0;
    m_nColumns = 0;
    m_nRows = 0;
    m_cellStart.clear();
    m_cellFaces.clear();
    m_largeFaces.clear();
}

void CFaceGrid::Build(const RECT* rects, int nRects, int width, int height)
{
    Clear();
    if (!rects || nRects <= 0 || width <= 0 || height <= 0)
    {
        return;
    }
    m_nShift = 4;
    while (static_cast<long long>((width >> m_nShift) + 1) * ((height >> m_nShift) + 1) > kMaxCells)
    {
        ++m_nShift;
    }
    m_nWidth = width;
    m_nHeight = height;
    m_nColumns = ((width - 1) >> m_nShift) + 1;
    m_nRows = ((height - 1) >> m_nShift) + 1;
    const int nCells = m_nColumns * m_nRows;

    // Rectangles that would fill many cells go to the large list, so that the lists never
    // hold more than a few entries per face and per cell however the view is zoomed: up
    // to kSmallCells cells a face is listed in each, unless that would pass the budget,
    // in which case the limit comes down until it does not.
    m_faceCells.resize(static_cast<size_t>(nRects));
    int* faceCell = m_faceCells.data();
    m_cellStart.assign(static_cast<size_t>(nCells) + 1, 0);
    int* start = m_cellStart.data();
    const int columns = m_nColumns;
    const int shift = m_nShift;
    long long entries = 0;
    for (int f = 0; f < nRects; ++f)
    {
        const CCellSpan s = SpanOf(rects[f], width, height, shift);
        if (s.x0 > s.x1)
        {
            faceCell[f] = kNoCell;
        }
        else if (s.x0 == s.x1 && s.y0 == s.y1)
        {
            faceCell[f] = s.y0 * columns + s.x0;
            ++start[faceCell[f] + 1];
            ++entries;
        }
        else if (static_cast<long long>(s.x1 - s.x0 + 1) * (s.y1 - s.y0 + 1) > kSmallCells)
        {
            faceCell[f] = kLarge;
        }
        else
        {
            faceCell[f] = kSeveralCells;
            entries += (s.x1 - s.x0 + 1) * (s.y1 - s.y0 + 1);
            for (int y = s.y0; y <= s.y1; ++y)
            {
                for (int x = s.x0; x <= s.x1; ++x)
                {
                    ++start[y * columns + x + 1];
                }
            }
        }
    }
    const long long budget = 4LL * nRects + 4LL * nCells;
    if (entries > budget)
    {
        LowerTheLimit(rects, nRects, width, height, budget);
    }
    for (int i = 0; i < nCells; ++i)
    {
        start[i + 1] += start[i];
    }
    m_cellFaces.resize(static_cast<size_t>(start[nCells]));
    int* faces = m_cellFaces.data();
    // Filled in face order, each cell's list comes out in increasing order; start[i] runs
    // ahead as cell i fills, and ends at the beginning of cell i + 1.
    for (int f = 0; f < nRects; ++f)
    {
        const int cell = faceCell[f];
        if (cell >= 0)
        {
            faces[start[cell]++] = f;
        }
        else if (cell == kLarge)
        {
            m_largeFaces.push_back(f);
        }
        else if (cell == kSeveralCells)
        {
            const CCellSpan s = SpanOf(rects[f], width, height, shift);
            for (int y = s.y0; y <= s.y1; ++y)
            {
                for (int x = s.x0; x <= s.x1; ++x)
                {
                    faces[start[y * columns + x]++] = f;
                }
            }
        }
    }
    for (int i = nCells; i > 0; --i)
    {
        start[i] = start[i - 1];
    }
    start[0] = 0;
    m_pRects = rects;
    m_nRects = nRects;
}

void CFaceGrid::LowerTheLimit(const RECT* rects, int nRects, int width, int height,
                              long long budget)
{
    // Cells met per face of more than one cell, then the largest limit within the budget.
    long long histogram[kSmallCells + 1] = {};
    long long entries = 0;
    for (int f = 0; f < nRects; ++f)
    {
        if (m_faceCells[static_cast<size_t>(f)] >= 0)
        {
            ++entries;
        }
        else if (m_faceCells[static_cast<size_t>(f)] == kSeveralCells)
        {
            const CCellSpan s = SpanOf(rects[f], width, height, m_nShift);
            ++histogram[(s.x1 - s.x0 + 1) * (s.y1 - s.y0 + 1)];
        }
    }
    int limit = 1;
    for (int c = 2; c <= kSmallCells && entries + c * histogram[c] <= budget; ++c)
    {
        entries += c * histogram[c];
        limit = c;
    }
    std::fill(m_cellStart.begin(), m_cellStart.end(), 0);
    int* start = m_cellStart.data();
    for (int f = 0; f < nRects; ++f)
    {
        int& cell = m_faceCells[static_cast<size_t>(f)];
        if (cell >= 0)
        {
            ++start[cell + 1];
        }
        else if (cell == kSeveralCells)
        {
            const CCellSpan s = SpanOf(rects[f], width, height, m_nShift);
            if ((s.x1 - s.x0 + 1) * (s.y1 - s.y0 + 1) > limit)
            {
                cell = kLarge;
                continue;
            }
            for (int y = s.y0; y <= s.y1; ++y)
            {
                for (int x = s.x0; x <= s.x1; ++x)
                {
                    ++start[y * m_nColumns + x + 1];
                }
            }
        }
    }
}

bool CFaceGrid::Find(const RECT* rects, int nRects, int x, int y, CCursor& cursor) const
{
    if (!m_pRects || rects != m_pRects || nRects != m_nRects || x < 0 || y < 0 || x >= m_nWidth ||
        y >= m_nHeight)
    {
        return false;
    }
    const int cell = (y >> m_nShift) * m_nColumns + (x >> m_nShift);
    const int* faces = m_cellFaces.data();
    cursor.m_pCell = faces + m_cellStart[static_cast<size_t>(cell)];
    cursor.m_pCellEnd = faces + m_cellStart[static_cast<size_t>(cell) + 1];
    cursor.m_pLarge = m_largeFaces.data();
    cursor.m_pLargeEnd = m_largeFaces.data() + m_largeFaces.size();
    return true;
}
