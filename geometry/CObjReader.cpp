#include "CObjReader.h"

#include "CMesh.h"
#include "ObjFastLine.h"
#include "ObjNumbers.h"
#include "ObjScan.h"
#include "StdioFile.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace
{
// Decoded indices of the face being parsed: vertex, texture-coordinate and normal
// indices of k corners at 0, k and 2k. Shared by all readers, which run on one thread.
std::vector<int> g_faceIndices(3 * 256);

constexpr size_t kBufferSize = 256 * 1024;
// No line is held longer than this: a longer one (a disk image or some other large file
// without line feeds named by mistake) is skipped as it streams past, so reading it never
// grows the buffer beyond this size.
constexpr size_t kMaxLineBytes = 64 * 1024 * 1024;
// Room after the last byte of the data: the null after the last line, and what is read
// beyond it (8 bytes by the inline scanners, kReadAhead by the fast paths, 64 from a block
// start before it by the counting pass); and before the first byte, for the fast paths.
constexpr size_t kPadding = 64 + ObjFastLine::kReadAhead;
constexpr size_t kFrontPadding = 2 * ObjFastLine::kReadBehind;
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

// Calls onLines(begin, end) with runs of whole lines, each ending in a line feed (end[-1]
// is the last one), and at the end of the source onLast(begin, end) with the last line if
// it has no line feed, *end being a null. A line longer than the buffer grows it, up to
// kMaxLineBytes; a longer line is passed over and reported by one call of onTooLong(). The
// kFrontPadding bytes before the data and the kPadding bytes after it are readable.
template <typename F, typename G, typename H>
void ScanChunks(CObjSource& source, std::vector<char>& buffer, F&& onLines, G&& onLast,
                H&& onTooLong)
{
    size_t have = 0;
    bool skipping = false;
    for (;;)
    {
        size_t capacity = buffer.size() - kFrontPadding - kPadding;
        if (have == capacity && !skipping)
        {
            if (capacity >= kMaxLineBytes)
            {
                skipping = true;
                have = 0;
            }
            else
            {
                buffer.resize(kFrontPadding + 2 * capacity + kPadding);
                capacity = buffer.size() - kFrontPadding - kPadding;
            }
        }
        char* base = buffer.data() + kFrontPadding;
        size_t got = source.Read(base + have, capacity - have);
        if (skipping)
        {
            if (got == 0)
            {
                onTooLong();
                return;
            }
            char* newline = static_cast<char*>(std::memchr(base, '\n', got));
            if (!newline)
            {
                continue;
            }
            onTooLong();
            skipping = false;
            // What follows the skipped line is handled like freshly read bytes.
            got = static_cast<size_t>(base + got - (newline + 1));
            std::memmove(base, newline + 1, got);
            if (got == 0)
            {
                continue; // the line feed ended the read: not the end of the source
            }
        }
        char* end = base + have + got;
        if (got == 0)
        {
            if (end > base)
            {
                *end = '\0';
                onLast(base, end);
            }
            return;
        }
        // The bytes kept from the last read hold no line feed.
        char* last = static_cast<char*>(memrchr(base + have, '\n', got));
        if (!last)
        {
            have += got;
            continue;
        }
        onLines(base, last + 1);
        have = static_cast<size_t>(end - (last + 1));
        std::memmove(base, last + 1, have);
    }
}

// The line feeds among the 64 bytes from p, as bits.
inline std::uint64_t NewlineMask64(const char* p)
{
#if defined(__SSE2__)
    const __m128i newline = _mm_set1_epi8('\n');
    std::uint64_t mask = 0;
    for (int b = 0; b < 4; ++b)
    {
        __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * b));
        mask |= static_cast<std::uint64_t>(
                    static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(x, newline))))
                << (16 * b);
    }
    return mask;
#else
    std::uint64_t mask = 0;
    for (int i = 0; i < 64; ++i)
    {
        mask |= std::uint64_t(p[i] == '\n') << i;
    }
    return mask;
#endif
}

// A token as it appears in a message: quoted and cut at 32 bytes.
CString Quote(const char* begin, const char* end)
{
    int length = static_cast<int>(end - begin);
    CString quoted("'");
    quoted += length > 32 ? CString(begin, 32) + "..." : CString(begin, length);
    quoted += "'";
    return quoted;
}

inline const char* TokenEnd(const char* p)
{
    while (!IsDelimiter(*p))
    {
        ++p;
    }
    return p;
}

// The exact conversions of a token or field that the inline scanners do not take: rare,
// so kept out of line and away from the hot loop.
__attribute__((noinline)) float ScanFloatTokenExactly(const char* p, const char** pEnd,
                                                      bool* pbNumber)
{
    const char* s = p;
    float value = 0.0f;
    if (ObjFastFloat(p, &s, &value))
    {
        *pbNumber = true;
        *pEnd = TokenEnd(s);
        return value;
    }
    const char* end = TokenEnd(p);
    *pEnd = end;
    std::string token(p, end);
    return ObjParseFloat(token.c_str(), pbNumber);
}

