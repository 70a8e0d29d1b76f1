/*
 * Turns a mesh into OBJ text and pushes it through a caller's sink. Write puts out comments, then
 * v, vt, vn and f lines, each built in a CTextOut buffer that goes to the sink whenever a finished
 * line brings it to kChunk bytes. A false from the sink travels back through EndLine or Flush and
 * ends the writing at once. ToString and WriteFile are both Write with a different sink, one
 * appending to a string, the other writing to a CReplaceFile that is committed only after the last
 * piece.
 */
#include "CObjWriter.h"

#include "CMesh.h"
#include "CVector3.h"
#include "SaveFile.h"

#include <charconv>

namespace
{
constexpr size_t kChunk = size_t{1} << 20;

class CTextOut
{
public:
    explicit CTextOut(const std::function<bool(const char*, size_t)>& sink) : m_sink(sink)
    {
        // The buffer is handed on only at the end of a line, so it passes kChunk by part of a
        // line; the extra 4096 bytes take that without reallocating unless the line is very long.
        m_buffer.reserve(kChunk + 4096);
    }

    void Text(const char* text, size_t n) { m_buffer.append(text, n); }
    void Char(char c) { m_buffer.push_back(c); }
    void Number(float value)
    {
        char digits[64];
        const std::to_chars_result r = std::to_chars(digits, digits + sizeof(digits), value);
        m_buffer.append(digits, r.ptr);
    }
    void Index(int zeroBased)
    {
        char digits[16];
        // Widened before adding 1, so that INT_MAX becomes 2147483648 instead of overflowing an
        // int.
        const std::to_chars_result r =
            std::to_chars(digits, digits + sizeof(digits), static_cast<long long>(zeroBased) + 1);
        m_buffer.append(digits, r.ptr);
    }
    // Ends a line; hands the buffer on once it is full. False once the sink has refused.
    bool EndLine()
    {
        m_buffer.push_back('\n');
        if (m_buffer.size() >= kChunk)
        {
            return Flush();
        }
        return true;
    }
    bool Flush()
    {
        if (m_buffer.empty())
        {
            return true;
        }
        const bool ok = m_sink(m_buffer.data(), m_buffer.size());
        // Emptied even when the sink refused: the piece is not offered again, so a caller has to
        // stop at the first false.
        m_buffer.clear();
        return ok;
    }

private:
    // Held by reference: the sink must outlive this object.
    const std::function<bool(const char*, size_t)>& m_sink;
    std::string m_buffer;
};

bool Element(CTextOut& out, const char* keyword, size_t keywordLength, const CVector3& v,
             int components)
{
    out.Text(keyword, keywordLength);
    out.Char(' ');
    out.Number(v.x);
    out.Char(' ');
    out.Number(v.y);
    if (components == 3)
    {
        out.Char(' ');
        out.Number(v.z);
    }
    return out.EndLine();
}
} // namespace

CObjWriter::CObjWriter(const CMesh& mesh, const CVector3* positions)
    : m_mesh(mesh), m_pPositions(positions)
{
}

void CObjWriter::AddComment(const CString& text)
{
    std::string line = text.str();
    for (char& c : line)
    {
        // The cast keeps bytes from 0x80 up, such as those of UTF-8 text, from comparing as
        // negative where char is signed and being blanked.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
        {
            c = ' ';
        }
    }
    m_comments.push_back(std::move(line));
}

bool CObjWriter::Write(const std::function<bool(const char* data, size_t size)>& sink) const
{
    CTextOut out(sink);
    for (const std::string& comment : m_comments)
    {
        out.Text("# ", 2);
        out.Text(comment.data(), comment.size());
        if (!out.EndLine())
        {
            return false;
        }
    }
    const CMesh& mesh = m_mesh;
    const CVector3* positions = m_pPositions ? m_pPositions : mesh.m_vertices;
    for (int i = 0; i < mesh.m_nVertices; ++i)
    {
        if (!Element(out, "v", 1, positions[i], 3))
        {
            return false;
        }
    }
    for (int i = 0; i < mesh.m_nTexCoords; ++i)
    {
        if (!Element(out, "vt", 2, mesh.m_texCoords[i], 2))
        {
            return false;
        }
    }
    for (int i = 0; i < mesh.m_nNormals; ++i)
    {
        if (!Element(out, "vn", 2, mesh.m_normals[i], 3))
        {
            return false;
        }
    }
    for (int f = 0; f < mesh.m_nFaces; ++f)
    {
        const int n = mesh.m_faceSizes.GetAt(f);
        const int* V = mesh.m_faceVertices[f];
        const int* T = mesh.m_faceTexCoords ? mesh.m_faceTexCoords[f] : nullptr;
        const int* N = mesh.m_faceNormals ? mesh.m_faceNormals[f] : nullptr;
        out.Char('f');
        for (int c = 0; c < n; ++c)
        {
            out.Char(' ');
            out.Index(V[c]);
            // Index 4 with texture coordinate 6 and normal 8 (zero-based) gives 5/7/9; without
            // normals 5/7, without texture coordinates 5//9, with neither just 5.
            if (T || N)
            {
                out.Char('/');
                if (T)
                {
                    out.Index(T[c]);
                }
                if (N)
                {
                    out.Char('/');
                    out.Index(N[c]);
                }
            }
        }
        if (!out.EndLine())
        {
            return false;
        }
    }
    // Hands on what is left below kChunk; a small mesh reaches the sink only here, and an empty
    // text never calls it.
    return out.Flush();
}

std::string CObjWriter::ToString() const
{
    std::string text;
    Write(
        [&text](const char* data, size_t size)
        {
            text.append(data, size);
            return true;
        });
    return text;
}

BOOL CObjWriter::WriteFile(LPCTSTR path, CFileException* error) const
{
    CReplaceFile file;
    if (!file.Open(path, error))
    {
        return FALSE;
    }
    // The sink needs an error object of its own, as the caller's pointer may be null.
    CFileException writeError;
    const bool written = Write([&file, &writeError](const char* data, size_t size)
                               { return file.Write(data, size, &writeError) != FALSE; });
    if (!written)
    {
        if (error)
        {
            *error = writeError;
        }
        return FALSE;
    }
    return file.Commit(error);
}
