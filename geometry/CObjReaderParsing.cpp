// CObjReader's parsing pass: each line read through a fast path or the general way, and
// the faces dropped at the end when fewer elements were read than counted.
#include "CObjReader.h"

#include "CMesh.h"
#include "ObjFastLine.h"
#include "CObjSource.h"
#include "ObjTokens.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

using ObjChunks::SkipByteOrderMark;
using ObjTokens::CLineCursor;
using ObjTokens::CTableCursor;
using ObjTokens::IsDelimiter;

namespace
{
// Decoded indices of the face being parsed: vertex, texture-coordinate and normal
// indices of k corners at 0, k and 2k. One per thread: the Head shape dialog's picture
// and the start-up head are read on threads of their own while the program reads others.
thread_local std::vector<int> g_faceIndices(3 * 256);

constexpr int kMaxCorners = 65535;

// Messages are built by appending, not formatted: a file of garbage makes one for most of
// its lines.

// n as "%d" writes it.
void AppendInt(std::string& text, int n)
{
    char digits[16];
    text.append(digits, std::to_chars(digits, digits + sizeof digits, n).ptr);
}

// A token as it appears in a message, quoted and cut at 32 bytes, then the rest of it.
CString QuotedProblem(const char* begin, const char* end, const char* rest)
{
    const size_t length = static_cast<size_t>(end - begin);
    const size_t shown = std::min<size_t>(length, 32);
    std::string text;
    text.reserve(shown + 5 + std::strlen(rest));
    text += '\'';
    text.append(begin, shown);
    if (length > 32)
    {
        text += "...";
    }
    text += '\'';
    text += rest;
    return CString(std::move(text));
}

// "the file has no vertices", "the file has 1 vertex", "vertices are numbered 1 to 8".
void AppendRange(std::string& text, int count, const char* one, const char* many)
{
    if (count < 1)
    {
        text += "the file has no ";
        text += many;
    }
    else if (count == 1)
    {
        text += "the file has 1 ";
        text += one;
    }
    else
    {
        text += many;
        text += " are numbered 1 to ";
        AppendInt(text, count);
    }
}

// "<start>2<middle>9 (normals are numbered 1 to 8)": corner 2 has index 9.
CString BadIndexProblem(const char* start, int corner, const char* middle, int index, int count,
                        const char* one, const char* many)
{
    std::string text;
    text.reserve(96);
    text += start;
    AppendInt(text, corner);
    text += middle;
    AppendInt(text, index);
    text += " (";
    AppendRange(text, count, one, many);
    text += ')';
    return CString(std::move(text));
}

// "1 of 3 corners has an index", "2 of 3 corners have an index".
CString CornersWithIndex(const char* start, int with, int corners)
{
    std::string text = start;
    AppendInt(text, with);
    text += " of ";
    AppendInt(text, corners);
    text += with == 1 ? " corners has an index" : " corners have an index";
    return CString(std::move(text));
}
} // namespace

#if VELMORA_OBJ_FAST_LINES
namespace
{
// Adds the face of k corners that ObjFastLine::Corners read into lists, unless an index
// is out of range: the general way reports that.
inline __attribute__((always_inline)) bool
StoreFastFace(CMesh& mesh, int k, const int (*lists)[ObjFastLine::kMaxCorners], int form,
              unsigned nV, unsigned nT, unsigned nN)
{
    bool hasTexCoords = form & ObjFastLine::kFormTexCoord;
    bool hasNormals = form & ObjFastLine::kFormNormal;
    bool bad = false;
    for (int i = 0; i < k; ++i)
    {
        bad |= static_cast<unsigned>(lists[0][i]) - 1u >= nV;
    }
    if (hasTexCoords)
    {
        for (int i = 0; i < k; ++i)
        {
            bad |= static_cast<unsigned>(lists[1][i]) - 1u >= nT;
        }
    }
    if (hasNormals)
    {
        for (int i = 0; i < k; ++i)
        {
            bad |= static_cast<unsigned>(lists[2][i]) - 1u >= nN;
        }
    }
    if (bad)
    {
        return false;
    }
    mesh.AddFaceWithLists(k, lists[0], hasTexCoords ? lists[1] : nullptr,
                          hasNormals ? lists[2] : nullptr);
    return true;
}
} // namespace
#endif

