// CMesh: a polygon mesh with element arrays sized once by Allocate, filled by append
// operations that neither grow nor check them, and per-face 0-based index lists.
//
//   CMesh* mesh = new CMesh;
//   mesh->Allocate(faces, vertices, normals, texCoords);   // exact counts, once
//   mesh->AddVertex(...); mesh->AddFace(n, oneBasedIndices); ...
//
// Face f has m_faceSizes[f] corners and m_faceVertices[f] holds that many indices.
// m_faceTexCoords[f] and m_faceNormals[f] are face f's lists, read with face f's corner
// count, or null when face f has none. The fields are read directly by the renderer,
// the picker and the blend shapes.
//
// Index lists live in blocks the mesh owns (not one allocation per list), and the element
// and slot arrays are allocated by Allocate in a way of their own (large ones mapped, on
// huge pages while those come quickly): never free or replace an array or a list of a
// mesh. No operation reports an error except GetBoundingBox, which returns false for a
// mesh without faces; Allocate and the face appends throw std::bad_alloc when the memory
// runs out.
#pragma once

#include "Arrays.h"
#include "CVector3.h"
#include "PlatformTypes.h"

#include <new>
#include <vector>

class CMesh
{
public:
    CMesh();
    CMesh(const CMesh&) = delete;
    CMesh& operator=(const CMesh&) = delete;
    virtual ~CMesh();

    // Sizes every array once: F slots in each of the three slot arrays (all null),
    // V, N and T zeroed vectors (an element array whose count is 0 stays null).
    // Note the order: normals before texture coordinates. Throws std::bad_alloc when the
    // memory is not there; the mesh then holds what was made and is only fit for deleting.
    void Allocate(int nFaces, int nVertices, int nNormals, int nTexCoords);
    // Allocate for a mesh that is filled at once (the reader): the vectors come into being
    // as they are appended, so that each is written once, and FinishAppending then makes
    // those never appended (0, 0, 0). Until then no element past a count may be read.
    void AllocateForAppending(int nFaces, int nVertices, int nNormals, int nTexCoords);
    void FinishAppending();

    void AddVertex(float x, float y, float z)
    {
        new (m_vertices + m_nVertices++) CVector3(x, y, z);
    }
    void AddNormal(float x, float y, float z) { new (m_normals + m_nNormals++) CVector3(x, y, z); }
    // A mesh that matches faces keeps no texture coordinates: it only counts them.
    void AddTexCoord(float u, float v, float w)
    {
        if (m_texCoords)
        {
            new (m_texCoords + m_nTexCoords) CVector3(u, v, w);
        }
        ++m_nTexCoords;
    }
    // indices are n 1-based values owned by the caller; the mesh stores a 0-based copy.
    void AddFace(int n, const int* indices);
    // Stores the list in the slot of the face added last, so that a file whose faces
    // mix forms still pairs every list with its own face; a face that already has a
    // list of that kind gets the new one in its place (the count is not raised again).
    // Ignored before the first AddFace: there is no face for the list to belong to.
    void AddFaceTexCoords(int n, const int* indices);
    void AddFaceNormals(int n, const int* indices);
    // AddFace, then AddFaceTexCoords and AddFaceNormals with the lists that are not null,
    // in one step: the reader's way for a face of n >= 1 corners.
    void AddFaceWithLists(int n, const int* vertices, const int* texCoords, const int* normals)
    {
        if (m_pFacesToMatch)
        {
            MatchFace(n, vertices);
            return;
        }
        int* list = TakeIndices(n * (1 + (texCoords != nullptr) + (normals != nullptr)));
        CopyZeroBased(list, vertices, n);
        m_faceSizes.Add(static_cast<WORD>(n));
        m_faceVertices[m_nFaces] = list;
        if (texCoords)
        {
            list += n;
            CopyZeroBased(list, texCoords, n);
            m_faceTexCoords[m_nFaces] = list;
            ++m_nFaceTexCoords;
        }
        if (normals)
        {
            list += n;
            CopyZeroBased(list, normals, n);
            m_faceNormals[m_nFaces] = list;
            ++m_nFaceNormals;
        }
        ++m_nFaces;
    }

    // Before AllocateForAppending: the faces appended are not kept but compared, face for
    // face, with reference's vertex lists (which must stay as they are until the last
    // face is appended), and texture coordinates are counted, not kept. The mesh then
    // holds only its vertices and normals, and m_nFaces counts the faces appended; its
    // slot arrays and m_faceSizes stay empty, so it is fit for the box, Center and the
    // positions, never for drawing. The blend-shape targets of a head are read so, to hold
    // little more than their deltas while they are read.
    void MatchFacesWith(const CMesh* reference) { m_pFacesToMatch = reference; }
    bool IsMatchingFaces() const { return m_pFacesToMatch != nullptr; }
    // For a mesh that matches faces: the first face appended (0-based) whose corner count
    // or vertex list is not the reference's face's, or the reference's face count when
    // every face appended was the same but there were fewer; -1 when the faces are the
    // reference's. As CompareTopology's first difference for the same lists.
    int GetFirstFaceDifference() const;
    // A mesh that matches faces has its vertex and normal arrays from new[]: when every
    // element of both was appended, Take hands one out (to be freed with delete[]) and
    // leaves the mesh without it (count 0). Null, the mesh unchanged, otherwise.
    bool CanHandOutVectors() const
    {
        return m_pFacesToMatch && m_bElementsComplete && m_nVertices == m_nVertexCapacity &&
               m_nNormals == m_nNormalCapacity;
    }
    CVector3* TakeVertices();
    CVector3* TakeNormals();

