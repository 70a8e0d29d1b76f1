#include "CMesh.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <sys/mman.h>
#include <time.h>

#if defined(__has_include)
#if __has_include(<sanitizer/asan_interface.h>)
#include <sanitizer/asan_interface.h>
#endif
#endif
#ifndef ASAN_POISON_MEMORY_REGION
#define ASAN_POISON_MEMORY_REGION(addr, size) ((void)(addr), (void)(size))
#define ASAN_UNPOISON_MEMORY_REGION(addr, size) ((void)(addr), (void)(size))
#endif

namespace
{
constexpr int kFirstBlock = 1024;
// A mesh of a few faces starts with a block of their size: a quad with all three lists
// takes 12 indices.
constexpr int kSmallestBlock = 64;
constexpr int kIndicesPerFace = 12;
constexpr int kMaxBlock = 1024 * 1024;

// Arrays of a head's size take most of a read's time in page faults; on huge pages they
// take 512 times fewer. They come straight from the kernel, which hands them out zeroed
// and backs each page only when it is first written: nothing is written twice, and a slot
// array that stays null costs nothing. Small arrays, and every array under AddressSanitizer
// (which then checks their bounds), come from the heap.
//
// A huge page is quick only when the kernel's free memory is really there. On a virtual
// machine that hands free memory back to its host (free page reporting, which works on
// free blocks of huge-page size and up), a huge page taken from such a block is faulted
// in again by the host, 4 KB at a time, while the kernel zeroes it: some 5 ms instead of
// 0.1 ms, so that a head's arrays stalled a read for 0.3 s and more. Small pages come from
// the small free blocks, which the host never took back. So the huge pages of an array
// that will be written are faulted in as it is made, each timed on the thread's processor
// clock (which the host's faulting runs up); from the first slow one on, the array, and
// every array made in the next second, takes small pages.
constexpr size_t kHugePage = 2 * 1024 * 1024;
constexpr long long kSlowHugePageNs = 1000000;
constexpr long long kSmallPagesForNs = 1000000000;
std::atomic<long long> g_nSmallPagesUntilNs{0};

long long ClockNs(clockid_t clock)
{
    timespec t{};
    clock_gettime(clock, &t);
    return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

// Huge pages for the bytes at p (a whole number of huge pages, on a huge page's boundary)
// while they come quickly, small pages after the first that does not.
void FaultInHugePages(char* p, size_t bytes)
{
    if (bytes == 0 || ClockNs(CLOCK_MONOTONIC) < g_nSmallPagesUntilNs.load())
    {
        return;
    }
    ::madvise(p, bytes, MADV_HUGEPAGE);
    for (size_t at = 0; at < bytes; at += kHugePage)
    {
        const long long start = ClockNs(CLOCK_THREAD_CPUTIME_ID);
        // The page is zero already: the write only has the kernel back it now.
        *static_cast<volatile char*>(p + at) = 0;
        if (ClockNs(CLOCK_THREAD_CPUTIME_ID) - start > kSlowHugePageNs)
        {
            if (at + kHugePage < bytes)
            {
                ::madvise(p + at + kHugePage, bytes - at - kHugePage, MADV_NOHUGEPAGE);
            }
            g_nSmallPagesUntilNs.store(ClockNs(CLOCK_MONOTONIC) + kSmallPagesForNs);
            return;
        }
    }
}
// GCC says __SANITIZE_ADDRESS__, clang __has_feature(address_sanitizer).
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kMapLargeArrays = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kMapLargeArrays = false;
#else
constexpr bool kMapLargeArrays = true;
#endif
#else
constexpr bool kMapLargeArrays = true;
#endif

// A small mesh takes its slot arrays, element arrays and first index block from one heap
// allocation: a mesh read from a few lines would otherwise make eight. Under
// AddressSanitizer the parts lie a gap apart that it is told never to touch, so that an
// access past the end of one part is reported as it is past a heap allocation.
constexpr size_t kSmallMeshBytes = 16 * 1024;
constexpr size_t kPartAlignment = 16;
constexpr size_t kPartGap = kMapLargeArrays ? 0 : 32;

size_t PartBytes(size_t bytes)
{
    return (bytes + kPartAlignment - 1) & ~(kPartAlignment - 1);
}

bool IsMapped(size_t bytes)
{
    return kMapLargeArrays && bytes >= 2 * kHugePage;
}

// Whole pages: the last huge page of an array is not used as one, which would make all of
// it resident for the few bytes the array needs of it.
size_t MappedSize(size_t bytes)
{
    constexpr size_t kPage = 4096;
    return (bytes + kPage - 1) & ~(kPage - 1);
}

// Storage for bytes > 0, zeroed when zero is set (mapped storage always is); written
// tells that every page of it will be written soon. Throws std::bad_alloc when there is
// none. The heap is asked through malloc, which reports failure by its result under the
// sanitizers too, whose operator new aborts instead.
void* AllocateArray(size_t bytes, bool zero = true, bool written = true)
{
    if (!IsMapped(bytes))
    {
        void* p = zero ? std::calloc(bytes, 1) : std::malloc(bytes);
        if (!p)
        {
            throw std::bad_alloc();
        }
        return p;
    }
    // Mapped a huge page longer than needed, then trimmed to start on a huge page.
    const size_t size = MappedSize(bytes);
    if (size < bytes || size + kHugePage < size)
    {
        throw std::bad_alloc();
    }
    const size_t mappedSize = size + kHugePage;
    void* mapped =
        ::mmap(nullptr, mappedSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
    {
        throw std::bad_alloc();
    }
    char* base = static_cast<char*>(mapped);
    char* p = reinterpret_cast<char*>((reinterpret_cast<std::uintptr_t>(base) + kHugePage - 1) &
                                      ~std::uintptr_t(kHugePage - 1));
    if (p > base)
    {
        ::munmap(base, static_cast<size_t>(p - base));
    }
    char* tail = p + size;
    if (tail < base + mappedSize)
    {
        ::munmap(tail, static_cast<size_t>(base + mappedSize - tail));
    }
    if (written)
    {
        FaultInHugePages(p, bytes & ~(kHugePage - 1));
    }
    return p;
}

void FreeArray(void* p, size_t bytes)
{
    if (!p)
    {
        return;
    }
    if (IsMapped(bytes))
    {
        ::munmap(p, MappedSize(bytes));
    }
    else
    {
        std::free(p);
    }
}

size_t VectorBytes(int n)
{
    return sizeof(CVector3) * static_cast<size_t>(n);
}

// Storage for n vectors, none of them constructed yet; null when n is 0.
CVector3* NewVectorStorage(int n)
{
    return n > 0 ? static_cast<CVector3*>(AllocateArray(VectorBytes(n))) : nullptr;
}

void ConstructVectors(CVector3* v, int from, int to)
{
    for (int i = from; i < to; ++i)
    {
        new (v + i) CVector3;
    }
}

// Frees the storage too unless it is a part of a small mesh's one allocation.
void DeleteVectors(CVector3* v, int nConstructed, int nCapacity, bool bOwned)
{
    if (!v)
    {
        return;
    }
    for (int i = 0; i < nConstructed; ++i)
    {
        v[i].~CVector3();
    }
    if (bOwned)
    {
        FreeArray(v, VectorBytes(nCapacity));
    }
}

size_t SlotBytes(int n)
{
    return sizeof(int*) * std::max<size_t>(n > 0 ? static_cast<size_t>(n) : 0, 1);
}

// n null slots: the storage comes zeroed. Written: the slots will be filled.
int** NewSlots(int n, bool written)
{
    return static_cast<int**>(AllocateArray(SlotBytes(n), true, written));
}

void DeleteSlots(int** slots, int n)
{
    FreeArray(slots, SlotBytes(n));
}
} // namespace

CMesh::CMesh()
    : m_faceVertices(nullptr), m_faceTexCoords(nullptr), m_faceNormals(nullptr),
      m_vertices(nullptr), m_texCoords(nullptr), m_normals(nullptr), m_nVertices(0),
      m_nTexCoords(0), m_nNormals(0), m_nFaces(0), m_nFaceTexCoords(0), m_nFaceNormals(0),
      m_pBlockNext(nullptr), m_nBlockLeft(0), m_nNextBlockSize(kFirstBlock), m_pSmall(nullptr),
      m_nSmallBytes(0), m_nSlots(0), m_nVertexCapacity(0), m_nNormalCapacity(0),
      m_nTexCoordCapacity(0), m_bElementsComplete(true)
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
    const bool owned = !m_pSmall;
    if (m_faceVertices && owned)
    {
        DeleteSlots(m_faceVertices, m_nSlots);
        DeleteSlots(m_faceTexCoords, m_nSlots);
        DeleteSlots(m_faceNormals, m_nSlots);
    }
    if (m_pFacesToMatch)
    {
        delete[] m_vertices;
        delete[] m_normals;
        m_vertices = nullptr;
        m_normals = nullptr;
    }
    // Before FinishAppending only the appended vectors exist.
    DeleteVectors(m_vertices, m_bElementsComplete ? m_nVertexCapacity : m_nVertices,
                  m_nVertexCapacity, owned);
    DeleteVectors(m_normals, m_bElementsComplete ? m_nNormalCapacity : m_nNormals,
                  m_nNormalCapacity, owned);
    DeleteVectors(m_texCoords, m_bElementsComplete ? m_nTexCoordCapacity : m_nTexCoords,
                  m_nTexCoordCapacity, owned);
    if (m_pSmall)
    {
        ASAN_UNPOISON_MEMORY_REGION(m_pSmall, m_nSmallBytes);
        std::free(m_pSmall);
    }
    m_faceSizes.RemoveAll();
}

bool CMesh::AllocateSmall(int nFaces, int nVertices, int nNormals, int nTexCoords)
{
    if (m_pSmall || !m_indexBlocks.empty() || m_pBlockNext)
    {
        return false;
    }
    const int blockSize = static_cast<int>(std::clamp<long long>(
        static_cast<long long>(kIndicesPerFace) * nFaces, kSmallestBlock, kFirstBlock));
    // The slot arrays, the element arrays that have elements, the first index block.
    const size_t sizes[7] = {SlotBytes(nFaces),
                             SlotBytes(nFaces),
                             SlotBytes(nFaces),
                             nVertices > 0 ? VectorBytes(nVertices) : 0,
                             nNormals > 0 ? VectorBytes(nNormals) : 0,
                             nTexCoords > 0 ? VectorBytes(nTexCoords) : 0,
                             sizeof(int) * static_cast<size_t>(blockSize)};
    size_t total = 0;
    for (size_t size : sizes)
    {
        if (size > kSmallMeshBytes)
        {
            return false;
        }
        total += size ? PartBytes(size) + kPartGap : 0;
    }
    if (total > kSmallMeshBytes)
    {
        return false;
    }
    char* base = static_cast<char*>(std::calloc(total, 1));
    if (!base)
    {
        throw std::bad_alloc();
    }
    m_pSmall = base;
    m_nSmallBytes = total;
    char* parts[7];
    for (int i = 0; i < 7; ++i)
    {
        parts[i] = sizes[i] ? base : nullptr;
        if (sizes[i])
        {
            // The part's own padding and the gap after it.
            ASAN_POISON_MEMORY_REGION(base + sizes[i], PartBytes(sizes[i]) - sizes[i] + kPartGap);
            base += PartBytes(sizes[i]) + kPartGap;
        }
    }
    m_faceVertices = reinterpret_cast<int**>(parts[0]);
    m_faceTexCoords = reinterpret_cast<int**>(parts[1]);
    m_faceNormals = reinterpret_cast<int**>(parts[2]);
    m_nSlots = nFaces;
    m_vertices = reinterpret_cast<CVector3*>(parts[3]);
    m_nVertexCapacity = nVertices;
    m_normals = reinterpret_cast<CVector3*>(parts[4]);
    m_nNormalCapacity = nNormals;
    m_texCoords = reinterpret_cast<CVector3*>(parts[5]);
    m_nTexCoordCapacity = nTexCoords;
    m_pBlockNext = reinterpret_cast<int*>(parts[6]);
    m_nBlockLeft = blockSize;
    m_nNextBlockSize = std::min(blockSize * 2, kMaxBlock);
    return true;
}

void CMesh::Allocate(int nFaces, int nVertices, int nNormals, int nTexCoords)
{
    AllocateForAppending(nFaces, nVertices, nNormals, nTexCoords);
    FinishAppending();
}

void CMesh::AllocateForAppending(int nFaces, int nVertices, int nNormals, int nTexCoords)
{
    m_bElementsComplete = false;
    m_nVertices = 0;
    m_nTexCoords = 0;
    m_nNormals = 0;
    m_nFaces = 0;
    m_nFaceTexCoords = 0;
    m_nFaceNormals = 0;
    if (m_pFacesToMatch)
    {
        // Only the vertices and normals are kept. Asked without throwing, so that no
        // memory throws std::bad_alloc under AddressSanitizer too, whose new aborts.
        const auto newVectors = [](int n) -> CVector3*
        {
            if (n <= 0)
            {
                return nullptr;
            }
            auto* p = new (std::nothrow) CVector3[static_cast<size_t>(n)];
            if (!p)
            {
                throw std::bad_alloc();
            }
            return p;
        };
        m_nFirstFaceDifference = -1;
        m_vertices = newVectors(nVertices);
        m_nVertexCapacity = nVertices;
        m_normals = newVectors(nNormals);
        m_nNormalCapacity = nNormals;
        return;
    }
    m_faceSizes.Reserve(nFaces);
    if (AllocateSmall(nFaces, nVertices, nNormals, nTexCoords))
    {
        return;
    }
    // Each array is recorded as soon as it exists, so that the destructor frees what an
    // allocation that failed half way has made.
    m_faceVertices = NewSlots(nFaces, true);
    m_nSlots = nFaces;
    // Without elements of their kind, faces have no lists to put in these slots.
    m_faceTexCoords = NewSlots(nFaces, nTexCoords > 0);
    m_faceNormals = NewSlots(nFaces, nNormals > 0);
    m_vertices = NewVectorStorage(nVertices);
    m_nVertexCapacity = nVertices;
    m_normals = NewVectorStorage(nNormals);
    m_nNormalCapacity = nNormals;
    m_texCoords = NewVectorStorage(nTexCoords);
    m_nTexCoordCapacity = nTexCoords;
    if (m_indexBlocks.empty())
    {
        m_nNextBlockSize = static_cast<int>(std::clamp<long long>(
            static_cast<long long>(kIndicesPerFace) * nFaces, kSmallestBlock, kFirstBlock));
    }
}

void CMesh::FinishAppending()
{
    if (m_bElementsComplete)
    {
        return;
    }
    if (!m_pFacesToMatch)
    {
        // A mesh that matches faces has them from new[], made already.
        ConstructVectors(m_vertices, m_nVertices, m_nVertexCapacity);
        ConstructVectors(m_normals, m_nNormals, m_nNormalCapacity);
    }
    ConstructVectors(m_texCoords, m_nTexCoords, m_nTexCoordCapacity);
    m_bElementsComplete = true;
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
    m_pBlockNext = static_cast<int*>(AllocateArray(sizeof(int) * static_cast<size_t>(size), false));
    m_indexBlocks.push_back(CIndexBlock{m_pBlockNext, size});
    m_nBlockLeft = size;
    m_nNextBlockSize = std::min(m_nNextBlockSize * 2, kMaxBlock);
}

void CMesh::MatchFace(int n, const int* oneBased)
{
    const int f = m_nFaces++;
    if (m_nFirstFaceDifference >= 0)
    {
        return;
    }
    const CMesh& reference = *m_pFacesToMatch;
    bool same = f < reference.m_nFaces && reference.m_faceSizes[f] == n;
    const int* list = same ? reference.m_faceVertices[f] : nullptr;
    same = same && list != nullptr;
    for (int i = 0; same && i < n; ++i)
    {
        same = list[i] == oneBased[i] - 1;
    }
    if (!same)
    {
        m_nFirstFaceDifference = f;
    }
}

CVector3* CMesh::TakeVertices()
{
    if (!CanHandOutVectors())
    {
        return nullptr;
    }
    CVector3* vertices = m_vertices;
    m_vertices = nullptr;
    m_nVertices = 0;
    m_nVertexCapacity = 0;
    return vertices;
}

CVector3* CMesh::TakeNormals()
{
    if (!CanHandOutVectors())
    {
        return nullptr;
    }
    CVector3* normals = m_normals;
    m_normals = nullptr;
    m_nNormals = 0;
    m_nNormalCapacity = 0;
    return normals;
}

int CMesh::GetFirstFaceDifference() const
{
    if (m_nFirstFaceDifference >= 0)
    {
        return m_nFirstFaceDifference;
    }
    const int nReference = m_pFacesToMatch ? m_pFacesToMatch->m_nFaces : 0;
    return m_nFaces == nReference ? -1 : std::min(m_nFaces, nReference);
}

void CMesh::AddFace(int n, const int* indices)
{
    if (m_pFacesToMatch)
    {
        MatchFace(n, indices);
        return;
    }
    int* list = NewIndexList(n, indices);
    m_faceSizes.Add(static_cast<WORD>(n));
    m_faceVertices[m_nFaces++] = list;
}

void CMesh::AddFaceTexCoords(int n, const int* indices)
{
    if (m_nFaces < 1 || m_pFacesToMatch)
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
    if (m_nFaces < 1 || m_pFacesToMatch)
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

bool CMesh::KeepFilePositions()
{
    if (m_fileOffset.x != 0.0f || m_fileOffset.y != 0.0f || m_fileOffset.z != 0.0f ||
        m_nVertices <= 0)
    {
        return false;
    }
    try
    {
        m_filePositions.resize(3 * static_cast<size_t>(m_nVertices));
    }
    catch (const std::bad_alloc&)
    {
        m_filePositions.clear();
        m_filePositions.shrink_to_fit();
        return false;
    }
    for (int i = 0; i < m_nVertices; ++i)
    {
        float* p = &m_filePositions[3 * static_cast<size_t>(i)];
        p[0] = m_vertices[i].x;
        p[1] = m_vertices[i].y;
        p[2] = m_vertices[i].z;
    }
    return true;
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
