#include "CObjReader.h"

#include "CMesh.h"
#include "ObjNumbers.h"
#include "StdioFile.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

namespace
{
// Decoded indices of the face being parsed: vertex, texture-coordinate and normal
// indices of k corners at 0, k and 2k. Shared by all readers, which run on one thread.
std::vector<int> g_faceIndices(3 * 256);

constexpr size_t kBufferSize = 256 * 1024;
constexpr int kMaxCorners = 65535;

struct CDelimiters
{
    bool m_b[256] = {};
    constexpr CDelimiters()
    {
        m_b[static_cast<unsigned char>(' ')] = true;
        m_b[static_cast<unsigned char>('\t')] = true;
        m_b[static_cast<unsigned char>('\r')] = true;
        m_b[static_cast<unsigned char>('\n')] = true;
        m_b[0] = true;
    }
};
constexpr CDelimiters g_delimiters;

inline bool IsDelimiter(char c)
{
    return g_delimiters.m_b[static_cast<unsigned char>(c)];
}

inline void SkipByteOrderMark(char*& p, const char* end)
{
    if (end - p >= 3 && static_cast<unsigned char>(p[0]) == 0xEF &&
        static_cast<unsigned char>(p[1]) == 0xBB && static_cast<unsigned char>(p[2]) == 0xBF)
    {
        p += 3;
    }
}

// Calls onLine(begin, end) for every line of the source, *end being a null that
// replaced the line feed. A line longer than the buffer grows it.
template <typename F> void ScanLines(CObjSource& source, std::vector<char>& buffer, F&& onLine)
{
    size_t have = 0;
    for (;;)
    {
        size_t capacity = buffer.size() - 1;
        if (have == capacity)
        {
            buffer.resize(2 * capacity + 1);
            capacity = buffer.size() - 1;
        }
        char* base = buffer.data();
        size_t got = source.Read(base + have, capacity - have);
        char* p = base;
        char* end = base + have + got;
        if (got == 0)
        {
            if (end > p)
            {
                *end = '\0';
                onLine(p, end);
            }
            return;
        }
        while (char* nl = static_cast<char*>(std::memchr(p, '\n', static_cast<size_t>(end - p))))
        {
            *nl = '\0';
            onLine(p, nl);
            p = nl + 1;
        }
        have = static_cast<size_t>(end - p);
        std::memmove(base, p, have);
    }
}

// A token as it appears in a message: quoted and cut at 32 bytes.
CString Quote(const char* token)
{
    size_t length = std::strlen(token);
    CString quoted("'");
    quoted += length > 32 ? CString(token, 32) + "..." : CString(token);
    quoted += "'";
    return quoted;
}

CString Range(int count, const char* what)
{
    CString text;
    if (count < 1)
    {
        text.Format("the file has no %s", what);
    }
    else
    {
        text.Format("%s are numbered 1 to %d", what, count);
    }
    return text;
}

class CFileSource : public CObjSource
{
public:
    explicit CFileSource(CStdioFile& file) : m_file(file) {}
    size_t Read(char* pBuffer, size_t nCount) override
    {
        size_t total = 0;
        while (total < nCount)
        {
            UINT chunk = static_cast<UINT>(std::min<size_t>(nCount - total, 1u << 30));
            UINT got = m_file.Read(pBuffer + total, chunk);
            if (got == 0)
            {
                break;
            }
            total += got;
        }
        return total;
    }
    void Rewind() override { m_file.SeekToBegin(); }

private:
    CStdioFile& m_file;
};

class CMemorySource : public CObjSource
{
public:
    CMemorySource(const char* pData, size_t nSize) : m_pData(pData), m_nSize(nSize) {}
    size_t Read(char* pBuffer, size_t nCount) override
    {
        size_t n = std::min(nCount, m_nSize - m_nPos);
        if (n > 0)
        {
            std::memcpy(pBuffer, m_pData + m_nPos, n);
        }
        m_nPos += n;
        return n;
    }
    void Rewind() override { m_nPos = 0; }

private:
    const char* m_pData;
    size_t m_nSize;
    size_t m_nPos = 0;
};
} // namespace

CObjReader::CObjReader()
    : m_nFaceLines(0), m_nVertexLines(0), m_nNormalLines(0), m_nTexCoordLines(0), m_nLine(0),
      m_bChangedReported(false)
{
}

CObjReader::~CObjReader() {}

int CObjReader::Load(CString path)
{
    m_path = std::move(path);
    return ReadFile();
}

int CObjReader::ReadFile()
{
    ResetReport();
    CStdioFile file;
    CFileException error;
    if (!file.Open(m_path, CStdioFile::modeRead | CStdioFile::typeText, &error))
    {
        m_error = error.GetErrorMessage();
        ForgetDetachedMesh();
        return 0;
    }
    if (!file.IsRegularFile())
    {
        // A pipe or a device cannot be read twice, and reading one could wait forever.
        m_error.Format("%s: it is not a regular file", m_path.GetString());
        ForgetDetachedMesh();
        return 0;
    }
    CFileSource source(file);
    ReadSource(source);
    return 0;
}

