// A mesh as text, for comparing a read against the mesh it must give, and a check of
// the invariants every consumer relies on.
#pragma once

#include <string>

class CMesh;

// One line per element and per face:
//   v 1 2 3 / vt 0.5 0.25 0 / vn 0 0 1
//   f 0 1 2 | t 3 4 5 | n 6 7 8          (a missing list is left out)
// then "counts" with faces, texture-coordinate and normal lists, and "null" naming the
// element arrays that are absent.
std::string DumpMesh(const CMesh& mesh);

// Empty when the mesh holds together: m_faceSizes matches m_nFaces, every index is
// inside its element count, the list counts match the non-null slots and no slot past
// m_nFaces is set. Otherwise a description of the first fault.
std::string CheckMesh(const CMesh& mesh, int nSlots);
