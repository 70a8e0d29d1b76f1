// The bytes the OBJ reader reads, and the scanner that streams them through one buffer.
//
// CObjSource gives the bytes of a file in order, then again from the start for the second
// pass; CObjFileSource reads an open file, CObjMemorySource bytes in memory. ScanChunks
// hands a source over as runs of whole lines, with readable padding on both sides of the
// data for the inline scanners (ObjScan.h) and the fast paths (ObjFastLine.h), which read
// a few bytes before and beyond a line.
#pragma once

#include "ObjFastLine.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

class CStdioFile;

// Bytes for the reader: read in order, then once more from the start for the second
// pass. Read may throw CFileException, which the reader reports in m_error.
class CObjSource
{
public:
    virtual ~CObjSource() = default;
    // Copies up to nCount bytes into pBuffer and returns how many; 0 at the end.
    virtual size_t Read(char* pBuffer, size_t nCount) = 0;
    virtual void Rewind() = 0;
    // The most bytes one pass can give, or SIZE_MAX when that is not known: the reader
    // needs no buffer larger than this.
    virtual size_t MaxBytes() const { return SIZE_MAX; }
};

class CObjFileSource : public CObjSource
{
public:
    explicit CObjFileSource(CStdioFile& file) : m_file(file) {}
    size_t Read(char* pBuffer, size_t nCount) override;
    void Rewind() override;

private:
    CStdioFile& m_file;
};

class CObjMemorySource : public CObjSource
{
public:
    CObjMemorySource(const char* pData, size_t nSize) : m_pData(pData), m_nSize(nSize) {}
    size_t Read(char* pBuffer, size_t nCount) override;
    void Rewind() override { m_nPos = 0; }
    size_t MaxBytes() const override { return m_nSize; }

private:
    const char* m_pData;
    size_t m_nSize;
    size_t m_nPos = 0;
};

namespace ObjChunks
{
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
} // namespace ObjChunks
