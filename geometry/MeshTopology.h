// CompareTopology: whether a blend-shape target is the head's own mesh, the check that
// New blend shape and velmora-inspect --head make once the counts agree.
//
//   CTopologyComparison c = CompareTopology(*head, *target);
//   if (!c.m_bSameFaces) ... face c.m_nFirstDifference (0-based) differs ...
//   if (c.m_bPermutedVertices) ... the target is the head with its vertices renumbered ...
//
// Same faces: the same face count, and face for face the same corner count and the same
// vertex indices in the same order (texture-coordinate and normal lists are not compared).
// The first difference is the first face whose corner count or vertex list differs; when
// the shorter list of faces is a prefix of the longer, it is the first face that one of
// the two lacks.
//
// Permuted vertices: the target's positions, moved as Center would move them, are exactly
// the head's positions (taken as they are: the head the program holds is centred) in
// another order: the same values the same number of times, and not all in the same place.
// A mesh with a NaN coordinate is never called permuted. The faces are compared in one
// pass over both lists, the positions in one pass over both position arrays; only when
// order-independent sums of the positions agree are sorted copies compared.
#pragma once

#include "CVector3.h"
#include "String.h"

#include <cstdint>

class CMesh;

// The one pass over the positions that the permuted-vertices test makes: Add each
// vertex pair in order (the target's moved as Center would move it, the head's as it
// is). Afterwards, MayBePermuted false means the target is not the head renumbered (in
// order, or a NaN, or sums that differ); true, that only the sorted comparison of
// CompareTopology can tell.
class CPositionSums
{
public:
    void Add(const CVector3& target, const CVector3& head);
    bool MayBePermuted() const;

private:
    std::uint64_t m_target[3] = {0, 0, 0};
    std::uint64_t m_head[3] = {0, 0, 0};
    int m_n = 0;
    bool m_bInOrder = true;
    bool m_bNaN = false;
};

struct CTopologyComparison
{
    bool m_bSameFaces = true;
    int m_nFirstDifference = -1; // 0-based face, -1 when the faces are the same
    bool m_bPermutedVertices = false;
};

CTopologyComparison CompareTopology(const CMesh& head, const CMesh& target);

// Face f's vertex indices as an OBJ file numbers them (from 1), separated by spaces; past
// nShown corners the rest is left out and the corner count given ("1 2 3 ... (40 corners)").
// "no face" when the mesh has no face f.
CString FaceVertexText(const CMesh& mesh, int f, int nShown = 8);
