// CObjWriter: writes a mesh as the OBJ text that CObjReader reads back to the same mesh:
// the same vertices (bit for bit), texture coordinates, normals and faces, each face with
// its own corner form (a, a/b, a//c or a/b/c, as the lists it has).
//
//   CObjWriter writer(*mesh, mixedPositions);     // null: the mesh's own vertices
//   writer.AddComment("Velmora mixed head");
//   if (!writer.WriteFile(path, &error)) ... error.GetErrorMessage() ...
//
// Numbers are written in the shortest form that reads back to the same float
// (std::to_chars), which no locale changes: the decimal point is always ".". NaN is
// written "nan" (the reader keeps it, with a problem); an infinite value cannot be read
// back (the reader stores 0), so callers refuse such a mesh before writing it. A face
// keeps its lists as the mesh holds them; a face of one or two corners is written as it
// is, so that the face list stays the mesh's. Texture coordinates are written as u v
// (the reader stores w as 0).
#pragma once

#include "String.h"
#include "StdioFile.h"

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

class CMesh;
class CVector3;

class CObjWriter
{
public:
    // positions, when given, holds mesh.m_nVertices positions written in place of the
    // mesh's own. Both must outlive the writer.
    explicit CObjWriter(const CMesh& mesh, const CVector3* positions = nullptr);

    // A "# " line written before the elements; line breaks and other control characters
    // in text become spaces, so that a comment stays one line.
    void AddComment(const CString& text);

    // The text, handed to sink in pieces of about a megabyte; stops and returns false as
    // soon as the sink does.
    bool Write(const std::function<bool(const char* data, size_t size)>& sink) const;
    // The whole text at once (tests).
    std::string ToString() const;
    // Writes the text beside path and renames it over path (CReplaceFile): a failure
    // leaves an existing file as it was and fills error, which names path.
    BOOL WriteFile(LPCTSTR path, CFileException* error = nullptr) const;

private:
    const CMesh& m_mesh;
    const CVector3* m_pPositions;
    std::vector<std::string> m_comments;
};
