// CFrameBatch: the faces of one frame sent to OpenGL from client arrays, with exactly
// what CMesh::DrawFace sends face by face: the same faces in the same order, triangles as
// GL_TRIANGLES and quads as GL_QUADS with their corners deformed by the blend shapes,
// larger polygons undeformed, faces of fewer than three corners and faces with a vertex
// index outside the mesh not drawn, a face without usable normals drawn with the normal
// sent last.
//
//   CFrameBatch& batch = FrameBatch();
//   batch.HoldBack(marks, mark);      // optional: faces the frame leaves for later
//   if (!batch.DrawMesh(mesh, active)) { ... face by face ... }   // out of memory
//   batch.DrawFaces(mesh, faces, n);   // held faces, or some faces again, in the same frame
//   batch.EndFrame();
//
// Held faces are built with the others, with the normals the frame gives them, but left
// out of the frame's draws: their indices and corners lie outside every run, so holding
// faces back adds no draw call to the frame wherever the faces lie. Whoever held them
// draws them once after the frame (the cluster colours do), in the same frame.
//
// The arrays are scratch: DrawMesh fills them anew from the current weights at every
// frame and keeps only their capacity; EndFrame forgets what they hold, so no deformed
// position outlives its frame.
#pragma once

#include "BlendDeform.h"
#include "CMesh.h"

#include <GL/gl.h>

#include <memory>
#include <vector>

// Room kept from frame to frame for its capacity: it grows when a frame needs more, is
// never filled in advance, and holds only what the frame in progress wrote.
template <typename T> class CScratch
{
public:
    // Room for n elements; throws std::bad_alloc when there is none.
    T* Room(size_t n)
    {
        if (n > m_nCapacity)
        {
            Release();
            m_p.reset(new T[n]);
            m_nCapacity = n;
        }
        return m_p.get();
    }
    T* Data() { return m_p.get(); }
    const T* Data() const { return m_p.get(); }
    void Release()
    {
        m_p.reset();
        m_nCapacity = 0;
    }

private:
    std::unique_ptr<T[]> m_p;
    size_t m_nCapacity = 0;
};

class CFrameBatch
{
public:
    // Draws every face of mesh. False when the arrays cannot be had (out of memory):
    // then nothing was drawn and the caller draws the faces one by one.
    bool DrawMesh(const CMesh& mesh, const CBlendSlots& active);
    // Faces that the next DrawMesh builds but does not draw: face f when marks[f] == mark
    // (marks has an entry for every face of the mesh, and lives until EndFrame). Null
    // marks hold nothing back.
    void HoldBack(const unsigned* marks, unsigned mark)
    {
        m_pHeldMarks = marks;
        m_nHeldMark = mark;
    }
    // Whether the arrays hold mesh's frame (DrawMesh succeeded and EndFrame has not run).
    bool Holds(const CMesh& mesh) const { return m_pMesh == &mesh; }
    // Whether they hold it with the held faces left out, still to be drawn.
    bool HeldBack(const CMesh& mesh) const { return Holds(mesh) && m_bHeldBack; }
    // Draws the listed faces of this frame's mesh, each as the frame builds it, with the
    // same positions and normals: triangles, then quads, then larger polygons. An index
    // outside the mesh, and a face the frame does not draw, draws nothing. False, and
    // nothing drawn, when the arrays do not hold mesh or there is no room for the copies.
    bool DrawFaces(const CMesh& mesh, const int* faces, int count);
    void EndFrame()
    {
        m_pMesh = nullptr;
        m_bHeldBack = false;
        HoldBack(nullptr, 0);
    }
    // While set, DrawMesh finds no room for its arrays, as when memory has run out: the
    // tests' way to the face-by-face frame.
    void RefuseArrays(bool refuse) { m_bRefuseArrays = refuse; }
    // A mesh is built in parts side by side, one a thread, when it has this many faces (or
    // vertices) for each; the result is the same with any number of parts.
    static constexpr int kFacesPerPart = 65536;
    void SetFacesPerPart(int faces);

private:
    // Where a run's vertices come from. A triangle whose normal indices are its vertex
    // indices is drawn by index from one entry a vertex (a held one from its corners). Quads and every other triangle
    // are drawn from one entry a corner with glDrawArrays: OpenGL may cut an indexed quad
    // into triangles along the other diagonal than the quad of glBegin, which changes
    // the pixels, while glDrawArrays gives exactly glBegin's.
    enum class ESource
    {
        kVertices,
        kCorners,
        kAlone, // a larger polygon, drawn by DrawFaceWith
    };
    struct CRun
    {
        GLenum m_mode;
        ESource m_source;
        int m_nFirst; // first index, first corner, or the polygon's face
        int m_nCount;
        GLfloat m_normal[3]; // a polygon's: the normal current before it
    };
    // A larger polygon and the normal current before it, which it is drawn with when it
    // has none of its own.
    struct CPolygon
    {
        int m_nFace;
        GLfloat m_normal[3];
    };
    // One part of a frame's faces and vertices, built on a thread of its own (Build).
    struct CPart
    {
        int m_nIndices = 0;     // the frame's indexed corners
        int m_nCorners = 0;     // the frame's other corners
        int m_nHeldCorners = 0; // the held faces' corners, which lie after all the frame's
        int m_nLastNormal = -1; // the normal index that the part's last face with normals sends
        int m_nFirstIndex = 0;  // where the part's share of each array begins
        int m_nFirstCorner = 0;
        int m_nFirstHeldCorner = 0;
        GLfloat m_current[3] = {0.0f, 0.0f, 1.0f}; // the normal current before its first face
        std::vector<CRun> m_runs;
        std::vector<CPolygon> m_polygons;
        bool m_bNoRoom = false;
    };

