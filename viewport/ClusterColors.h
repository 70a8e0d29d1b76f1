// The clusters on the head: after the frame's faces, every face of every cluster is drawn
// again from the frame's arrays, deformed as the head is. Lit, a face takes a tint of its
// cluster's colour over the skin, shaded by the same lights, and the depth test passes
// only where that very face is what the frame shows, so a tint never shows through the
// head; as a wireframe, its edges take the cluster's colour. The current cluster stands
// out: a stronger tint, edges twice as wide. A face in several clusters shows the colour
// of the one made last. Faces that are not in the mesh are left out.
//
// Without a face to draw nothing is drawn and no state changes, so the frame is the
// frame without the pass; otherwise every state it sets is put back.
#pragma once

#include "PlatformTypes.h"

class CMesh;

// The share of the cluster's colour in a lit face's colour, the rest being the skin's.
constexpr float kClusterTint = 0.5f;
constexpr float kCurrentClusterTint = 0.85f;
constexpr float kClusterLineWidth = 1.0f;
constexpr float kCurrentClusterLineWidth = 2.0f;

// The clusters of theApp over mesh, which the frame batch holds (FrameBatch().DrawMesh),
// lit or as a wireframe; face by face when it does not.
void DrawClusterColors(const CMesh& mesh, bool lit);
