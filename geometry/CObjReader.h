// CObjReader: reads a Wavefront OBJ file into a new CMesh in two passes, a counting pass
// that sizes every array of the mesh exactly and a parsing pass that fills them.
//
//   CObjReader reader;
//   reader.Load(path);                 // always returns 0
//   CMesh* mesh = reader.Detach();     // null when the file could not be opened
//   // reader.m_error says why (naming the file); reader.m_problems lists what was
//   // skipped, truncated or replaced, each with its line.
//
// LoadFromMemory and LoadFromSource read bytes handed in instead of a file (tests, the
// fuzzer). Both passes stream through one fixed buffer (a longer line grows it), so the
// whole file is never held in memory; the parsing pass never appends more than the
// counting pass counted, even when the file changes on disk between the passes. The
// counting pass looks only at the start of each line; the parsing pass reads the common
// line shapes through the fast paths of ObjFastLine.h, which give exactly what the
// general way below gives or leave the line to it.
//
// Files: CObjSource.h (the byte sources and the chunk scanner), ObjTokens.h (the token
// scanners and cursors of the general way), ObjScan.h and ObjNumbers.h (numbers),
// ObjFastLine.h (the fast paths); CObjReader.cpp reads and counts, CObjReaderParsing.cpp
// is the parsing pass.
//
// Accepted input and the decisions taken outside it
// -------------------------------------------------
// Lines end at "\n". Tokens are runs of bytes other than space, tab, "\r", "\n" and NUL.
// A UTF-8 byte-order mark before the first line is skipped. Lines of up to 64 MiB with any
// number of tokens are read whole; a longer line is skipped with a problem. Keywords are compared
// whole and case-sensitively.
//
// | line                      | result                                                   |
// |---------------------------|----------------------------------------------------------|
// | v x y z [more]            | AddVertex(x, y, z); further tokens ignored                |
// | vn x y z [more]           | AddNormal(x, y, z); further tokens ignored                |
// | vt u [v [more]]           | AddTexCoord(u, v, 0); a missing v is 0 (no problem)       |
// | f c1 c2 ... ck            | one face of k corners, no triangulation                   |
// | # ..., #v ...             | comment: not counted, not parsed                          |
// | any other keyword         | ignored in both passes (o, g, s, usemtl, V, ...)          |
// | blank line                | nothing                                                   |
//
// | corner form | vertex | tex coord | normal | lists stored                              |
// |-------------|--------|-----------|--------|-------------------------------------------|
// | a           | a      | -         | -      | vertex                                    |
// | a/b         | a      | b         | -      | vertex, texture coordinates               |
// | a/b/c       | a      | b         | c      | vertex, texture coordinates, normals      |
// | a//c        | a      | -         | c      | vertex, normals                           |
// | a/ or a//   | a      | -         | -      | vertex (nothing after "/" is no index)    |
//
// Numbers are exactly atof narrowed to float, indices exactly atoi, both in the "C"
// locale (see ObjNumbers.h). Indices are 1-based and absolute.
//
// | case                                          | decision                       | problem |
// |-----------------------------------------------|--------------------------------|---------|
// | v/vn with fewer than 3 numbers, vt with none  | missing values are 0, so later | yes     |
// |                                               | elements keep their numbers    |         |
// | an operand that is no number ("abc")          | 0, as atof gives               | yes     |
// | an infinite value or one beyond the float     | stored as 0: it would wreck the| yes     |
// | range (inf, 1e39)                             | box and the centring of a head |         |
// | NaN (nan, -nan, NAN)                          | kept as read: the box leaves it| yes     |
// |                                               | out, only that element has no  |         |
// |                                               | place; consumers cope with it  |         |
// | a token starting with "#" after the "f"       | ends the corners (trailing     | no      |
// |                                               | comment)                       |         |
// | a token starting with "#" among the numbers   | a token like any other: 0, as  | yes     |
// | of v, vn, vt ("v 1 # 2 3" is (1, 0, 2))       | atof gives                     |         |
// | f with no corner                              | line skipped                   | yes     |
// | f with more than 65535 corners                | line skipped (16-bit count)    | yes     |
// | vertex index 0, negative or above the number  | face skipped                   | yes     |
// | of "v" lines in the file                      |                                |         |
// | texture or normal index out of range          | that list dropped, face kept   | yes     |
// | some corners with a texture (normal) index,   | no texture (normal) list for   | yes     |
// | others without                                | that face                      |         |
// | faces of different forms in one file          | each list in its own face's    | no      |
// |                                               | slot; other slots null         |         |
// | faces with 1 or 2 corners                     | stored like any other          | no      |
// | more v/vn/vt/f lines in the parsing pass than | extra lines skipped            | yes     |
// | counted (the file grew meanwhile)             |                                |         |
// | fewer (the file shrank, or a read failed)     | faces and lists referring to   | yes,    |
// |                                               | elements not read are dropped  | line 0  |
// | path that is a directory, FIFO or device      | refused as if it did not open: | m_error |
// |                                               | no mesh                        |         |
// | lone carriage returns (old Mac line ends) in  | lines end at line feeds only:  | yes,    |
// | the first 64 KB of the file                   | the rest of such a line is lost| line 0  |
// | a second Load after Detach                    | a new mesh the reader owns; the| -       |
// |                                               | detached one is not touched    |         |
// | a second Load whose file does not open        | a detached mesh is forgotten   | m_error |
// |                                               | (never handed out twice); an   |         |
// |                                               | owned one is kept              |         |
// | a mesh (or a line) too big for the memory     | no mesh, no problems;          | m_error |
// | there is                                      | m_bOutOfMemory                 |         |
//
// Every stored index is therefore below its element count, and every list in a slot
// has its face's corner count.
#pragma once

