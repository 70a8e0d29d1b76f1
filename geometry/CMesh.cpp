#include "CMesh.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <sys/mman.h>

namespace
{
constexpr int kFirstBlock = 1024;
constexpr int kMaxBlock = 1024 * 1024;

// Arrays of a head's size take most of a read's time in page faults; on huge pages they
// take 512 times fewer. Small arrays come from the ordinary heap.
constexpr size_t kHugePage = 2 * 1024 * 1024;

void* AllocateArray(size_t bytes)
{
    if (bytes < 2 * kHugePage)
    {
        return ::operator new(bytes);
    }
    void* p = ::operator new(bytes, std::align_val_t(kHugePage));
    ::madvise(p, bytes & ~(kHugePage - 1), MADV_HUGEPAGE);
    return p;
}

void FreeArray(void* p, size_t bytes)
{
    if (!p)
    {
        return;
    }
    if (bytes < 2 * kHugePage)
    {
        ::operator delete(p);
    }
    else
    {
        ::operator delete(p, std::align_val_t(kHugePage));
    }
}

CVector3* NewVectors(int n)
{
    if (n <= 0)
    {
        return nullptr;
    }
    CVector3* v = static_cast<CVector3*>(AllocateArray(sizeof(CVector3) * static_cast<size_t>(n)));
    for (int i = 0; i < n; ++i)
    {
        new (v + i) CVector3;
    }
    return v;
}

void DeleteVectors(CVector3* v, int n)
{
    if (!v)
    {
        return;
    }
    for (int i = 0; i < n; ++i)
    {
        v[i].~CVector3();
    }
    FreeArray(v, sizeof(CVector3) * static_cast<size_t>(n));
}

int** NewSlots(int n)
{
    size_t count = n > 0 ? static_cast<size_t>(n) : 0;
    int** slots = static_cast<int**>(AllocateArray(sizeof(int*) * std::max<size_t>(count, 1)));
    std::fill(slots, slots + count, nullptr);
    return slots;
}

void DeleteSlots(int** slots, int n)
{
    size_t count = n > 0 ? static_cast<size_t>(n) : 0;
    FreeArray(slots, sizeof(int*) * std::max<size_t>(count, 1));
}
} // namespace

CMesh::CMesh()
    : m_faceVertices(nullptr), m_faceTexCoords(nullptr), m_faceNormals(nullptr),
      m_vertices(nullptr), m_texCoords(nullptr), m_normals(nullptr), m_nVertices(0),
      m_nTexCoords(0), m_nNormals(0), m_nFaces(0), m_nFaceTexCoords(0), m_nFaceNormals(0),
      m_pBlockNext(nullptr), m_nBlockLeft(0), m_nNextBlockSize(kFirstBlock), m_nSlots(0),
      m_nVertexCapacity(0), m_nNormalCapacity(0), m_nTexCoordCapacity(0)
{
}

CMesh::~CMesh()
{
    // Every list of every slot lives in the blocks; freeing the blocks frees them all.
    for (const CIndexBlock& block : m_indexBlocks)
    {
        FreeArray(block.m_p, sizeof(int) * static_cast<size_t>(block.m_n));
    }
    m_indexBlocks.clear();
    if (m_faceVertices)
    {
        DeleteSlots(m_faceVertices, m_nSlots);
        DeleteSlots(m_faceTexCoords, m_nSlots);
        DeleteSlots(m_faceNormals, m_nSlots);
    }
    DeleteVectors(m_vertices, m_nVertexCapacity);
    DeleteVectors(m_normals, m_nNormalCapacity);
    DeleteVectors(m_texCoords, m_nTexCoordCapacity);
    m_faceSizes.RemoveAll();
}

void CMesh::Allocate(int nFaces, int nVertices, int nNormals, int nTexCoords)
{
    m_nSlots = nFaces;
    m_faceVertices = NewSlots(nFaces);
    m_faceTexCoords = NewSlots(nFaces);
    m_faceNormals = NewSlots(nFaces);
    m_nVertexCapacity = nVertices;
    m_nNormalCapacity = nNormals;
    m_nTexCoordCapacity = nTexCoords;
    m_vertices = NewVectors(nVertices);
    m_normals = NewVectors(nNormals);
    m_texCoords = NewVectors(nTexCoords);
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
    int* list = TakeIndices(n);
    CopyZeroBased(list, oneBased, n);
    return list;
}

void CMesh::NewIndexBlock(int n)
{
    int size = std::max(n, m_nNextBlockSize);
    m_indexBlocks.reserve(m_indexBlocks.size() + 1);
    m_pBlockNext = static_cast<int*>(AllocateArray(sizeof(int) * static_cast<size_t>(size)));
    m_indexBlocks.push_back(CIndexBlock{m_pBlockNext, size});
    m_nBlockLeft = size;
    m_nNextBlockSize = std::min(m_nNextBlockSize * 2, kMaxBlock);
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

namespace
{
void BoxOfVertices(const CVector3* vertices, int n, CVector3& min, CVector3& max)
{
    min = CVector3(1000000.0f, 1000000.0f, 1000000.0f);
    max = CVector3(-1000000.0f, -1000000.0f, -1000000.0f);
    for (int i = 0; i < n; ++i)
    {
        const CVector3& v = vertices[i];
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
}

CVector3 CentreOfBox(const CVector3& min, const CVector3& max)
{
    CVector3 extent = max - min;
    CVector3 half = extent / 2.0f;
    CVector3 centre = min + half;
    // A box wider than the float range overflows the extent to infinity, which would
    // make every vertex NaN; such an axis takes its centre in double precision, where
    // it always fits, and so does every vertex moved by it.
    auto middle = [](float lo, float hi)
    {
        return static_cast<float>(static_cast<double>(lo) +
                                  (static_cast<double>(hi) - static_cast<double>(lo)) / 2.0);
    };
    if (!std::isfinite(extent.x))
    {
        centre.x = middle(min.x, max.x);
    }
    if (!std::isfinite(extent.y))
    {
        centre.y = middle(min.y, max.y);
    }
    if (!std::isfinite(extent.z))
    {
        centre.z = middle(min.z, max.z);
    }
    return centre;
}
} // namespace

bool CMesh::GetBoundingBox(CVector3& min, CVector3& max)
{
    if (m_nFaces < 1)
    {
        return false;
    }
    BoxOfVertices(m_vertices, m_nVertices, min, max);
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
    const CVector3 centre = CentreOfBox(min, max);
    Translate(-centre);
    m_fileOffset += centre;
}

CVector3 CMesh::CenterOffset() const
{
    CVector3 min;
    CVector3 max;
    if (m_nFaces >= 1)
    {
        BoxOfVertices(m_vertices, m_nVertices, min, max);
    }
    return -CentreOfBox(min, max);
}
