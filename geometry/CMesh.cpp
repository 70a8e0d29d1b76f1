#include "CMesh.h"

#include <algorithm>

namespace
{
constexpr int kFirstBlock = 1024;
constexpr int kMaxBlock = 256 * 1024;
} // namespace

CMesh::CMesh()
    : m_faceVertices(nullptr), m_faceTexCoords(nullptr), m_faceNormals(nullptr),
      m_vertices(nullptr), m_texCoords(nullptr), m_normals(nullptr), m_nVertices(0),
      m_nTexCoords(0), m_nNormals(0), m_nFaces(0), m_nFaceTexCoords(0), m_nFaceNormals(0),
      m_pBlockNext(nullptr), m_nBlockLeft(0), m_nNextBlockSize(kFirstBlock)
{
}

CMesh::~CMesh()
{
    // Every list of every slot lives in the blocks; freeing the blocks frees them all.
    for (int* block : m_indexBlocks)
    {
        delete[] block;
    }
    m_indexBlocks.clear();
    delete[] m_faceVertices;
    delete[] m_faceTexCoords;
    delete[] m_faceNormals;
    delete[] m_vertices;
    delete[] m_normals;
    delete[] m_texCoords;
    m_faceSizes.RemoveAll();
}

void CMesh::Allocate(int nFaces, int nVertices, int nNormals, int nTexCoords)
{
    size_t slots = nFaces > 0 ? static_cast<size_t>(nFaces) : 0;
    m_faceVertices = new int*[slots]();
    m_faceTexCoords = new int*[slots]();
    m_faceNormals = new int*[slots]();
    if (nVertices > 0)
    {
        m_vertices = new CVector3[static_cast<size_t>(nVertices)];
    }
    if (nNormals > 0)
    {
        m_normals = new CVector3[static_cast<size_t>(nNormals)];
    }
    if (nTexCoords > 0)
    {
        m_texCoords = new CVector3[static_cast<size_t>(nTexCoords)];
    }
    m_faceSizes.Reserve(nFaces);
    m_nVertices = 0;
    m_nTexCoords = 0;
    m_nNormals = 0;
    m_nFaces = 0;
    m_nFaceTexCoords = 0;
    m_nFaceNormals = 0;
}

int* CMesh::NewIndexList(int n, const int* oneBased)
{
    if (n < 0)
    {
        n = 0;
    }
    if (n > m_nBlockLeft || !m_pBlockNext)
    {
        int size = std::max(n, m_nNextBlockSize);
        m_indexBlocks.reserve(m_indexBlocks.size() + 1);
        m_pBlockNext = new int[static_cast<size_t>(size)];
        m_indexBlocks.push_back(m_pBlockNext);
        m_nBlockLeft = size;
        m_nNextBlockSize = std::min(m_nNextBlockSize * 2, kMaxBlock);
    }
    int* list = m_pBlockNext;
    m_pBlockNext += n;
    m_nBlockLeft -= n;
    for (int i = 0; i < n; ++i)
    {
        list[i] = oneBased[i] - 1;
    }
    return list;
}

void CMesh::AddFace(int n, const int* indices)
{
    int* list = NewIndexList(n, indices);
    m_faceSizes.Add(static_cast<WORD>(n));
    m_faceVertices[m_nFaces++] = list;
}

void CMesh::AddFaceTexCoords(int n, const int* indices)
{
    if (m_nFaces < 1)
    {
        return;
    }
    int*& slot = m_faceTexCoords[m_nFaces - 1];
    if (!slot)
    {
        ++m_nFaceTexCoords;
    }
    slot = NewIndexList(n, indices);
}

void CMesh::AddFaceNormals(int n, const int* indices)
{
    if (m_nFaces < 1)
    {
        return;
    }
    int*& slot = m_faceNormals[m_nFaces - 1];
    if (!slot)
    {
        ++m_nFaceNormals;
    }
    slot = NewIndexList(n, indices);
}

bool CMesh::GetBoundingBox(CVector3& min, CVector3& max)
{
    if (m_nFaces < 1)
    {
        return false;
    }
    min = CVector3(1000000.0f, 1000000.0f, 1000000.0f);
    max = CVector3(-1000000.0f, -1000000.0f, -1000000.0f);
    for (int i = 0; i < m_nVertices; ++i)
    {
        const CVector3& v = m_vertices[i];
        if (v.x < min.x)
        {
            min.x = v.x;
        }
        if (v.x > max.x)
        {
            max.x = v.x;
        }
        if (v.y < min.y)
        {
            min.y = v.y;
        }
        if (v.y > max.y)
        {
            max.y = v.y;
        }
        if (v.z < min.z)
        {
            min.z = v.z;
        }
        if (v.z > max.z)
        {
            max.z = v.z;
        }
    }
    m_bboxMin.x = min.x;
    m_bboxMin.y = min.y;
    m_bboxMin.z = min.z;
    m_bboxMax.x = max.x;
    m_bboxMax.y = max.y;
    m_bboxMax.z = max.z;
    return true;
}

void CMesh::Translate(CVector3 offset)
{
    for (int i = 0; i < m_nVertices; ++i)
    {
        m_vertices[i] += offset;
    }
}

void CMesh::Center()
{
    CVector3 min;
    CVector3 max;
    GetBoundingBox(min, max);
    CVector3 extent = max - min;
    CVector3 half = extent / 2.0f;
    CVector3 centre = min + half;
    Translate(-centre);
}