void CObjReader::ParseChunk(char* p, char* end)
{
#if VELMORA_OBJ_FAST_LINES
    CMesh& mesh = *m_pMesh;
    const unsigned nV = static_cast<unsigned>(m_nVertexLines);
    const unsigned nT = static_cast<unsigned>(m_nTexCoordLines);
    const unsigned nN = static_cast<unsigned>(m_nNormalLines);
#endif
    while (p < end)
    {
        // The common shapes go through the fast paths, which give exactly what the
        // general way gives or decline; a declined line is read the general way.
        int length = 0;
#if VELMORA_OBJ_FAST_LINES
        if (++m_nLine != 1)
        {
            float values[3];
            if (p[0] == 'v')
            {
                if (p[1] == ' ')
                {
                    if (mesh.m_nVertices < m_nVertexLines &&
                        (length = ObjFastLine::Floats<1, 3>(p, values)))
                    {
                        mesh.AddVertex(values[0], values[1], values[2]);
                    }
                }
                else if (p[1] == 'n' && p[2] == ' ')
                {
                    if (mesh.m_nNormals < m_nNormalLines &&
                        (length = ObjFastLine::Floats<2, 3>(p, values)))
                    {
                        mesh.AddNormal(values[0], values[1], values[2]);
                    }
                }
                else if (p[1] == 't' && p[2] == ' ')
                {
                    if (mesh.m_nTexCoords < m_nTexCoordLines &&
                        (length = ObjFastLine::Floats<2, 2>(p, values)))
                    {
                        mesh.AddTexCoord(values[0], values[1], 0.0f);
                    }
                }
            }
            else if (p[0] == 'f' && p[1] == ' ' && mesh.m_nFaces < m_nFaceLines)
            {
                length = ParseFastFace(p, nV, nT, nN);
            }
        }
#else
        ++m_nLine;
#endif
        if (length)
        {
            p += length + 1;
            continue;
        }
        char* newline = static_cast<char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
        *newline = '\0';
        ParseLineInPlace(p, newline);
        p = newline + 1;
    }
}

#if VELMORA_OBJ_FAST_LINES
int CObjReader::ParseFastFace(const char* p, unsigned nV, unsigned nT, unsigned nN)
{
    using ObjFastLine::kMaxCorners;
    int lists[3][kMaxCorners];
    int k = 0;
    int length = ObjFastLine::Corners(p, lists[0], lists[1], lists[2], &k, &m_nFaceForm);
    int form = m_nFaceForm;
    if (!length)
    {
        return 0;
    }
    // Quads and triangles, nearly every face of a head, are stored with their corner count
    // known to the compiler, which then checks and copies them without loops.
    if (k == 4)
    {
        return StoreFastFace(*m_pMesh, 4, lists, form, nV, nT, nN) ? length : 0;
    }
    if (k == 3)
    {
        return StoreFastFace(*m_pMesh, 3, lists, form, nV, nT, nN) ? length : 0;
    }
    return StoreFastFace(*m_pMesh, k, lists, form, nV, nT, nN) ? length : 0;
    return length;
}
#endif

void CObjReader::ParseLineInPlace(char* p, char* end)
{
    if (m_nLine == 1)
    {
        SkipByteOrderMark(p, end);
    }
    while (p < end && IsDelimiter(*p))
    {
        ++p;
    }
    if (p == end)
    {
        return;
    }
    // The keyword is compared in place, as ParseLine compares t[0]. The line ends in a
    // null, so p[1] and p[2] are never read beyond it.
    if (p[0] == 'v')
    {
        if (IsDelimiter(p[1]))
        {
            CLineCursor cursor(p + 1, end);
            ParseElement(cursor, 'v');
        }
        else if ((p[1] == 'n' || p[1] == 't') && IsDelimiter(p[2]))
        {
            CLineCursor cursor(p + 2, end);
            ParseElement(cursor, p[1]);
        }
    }
    else if (p[0] == 'f' && IsDelimiter(p[1]))
    {
        CLineCursor cursor(p + 1, end);
        ParseFace(cursor);
    }
}

bool CObjReader::CheckCapacity(int nCount, int nCapacity)
{
    if (nCount < nCapacity)
    {
        return true;
    }
    if (!m_bChangedReported)
    {
        m_bChangedReported = true;
        AddProblem(m_nLine, "the file changed while it was read: lines beyond those first "
                            "counted are skipped");
    }
    return false;
}

