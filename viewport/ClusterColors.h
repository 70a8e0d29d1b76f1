// The clusters on the head, every face drawn once: HoldClusterFaces, before the frame,
// has the frame batch leave the clusters' faces out of the frame, and DrawClusterColors,
// after it, draws them from the frame's arrays, deformed as the head is, in their
// colours. Lit, a face takes a tint of its cluster's colour over the skin, shaded by the
// same lights and depth-tested like every other face; as a wireframe, its edges take the
// cluster's colour, after every other edge. The current cluster stands out: a stronger
// tint, edges twice as wide. A face in several clusters shows the colour of the one made
// last. Faces that are not in the mesh are left out.
//
// When the frame was drawn face by face (no room for the arrays), it holds every face,
// and the cluster faces are drawn again over it where the depth test finds that very
// face, which gives the same picture.
//
// Without a face to draw nothing is held back or drawn and no state changes, so the frame
// is the frame without clusters; otherwise every state the colours set is put back.
#pragma once

#include "PlatformTypes.h"

class CMesh;

// The share of the cluster's colour in a lit face's colour, the rest being the skin's.
constexpr float kClusterTint = 0.5f;
constexpr float kCurrentClusterTint = 0.85f;
constexpr float kClusterLineWidth = 1.0f;
constexpr float kCurrentClusterLineWidth = 2.0f;

// Before the frame of mesh: finds the faces that theApp's clusters show and holds them
// back from the frame batch's next DrawMesh. False, and nothing held, when no cluster
// shows a face.
bool HoldClusterFaces(const CMesh& mesh);
// After the frame: the clusters of theApp over mesh, lit or as a wireframe; from the
// frame batch's arrays when it holds the frame (FrameBatch().DrawMesh), face by face when
// it does not.
void DrawClusterColors(const CMesh& mesh, bool lit);
