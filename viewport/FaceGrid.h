// CFaceGrid: which face rectangles may contain a point, without looking at all of them.
//
//   grid.Build(rects, nRects, width, height);          // after the rectangles change
//   CFaceGrid::CCursor cursor;
//   if (grid.Find(rects, nRects, x, y, cursor))
//       for (int f; (f = cursor.Next()) >= 0;) ...     // increasing face order
//
// The screen from (0, 0) to (width, height) is cut into square cells; each cell lists, in
// increasing order, the faces whose rectangle meets it. Rectangles that would fill too
// many cells sit in one list of their own, visited with every cell. Empty rectangles are
// in no list: they contain no point. Find fails for a point outside the grid and for
// rectangles other than those the grid was built from; the caller then scans them all.
// Building allocates (the lists are reused from one build to the next); finding does not.
#pragma once

#include "PlatformTypes.h"

#include <vector>

class CFaceGrid
{
public:
    // Merges a cell's list with the list of large rectangles, in increasing face order.
    class CCursor
    {
    public:
        int Next()
        {
            const int a = m_pCell < m_pCellEnd ? *m_pCell : kEnd;
            const int b = m_pLarge < m_pLargeEnd ? *m_pLarge : kEnd;
            if (a == kEnd && b == kEnd)
            {
                return -1;
            }
            if (a < b)
            {
                ++m_pCell;
                return a;
            }
            ++m_pLarge;
            return b;
        }

    private:
        friend class CFaceGrid;
        static constexpr int kEnd = 0x7FFFFFFF;
        const int* m_pCell = nullptr;
        const int* m_pCellEnd = nullptr;
        const int* m_pLarge = nullptr;
        const int* m_pLargeEnd = nullptr;
    };

    void Build(const RECT* rects, int nRects, int width, int height);
    void Clear();
    bool Find(const RECT* rects, int nRects, int x, int y, CCursor& cursor) const;

private:
    const RECT* m_pRects = nullptr; // the rectangles of the last build
    int m_nRects = 0;
    int m_nShift = 0; // cells are 1 << m_nShift pixels square
    int m_nWidth = 0;
    int m_nHeight = 0;
    int m_nColumns = 0;
    int m_nRows = 0;
    std::vector<int> m_cellStart; // m_nColumns * m_nRows + 1 offsets into m_cellFaces
    std::vector<int> m_cellFaces;
    std::vector<int> m_largeFaces;
    std::vector<int> m_faceCells; // per face while building: its cell, or how it is listed

    void LowerTheLimit(const RECT* rects, int nRects, int width, int height, long long budget);
};