int CObjReader::LoadFromMemory(const char* pData, size_t nSize)
{
    CMemorySource source(pData, nSize);
    return LoadFromSource(source);
}

int CObjReader::LoadFromSource(CObjSource& source)
{
    ResetReport();
    ReadSource(source);
    return 0;
}

void CObjReader::ForgetDetachedMesh()
{
    if (m_bDetached)
    {
        m_pMesh = nullptr;
    }
}

void CObjReader::ReadSource(CObjSource& source)
{
    NewMesh();
    m_nFaceLines = 0;
    m_nVertexLines = 0;
    m_nNormalLines = 0;
    m_nTexCoordLines = 0;
    m_bChangedReported = false;
    std::vector<char> buffer(kBufferSize + 1);
    std::vector<char*> tokens;
    tokens.reserve(64);
    try
    {
        m_nLine = 0;
        ScanLines(source, buffer,
                  [this](char* p, char* end)
                  {
                      if (++m_nLine == 1)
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
                      char* keyword = p;
                      while (p < end && !IsDelimiter(*p))
                      {
                          ++p;
                      }
                      *p = '\0';
                      CountLine(keyword);
                  });
        source.Rewind();
        m_pMesh->Allocate(m_nFaceLines, m_nVertexLines, m_nNormalLines, m_nTexCoordLines);
        m_nLine = 0;
        ScanLines(source, buffer,
                  [this, &tokens](char* p, char* end)
                  {
                      if (++m_nLine == 1)
                      {
                          SkipByteOrderMark(p, end);
                      }
                      tokens.clear();
                      while (p < end)
                      {
                          while (p < end && IsDelimiter(*p))
                          {
                              ++p;
                          }
                          if (p == end)
                          {
                              break;
                          }
                          char* token = p;
                          while (p < end && !IsDelimiter(*p))
                          {
                              ++p;
                          }
                          *p = '\0';
                          if (p < end)
                          {
                              ++p;
                          }
                          if (tokens.empty())
                          {
                              // Only four keywords store anything; skip other lines early.
                              bool wanted =
                                  (token[0] == 'v' &&
                                   (token[1] == '\0' ||
                                    ((token[1] == 'n' || token[1] == 't') && token[2] == '\0'))) ||
                                  (token[0] == 'f' && token[1] == '\0');
                              if (!wanted)
                              {
                                  return;
                              }
                          }
                          tokens.push_back(token);
                      }
                      int n = static_cast<int>(tokens.size());
                      if (n > 0)
                      {
                          tokens.push_back(nullptr);
                          ParseLine(n, tokens.data());
                      }
                  });
    }
    catch (const CFileException& e)
    {
        m_error = e.GetErrorMessage();
    }
    DropDanglingFaces();
    FinishReport();
}

