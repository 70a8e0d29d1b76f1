// Face rectangles and picking of the head view.
#include "CMesh.h"
#include "Cluster.h"
#include "SelWnd.h"
#include "VelmoraApp.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <new>
#include <system_error>

int g_pickCandidates[kPickCandidates];
float g_pickDistances[kPickCandidates];

namespace
{
bool ClusterHasFace(const Cluster& cluster, int face)
{
    const int n = cluster.m_faces.GetSize();
    const DWORD* faces = cluster.m_faces.GetData();
    for (int j = 0; j < n; ++j)
    {
        if (faces[j] == static_cast<DWORD>(face))
        {
            return true;
        }
    }
    return false;
}

// Visits, in increasing order, the faces below nRects whose rectangle contains the point,
// through the grid where it covers the point; stops when visit returns false.
template <typename TVisit>
void ForEachFaceAt(const CFaceGrid& grid, const RECT* rects, int nAllRects, int nRects, POINT point,
                   TVisit visit)
{
    CFaceGrid::CCursor cursor;
    if (grid.Find(rects, nAllRects, point.x, point.y, cursor))
    {
        for (int f = cursor.Next(); f >= 0 && f < nRects; f = cursor.Next())
        {
            if (PtInRect(&rects[f], point) && !visit(f))
            {
                return;
            }
        }
        return;
    }
    for (int f = 0; f < nRects; ++f)
    {
        if (PtInRect(&rects[f], point) && !visit(f))
        {
            return;
        }
    }
}
} // namespace

void CSelWnd::RefreshFaceRects()
{
    FinishRefreshFaceRects();
    if (CaptureFaceRectView())
    {
        ComputeFaceRectsAndGrid();
    }
}

void CSelWnd::StartRefreshFaceRects()
{
    FinishRefreshFaceRects();
    if (!CaptureFaceRectView())
    {
        return;
    }
    try
    {
        m_faceRectWorker = std::thread([this] { ComputeFaceRectsAndGrid(); });
    }
    catch (const std::system_error&)
    {
        ComputeFaceRectsAndGrid(); // no thread to be had: here, then
    }
}

void CSelWnd::FinishRefreshFaceRects()
{
    if (m_faceRectWorker.joinable())
    {
        m_faceRectWorker.join();
    }
}

// Captures the matrices and the viewport and sizes the rectangles; false when there is
// no mesh, whose rectangles stay as they are, or no memory for the rectangles, when
// there are none until a later refresh finds some.
bool CSelWnd::CaptureFaceRectView()
{
    glGetDoublev(GL_MODELVIEW_MATRIX, m_modelview);
    glGetDoublev(GL_PROJECTION_MATRIX, m_projection);
    glGetIntegerv(GL_VIEWPORT, m_viewport);
    if (!m_pMesh)
    {
        return false;
    }
    const int n = m_pMesh->m_nFaces;
    if (!m_faceRects || n != m_nFaceRects)
    {
        delete[] m_faceRects;
        m_nFaceRects = 0;
        m_faceGrid.Clear();
        // Sized by the file: new[] that says so instead of throwing.
        m_faceRects = new (std::nothrow) RECT[static_cast<size_t>(std::max(n, 0))];
        if (!m_faceRects)
        {
            return false;
        }
        m_nFaceRects = n;
    }
    return true;
}

// Reads only the mesh and the captured view: safe beside the drawing of the same mesh.
// Throws nothing, so that it can run on a thread of its own.
void CSelWnd::ComputeFaceRectsAndGrid()
{
    try
    {
        m_pMesh->ComputeFaceRects(m_modelview, m_projection, m_viewport, m_faceRects);
        // Client pixels run from 0 to the viewport's right edge and height.
        m_faceGrid.Build(m_faceRects, m_nFaceRects, m_viewport[0] + m_viewport[2], m_viewport[3]);
    }
    catch (const std::bad_alloc&)
    {
        // Without rectangles nothing is picked; the next refresh tries again.
        delete[] m_faceRects;
        m_faceRects = nullptr;
        m_nFaceRects = 0;
        m_faceGrid.Clear();
    }
}

float CSelWnd::MeanDistance(double px, double py, double pz, int face)
{
    float sum = 0.0f;
    int count = 0;
    const int n = m_pMesh->m_faceSizes.GetAt(face);
    const int* V = m_pMesh->m_faceVertices[face];
    for (int c = 0; V && c < n; ++c)
    {
        if (static_cast<unsigned>(V[c]) >= static_cast<unsigned>(m_pMesh->m_nVertices))
        {
            continue;
        }
        const CVector3 v = m_pMesh->GetFaceVertex(face, c);
        const double dx = px - v.x;
        const double dy = py - v.y;
        const double dz = pz - v.z;
        const double d = std::sqrt(dx * dx + dy * dy + dz * dz);
        sum += d;
        ++count; // c + 1 whenever every corner lies inside the mesh
    }
    return sum / count;
}

