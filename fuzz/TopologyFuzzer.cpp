// libFuzzer target: the topology check of a blend-shape target against the head. An input
// is the bytes of the head's OBJ file, a NUL, and the target's (without a NUL the target
// is the head's bytes again). The head is read and centred as the program holds it, the
// target read as New blend shape reads it, and CompareTopology must tell:
//
//   - same faces exactly when the first difference is -1; faces before the first
//     difference alike (corner count and vertex indices), and at it a face that differs or
//     that one of the two lacks; the same first difference with head and target swapped;
//   - permuted vertices exactly when the target's positions, moved as Center would move
//     them, are the head's as a multiset (compared here as floats, with NaN never equal)
//     in another order, for two or more vertices;
//   - the target is not moved, and the head compared with itself has the same faces and
//     no permutation.
//
// Any breach aborts with its description; sanitizers report the rest.
#include "CMesh.h"
#include "CObjReader.h"
#include "MeshTopology.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace
{
std::unique_ptr<CMesh> Read(std::string_view bytes)
{
    CObjReader reader;
    reader.LoadFromMemory(bytes.data(), bytes.size());
    return std::unique_ptr<CMesh>(reader.Detach());
}

bool SameFace(const CMesh& a, const CMesh& b, int f)
{
    const int n = a.m_faceSizes[f];
    return n == b.m_faceSizes[f] &&
           std::equal(a.m_faceVertices[f], a.m_faceVertices[f] + n, b.m_faceVertices[f]);
}

using CPosition = std::tuple<float, float, float>;

// The positions as floats, 0 for -0; none when one has a NaN.
std::vector<CPosition> Positions(const CMesh& mesh, CVector3 offset, bool& hasNaN)
{
    std::vector<CPosition> positions;
    hasNaN = false;
    for (int i = 0; i < mesh.m_nVertices; ++i)
    {
        CVector3 v = mesh.m_vertices[i];
        v += offset;
        hasNaN = hasNaN || std::isnan(v.x) || std::isnan(v.y) || std::isnan(v.z);
        positions.emplace_back(v.x + 0.0f, v.y + 0.0f, v.z + 0.0f);
    }
    return positions;
}

std::string Check(std::string_view input)
{
    const size_t nul = input.find('\0');
    std::unique_ptr<CMesh> head = Read(input.substr(0, nul));
    std::unique_ptr<CMesh> target =
        Read(nul == std::string_view::npos ? input : input.substr(nul + 1));
    if (!head || !target)
    {
        return "bytes in memory gave no mesh";
    }
    head->Center();
    const std::vector<CVector3> before(target->m_vertices,
                                       target->m_vertices + target->m_nVertices);
    const CTopologyComparison c = CompareTopology(*head, *target);
    for (int i = 0; i < target->m_nVertices; ++i)
    {
        const CVector3& v = target->m_vertices[i];
        const CVector3& w = before[static_cast<size_t>(i)];
        if (std::memcmp(&v.x, &w.x, sizeof(float)) != 0 ||
            std::memcmp(&v.y, &w.y, sizeof(float)) != 0 ||
            std::memcmp(&v.z, &w.z, sizeof(float)) != 0)
        {
            return "the check moved the target";
        }
    }
    if (c.m_bSameFaces != (c.m_nFirstDifference < 0))
    {
        return "same faces and the first difference disagree";
    }
    const int common = std::min(head->m_nFaces, target->m_nFaces);
    const int first = c.m_nFirstDifference < 0 ? common : c.m_nFirstDifference;
    if (first > common)
    {
        return "the first difference is past both lists of faces";
    }
    for (int f = 0; f < first; ++f)
    {
        if (!SameFace(*head, *target, f))
        {
            return "a face before the first difference differs: " + std::to_string(f);
        }
    }
    if (c.m_nFirstDifference < 0 ? head->m_nFaces != target->m_nFaces
                                 : first < common && SameFace(*head, *target, first))
    {
        return "the first difference is a face that does not differ";
    }
    if (CompareTopology(*target, *head).m_nFirstDifference != c.m_nFirstDifference)
    {
        return "head and target swapped give another first difference";
    }
    bool headNaN = false;
    bool targetNaN = false;
    std::vector<CPosition> a = Positions(*head, CVector3(0, 0, 0), headNaN);
    std::vector<CPosition> b = Positions(*target, target->CenterOffset(), targetNaN);
    bool permuted = false;
    if (!headNaN && !targetNaN && a.size() == b.size() && a.size() >= 2 && a != b)
    {
        std::sort(a.begin(), a.end());
        std::sort(b.begin(), b.end());
        permuted = a == b;
    }
    if (c.m_bPermutedVertices != permuted)
    {
        return permuted ? "a permutation of the head's positions was not told"
                        : "positions that are no permutation of the head's were called one";
    }
    const CTopologyComparison self = CompareTopology(*head, *head);
    if (!self.m_bSameFaces || self.m_bPermutedVertices)
    {
        return "the head compared with itself differs";
    }
    return "";
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string fault = Check(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!fault.empty())
    {
        std::fprintf(stderr, "velmora fuzz fault: %s\n", fault.c_str());
        std::abort();
    }
    return 0;
}
