// The OpenGL side of CMesh: material, the deformed drawing of faces, and the projection
// of faces to screen rectangles for picking.
#include "BlendDeform.h"
#include "CMesh.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <cmath>
#include <limits>

namespace
{
// True when every corner's vertex index lies inside the mesh. The reader guarantees it
// for the meshes it makes; a mesh built another way must still not be read outside.
bool CornersInRange(const int* indices, int n, int count)
{
    for (int c = 0; c < n; ++c)
    {
        if (static_cast<unsigned>(indices[c]) >= static_cast<unsigned>(count))
        {
            return false;
        }
    }
    return true;
}

// The normal list of face f, or null when the face has none it can use.
const int* FaceNormals(const CMesh& mesh, int f, int n)
{
    if (!mesh.m_faceNormals || !mesh.m_normals)
    {
        return nullptr;
    }
    const int* normals = mesh.m_faceNormals[f];
    if (!normals || !CornersInRange(normals, n, mesh.m_nNormals))
    {
        return nullptr;
    }
    return normals;
}

void DrawFaceWith(const CMesh& mesh, int f, const CBlendSlots& active)
{
    const int n = mesh.m_faceSizes.GetAt(f);
    if (n < 3)
    {
        return;
    }
    const int* V = mesh.m_faceVertices[f];
    if (!V || !CornersInRange(V, n, mesh.m_nVertices))
    {
        return;
    }
    const int* N = FaceNormals(mesh, f, n);
    const CVector3* vertices = mesh.m_vertices;
    const CVector3* normals = mesh.m_normals;
    if (n <= 4)
    {
        glBegin(n == 3 ? GL_TRIANGLES : GL_QUADS);
        for (int c = 0; c < n; ++c)
        {
            if (N)
            {
                const CVector3& nv = normals[N[c]];
                glNormal3f(nv.x, nv.y, nv.z);
            }
            const int v = V[c];
            const CVector3 p = DeformVertex(active, vertices[v], v);
            glVertex3f(p.x, p.y, p.z);
        }
        glEnd();
        return;
    }
    glBegin(GL_POLYGON);
    for (int c = 0; c < n; ++c)
    {
        if (N)
        {
            const CVector3& nv = normals[N[c]];
            glNormal3f(nv.x, nv.y, nv.z);
        }
        const CVector3& p = vertices[V[c]];
        glVertex3f(p.x, p.y, p.z);
    }
    glEnd();
}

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
} // namespace

void GatherBlendSlots(CBlendSlots& active)
{
    active.m_nSlots = 0;
    for (int k = 0; k < kBlendSlots; ++k)
    {
        const CVector3* deltas = theApp.m_blendVertexDeltas[k];
        if (!deltas)
        {
            break;
        }
        active.m_weights[k] = theApp.m_blendWeights[k];
        active.m_deltas[k] = deltas;
        active.m_counts[k] = theApp.m_blendVertexCounts[k];
        active.m_nSlots = k + 1;
    }
}

void CMesh::SetMaterial(DWORD color)
{
    // Only 0 and 0xFF are used as the top byte; any other leaves the material black.
    GLfloat diffuse[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    const DWORD top = color >> 24;
    if (top == 0)
    {
        diffuse[0] = static_cast<GLfloat>(color & 0xFF) * 0.003921569f;
        diffuse[1] = static_cast<GLfloat>((color >> 8) & 0xFF) * 0.003921569f;
        diffuse[2] = static_cast<GLfloat>((color >> 16) & 0xFF) * 0.003921569f;
    }
    else if (top == 0xFF)
    {
        diffuse[0] = 0.625f;
        diffuse[1] = 0.4576f;
        diffuse[2] = 0.3759f;
    }
    const GLfloat black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    const GLfloat shininess = 0.0f;
    glMaterialfv(GL_FRONT, GL_AMBIENT_AND_DIFFUSE, diffuse);
    glMaterialfv(GL_FRONT, GL_SPECULAR, black);
    glMaterialfv(GL_FRONT, GL_EMISSION, black);
    glMaterialfv(GL_FRONT, GL_SHININESS, &shininess);
}

void CMesh::DrawFace(int f)
{
    CBlendSlots active;
    GatherBlendSlots(active);
    DrawFaceWith(*this, f, active);
}

void CMesh::DrawLit()
{
    SetMaterial(0xFF000000);
    CBlendSlots active;
    GatherBlendSlots(active);
    for (int f = 0; f < m_nFaces; ++f)
    {
        DrawFaceWith(*this, f, active);
    }
}

void CMesh::DrawUnlit()
{
    CBlendSlots active;
    GatherBlendSlots(active);
    for (int f = 0; f < m_nFaces; ++f)
    {
        DrawFaceWith(*this, f, active);
    }
}

int CMesh::ComputeFaceRects(const double modelview[16], const double projection[16],
                            const int viewport[4], RECT* rects)
{
    for (int f = 0; f < m_nFaces; ++f)
    {
        int minX = 10240;
        int minY = 10240;
        int maxX = -1;
        int maxY = -1;
        const int n = m_faceSizes.GetAt(f);
        const int* V = m_faceVertices[f];
        for (int c = 0; V && c < n; ++c)
        {
            if (static_cast<unsigned>(V[c]) >= static_cast<unsigned>(m_nVertices))
            {
                continue;
            }
            const CVector3& v = m_vertices[V[c]];
            double wx = 0.0;
            double wy = 0.0;
            double wz = 0.0;
            if (gluProject(v.x, v.y, v.z, modelview, projection, viewport, &wx, &wy, &wz) !=
                    GL_TRUE ||
                std::isnan(wx) || std::isnan(wy))
            {
                continue; // no place on screen: a NaN coordinate, or in the plane of the eye
            }
            const double y = viewport[3] - wy;
            if (minX > wx)
            {
                minX = TruncateToInt(wx);
            }
            if (minY > y)
            {
                minY = TruncateToInt(y);
            }
            if (maxX < wx)
            {
                maxX = TruncateToInt(wx);
            }
            if (maxY < y)
            {
                maxY = TruncateToInt(y);
            }
        }
        rects[f] = RECT{minX, minY, maxX, maxY};
    }
    return m_nFaces;
}