void CObjReader::ParseLine(int n, char** t)
{
    const char* keyword = t[0];
    if (keyword[0] == '#')
    {
        return;
    }
    CTableCursor cursor(t + 1, n - 1);
    if (std::strcmp(keyword, "v") == 0)
    {
        ParseElement(cursor, 'v');
    }
    else if (std::strcmp(keyword, "vn") == 0 || std::strcmp(keyword, "vt") == 0)
    {
        ParseElement(cursor, keyword[1]);
    }
    else if (std::strcmp(keyword, "f") == 0)
    {
        ParseFace(cursor);
    }
}

template <typename TCursor> void CObjReader::ParseElement(TCursor& cursor, char kind)
{
    // kind is 'v' (position), 'n' (normal) or 't' (texture coordinate, where a missing v
    // is the format's own default of 0).
    const int nWanted = kind == 't' ? 2 : 3;
    const int nRequired = kind == 't' ? 1 : 3;
    float values[3] = {0.0f, 0.0f, 0.0f};
    int i = 0;
    for (; i < nWanted; ++i)
    {
        // "#" ends the corners of a face but not the numbers here: it is a token like
        // any other, which atof reads as 0.
        const char* token = cursor.Next();
        if (!token)
        {
            break;
        }
        const char* end = token;
        bool number = false;
        float value = ObjTokens::ScanFloatToken<TCursor::kPadded>(token, &end, &number);
        cursor.Skip(end);
        if (!number)
        {
            AddProblem(m_nLine, QuotedProblem(token, end, " is not a number; read as 0"));
        }
        else if (std::isnan(value))
        {
            // Kept: the bounding box leaves NaN out (its comparisons are false), so only
            // this element is affected, while a 0 would pull the box and move every vertex.
            AddProblem(m_nLine, QuotedProblem(token, end, " reads as NaN; kept as read"));
        }
        else if (!std::isfinite(value))
        {
            AddProblem(m_nLine, QuotedProblem(token, end,
                                              " is not a finite single-precision number; "
                                              "stored as 0"));
            value = 0.0f;
        }
        values[i] = value;
    }
    if (i < nRequired)
    {
        std::string message = kind == 'v' ? "v has " : kind == 'n' ? "vn has " : "vt has ";
        AppendInt(message, i);
        message += " of ";
        AppendInt(message, nWanted);
        message += " numbers; the missing ones are 0";
        AddProblem(m_nLine, CString(std::move(message)));
    }
    CMesh& mesh = *m_pMesh;
    if (kind == 'v')
    {
        if (CheckCapacity(mesh.m_nVertices, m_nVertexLines))
        {
            mesh.AddVertex(values[0], values[1], values[2]);
        }
    }
    else if (kind == 'n')
    {
        if (CheckCapacity(mesh.m_nNormals, m_nNormalLines))
        {
            mesh.AddNormal(values[0], values[1], values[2]);
        }
    }
    else if (CheckCapacity(mesh.m_nTexCoords, m_nTexCoordLines))
    {
        mesh.AddTexCoord(values[0], values[1], 0.0f);
    }
}

// What the general way read of a face's corners. While the corner count is unknown,
// corner i's vertex, texture-coordinate and normal indices go to g_faceIndices[3i],
// [3i + 1] and [3i + 2]; the lists are split from them once the face is kept.
struct CFaceCorners
{
    int m_nCorners = 0;
    int m_nWithTexCoord = 0;
    int m_nWithNormal = 0;
    // The first corner whose index names no element, or -1.
    int m_nBadVertexCorner = -1;
    int m_nBadTexCorner = -1;
    int m_nBadNormalCorner = -1;
};

