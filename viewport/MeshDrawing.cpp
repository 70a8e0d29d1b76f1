// The OpenGL side of CMesh: material and the deformed drawing of faces (the projection of
// faces to screen rectangles is in FaceRects.cpp).
#include "BlendDeform.h"
#include "CMesh.h"
#include "FrameBatch.h"
#include "HeadLook.h"

#include <GL/gl.h>

// Sends one face through glBegin and glEnd, so it must not be called inside another such pair. It
// checks the face itself, so callers may pass any face number of the mesh.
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
    // When this is null no normal is sent, and the face takes the one current in OpenGL.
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
                // The normal must come before its vertex, because glVertex3f takes the normal
                // current at that moment.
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
        // Larger polygons use the stored vertex, without DeformVertex.
        const CVector3& p = vertices[V[c]];
        glVertex3f(p.x, p.y, p.z);
    }
    glEnd();
}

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
        // A slot at weight 0 whose deltas are finite adds +0 or -0 to a sum that starts at
        // +0 and so can never be -0: leaving it out changes no bit of any vertex.
        if (theApp.m_blendWeights[k] == 0.0f && theApp.m_blendDeltasFinite[k])
        {
            continue;
        }
        const int n = active.m_nSlots++;
        active.m_weights[n] = theApp.m_blendWeights[k];
        active.m_deltas[n] = deltas;
        active.m_counts[n] = theApp.m_blendVertexCounts[k];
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
        diffuse[0] = kHeadSkin[0];
        diffuse[1] = kHeadSkin[1];
        diffuse[2] = kHeadSkin[2];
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
    // Gathers the slots anew at every call; loops over many faces gather once and call
    // DrawFaceWith.
    CBlendSlots active;
    GatherBlendSlots(active);
    DrawFaceWith(*this, f, active);
}

// Every face, from the frame's arrays; face by face when there is no room for them.
static void DrawEveryFace(const CMesh& mesh)
{
    CBlendSlots active;
    // Gathered once, so that the arrays and the fallback below deform with the same weights.
    GatherBlendSlots(active);
    if (FrameBatch().DrawMesh(mesh, active))
    {
        return;
    }
    for (int f = 0; f < mesh.m_nFaces; ++f)
    {
        DrawFaceWith(mesh, f, active);
    }
}

void CMesh::DrawLit()
{
    SetMaterial(0xFF000000);
    DrawEveryFace(*this);
}

void CMesh::DrawUnlit()
{
    // Sets no material, so the one in force stays.
    DrawEveryFace(*this);
}
