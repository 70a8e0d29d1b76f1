// CMesh::ComputeFaceRects: the screen rectangle of every face, for picking.
//
// Each corner goes through the arithmetic of libGLU's gluProject, operation for
// operation: the modelview product, then the projection product, each row summed left
// to right in double; the w test; the divide, the mapping to 0..1 and the viewport. The
// rectangles are then exactly those of a gluProject call per corner, without the calls,
// without the depth nobody reads, and with each vertex projected once however many faces
// share it. This file is compiled without contracting a product and a sum into one
// fused operation, which would round differently.
#include "FaceRects.h"

#include "CMesh.h"

#include <algorithm>
#include <cmath>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <limits>
#include <vector>

namespace
{
// Truncation toward zero that stays defined for coordinates beyond the int range.
int TruncateToInt(double value)
{
    constexpr double kMax = static_cast<double>(std::numeric_limits<int>::max());
    constexpr double kMin = static_cast<double>(std::numeric_limits<int>::min());
    if (value >= kMax)
    {
        return std::numeric_limits<int>::max();
    }
    if (value <= kMin)
    {
        return std::numeric_limits<int>::min();
    }
    return static_cast<int>(value);
}

constexpr int kStartMin = 10240;
constexpr int kStartMax = -1;

// What one corner adds to its face's rectangle. A rectangle starts at (10240, 10240, -1,
// -1) and an extreme moves only past a strict comparison with the untruncated
// coordinate; since truncation never decreases, the result is the truncated extreme of
// the face's coordinates, capped by the starting values. So each corner can give its
// truncated coordinate capped the same way, and a face takes the minima and maxima: a
// corner with no place on screen gives the starting values themselves. The maxima are
// kept complemented (~v is -v - 1, which never overflows), so that all four are minima.
struct alignas(16) CScreenCorner
{
    int m_minX;
    int m_minY;
    int m_notMaxX;
    int m_notMaxY;
};

constexpr CScreenCorner kNoCorner{kStartMin, kStartMin, ~kStartMax, ~kStartMax};

struct CProjection
{
    const double* m; // modelview
    const double* p; // projection
    double vx, vy, vw, vh;
    // The camera's matrices have the zeros of a rotation and translation and of a
    // perspective projection: see Fast.
    bool m_bFast;

    CProjection(const double* modelview, const double* projection, const int viewport[4])
        : m(modelview), p(projection), vx(viewport[0]), vy(viewport[1]), vw(viewport[2]),
          vh(viewport[3]),
          m_bFast(m[3] == 0.0 && m[7] == 0.0 && m[11] == 0.0 && m[15] == 1.0 && p[1] == 0.0 &&
                  p[3] == 0.0 && p[4] == 0.0 && p[7] == 0.0 && p[8] == 0.0 && p[9] == 0.0 &&
                  p[12] == 0.0 && p[13] == 0.0 && p[15] == 0.0)
    {
    }

    // Window x and y as gluProject gives them; false where it gives none (w is 0) or a
    // NaN.
    bool Window(const CVector3& v, double& wx, double& wy) const
    {
        const double x = v.x;
        const double y = v.y;
        const double z = v.z;
        // The modelview product; the fourth input is 1.0, and 1.0 times an entry is the
        // entry, NaN and infinity included.
        const double e0 = ((x * m[0] + y * m[4]) + z * m[8]) + m[12];
        const double e1 = ((x * m[1] + y * m[5]) + z * m[9]) + m[13];
        const double e2 = ((x * m[2] + y * m[6]) + z * m[10]) + m[14];
        // Finite eye coordinates come only from a finite vertex: an infinite or NaN one
        // makes every coordinate it enters infinite or NaN.
        if (m_bFast && std::isfinite(e0) && std::isfinite(e1) && std::isfinite(e2))
        {
            // A finite value times a zero entry is a zero, and adding a zero changes a sum
            // at most in the sign of a zero result, which no later step can see: a zero w
            // fails either way, and a zero x or y divided and mapped gives 0.5 either way.
            // So the fourth eye coordinate is 1 and each clip coordinate one product.
            return Map(e0 * p[0], e1 * p[5], e2 * p[11], wx, wy);
        }
        const double e3 = ((x * m[3] + y * m[7]) + z * m[11]) + m[15];
        // The projection product; its third row is the depth, which no rectangle needs.
        const double c0 = ((e0 * p[0] + e1 * p[4]) + e2 * p[8]) + e3 * p[12];
        const double c1 = ((e0 * p[1] + e1 * p[5]) + e2 * p[9]) + e3 * p[13];
        const double c3 = ((e0 * p[3] + e1 * p[7]) + e2 * p[11]) + e3 * p[15];
        return Map(c0, c1, c3, wx, wy);
    }

    bool Map(double c0, double c1, double c3, double& wx, double& wy) const
    {
        if (c3 == 0.0)
        {
            return false; // in the plane of the eye: gluProject fails
        }
        wx = (c0 / c3 * 0.5 + 0.5) * vw + vx;
        wy = (c1 / c3 * 0.5 + 0.5) * vh + vy;
        return !std::isnan(wx) && !std::isnan(wy);
    }