namespace
{
// Reads the corners of an "f" line up to its end or a comment. Past kMaxCorners the
// further corners are only counted, so that a line of millions of them does not make the
// scratch buffer as big. Index 0 is not an OBJ index, negative (relative) indices are
// not interpreted, and an index must name one of the file's nV, nT or nN elements.
template <typename TCursor>
void ScanFaceCorners(TCursor& cursor, unsigned nV, unsigned nT, unsigned nN, CFaceCorners& face)
{
    int& k = face.m_nCorners;
    int* scratch = g_faceIndices.data();
    size_t scratchSize = g_faceIndices.size();
    for (;;)
    {
        const char* corner = cursor.Next();
        if (!corner || corner[0] == '#')
        {
            break;
        }
        if (k >= kMaxCorners)
        {
            cursor.Skip(ObjTokens::TokenEnd(corner));
            ++k;
            continue;
        }
        if (3 * static_cast<size_t>(k) + 3 > scratchSize)
        {
            g_faceIndices.resize(2 * scratchSize);
            scratch = g_faceIndices.data();
            scratchSize = g_faceIndices.size();
        }
        int* slot = scratch + 3 * k;
        const char* s = corner;
        int v = ObjTokens::ScanIntField<TCursor::kPadded>(corner, &s);
        if (static_cast<unsigned>(v) - 1u >= nV && face.m_nBadVertexCorner < 0)
        {
            face.m_nBadVertexCorner = k;
        }
        slot[0] = v;
        s = ObjTokens::SlashOrEnd(s);
        if (*s == '/')
        {
            const char* second = nullptr;
            const char* q = s + 1;
            if (*q == '/')
            {
                second = q;
            }
            else if (!IsDelimiter(*q))
            {
                int tc = ObjTokens::ScanIntField<TCursor::kPadded>(q, &s);
                if (static_cast<unsigned>(tc) - 1u >= nT && face.m_nBadTexCorner < 0)
                {
                    face.m_nBadTexCorner = k;
                }
                slot[1] = tc;
                ++face.m_nWithTexCoord;
                s = ObjTokens::SlashOrEnd(s);
                second = *s == '/' ? s : nullptr;
            }
            if (second && !IsDelimiter(second[1]))
            {
                int nc = ObjTokens::ScanIntField<TCursor::kPadded>(second + 1, &s);
                if (static_cast<unsigned>(nc) - 1u >= nN && face.m_nBadNormalCorner < 0)
                {
                    face.m_nBadNormalCorner = k;
                }
                slot[2] = nc;
                ++face.m_nWithNormal;
            }
            else if (second)
            {
                s = second + 1;
            }
        }
        cursor.Skip(ObjTokens::TokenEnd(s));
        ++k;
    }
}
} // namespace

template <typename TCursor> void CObjReader::ParseFace(TCursor& cursor)
{
    CFaceCorners face;
    ScanFaceCorners(cursor, static_cast<unsigned>(m_nVertexLines),
                    static_cast<unsigned>(m_nTexCoordLines), static_cast<unsigned>(m_nNormalLines),
                    face);
    bool keepTexCoords = false;
    bool keepNormals = false;
    if (KeepScannedFace(face, keepTexCoords, keepNormals))
    {
        AddScannedFace(face.m_nCorners, keepTexCoords, keepNormals);
    }
}

bool CObjReader::KeepScannedFace(const CFaceCorners& face, bool& keepTexCoords, bool& keepNormals)
{
    const int k = face.m_nCorners;
    const int* scratch = g_faceIndices.data();
    if (k == 0)
    {
        AddProblem(m_nLine, "face without corners skipped");
        return false;
    }
    if (k > kMaxCorners)
    {
        CString message;
        message.Format("face of %d corners skipped (at most %d)", k, kMaxCorners);
        AddProblem(m_nLine, std::move(message));
        return false;
    }
    if (!CheckCapacity(m_pMesh->m_nFaces, m_nFaceLines))
    {
        return false;
    }
    if (face.m_nBadVertexCorner >= 0)
    {
        AddProblem(m_nLine,
                   BadIndexProblem("face skipped: corner ", face.m_nBadVertexCorner + 1,
                                   " has vertex index ", scratch[3 * face.m_nBadVertexCorner],
                                   m_nVertexLines, "vertex", "vertices"));
        return false;
    }
    keepTexCoords = face.m_nWithTexCoord == k && face.m_nBadTexCorner < 0;
    keepNormals = face.m_nWithNormal == k && face.m_nBadNormalCorner < 0;
    if (face.m_nWithTexCoord > 0 && !keepTexCoords)
    {
        AddProblem(m_nLine,
                   face.m_nWithTexCoord < k
                       ? CornersWithIndex("texture-coordinate list dropped: ",
                                          face.m_nWithTexCoord, k)
                       : BadIndexProblem("texture-coordinate list dropped: corner ",
                                         face.m_nBadTexCorner + 1, " has index ",
                                         scratch[3 * face.m_nBadTexCorner + 1], m_nTexCoordLines,
                                         "texture coordinate", "texture coordinates"));
    }
    if (face.m_nWithNormal > 0 && !keepNormals)
    {
        AddProblem(m_nLine,
                   face.m_nWithNormal < k
                       ? CornersWithIndex("normal list dropped: ", face.m_nWithNormal, k)
                       : BadIndexProblem("normal list dropped: corner ",
                                         face.m_nBadNormalCorner + 1, " has index ",
                                         scratch[3 * face.m_nBadNormalCorner + 2],
                                         m_nNormalLines, "normal", "normals"));
    }
    return true;
}