#include "CMeshReader.h"
#include "CObjSource.h"

#include <cstddef>

struct CFaceCorners;

class CObjReader : public CMeshReader
{
public:
    CObjReader();
    ~CObjReader() override;

    // Stores the path and reads it; returns ReadFile's result, always 0.
    int Load(CString path) override;
    int ReadFile() override;
    // Reads nSize bytes at pData as the contents of an OBJ file (m_path is left as is).
    int LoadFromMemory(const char* pData, size_t nSize);
    int LoadFromSource(CObjSource& source);

    // Counting-pass step for a line's first token.
    void CountLine(const char* keyword);
    // Parsing-pass step: t[0] .. t[n - 1] are the line's tokens, t[n] is null.
    void ParseLine(int n, char** t);

    // When set, every read makes a mesh that matches its faces with this one's
    // (CMesh::MatchFacesWith): vertices and normals kept, faces compared, texture
    // coordinates counted; and it reads in one pass, taking this mesh's element and face
    // counts for the counted ones. The lines are parsed, checked and reported as ever, so
    // a read with no problem whose element and face counts are the counted ones read
    // exactly what a read without it would; any other is to be read again without it
    // (DropDanglingFaces has no faces to drop, and the counts are not the file's).
    const CMesh* m_pFacesToMatch = nullptr;

    int m_nFaceLines;
    int m_nVertexLines;
    int m_nNormalLines;
    int m_nTexCoordLines;

private:
    void ReadSource(CObjSource& source);
    // Scans up to nLeft bytes from begin and takes them off nLeft (all of it once reported).
    void ReportLoneCarriageReturns(const char* begin, const char* end, size_t& nLeft);
    // Counting pass: one line from p to end (a line feed or the null after the last line),
    // and a run of lines that all end in a line feed.
    void CountLineInPlace(const char* p, const char* end);
    void CountChunk(const char* begin, const char* end);
    // Parsing pass: a run of lines that all end in a line feed, and one line whose end
    // has been replaced by a null.
    void ParseChunk(char* p, char* end);
    void ParseLineInPlace(char* p, char* end);
    // The fast path of an "f" line (where there is one): the line's length, or 0 to read
    // it the general way.
    int ParseFastFace(const char* p, unsigned nV, unsigned nT, unsigned nN);
    // The two parsing steps work on a cursor over a line's remaining tokens: in place
    // in the read buffer, or over ParseLine's token table.
    template <typename TCursor> void ParseElement(TCursor& cursor, char kind);
    // A face the general way: its corners scanned, then kept or skipped with its
    // problems, then added with the lists that are kept.
    template <typename TCursor> void ParseFace(TCursor& cursor);
    bool KeepScannedFace(const CFaceCorners& face, bool& keepTexCoords, bool& keepNormals);
    void AddScannedFace(int nCorners, bool keepTexCoords, bool keepNormals);
    bool CheckCapacity(int nCount, int nCapacity);
    void DropDanglingFaces();
    // A failed open: no new mesh, and a detached one is not handed out again.
    void ForgetDetachedMesh();
    // A read that ran out of memory: no mesh, no problems, the error with MeshBytes.
    void FailForMemory();
    // About how many bytes the mesh of the counted lines takes.
    double MeshBytes() const;

    int m_nLine;
    bool m_bChangedReported;
    // The corner form of the last face the fast path read, tried first for the next.
    int m_nFaceForm;
};
