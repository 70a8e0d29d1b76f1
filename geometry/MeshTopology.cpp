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
        if (a != b && (!a || !b || std::memcmp(a, b, size * sizeof(int)) != 0))
        {
            return f;
        }
    }
    return head.m_nFaces == target.m_nFaces ? -1 : n;
}

using CKey = std::array<std::uint32_t, 3>;

// The bits of a coordinate, equal exactly when the values are (-0 and 0 are one value).
std::uint32_t Bits(float value)
{
    if (value == 0.0f)
    {
        return 0;
    }
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// Sums of the coordinates' bits: the same for any order of the same positions, and cheap
// enough to take for every target; only sums that agree call for the sorted comparison.
struct CMultisetSum
{
    std::uint64_t m_x = 0;
    std::uint64_t m_y = 0;
    std::uint64_t m_z = 0;

    void Add(const CKey& k)
    {
        m_x += k[0];
        m_y += k[1];
        m_z += k[2];
    }
    bool operator==(const CMultisetSum& other) const
    {
        return m_x == other.m_x && m_y == other.m_y && m_z == other.m_z;
    }
};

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
    CMultisetSum headSum;
    CMultisetSum targetSum;
    bool inOrder = true;
    for (int i = 0; i < n; ++i)
    {
        CVector3 t = target.m_vertices[i];
        t += offset; // as Translate moves it
        const CVector3& h = head.m_vertices[i];
        if (HasNaN(t) || HasNaN(h))
        {
            return false;
        }
        const CKey tk = KeyOf(t);
        const CKey hk = KeyOf(h);
        inOrder = inOrder && tk == hk;
        targetSum.Add(tk);
        headSum.Add(hk);
    }
    if (inOrder || !(headSum == targetSum))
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
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    return a == b;
}
} // namespace

CTopologyComparison CompareTopology(const CMesh& head, const CMesh& target)
{
    CTopologyComparison result;
    result.m_nFirstDifference = FirstFaceDifference(head, target);
    result.m_bSameFaces = result.m_nFirstDifference < 0;
    result.m_bPermutedVertices = IsPermutation(head, target);
    return result;
}

bool ArePermutedVertices(const CMesh& head, const CMesh& target)
{
    return IsPermutation(head, target);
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
