// The head as the head view draws it now, vertex by vertex: the positions the export of
// the mixed head writes.
//
// A vertex that a triangle or a quad draws is moved by the weighted blend-shape deltas
// exactly as DrawFace moves it (DeformVertex: the double-precision sum, stored as float).
// A vertex that only faces of more than four corners draw is drawn at rest and stays at
// rest. A vertex drawn both ways has no single drawn place; it takes the triangles' and
// quads' deformed one. A vertex that no face draws (unused, or only in faces of one or
// two corners) takes the deformed one too, so that the file is the mix wherever the
// picture says nothing.
//
// The positions are given in the head file's frame: the centring that the head view did
// (CMesh::m_fileOffset) is undone, so that the file lines up with the head's file and
// its targets. A blend shape made from the file is centred like any other target.
#pragma once

#include "String.h"

#include <vector>

class CMesh;
class CVector3;

// Fills positions with head.m_nVertices positions. False, with positions empty and error
// saying why, when memory runs out or a position overflows the float range (an OBJ file
// cannot carry an infinite value).
bool MixHeadVertices(const CMesh& head, std::vector<CVector3>& positions, CString& error);