__attribute__((noinline)) int ScanIntFieldExactly(const char* p, const char** pStop)
{
    int value = 0;
    if (ObjFastInt(p, pStop, &value))
    {
        return value;
    }
    std::string field(p, TokenEnd(p));
    const char* stop = field.c_str();
    value = ObjScanInt(field.c_str(), &stop);
    *pStop = p + (stop - field.c_str());
    return value;
}

// atof of the token at p, which ends at the first delimiter (a line ends in a null, a
// delimiter too). *pEnd is the token's end. kPadded: 8 bytes past any byte of the token
// may be read.
template <bool kPadded>
inline __attribute__((always_inline)) float ScanFloatToken(const char* p, const char** pEnd,
                                                           bool* pbNumber)
{
    const char* s = p;
    float value = 0.0f;
    if (kPadded && ObjScan::Float(p, &s, &value))
    {
        *pbNumber = true;
        *pEnd = IsDelimiter(*s) ? s : TokenEnd(s);
        return value;
    }
    return ScanFloatTokenExactly(p, pEnd, pbNumber);
}

// atoi of the text from p to the end of its token; *pStop is where the conversion
// stopped.
template <bool kPadded>
inline __attribute__((always_inline)) int ScanIntField(const char* p, const char** pStop)
{
    int value = 0;
    if (kPadded && ObjScan::Int(p, pStop, &value))
    {
        return value;
    }
    return ScanIntFieldExactly(p, pStop);
}

inline const char* SlashOrEnd(const char* p)
{
    while (*p != '/' && !IsDelimiter(*p))
    {
        ++p;
    }
    return p;
}

// The tokens after the keyword, read in place in the line: Next gives the start of the
// next token, or null at the end of the line; Skip goes on after the token's end.
class CLineCursor
{
public:
    static constexpr bool kPadded = true;
    CLineCursor(const char* p, const char* end) : m_p(p), m_end(end) {}
    const char* Next()
    {
        while (m_p < m_end && IsDelimiter(*m_p))
        {
            ++m_p;
        }
        return m_p < m_end ? m_p : nullptr;
    }
    void Skip(const char* tokenEnd) { m_p = tokenEnd; }

private:
    const char* m_p;
    const char* m_end;
};

// The same over a table of null-terminated tokens.
class CTableCursor
{
public:
    static constexpr bool kPadded = false;
    CTableCursor(char** t, int n) : m_t(t), m_n(n) {}
    const char* Next() { return m_i < m_n ? m_t[m_i] : nullptr; }
    void Skip(const char*) { ++m_i; }

private:
    char** m_t;
    int m_n;
    int m_i = 0;
};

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