void CObjReader::CountLine(const char* keyword)
{
    int* counter = nullptr;
    if (keyword[0] == 'v')
    {
        if (keyword[1] == '\0')
        {
            counter = &m_nVertexLines;
        }
        else if (keyword[2] == '\0' && keyword[1] == 'n')
        {
            counter = &m_nNormalLines;
        }
        else if (keyword[2] == '\0' && keyword[1] == 't')
        {
            counter = &m_nTexCoordLines;
        }
    }
    else if (keyword[0] == 'f' && keyword[1] == '\0')
    {
        counter = &m_nFaceLines;
    }
    if (counter && *counter < INT_MAX)
    {
        ++*counter;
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
    float values[3];
    CMesh& mesh = *m_pMesh;
    if (keyword[0] == 'v' && keyword[1] == '\0')
    {
        ParseVector(n, t, 3, 3, values);
        if (CheckCapacity(mesh.m_nVertices, m_nVertexLines))
        {
            mesh.AddVertex(values[0], values[1], values[2]);
        }
    }
    else if (keyword[0] == 'v' && keyword[1] == 'n' && keyword[2] == '\0')
    {
        ParseVector(n, t, 3, 3, values);
        if (CheckCapacity(mesh.m_nNormals, m_nNormalLines))
        {
            mesh.AddNormal(values[0], values[1], values[2]);
        }
    }
    else if (keyword[0] == 'v' && keyword[1] == 't' && keyword[2] == '\0')
    {
        ParseVector(n, t, 2, 1, values);
        if (CheckCapacity(mesh.m_nTexCoords, m_nTexCoordLines))
        {
            mesh.AddTexCoord(values[0], values[1], 0.0f);
        }
    }
    else if (keyword[0] == 'f' && keyword[1] == '\0')
    {
        ParseFace(n, t);
    }
}

void CObjReader::ParseVector(int n, char** t, int nWanted, int nRequired, float* values)
{
    int i = 0;
    for (; i < nWanted && 1 + i < n && t[1 + i][0] != '#'; ++i)
    {
        const char* token = t[1 + i];
        bool number = false;
        float value = ObjParseFloat(token, &number);
        if (!number)
        {
            AddProblem(m_nLine, Quote(token) + " is not a number; read as 0");
        }
        else if (!std::isfinite(value))
        {
            AddProblem(m_nLine, Quote(token) + " is not a finite single-precision number; "
                                               "stored as 0");
            value = 0.0f;
        }
        values[i] = value;
    }
    if (i < nRequired)
    {
        CString message;
        message.Format("%s has %d of %d numbers; the missing ones are 0", t[0], i, nWanted);
        AddProblem(m_nLine, message);
    }
    for (; i < nWanted; ++i)
    {
        values[i] = 0.0f;
    }
}

void CObjReader::ParseFace(int n, char** t)
{
    CMesh& mesh = *m_pMesh;
    int k = 0;
    while (1 + k < n && t[1 + k][0] != '#')
    {
        ++k;
    }
    if (k == 0)
    {
        AddProblem(m_nLine, "face without corners skipped");
        return;
    }
    if (k > kMaxCorners)
    {
        CString message;
        message.Format("face of %d corners skipped (at most %d)", k, kMaxCorners);
        AddProblem(m_nLine, message);
        return;
    }
    if (!CheckCapacity(mesh.m_nFaces, m_nFaceLines))
    {
        return;
    }
    if (g_faceIndices.size() < static_cast<size_t>(3 * k))
    {
        g_faceIndices.resize(static_cast<size_t>(3 * k));
    }
    int* vertices = g_faceIndices.data();
    int* texCoords = vertices + k;
    int* normals = texCoords + k;
    int nWithTexCoord = 0;
    int nWithNormal = 0;
    int badTexCorner = -1;
    int badNormalCorner = -1;
    const unsigned nV = static_cast<unsigned>(m_nVertexLines);
    const unsigned nT = static_cast<unsigned>(m_nTexCoordLines);
    const unsigned nN = static_cast<unsigned>(m_nNormalLines);
    for (int i = 0; i < k; ++i)
    {
        const char* corner = t[1 + i];
        const char* end = corner;
        int v = ObjScanInt(corner, &end);
        // Index 0 is not an OBJ index, negative (relative) indices are not interpreted,
        // and an index must name one of the file's elements.
        if (static_cast<unsigned>(v) - 1u >= nV)
        {
            CString message;
            message.Format("face skipped: corner %d has vertex index %d (%s)", i + 1, v,
                           Range(m_nVertexLines, "vertices").GetString());
            AddProblem(m_nLine, message);
            return;
        }
        vertices[i] = v;
        const char* slash = std::strchr(end, '/');
        if (!slash)
        {
            continue;
        }
        const char* second = nullptr;
        const char* q = slash + 1;
        if (*q == '/')
        {
            second = q;
        }
        else if (*q != '\0')
        {
            int tc = ObjScanInt(q, &end);
            if (static_cast<unsigned>(tc) - 1u >= nT && badTexCorner < 0)
            {
                badTexCorner = i;
            }
            texCoords[i] = tc;
            ++nWithTexCoord;
            second = std::strchr(end, '/');
        }
        if (second && second[1] != '\0')
        {
            int nc = ObjScanInt(second + 1, &end);
            if (static_cast<unsigned>(nc) - 1u >= nN && badNormalCorner < 0)
            {
                badNormalCorner = i;
            }
            normals[i] = nc;
            ++nWithNormal;
        }
    }
    mesh.AddFace(k, vertices);

    bool keepTexCoords = nWithTexCoord == k && badTexCorner < 0;
    bool keepNormals = nWithNormal == k && badNormalCorner < 0;
    if (nWithTexCoord > 0 && !keepTexCoords)
    {
        CString message;
        if (nWithTexCoord < k)
        {
            message.Format("texture-coordinate list dropped: %d of %d corners have an index",
                           nWithTexCoord, k);
        }
        else
        {
            message.Format("texture-coordinate list dropped: corner %d has index %d (%s)",
                           badTexCorner + 1, texCoords[badTexCorner],
                           Range(m_nTexCoordLines, "texture coordinates").GetString());
        }
        AddProblem(m_nLine, message);
    }
    if (nWithNormal > 0 && !keepNormals)
    {
        CString message;
        if (nWithNormal < k)
        {
            message.Format("normal list dropped: %d of %d corners have an index", nWithNormal, k);
        }
        else
        {
            message.Format("normal list dropped: corner %d has index %d (%s)", badNormalCorner + 1,
                           normals[badNormalCorner], Range(m_nNormalLines, "normals").GetString());
        }
        AddProblem(m_nLine, message);
    }
    if (keepTexCoords)
    {
        mesh.AddFaceTexCoords(k, texCoords);
    }
    if (keepNormals)
    {
        mesh.AddFaceNormals(k, normals);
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
        message.Format("%d faces and %d index lists referring to elements that were not read "
                       "were dropped",
                       droppedFaces, droppedLists);
        AddProblem(0, message);
    }
}