    CScreenCorner Project(const CVector3& v) const
    {
        double wx = 0.0;
        double wy = 0.0;
        if (!Window(v, wx, wy))
        {
            return kNoCorner;
        }
        const int tx = TruncateToInt(wx);
        const int ty = TruncateToInt(vh - wy);
        return CScreenCorner{std::min(tx, kStartMin), std::min(ty, kStartMin),
                             ~std::max(tx, kStartMax), ~std::max(ty, kStartMax)};
    }
};

#if defined(__SSE2__)
using CCornerSum = __m128i;

CCornerSum Start()
{
    return _mm_load_si128(reinterpret_cast<const __m128i*>(&kNoCorner));
}

void Include(CCornerSum& r, const CScreenCorner& c)
{
    // Lane-wise signed minimum, which SSE2 lacks as one instruction.
    const __m128i v = _mm_load_si128(reinterpret_cast<const __m128i*>(&c));
    const __m128i greater = _mm_cmpgt_epi32(r, v);
    r = _mm_or_si128(_mm_and_si128(greater, v), _mm_andnot_si128(greater, r));
}

RECT ToRect(const CCornerSum& r)
{
    alignas(16) CScreenCorner c;
    _mm_store_si128(reinterpret_cast<__m128i*>(&c), r);
    return RECT{c.m_minX, c.m_minY, ~c.m_notMaxX, ~c.m_notMaxY};
}
#else
using CCornerSum = CScreenCorner;

CCornerSum Start()
{
    return kNoCorner;
}

void Include(CCornerSum& r, const CScreenCorner& c)
{
    r.m_minX = std::min(r.m_minX, c.m_minX);
    r.m_minY = std::min(r.m_minY, c.m_minY);
    r.m_notMaxX = std::min(r.m_notMaxX, c.m_notMaxX);
    r.m_notMaxY = std::min(r.m_notMaxY, c.m_notMaxY);
}

RECT ToRect(const CCornerSum& r)
{
    return RECT{r.m_minX, r.m_minY, ~r.m_notMaxX, ~r.m_notMaxY};
}
#endif

// The projected vertices of the last call, kept so that the next refresh reuses the
// memory. One thread computes rectangles.
std::vector<CScreenCorner> g_projectedVertices;
} // namespace

bool ProjectToWindow(const double modelview[16], const double projection[16], const int viewport[4],
                     const CVector3& v, double& wx, double& wy)
{
    return CProjection(modelview, projection, viewport).Window(v, wx, wy);
}

int CMesh::ComputeFaceRects(const double modelview[16], const double projection[16],
                            const int viewport[4], RECT* rects)
{
    const CProjection projector(modelview, projection, viewport);
    const unsigned nVertices = static_cast<unsigned>(std::max(m_nVertices, 0));
    const WORD* sizes = m_faceSizes.GetData();

    // Projecting every vertex once pays when the faces have more corners than the mesh
    // has vertices, as in any closed mesh; a few faces of a large mesh project their own.
    long long corners = 0;
    for (int f = 0; f < m_nFaces; ++f)
    {
        corners += sizes[f];
    }
    if (corners < static_cast<long long>(nVertices))
    {
        for (int f = 0; f < m_nFaces; ++f)
        {
            CCornerSum r = Start();
            const int* V = m_faceVertices[f];
            for (int c = 0; V && c < sizes[f]; ++c)
            {
                if (static_cast<unsigned>(V[c]) < nVertices)
                {
                    Include(r, projector.Project(m_vertices[V[c]]));
                }
            }
            rects[f] = ToRect(r);
        }
        return m_nFaces;
    }

    g_projectedVertices.resize(nVertices);
    CScreenCorner* projected = g_projectedVertices.data();
    for (unsigned i = 0; i < nVertices; ++i)
    {
        projected[i] = projector.Project(m_vertices[i]);
    }
    for (int f = 0; f < m_nFaces; ++f)
    {
        CCornerSum r = Start();
        const int* V = m_faceVertices[f];
        const int n = sizes[f];
        if (V && (n == 3 || n == 4))
        {
            const unsigned a = static_cast<unsigned>(V[0]);
            const unsigned b = static_cast<unsigned>(V[1]);
            const unsigned c = static_cast<unsigned>(V[2]);
            const unsigned d = n == 4 ? static_cast<unsigned>(V[3]) : a;
            if (a < nVertices && b < nVertices && c < nVertices && d < nVertices)
            {
                Include(r, projected[a]);
                Include(r, projected[b]);
                Include(r, projected[c]);
                Include(r, projected[d]);
                rects[f] = ToRect(r);
                continue;
            }
        }
        for (int k = 0; V && k < n; ++k)
        {
            if (static_cast<unsigned>(V[k]) < nVertices)
            {
                Include(r, projected[V[k]]);
            }
        }
        rects[f] = ToRect(r);
    }
    return m_nFaces;
}