void CObjReader::ReportLoneCarriageReturns(const char* begin, const char* end)
{
    // Files whose lines end in bare carriage returns would otherwise read as one line
    // without a word; the start of the file tells them apart from CRLF files.
    const char* limit = begin + std::min<std::ptrdiff_t>(end - begin, 64 * 1024);
    for (const char* p = begin; (p = static_cast<const char*>(std::memchr(p, '\r', limit - p)));
         ++p)
    {
        if (p[1] != '\n')
        {
            AddProblem(0, "carriage returns without line feeds: lines end only at line feeds, "
                          "so what follows a lone carriage return on a line was ignored");
            return;
        }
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
    m_nFaceForm = 0;
    std::vector<char> buffer(kFrontPadding + kBufferSize + kPadding);
    try
    {
        bool first = true;
        ScanChunks(
            source, buffer,
            [this, &first](char* begin, char* end)
            {
                if (first)
                {
                    // Only the first line may start with a byte-order mark.
                    first = false;
                    ReportLoneCarriageReturns(begin, end);
                    char* newline = static_cast<char*>(std::memchr(begin, '\n', end - begin));
                    SkipByteOrderMark(begin, newline);
                    CountLineInPlace(begin, newline);
                    begin = newline + 1;
                }
                CountChunk(begin, end);
            },
            [this, &first](char* begin, char* end)
            {
                if (first)
                {
                    ReportLoneCarriageReturns(begin, end);
                    SkipByteOrderMark(begin, end);
                }
                CountLineInPlace(begin, end);
            },
            [&first]() { first = false; });
        source.Rewind();
        m_pMesh->Allocate(m_nFaceLines, m_nVertexLines, m_nNormalLines, m_nTexCoordLines);
        m_nLine = 0;
        ScanChunks(
            source, buffer, [this](char* begin, char* end) { ParseChunk(begin, end); },
            [this](char* begin, char* end)
            {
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
    DropDanglingFaces();
    FinishReport();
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
        std::uint64_t newlines = NewlineMask64(block);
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
    bool hasTexCoords = form & ObjFastLine::kFormTexCoord;
    bool hasNormals = form & ObjFastLine::kFormNormal;
    // An index out of range gives a problem: the general way reports it.
    bool bad = false;
    for (int i = 0; i < k; ++i)
    {
        bad |= static_cast<unsigned>(lists[0][i]) - 1u >= nV;
        bad |= hasTexCoords && static_cast<unsigned>(lists[1][i]) - 1u >= nT;
        bad |= hasNormals && static_cast<unsigned>(lists[2][i]) - 1u >= nN;
    }
    if (bad)
    {
        return 0;
    }
    m_pMesh->AddFaceWithLists(k, lists[0], hasTexCoords ? lists[1] : nullptr,
                              hasNormals ? lists[2] : nullptr);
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
        float value = ScanFloatToken<TCursor::kPadded>(token, &end, &number);
        cursor.Skip(end);
        if (!number)
        {
            AddProblem(m_nLine, Quote(token, end) + " is not a number; read as 0");
        }
        else if (std::isnan(value))
        {
            // Kept: the bounding box leaves NaN out (its comparisons are false), so only
            // this element is affected, while a 0 would pull the box and move every vertex.
            AddProblem(m_nLine, Quote(token, end) + " reads as NaN; kept as read");
        }
        else if (!std::isfinite(value))
        {
            AddProblem(m_nLine,
                       Quote(token, end) + " is not a finite single-precision number; stored as 0");
            value = 0.0f;
        }
        values[i] = value;
    }
    if (i < nRequired)
    {
        CString message;
        message.Format("%s has %d of %d numbers; the missing ones are 0",
                       kind == 'v'   ? "v"
                       : kind == 'n' ? "vn"
                                     : "vt",
                       i, nWanted);
        AddProblem(m_nLine, message);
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

template <typename TCursor> void CObjReader::ParseFace(TCursor& cursor)
{
    CMesh& mesh = *m_pMesh;
    int k = 0;
    int nWithTexCoord = 0;
    int nWithNormal = 0;
    int badVertexCorner = -1;
    int badTexCorner = -1;
    int badNormalCorner = -1;
    const unsigned nV = static_cast<unsigned>(m_nVertexLines);
    const unsigned nT = static_cast<unsigned>(m_nTexCoordLines);
    const unsigned nN = static_cast<unsigned>(m_nNormalLines);
    // While k is unknown, corner i's vertex, texture-coordinate and normal indices go to
    // scratch[3i], [3i + 1] and [3i + 2]; they are split into lists below.
    int* scratch = g_faceIndices.data();
    size_t scratchSize = g_faceIndices.size();
    for (;;)
    {
        const char* corner = cursor.Next();
        if (!corner || corner[0] == '#')
        {
            break;
        }
        if (3 * static_cast<size_t>(k) + 3 > scratchSize)
        {
            g_faceIndices.resize(2 * scratchSize);
            scratch = g_faceIndices.data();
            scratchSize = g_faceIndices.size();
        }
        int* slot = scratch + 3 * k;
        const char* s = corner;
        // Index 0 is not an OBJ index, negative (relative) indices are not interpreted,
        // and an index must name one of the file's elements.
        int v = ScanIntField<TCursor::kPadded>(corner, &s);
        if (static_cast<unsigned>(v) - 1u >= nV && badVertexCorner < 0)
        {
            badVertexCorner = k;
        }
        slot[0] = v;
        s = SlashOrEnd(s);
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
                int tc = ScanIntField<TCursor::kPadded>(q, &s);
                if (static_cast<unsigned>(tc) - 1u >= nT && badTexCorner < 0)
                {
                    badTexCorner = k;
                }
                slot[1] = tc;
                ++nWithTexCoord;
                s = SlashOrEnd(s);
                second = *s == '/' ? s : nullptr;
            }
            if (second && !IsDelimiter(second[1]))
            {
                int nc = ScanIntField<TCursor::kPadded>(second + 1, &s);
                if (static_cast<unsigned>(nc) - 1u >= nN && badNormalCorner < 0)
                {
                    badNormalCorner = k;
                }
                slot[2] = nc;
                ++nWithNormal;
            }
            else if (second)
            {
                s = second + 1;
            }
        }
        cursor.Skip(TokenEnd(s));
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
    if (badVertexCorner >= 0)
    {
        CString message;
        message.Format("face skipped: corner %d has vertex index %d (%s)", badVertexCorner + 1,
                       scratch[3 * badVertexCorner], Range(m_nVertexLines, "vertices").GetString());
        AddProblem(m_nLine, message);
        return;
    }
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
                           badTexCorner + 1, scratch[3 * badTexCorner + 1],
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
                           scratch[3 * badNormalCorner + 2],
                           Range(m_nNormalLines, "normals").GetString());
        }
        AddProblem(m_nLine, message);
    }
    if (g_faceIndices.size() < 6 * static_cast<size_t>(k))
    {
        g_faceIndices.resize(6 * static_cast<size_t>(k));
        scratch = g_faceIndices.data();
    }
    int* lists = scratch + 3 * k;
    for (int i = 0; i < k; ++i)
    {
        lists[i] = scratch[3 * i];
        lists[k + i] = scratch[3 * i + 1];
        lists[2 * k + i] = scratch[3 * i + 2];
    }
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
        message.Format("%d faces and %d index lists referring to elements that were not read "
                       "were dropped",
                       droppedFaces, droppedLists);
        AddProblem(0, message);
    }
}