    // Box over the m_nVertices vertices, starting from (1e6, 1e6, 1e6) and
    // (-1e6, -1e6, -1e6); stored in m_bboxMin and m_bboxMax. False, and min and max
    // untouched, when the mesh has no face.
    bool GetBoundingBox(CVector3& min, CVector3& max);
    void Translate(CVector3 offset);
    // Moves the centre of the box to the origin and adds the move to m_fileOffset;
    // m_bboxMin and m_bboxMax keep the box from before the move. A mesh without faces is
    // not moved.
    void Center();
    // The move Center would make (minus the box's centre; zero for a mesh without
    // faces), leaving the mesh and its stored box as they are.
    CVector3 CenterOffset() const;
    // Keeps a copy of the vertices as the file gave them (m_filePositions), for a mesh
    // that Center is about to move and that nothing has moved yet (m_fileOffset zero).
    // False, with nothing kept, when memory is short or the mesh was moved before.
    bool KeepFilePositions();
    // Whether m_filePositions holds the file's position of every vertex.
    bool HasFilePositions() const
    {
        return m_nVertices > 0 && m_filePositions.size() == 3 * static_cast<size_t>(m_nVertices);
    }

    // No index checks: callers pass 0 <= i < the relevant count.
    CVector3 GetVertex(int i) const { return m_vertices[i]; }
    CVector3 GetNormal(int i) const { return m_normals[i]; }
    CVector3 GetFaceVertex(int f, int c) const { return m_vertices[m_faceVertices[f][c]]; }

    // Drawing and projection need OpenGL, so their definitions live with the OpenGL code
    // in viewport/, not in this library.
    void SetMaterial(DWORD color);
    void DrawFace(int f);
    void DrawLit();
    void DrawUnlit();
    int ComputeFaceRects(const double modelview[16], const double projection[16],
                         const int viewport[4], RECT* rects);

    CWordArray m_faceSizes;
    int** m_faceVertices;
    int** m_faceTexCoords;
    int** m_faceNormals;
    CVector3* m_vertices;
    CVector3* m_texCoords;
    CVector3* m_normals;
    int m_nVertices;
    int m_nTexCoords;
    int m_nNormals;
    int m_nFaces;
    int m_nFaceTexCoords;
    int m_nFaceNormals;
    CVector3 m_bboxMin;
    CVector3 m_bboxMax;
    // What Center has moved the vertices by, reversed and summed: a vertex plus this
    // offset is where the file put it (to float precision).
    CVector3 m_fileOffset;
    // x, y, z of each vertex as the file gave it, kept by KeepFilePositions; empty when
    // nothing asked for them.
    std::vector<float> m_filePositions;

private:
    int* NewIndexList(int n, const int* oneBased);
    // A face appended to a mesh that matches faces: counted and compared.
    void MatchFace(int n, const int* oneBased);
    // Room for n >= 0 indices in the current block, or in a new one.
    int* TakeIndices(int n)
    {
        if (n > m_nBlockLeft || !m_pBlockNext)
        {
            NewIndexBlock(n);
        }
        int* list = m_pBlockNext;
        m_pBlockNext += n;
        m_nBlockLeft -= n;
        return list;
    }
    void NewIndexBlock(int n);
    // The arrays of a small mesh and its first index block in one allocation; false,
    // with nothing made, for a mesh too large for it.
    bool AllocateSmall(int nFaces, int nVertices, int nNormals, int nTexCoords);
    static void CopyZeroBased(int* list, const int* oneBased, int n)
    {
        for (int i = 0; i < n; ++i)
        {
            list[i] = oneBased[i] - 1;
        }
    }

    // Index lists are carved from blocks that grow from small to kMaxBlock ints, so
    // a mesh of millions of faces makes a few dozen allocations instead of millions.
    struct CIndexBlock
    {
        int* m_p;
        int m_n;
    };
    std::vector<CIndexBlock> m_indexBlocks;
    int* m_pBlockNext;
    int m_nBlockLeft;
    int m_nNextBlockSize;
    // The one allocation of a small mesh, which its arrays and first block are parts of.
    char* m_pSmall;
    size_t m_nSmallBytes;
    // The sizes given to Allocate, which the arrays are freed with.
    int m_nSlots;
    int m_nVertexCapacity;
    int m_nNormalCapacity;
    int m_nTexCoordCapacity;
    // False between AllocateForAppending and FinishAppending.
    bool m_bElementsComplete;
    // Set by MatchFacesWith; the first face that differed from it, -1 while none has.
    const CMesh* m_pFacesToMatch = nullptr;
    int m_nFirstFaceDifference = -1;
};
