// The projection behind CMesh::ComputeFaceRects (FaceRects.cpp), for its tests.
#pragma once

#include "CVector3.h"

// Window x and y of v through the matrices and the viewport, bit for bit as gluProject
// gives them; false where gluProject fails (w is 0) or gives a NaN x or y.
bool ProjectToWindow(const double modelview[16], const double projection[16], const int viewport[4],
                     const CVector3& v, double& wx, double& wy);
