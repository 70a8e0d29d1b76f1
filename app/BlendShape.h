// One blend shape: the target mesh read from its file, and the per-vertex and
// per-normal differences between the centred target and the head.
#pragma once

#include "String.h"

class CMesh;
class CVector3;

struct BlendShape
{
    // Owned; centred at registration. The commands that add blend shapes release it once
    // the deltas are made (ReleaseBlendShapeTarget): nothing reads it after that.
    CMesh* m_pTargetMesh = nullptr;
    CString m_fileName;
    CString m_name;
    CVector3* m_vertexDeltas = nullptr; // owned; m_nVertexDeltas elements
    CVector3* m_normalDeltas = nullptr; // owned; m_nNormalDeltas elements
    int m_nVertexDeltas = 0;
    int m_nNormalDeltas = 0;
    bool m_bFiniteDeltas = false; // every vertex delta is a finite number
};

// The deltas of the record's target against head, as registration makes them (the target
// is centred first); safe on any thread while head does not change. 0, -1 when there is
// no target or its vertex or normal count is not head's, or kBlendShapeOutOfMemory
// (nothing made, the target not moved).
int MakeBlendShapeDeltas(BlendShape& blendShape, const CMesh& head);
// The same deltas for a target read matching the head's faces (CMesh::MatchFacesWith)
// with the head's counts, made in its own vertex and normal arrays, which become the
// record's (the target keeps neither): 0. -1, nothing made, when the target is not such
// a mesh, or when CompareTopology could find it the head renumbered; its positions are
// then no longer the file's, so the file is to be read again.
int MakeMatchedBlendShapeDeltas(BlendShape& blendShape, const CMesh& head);

// Frees the record with everything it owns: its two delta arrays, its target mesh and its
// strings. A null record is nothing to free.
void ReleaseBlendShape(BlendShape* blendShape);
// Frees the record's target mesh, keeping its names and deltas.
void ReleaseBlendShapeTarget(BlendShape* blendShape);
