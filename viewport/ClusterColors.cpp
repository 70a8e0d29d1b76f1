#include "ClusterColors.h"

#include "CMesh.h"
#include "Cluster.h"
#include "FrameBatch.h"
#include "HeadLook.h"
#include "VelmoraApp.h"

#include <GL/gl.h>

#include <algorithm>
#include <vector>

namespace
{
struct CClusterFaces
{
    const Cluster* m_pCluster;
    int m_nFirst; // in g_faces
    int m_nCount;
};

// Scratch of the pass, kept for its capacity: the faces each cluster shows, and a mark
// per face of the mesh telling which pass last gave it to a cluster.
std::vector<int> g_faces;
std::vector<CClusterFaces> g_clusters;
std::vector<unsigned> g_claimed;
unsigned g_nPass = 0;

// Gives every face to the newest cluster that holds it. False when no cluster shows a face.
bool AssignFaces(const CMesh& mesh)
{
    g_faces.clear();
    g_clusters.clear();
    if (g_claimed.size() != static_cast<size_t>(mesh.m_nFaces))
    {
        g_claimed.assign(static_cast<size_t>(mesh.m_nFaces), 0);
    }
    if (++g_nPass == 0)
    {
        std::fill(g_claimed.begin(), g_claimed.end(), 0);
        g_nPass = 1;
    }
    const unsigned nFaces = static_cast<unsigned>(mesh.m_nFaces);
    for (int i = theApp.m_clusters.GetSize() - 1; i >= 0; --i)
    {
        const auto* cluster = static_cast<const Cluster*>(theApp.m_clusters.GetAt(i));
        if (!cluster)
        {
            continue;
        }
        const int first = static_cast<int>(g_faces.size());
        const DWORD* faces = cluster->m_faces.GetData();
        for (int k = 0, n = cluster->m_faces.GetSize(); k < n; ++k)
        {
            const DWORD f = faces[k];
            if (f < nFaces && g_claimed[f] != g_nPass)
            {
                g_claimed[f] = g_nPass;
                g_faces.push_back(static_cast<int>(f));
            }
        }
        const int count = static_cast<int>(g_faces.size()) - first;
        if (count > 0)
        {
            g_clusters.push_back(CClusterFaces{cluster, first, count});
        }
    }
    return !g_clusters.empty();
}

void DrawGroup(const CMesh& mesh, const CClusterFaces& group, bool lit)
{
    const bool current = group.m_pCluster == theApp.m_pCurrentCluster;
    const COLORREF color = group.m_pCluster->m_color;
    const GLfloat rgb[3] = {static_cast<GLfloat>(GetRValue(color)) / 255.0f,
                            static_cast<GLfloat>(GetGValue(color)) / 255.0f,
                            static_cast<GLfloat>(GetBValue(color)) / 255.0f};
    if (lit)
    {
        // The skin of CMesh::SetMaterial(0xFF000000).
        const GLfloat* skin = kHeadSkin;
        const GLfloat a = current ? kCurrentClusterTint : kClusterTint;
        const GLfloat tint[4] = {skin[0] + (rgb[0] - skin[0]) * a, skin[1] + (rgb[1] - skin[1]) * a,
                                 skin[2] + (rgb[2] - skin[2]) * a, 1.0f};
        glMaterialfv(GL_FRONT, GL_AMBIENT_AND_DIFFUSE, tint);
    }
    else
    {
        glColor4f(rgb[0], rgb[1], rgb[2], 1.0f);
        glLineWidth(current ? kCurrentClusterLineWidth : kClusterLineWidth);
    }
    const int* faces = g_faces.data() + group.m_nFirst;
    if (FrameBatch().DrawFaces(mesh, faces, group.m_nCount))
    {
        return;
    }
    CBlendSlots active;
    GatherBlendSlots(active);
    for (int i = 0; i < group.m_nCount; ++i)
    {
        DrawFaceWith(mesh, faces[i], active);
    }
}
} // namespace

bool HoldClusterFaces(const CMesh& mesh)
{
    if (!AssignFaces(mesh))
    {
        return false;
    }
    FrameBatch().HoldBack(g_claimed.data(), g_nPass);
    return true;
}

void DrawClusterColors(const CMesh& mesh, bool lit)
{
    // Held back, the faces are drawn here for the first time; otherwise the frame drew
    // them already, and the faces are assigned afresh for this frame.
    const bool held = FrameBatch().HeldBack(mesh);
    if (!held && !AssignFaces(mesh))
    {
        return;
    }
    glPushAttrib(GL_CURRENT_BIT | GL_LIGHTING_BIT | GL_LINE_BIT | GL_DEPTH_BUFFER_BIT);
    if (lit && !held)
    {
        // Only where the frame shows that very face: same corners, same depth.
        glDepthFunc(GL_EQUAL);
        glDepthMask(GL_FALSE);
    }
    // The newest cluster first in g_clusters; drawn oldest first, the current one last,
    // so that where edges are shared the current cluster's and then the newer ones' win.
    const CClusterFaces* currentGroup = nullptr;
    for (auto it = g_clusters.rbegin(); it != g_clusters.rend(); ++it)
    {
        if (it->m_pCluster == theApp.m_pCurrentCluster)
        {
            currentGroup = &*it;
            continue;
        }
        DrawGroup(mesh, *it, lit);
    }
    if (currentGroup)
    {
        DrawGroup(mesh, *currentGroup, lit);
    }
    glPopAttrib();
}
