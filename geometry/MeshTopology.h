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

#include "String.h"

class CMesh;

struct CTopologyComparison
{
    bool m_bSameFaces = true;
    int m_nFirstDifference = -1; // 0-based face, -1 when the faces are the same
    bool m_bPermutedVertices = false;
};

CTopologyComparison CompareTopology(const CMesh& head, const CMesh& target);
// CompareTopology's permuted vertices alone, for a target whose faces were compared as
// it was read (CMesh::MatchFacesWith) and which keeps none.
bool ArePermutedVertices(const CMesh& head, const CMesh& target);

// Face f's vertex indices as an OBJ file numbers them (from 1), separated by spaces; past
// nShown corners the rest is left out and the corner count given ("1 2 3 ... (40 corners)").
// "no face" when the mesh has no face f.
CString FaceVertexText(const CMesh& mesh, int f, int nShown = 8);
