// The reads every consumer of a head mesh makes, in one walk: the reader's own invariants,
// the bounding box and the centring, every face's index lists read with the face's
// corner count, face rectangles through fixed matrices, and blend-shape registration of
// the mesh against itself followed by the deformed walk of the drawing.
//
//   std::string fault = ReadAndWalk(bytes, size, scratchPath);   // "" when all held
//   std::string fault = ReadOnceAndWalk(bytes, size);              // the cheap way
//
// The fuzzer runs one of them on every input, and the reliability tests both (and the
// file path) on every input that once failed. A read outside an array is left for AddressSanitizer
// to catch; what the walk itself can see (an index past its element count, a list count that
// disagrees with the slots, a read that differs from the same bytes read in pieces, a blend delta
// of a mesh against itself that is not zero) comes back as a description of the first fault.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class CMesh;
class CObjReader;

// Reads the bytes as a head: written to scratchPath and read the way the program reads a
// head (Load, Detach), or from memory in one piece when scratchPath is empty. Reads them
// once more from memory in pieces of 1 to 4096 bytes (a size the bytes choose, at least a
// 256th of them), compares the two reads and walks both meshes.
std::string ReadAndWalk(const uint8_t* data, size_t size, const std::string& scratchPath);

// The meshes walked before, by a hash of everything the walk reads of a mesh (its counts,
// the bits of every element, every face's corner count and lists, which lists are
// absent). The walk of a mesh equal to one walked before does all it did again, so the
// fuzzer, whose mutations mostly leave the mesh as it was (a comment, a blank, a line the
// reader refuses), walks each mesh once. A table of fixed size: a mesh whose entry
// another has taken since is walked again.
class CWalkedMeshes
{
public:
    // True when a mesh equal to this one was walked before; otherwise records it.
    bool Seen(const CMesh& mesh);

private:
    static constexpr size_t kEntries = size_t(1) << 16;
    std::vector<uint64_t> m_hashes = std::vector<uint64_t>(kEntries);
};

// Reads the bytes from memory once and walks the mesh with a copy of it as the target:
// the same walk for half the reading, without the comparison of two reads. With pWalked,
// a mesh walked before is only checked as read.
std::string ReadOnceAndWalk(const uint8_t* data, size_t size, CWalkedMeshes* pWalked = nullptr);

// FNV-1a of the bytes: the choices the fuzzer makes from an input, so that it replays alike.
uint64_t InputHash(const uint8_t* data, size_t size);

// The reader's guarantees for a mesh it made from an unchanging file: every stored index
// below its element count, each list count equal to its non-null slots, every element the
// counting pass counted read, no slot past the faces set.
std::string CheckReadMesh(const CObjReader& reader, const CMesh& mesh);

// Bounding box, Center, face lists, face rectangles and the blend-shape walk. The head
// is centred as the head view centres it; target (read from the same bytes, or a copy of
// the head made before) is registered against it as a blend shape.
std::string WalkAsConsumers(CMesh& head, CMesh& target);
