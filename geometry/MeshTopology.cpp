/*
 * Compares two meshes in two independent ways: face by face for the first difference in corner
 * count or vertex indices, and by position for a renumbering of the same vertices. The position
 * test runs in two stages: CPositionSums adds up coordinate bits in one pass, and only when its
 * sums agree are keys of all positions sorted and compared. Both stages use bit patterns, so
 * positions match exactly or not at all, without a tolerance.
 */
#include "MeshTopology.h"

#include "CMesh.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace
{
int FirstFaceDifference(const CMesh& head, const CMesh& target)
{
    const int n = std::min(head.m_nFaces, target.m_nFaces);
    for (int f = 0; f < n; ++f)
    {
        const WORD size = head.m_faceSizes[f];
        if (size != target.m_faceSizes[f])
        {
            return f;
        }
        const int* a = head.m_faceVertices[f];
        const int* b = target.m_faceVertices[f];
        // Two null lists, or one shared list, pass on the pointer test alone; null on one side
        // only is a difference, and memcmp never sees a null.
        if (a != b && (!a || !b || std::memcmp(a, b, size * sizeof(int)) != 0))
        {
            return f;
        }
    }
    // With 100 and 120 faces that agree as far as both go, this gives 100, the first face only one
    // mesh has.
    return head.m_nFaces == target.m_nFaces ? -1 : n;
}

using CKey = std::array<std::uint32_t, 3>;

// The bits of a coordinate, equal exactly when the values are (-0 and 0 are one value).
std::uint32_t Bits(float value)
{
    // -0 has the bits 0x80000000, so without this test it would differ from 0.
    if (value == 0.0f)
    {
        return 0;
    }
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

bool HasNaN(const CVector3& v)
{
    return std::isnan(v.x) || std::isnan(v.y) || std::isnan(v.z);
}

CKey KeyOf(const CVector3& v)
{
    return CKey{Bits(v.x), Bits(v.y), Bits(v.z)};
}

bool IsPermutation(const CMesh& head, const CMesh& target)
{
    const int n = head.m_nVertices;
    if (n != target.m_nVertices || n < 2)
    {
        return false;
    }
    const CVector3 offset = target.CenterOffset();
    CPositionSums sums;
    for (int i = 0; i < n; ++i)
    {
        CVector3 t = target.m_vertices[i];
        t += offset; // as Translate moves it
        sums.Add(t, head.m_vertices[i]);
    }
    // Agreeing sums prove nothing: bits 1 and 4 add up to the same as 2 and 3. Differing sums do
    // rule a permutation out, and save the two arrays and their sorting.
    if (!sums.MayBePermuted())
    {
        return false;
    }
    // The sums agree: only a full comparison may say so.
    std::vector<CKey> a(static_cast<size_t>(n));
    std::vector<CKey> b(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
    {
        CVector3 t = target.m_vertices[i];
        t += offset;
        a[static_cast<size_t>(i)] = KeyOf(head.m_vertices[i]);
        b[static_cast<size_t>(i)] = KeyOf(t);
    }
    // The keys sort by bit pattern, not by numeric value; that is enough, since equal collections,
    // duplicates included, end up in the same sequence.
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    return a == b;
}
} // namespace

// Sums of the coordinates' bits: the same for any order of the same positions, and cheap
// enough to take for every target; only sums that agree call for the sorted comparison.
void CPositionSums::Add(const CVector3& target, const CVector3& head)
{
    ++m_n;
    if (m_bNaN || HasNaN(target) || HasNaN(head))
    {
        // One NaN settles the answer for good, so the sums may stop being kept from here on.
        m_bNaN = true;
        return;
    }
    const CKey tk = KeyOf(target);
    const CKey hk = KeyOf(head);
    m_bInOrder = m_bInOrder && tk == hk;
    for (int c = 0; c < 3; ++c)
    {
        // 64 bits cannot overflow here: an int's count of 32-bit values stays below 2^63.
        m_target[c] += tk[static_cast<size_t>(c)];
        m_head[c] += hk[static_cast<size_t>(c)];
    }
}

bool CPositionSums::MayBePermuted() const
{
    return m_n >= 2 && !m_bNaN && !m_bInOrder && m_target[0] == m_head[0] &&
           m_target[1] == m_head[1] && m_target[2] == m_head[2];
}

CTopologyComparison CompareTopology(const CMesh& head, const CMesh& target)
{
    CTopologyComparison result;
    result.m_nFirstDifference = FirstFaceDifference(head, target);
    result.m_bSameFaces = result.m_nFirstDifference < 0;
    result.m_bPermutedVertices = IsPermutation(head, target);
    return result;
}

CString FaceVertexText(const CMesh& mesh, int f, int nShown)
{
    if (f < 0 || f >= mesh.m_nFaces)
    {
        return "no face";
    }
    const int size = mesh.m_faceSizes[f];
    const int* list = mesh.m_faceVertices[f];
    CString text;
    // A null list shows no indices, though the corner count below may still follow.
    for (int c = 0; c < size && c < nShown && list; ++c)
    {
        CString index;
        index.Format(c == 0 ? "%d" : " %d", list[c] + 1);
        text += index;
    }
    if (size > nShown)
    {
        CString rest;
        rest.Format(" ... (%d corners)", size);
        text += rest;
    }
    return text;
}
