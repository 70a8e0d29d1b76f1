#include "CObjReader.h"

#include "CMesh.h"
#include "CObjSource.h"
#include "ObjTokens.h"
#include "StdioFile.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <new>

using ObjChunks::kBufferSize;
using ObjChunks::kFrontPadding;
using ObjChunks::kPadding;
using ObjChunks::ScanChunks;
using ObjChunks::SkipByteOrderMark;
using ObjTokens::IsDelimiter;

CObjReader::CObjReader()
    : m_nFaceLines(0), m_nVertexLines(0), m_nNormalLines(0), m_nTexCoordLines(0), m_nLine(0),
      m_bChangedReported(false), m_nFaceForm(0)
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
    CObjFileSource source(file);
    ReadSource(source);
    return 0;
}

int CObjReader::LoadFromMemory(const char* pData, size_t nSize)
{
    CObjMemorySource source(pData, nSize);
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

void CObjReader::ReportLoneCarriageReturns(const char* begin, const char* end, size_t& nLeft)
{
    // Files whose lines end in bare carriage returns would otherwise read as one line
    // without a word; the start of the file tells them apart from CRLF files. The start
    // may come in several runs of lines when the source gives few bytes at a time.
    const size_t n = std::min(static_cast<size_t>(end - begin), nLeft);
    nLeft -= n;
    const char* limit = begin + n;
    for (const char* p = begin; (p = static_cast<const char*>(std::memchr(p, '\r', limit - p)));
         ++p)
    {
        if (p[1] != '\n')
        {
            AddProblem(0, "carriage returns without line feeds: lines end only at line feeds, "
                          "so what follows a lone carriage return on a line was ignored");
            nLeft = 0;
            return;
        }
    }
}

void CObjReader::ReadSource(CObjSource& source)
{
    NewMesh();
    m_pMesh->MatchFacesWith(m_pFacesToMatch);
    m_nFaceLines = 0;
    m_nVertexLines = 0;
    m_nNormalLines = 0;
    m_nTexCoordLines = 0;
    m_bChangedReported = false;
    m_nFaceForm = 0;
    // Small bytes in memory (the fuzzer's inputs, tests) need no 256 KB buffer: one byte
    // more than the source holds is never filled, so it never grows either.
    const size_t nMax = source.MaxBytes();
    bool outOfMemory = false;
    try
    {
        std::vector<char> buffer(kFrontPadding + (nMax < kBufferSize ? nMax + 1 : kBufferSize) +
                                 kPadding);
        bool first = true;
        size_t carriageReturnsLeft = 64 * 1024;
        if (m_pFacesToMatch)
        {
            // One pass: the counts are the reference's, which the lines must then match
            // exactly (a line beyond them is a problem, one short of them an element
            // count below the counted one).
            m_nFaceLines = m_pFacesToMatch->m_nFaces;
            m_nVertexLines = m_pFacesToMatch->m_nVertices;
            m_nNormalLines = m_pFacesToMatch->m_nNormals;
            m_nTexCoordLines = m_pFacesToMatch->m_nTexCoords;
        }
        else
        {
            ScanChunks(
                source, buffer,
                [this, &first, &carriageReturnsLeft](char* begin, char* end)
                {
                    if (carriageReturnsLeft > 0)
                    {
                        ReportLoneCarriageReturns(begin, end, carriageReturnsLeft);
                    }
                    if (first)
                    {
                        // Only the first line may start with a byte-order mark.
                        first = false;
                        char* newline = static_cast<char*>(std::memchr(begin, '\n', end - begin));
                        SkipByteOrderMark(begin, newline);
                        CountLineInPlace(begin, newline);
                        begin = newline + 1;
                    }
                    CountChunk(begin, end);
                },
                [this, &first, &carriageReturnsLeft](char* begin, char* end)
                {
                    if (carriageReturnsLeft > 0)
                    {
                        ReportLoneCarriageReturns(begin, end, carriageReturnsLeft);
                    }
                    if (first)
                    {
                        SkipByteOrderMark(begin, end);
                    }
                    CountLineInPlace(begin, end);
                },
                [&first, &carriageReturnsLeft]()
                {
                    first = false;
                    carriageReturnsLeft = 0;
                });
            source.Rewind();
        }
        m_pMesh->AllocateForAppending(m_nFaceLines, m_nVertexLines, m_nNormalLines,
                                      m_nTexCoordLines);
        m_nLine = 0;
        // Without the counting pass the lone carriage returns are looked for here, before
        // the parsing puts nulls in the lines.
        if (!m_pFacesToMatch)
        {
            carriageReturnsLeft = 0;
        }
        ScanChunks(
            source, buffer,
            [this, &carriageReturnsLeft](char* begin, char* end)
            {
                if (carriageReturnsLeft > 0)
                {
                    ReportLoneCarriageReturns(begin, end, carriageReturnsLeft);
                }
                ParseChunk(begin, end);
            },
            [this, &carriageReturnsLeft](char* begin, char* end)
            {
                if (carriageReturnsLeft > 0)
                {
                    ReportLoneCarriageReturns(begin, end, carriageReturnsLeft);
                }
                ++m_nLine;
                ParseLineInPlace(begin, end);
            },
            [this]()
            {
                ++m_nLine;
                AddProblem(m_nLine, "line longer than 64 MiB skipped");
            });
    }
    catch (const CFileException& e)
    {
        m_error = e.GetErrorMessage();
    }
    catch (const std::bad_alloc&)
    {
        // Whatever the file's sizes make too big: the mesh's arrays, its index lists, a
        // line's buffer.
        outOfMemory = true;
    }
    if (outOfMemory)
    {
        FailForMemory();
        return;
    }
    m_pMesh->FinishAppending();
    DropDanglingFaces();
    FinishReport();
}

double CObjReader::MeshBytes() const
{
    const CMesh& mesh = *m_pMesh;
    // Index lists: as those read so far, or four corners a face with every kind of list
    // the file has elements for.
    double corners = 4.0;
    double lists = 1.0 + (m_nTexCoordLines > 0 ? 1.0 : 0.0) + (m_nNormalLines > 0 ? 1.0 : 0.0);
    if (mesh.m_nFaces > 0 && !mesh.IsMatchingFaces())
    {
        long long sum = 0;
        for (int f = 0; f < mesh.m_nFaces; ++f)
        {
            sum += mesh.m_faceSizes[f];
        }
        corners = static_cast<double>(sum) / mesh.m_nFaces;
        lists = static_cast<double>(mesh.m_nFaces + mesh.m_nFaceTexCoords + mesh.m_nFaceNormals) /
                mesh.m_nFaces;
    }
    const double elements = static_cast<double>(m_nVertexLines) + m_nNormalLines + m_nTexCoordLines;
    const double perFace =
        3.0 * sizeof(int*) + sizeof(WORD) + corners * lists * static_cast<double>(sizeof(int));
    return elements * static_cast<double>(sizeof(CVector3)) + perFace * m_nFaceLines;
}

void CObjReader::FailForMemory()
{
    const double bytes = MeshBytes();
    delete m_pMesh;
    m_pMesh = nullptr;
    m_bDetached = false;
    m_problems.clear();
    m_nProblems = 0;
    m_bOutOfMemory = true;
    m_error.Format("not enough memory to read %s: %d %s, %d %s need about %s",
                   m_path.IsEmpty() ? "the data" : m_path.GetString(), m_nVertexLines,
                   m_nVertexLines == 1 ? "vertex" : "vertices", m_nFaceLines,
                   m_nFaceLines == 1 ? "face" : "faces", GigabytesText(bytes).GetString());
}

namespace
{
// The counter that the line whose first token starts at p counts in (its end is a
// delimiter, at worst the line feed or null that ends the line), or null.
inline int* KeywordCounter(const char* p, int* pVertices, int* pNormals, int* pTexCoords,
                           int* pFaces)
{
    if (p[0] == 'v')
    {
        if (IsDelimiter(p[1]))
        {
            return pVertices;
        }
        if (IsDelimiter(p[2]))
        {
            return p[1] == 'n' ? pNormals : p[1] == 't' ? pTexCoords : nullptr;
        }
    }
    else if (p[0] == 'f' && IsDelimiter(p[1]))
    {
        return pFaces;
    }
    return nullptr;
}

inline void AddCount(int& counter, int n)
{
    counter = static_cast<int>(std::min<long long>(INT_MAX, static_cast<long long>(counter) + n));
}
} // namespace

void CObjReader::CountLineInPlace(const char* p, const char* end)
{
    while (p < end && IsDelimiter(*p))
    {
        ++p;
    }
    if (p == end)
    {
        return;
    }
    if (int* counter =
            KeywordCounter(p, &m_nVertexLines, &m_nNormalLines, &m_nTexCoordLines, &m_nFaceLines))
    {
        AddCount(*counter, 1);
    }
}

void CObjReader::CountChunk(const char* begin, const char* end)
{
    // Every line of the chunk ends in a line feed. A line is classified by the bytes at
    // its start; only one that starts with a delimiter needs its first token looked for.
    int nVertices = 0;
    int nNormals = 0;
    int nTexCoords = 0;
    int nFaces = 0;
    auto count = [&](const char* p)
    {
        if (int* counter = KeywordCounter(p, &nVertices, &nNormals, &nTexCoords, &nFaces))
        {
            ++*counter;
        }
        else if (IsDelimiter(*p) && *p != '\n')
        {
            const char* newline = static_cast<const char*>(std::memchr(p, '\n', end - p));
            CountLineInPlace(p, newline);
        }
    };
    if (begin < end)
    {
        count(begin);
    }
    for (const char* block = begin; block < end; block += 64)
    {
        std::uint64_t newlines = ObjChunks::NewlineMask64(block);
        if (end - block < 64)
        {
            newlines &= (std::uint64_t(1) << (end - block)) - 1;
        }
        while (newlines)
        {
            const char* p = block + __builtin_ctzll(newlines) + 1;
            newlines &= newlines - 1;
            if (p < end)
            {
                count(p);
            }
        }
    }
    AddCount(m_nVertexLines, nVertices);
    AddCount(m_nNormalLines, nNormals);
    AddCount(m_nTexCoordLines, nTexCoords);
    AddCount(m_nFaceLines, nFaces);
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
