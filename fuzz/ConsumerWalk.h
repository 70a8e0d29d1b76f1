// The reads every consumer of a head mesh makes, in one walk: the reader's own invariants,
// the bounding box and the centring, every face's index lists read with the face's
// corner count, face rectangles through fixed matrices, and blend-shape registration of
// the mesh against itself followed by the deformed walk of the drawing.
//
//   std::string fault = ReadAndWalk(bytes, size, scratchPath);   // "" when all held
//
// The fuzzer runs it on every input and the reliability tests on every input that once
// failed. A read outside an array is left for AddressSanitizer to catch; what the walk
// itself can see (an index past its element count, a list count that disagrees with the
// slots, a file read that differs from the same bytes read from memory, a blend delta of
// a mesh against itself that is not zero) comes back as a description of the first fault.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class CMesh;
class CObjReader;

// Writes the bytes to scratchPath, reads them the way the program reads a head (Load,
// Detach), reads them once more from memory, and walks both meshes.
std::string ReadAndWalk(const uint8_t* data, size_t size, const std::string& scratchPath);

// The reader's guarantees for a mesh it made from an unchanging file: every stored index
// below its element count, each list count equal to its non-null slots, every element the
// counting pass counted read, no slot past the faces set.
std::string CheckReadMesh(const CObjReader& reader, const CMesh& mesh);

// Bounding box, Center, face lists, face rectangles and the blend-shape walk. The head
// is centred as the head view centres it; target (read from the same bytes) is registered
// against it as a blend shape.
std::string WalkAsConsumers(CMesh& head, CMesh& target);