void CObjReader::AddScannedFace(int k, bool keepTexCoords, bool keepNormals)
{
    if (g_faceIndices.size() < 6 * static_cast<size_t>(k))
    {
        g_faceIndices.resize(6 * static_cast<size_t>(k));
    }
    int* scratch = g_faceIndices.data();
    int* lists = scratch + 3 * k;
    for (int i = 0; i < k; ++i)
    {
        lists[i] = scratch[3 * i];
        lists[k + i] = scratch[3 * i + 1];
        lists[2 * k + i] = scratch[3 * i + 2];
    }
    CMesh& mesh = *m_pMesh;
    mesh.AddFace(k, lists);
    if (keepTexCoords)
    {
        mesh.AddFaceTexCoords(k, lists + k);
    }
    if (keepNormals)
    {
        mesh.AddFaceNormals(k, lists + 2 * k);
    }
}

void CObjReader::DropDanglingFaces()
{
    CMesh& mesh = *m_pMesh;
    if (!mesh.m_faceVertices ||
        (mesh.m_nVertices == m_nVertexLines && mesh.m_nTexCoords == m_nTexCoordLines &&
         mesh.m_nNormals == m_nNormalLines))
    {
        return;
    }
    // Indices were checked against the counted elements; fewer were read, so some may
    // now point past the end of what the arrays hold.
    int kept = 0;
    int droppedFaces = 0;
    int droppedLists = 0;
    for (int f = 0; f < mesh.m_nFaces; ++f)
    {
        int n = mesh.m_faceSizes[f];
        int* vertices = mesh.m_faceVertices[f];
        int* texCoords = mesh.m_faceTexCoords[f];
        int* normals = mesh.m_faceNormals[f];
        bool bad = false;
        for (int i = 0; i < n && !bad; ++i)
        {
            bad = vertices[i] >= mesh.m_nVertices;
        }
        if (!bad && texCoords)
        {
            for (int i = 0; i < n; ++i)
            {
                if (texCoords[i] >= mesh.m_nTexCoords)
                {
                    texCoords = nullptr;
                    --mesh.m_nFaceTexCoords;
                    ++droppedLists;
                    break;
                }
            }
        }
        if (!bad && normals)
        {
            for (int i = 0; i < n; ++i)
            {
                if (normals[i] >= mesh.m_nNormals)
                {
                    normals = nullptr;
                    --mesh.m_nFaceNormals;
                    ++droppedLists;
                    break;
                }
            }
        }
        if (bad)
        {
            ++droppedFaces;
            mesh.m_nFaceTexCoords -= texCoords ? 1 : 0;
            mesh.m_nFaceNormals -= normals ? 1 : 0;
            continue;
        }
        mesh.m_faceVertices[kept] = vertices;
        mesh.m_faceTexCoords[kept] = texCoords;
        mesh.m_faceNormals[kept] = normals;
        mesh.m_faceSizes[kept] = static_cast<WORD>(n);
        ++kept;
    }
    for (int f = kept; f < mesh.m_nFaces; ++f)
    {
        mesh.m_faceVertices[f] = nullptr;
        mesh.m_faceTexCoords[f] = nullptr;
        mesh.m_faceNormals[f] = nullptr;
    }
    mesh.m_nFaces = kept;
    mesh.m_faceSizes.SetSize(kept);
    if (m_error.IsEmpty() && !m_bChangedReported)
    {
        AddProblem(0, "the file changed while it was read: it has fewer elements than first "
                      "counted");
    }
    if (droppedFaces > 0 || droppedLists > 0)
    {
        CString message;
        message.Format("%d %s and %d %s referring to elements that were not read %s dropped",
                       droppedFaces, droppedFaces == 1 ? "face" : "faces", droppedLists,
                       droppedLists == 1 ? "index list" : "index lists",
                       droppedFaces + droppedLists == 1 ? "was" : "were");
        AddProblem(0, std::move(message));
    }
}