    void Build(const CMesh& mesh, const CBlendSlots& active);
    // The steps of Build.
    void ReserveArrays(const CMesh& mesh);
    int PartsFor(const CMesh& mesh) const;
    void DeformVertices(const CMesh& mesh, const CBlendSlots& active, int parts, int i);
    void CountPart(const CMesh& mesh, int parts, int i, CPart& share) const;
    void ChainNormals(const CMesh& mesh, std::vector<CPart>& shares);
    static void PlaceParts(std::vector<CPart>& shares);
    void FillPart(const CMesh& mesh, int parts, int i, CPart& share);
    void JoinParts(const std::vector<CPart>& shares);

    bool IsHeld(int f) const { return m_pHeldMarks && m_pHeldMarks[f] == m_nHeldMark; }
    void Draw(const CMesh& mesh, const CBlendSlots& active) const;
    // Appends run to runs, or lengthens the last one of the same kind. Called for every
    // face of every frame: inline.
    static void AddRun(std::vector<CRun>& runs, const CRun& run)
    {
        if (!runs.empty() && runs.back().m_mode == run.m_mode &&
            runs.back().m_source == run.m_source && run.m_source != ESource::kAlone)
        {
            runs.back().m_nCount += run.m_nCount;
            return;
        }
        runs.push_back(run);
    }
    // Appends the corners of face f, drawn from m_corners, to to.
    void CopyCorners(int f, int n, std::vector<GLfloat>& to) const;

    const CMesh* m_pMesh = nullptr;
    const unsigned* m_pHeldMarks = nullptr;
    unsigned m_nHeldMark = 0;
    bool m_bHeldBack = false;
    bool m_bRefuseArrays = false;
    int m_nFacesPerPart = kFacesPerPart;
    GLfloat m_endNormal[3] = {0.0f, 0.0f, 1.0f};
    CScratch<GLfloat> m_positions; // deformed, 3 a vertex
    CScratch<GLuint> m_indices;    // the indexed triangles' corners
    CScratch<GLfloat> m_corners;   // normal and deformed position, 6 a corner
    CScratch<int> m_faceFirst;     // face f's first corner in m_corners, or -1
    std::vector<CRun> m_runs;
    std::vector<CPolygon> m_polygons; // every larger polygon, in face order
    // DrawFaces: the indexed triangles' indices, the other triangles' and the quads'
    // corners, the polygons.
    std::vector<GLuint> m_subsetIndices;
    std::vector<GLfloat> m_subsetTriangles;
    std::vector<GLfloat> m_subsetQuads;
    std::vector<int> m_subsetPolygons;
};

// The one batch of the program's head view.
CFrameBatch& FrameBatch();

// True when every one of the n indices lies in 0 .. count - 1. The reader guarantees it
// for the meshes it makes; a mesh built another way must still not be read outside.
inline bool CornersInRange(const int* indices, int n, int count)
{
    bool inside = true;
    for (int c = 0; c < n; ++c)
    {
        inside &= static_cast<unsigned>(indices[c]) < static_cast<unsigned>(count);
    }
    return inside;
}

// The normal list of face f of n corners, or null when the face has none it can use.
inline const int* FaceNormals(const CMesh& mesh, int f, int n)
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

// Face f drawn alone, as CMesh::DrawFace draws it (MeshDrawing.cpp).
void DrawFaceWith(const CMesh& mesh, int f, const CBlendSlots& active);