namespace
{
// The faces under the point that the cluster does not hold: the first kPickCandidates of
// them into g_pickCandidates (n of them) and how many there are in all (total). False,
// at the first face under the point that the cluster holds already: nothing is picked.
bool GatherCandidates(const CSelWnd& wnd, const Cluster& cluster, int nRects, POINT point,
                      int& n, int& total)
{
    bool held = false;
    ForEachFaceAt(wnd.m_faceGrid, wnd.m_faceRects, wnd.m_nFaceRects, nRects, point,
                  [&](int i)
                  {
                      if (ClusterHasFace(cluster, i))
                      {
                          held = true;
                          return false;
                      }
                      if (n < kPickCandidates)
                      {
                          g_pickCandidates[n++] = i;
                      }
                      ++total;
                      return true;
                  });
    return !held;
}

// A face beyond the n candidates kept, at distance d: it replaces the farthest kept one
// only when strictly nearer (or when that one has no distance), so at equal distance the
// lower face index stays, as in the choice of NearestCandidate.
void OfferCandidate(int face, float d, int n)
{
    int farthest = 0;
    for (int s = 1; s < n; ++s)
    {
        if (g_pickDistances[s] > g_pickDistances[farthest] ||
            (g_pickDistances[s] == g_pickDistances[farthest] &&
             g_pickCandidates[s] > g_pickCandidates[farthest]) ||
            std::isnan(g_pickDistances[s]))
        {
            farthest = s;
        }
    }
    if (d < g_pickDistances[farthest] || std::isnan(g_pickDistances[farthest]))
    {
        // Shift the entries after it down and insert in face order.
        for (int s = farthest; s + 1 < n; ++s)
        {
            g_pickCandidates[s] = g_pickCandidates[s + 1];
            g_pickDistances[s] = g_pickDistances[s + 1];
        }
        g_pickCandidates[n - 1] = face;
        g_pickDistances[n - 1] = d;
    }
}

// Which of the n kept candidates of the total faces under device pixel (x, y) is
// nearest the point under the cursor on the near plane (mean corner distance): its index
// in g_pickCandidates; -1 when none is nearer than 1,000,000 or the point cannot be
// unprojected. With more faces than the buffers hold, the faces are walked again and the
// nearest kept.
int NearestCandidate(CSelWnd& wnd, int x, int y, int n, int total, int nRects, POINT point)
{
    double px = 0.0;
    double py = 0.0;
    double pz = 0.0;
    if (gluUnProject(x, wnd.m_viewport[3] - y, 0.0, wnd.m_modelview, wnd.m_projection,
                     wnd.m_viewport, &px, &py, &pz) != GL_TRUE)
    {
        return -1;
    }
    for (int s = 0; s < n; ++s)
    {
        g_pickDistances[s] = wnd.MeanDistance(px, py, pz, g_pickCandidates[s]);
    }
    if (total > n)
    {
        int seen = 0;
        ForEachFaceAt(wnd.m_faceGrid, wnd.m_faceRects, wnd.m_nFaceRects, nRects, point,
                      [&](int i)
                      {
                          if (seen++ >= kPickCandidates)
                          {
                              OfferCandidate(i, wnd.MeanDistance(px, py, pz, i), n);
                          }
                          return true;
                      });
    }
    int chosen = -1;
    float best = 1000000.0f;
    for (int s = 0; s < n; ++s)
    {
        if (best > g_pickDistances[s])
        {
            best = g_pickDistances[s];
            chosen = s;
        }
    }
    return chosen;
}
} // namespace

int CSelWnd::PickFace(int x, int y)
{
    Cluster* cluster = theApp.m_pCurrentCluster;
    if (!cluster || !m_pMesh)
    {
        return -1;
    }
    // Rectangles of a mesh with more faces than the attached one, before the next frame
    // refreshes them, would name faces that do not exist.
    const int nRects = std::min(m_nFaceRects, m_pMesh->m_nFaces);
    const POINT point{x, y};
    int n = 0;     // candidates kept in the buffers
    int total = 0; // faces under the cursor
    if (!GatherCandidates(*this, *cluster, nRects, point, n, total) || total == 0)
    {
        return -1;
    }
    // The first face under the cursor, which the choice falls back to when no candidate
    // is nearer than 1,000,000: kept here, since the buffers may let it go.
    const int first = g_pickCandidates[0];
    const int chosen = total > 1 ? NearestCandidate(*this, x, y, n, total, nRects, point) : -1;
    const int face = chosen >= 0 ? g_pickCandidates[chosen] : first;
    return cluster->m_faces.Add(static_cast<DWORD>(face));
}
