// Fast paths for the line shapes that make up nearly all of an OBJ head: "v x y z",
// "vn x y z" and "vt u v" with plain decimals, and "f" lines whose corners all have one
// form with indices of up to 8 digits, tokens separated by single spaces.
//
// A line is not walked byte after byte. Its bytes are classified 16 at a time with SSE2
// into bit masks (bit i for byte i), the ends of its tokens and fields are taken from the
// masks one bit at a time, and the digits of each number are turned into an integer with
// a few multiplications, independently of the numbers before it, so that the processor
// overlaps them. The character checks are made once for the whole line.
//
// Both functions may read 8 bytes before p and up to kReadAhead bytes beyond the line feed
// that ends the line (the caller pads its buffer on both sides). They return the offset of
// that line feed, or 0 when the line has any other shape: tabs, several spaces in a row,
// exponents, "+" signs, integers among the coordinates, numbers with more than 8 digits
// before or 7 after the point, a sign on an index, a line too long for the masks, fewer
// numbers than wanted, ... The caller then reads the line the general way. A non-zero
// result means the values are exactly those of the general way (atof narrowed to float,
// atoi) and the line gives no problem of its own.
#pragma once

#include "ObjScan.h"

#include <cstdint>

// VELMORA_OBJ_NO_FAST_LINES builds the reader without them, for comparing the two ways.
#if defined(__SSE2__) && !defined(VELMORA_OBJ_NO_FAST_LINES)
#include <emmintrin.h>
#define VELMORA_OBJ_FAST_LINES 1
#else
#define VELMORA_OBJ_FAST_LINES 0
#endif

namespace ObjFastLine
{
constexpr int kReadAhead = 16;
constexpr int kReadBehind = 8;
} // namespace ObjFastLine

#if VELMORA_OBJ_FAST_LINES
namespace ObjFastLine
{
constexpr int kMaxCorners = 64;

// Bits 0 to n - 1; n < 64.
inline std::uint64_t Below(int n)
{
    return (std::uint64_t(1) << n) - 1;
}

// keep[w][f]: 0xFF at the digits of a number of w whole and f fraction digits loaded as 16
// bytes with its point at byte 8.
struct CKeepTable
{
    alignas(16) unsigned char m_b[9][8][16];
    constexpr CKeepTable() : m_b()
    {
        for (int w = 0; w < 9; ++w)
        {
            for (int f = 0; f < 8; ++f)
            {
                for (int i = 0; i < 16; ++i)
                {
                    bool digit = (i < 8 && i >= 8 - w) || (i > 8 && i <= 8 + f);
                    m_b[w][f][i] = digit ? 0xFF : 0;
                }
            }
        }
    }
};
inline constexpr CKeepTable g_keep;

// tail[n]: the last n of 8 bytes (little-endian), n from 1 to 8; none for the other n
// below 16, which are field lengths of a line that is declined.
struct CTailTable
{
    std::uint64_t m_n[16];
    constexpr CTailTable() : m_n()
    {
        for (int n = 1; n <= 8; ++n)
        {
            m_n[n] = ~std::uint64_t(0) << (8 * (8 - n));
        }
    }
};
inline constexpr CTailTable g_tail;

// Digits 0 to 9 in 16 bytes, 0 where there is none: the two 8-digit numbers of bytes 0-7
// and 8-15, the lower address the more significant digit.
inline void Digits16(__m128i x, std::uint64_t* pLow, std::uint64_t* pHigh)
{
    __m128i even = _mm_and_si128(x, _mm_set1_epi16(0x00FF));
    __m128i odd = _mm_srli_epi16(x, 8);
    __m128i pairs = _mm_add_epi16(_mm_mullo_epi16(even, _mm_set1_epi16(10)), odd);
    __m128i quads = _mm_madd_epi16(pairs, _mm_set1_epi32(0x00010064)); // 100 * even + odd
    __m128i eights =
        _mm_add_epi64(_mm_mul_epu32(quads, _mm_set1_epi64x(10000)), _mm_srli_epi64(quads, 32));
    *pLow = static_cast<std::uint64_t>(_mm_cvtsi128_si64(eights));
    *pHigh = static_cast<std::uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(eights, eights)));
}

// The same for up to 8 digits ending at the highest byte of w, bytes before them 0.
inline std::uint64_t Digits8(std::uint64_t w)
{
    w = w * 10 + (w >> 8);
    return (((w & 0x000000FF000000FFull) * (100 + (1000000ull << 32))) +
            (((w >> 16) & 0x000000FF000000FFull) * (1 + (10000ull << 32)))) >>
           32;
}

struct CMasks
{
    std::uint64_t m_separators[2] = {0, 0};
    std::uint64_t m_points = 0;
    std::uint64_t m_minus = 0;
    std::uint64_t m_other[2] = {0, 0};
};

// Classifies 16-byte blocks from p until one holds a byte of no expected class (the line
// feed at the latest), at most kBlocks. Separators are spaces, and for corners "/" too;
// other is every byte that is neither a separator nor a digit, nor for numbers "." or "-".
// The bits in ignore (of block 0, the keyword) are not other.
template <bool kNumbers, int kBlocks>
inline void Classify(const char* p, unsigned ignore, CMasks& c)
{
    for (int b = 0; b < kBlocks; ++b)
    {
        __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * b));
        // A digit is a byte whose distance above '0' (wrapping) is at most 9.
        __m128i offset = _mm_sub_epi8(x, _mm_set1_epi8('0'));
        __m128i digit = _mm_cmpeq_epi8(_mm_min_epu8(offset, _mm_set1_epi8(9)), offset);
        __m128i blank = _mm_cmpeq_epi8(x, _mm_set1_epi8(' '));
        __m128i mark = _mm_cmpeq_epi8(x, _mm_set1_epi8(kNumbers ? '.' : '/'));
        __m128i known = _mm_or_si128(_mm_or_si128(digit, blank), mark);
        unsigned separators;
        unsigned minus = 0;
        if (kNumbers)
        {
            __m128i sign = _mm_cmpeq_epi8(x, _mm_set1_epi8('-'));
            known = _mm_or_si128(known, sign);
            minus = static_cast<unsigned>(_mm_movemask_epi8(sign));
            separators = static_cast<unsigned>(_mm_movemask_epi8(blank));
        }
        else
        {
            separators = static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(blank, mark)));
        }
        unsigned other = ~static_cast<unsigned>(_mm_movemask_epi8(known)) & 0xFFFF;
        if (b == 0)
        {
            other &= ~ignore;
        }
        int shift = 16 * (b & 3);
        c.m_separators[b >> 2] |= std::uint64_t(separators) << shift;
        c.m_other[b >> 2] |= std::uint64_t(other) << shift;
        if (kNumbers)
        {
            c.m_points |= std::uint64_t(static_cast<unsigned>(_mm_movemask_epi8(mark))) << shift;
            c.m_minus |= std::uint64_t(minus) << shift;
        }
        if (other)
        {
            return;
        }
    }
}

// The line at p is a keyword of nKeyword bytes, a space, then numbers: reads the first
// nValues of them (further tokens of the same characters are ignored, as the general way
// ignores them).
template <int nKeyword, int nValues> inline int Floats(const char* p, float* values)
{
    CMasks c;
    Classify<true, 4>(p, nKeyword == 1 ? 0x1u : 0x3u, c);
    if (!c.m_other[0])
    {
        return 0;
    }
    // The first byte of no expected class must be the line feed, or a carriage return
    // right before it.
    int end = __builtin_ctzll(c.m_other[0]);
    int lineEnd = end + (p[end] == '\r');
    if (p[lineEnd] != '\n' || lineEnd > 62)
    {
        return 0;
    }
    std::uint64_t line = Below(end);
    std::uint64_t separators = (c.m_separators[0] & line) | (std::uint64_t(1) << end);
    // Single spaces only, none before the end; a "-" only right after a space.
    if ((separators & (separators >> 1)) | (c.m_minus & line & ~(separators << 1)))
    {
        return 0;
    }
    separators &= ~Below(nKeyword + 1);
    std::uint64_t points = c.m_points & line;
    // Bit 63 ends the pops of a line with fewer tokens or points than wanted.
    constexpr std::uint64_t kStop = std::uint64_t(1) << 63;
    std::uint64_t minus = c.m_minus;
    int start = nKeyword + 1;
    int tokenEnd = start;
    bool bad = false;
    for (int i = 0; i < nValues; ++i)
    {
        tokenEnd = __builtin_ctzll(separators | kStop);
        separators &= separators - 1;
        int point = __builtin_ctzll(points | kStop);
        points &= points - 1;
        bool negative = (minus >> (start & 63)) & 1;
        // Every token must hold one point with digits on both sides (a second point in
        // a token shows as the point of the next one, before that one's start).
        unsigned nWhole = static_cast<unsigned>(point - start - negative);
        unsigned nFraction = static_cast<unsigned>(tokenEnd - point - 1);
        // A token ending beyond the line (at bit 63: too few tokens) is found after the
        // loop, as the last one ends there too.
        bool wrong = (nWhole - 1 > 7) | (nFraction - 1 > 6);
        bad |= wrong;
        // A wrong token's point may lie anywhere up to bit 63: load the line's start.
        int at = wrong ? 8 : point;
        __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at - 8));
        __m128i keep = _mm_load_si128(reinterpret_cast<const __m128i*>(
            g_keep.m_b[wrong ? 0 : nWhole][wrong ? 0 : nFraction]));
        x = _mm_and_si128(_mm_sub_epi8(x, _mm_set1_epi8('0')), keep);
        std::uint64_t whole = 0;
        std::uint64_t fraction = 0;
        Digits16(x, &whole, &fraction);
        // fraction holds the fraction's digits padded with zeros to 7, so the mantissa
        // whole * 10^7 + fraction (below 10^15 < 2^53) over 10^7 is the number itself,
        // and one correctly rounded division gives the double strtod gives; narrowing it
        // is what atof's caller does.
        double d =
            static_cast<double>(static_cast<std::int64_t>(whole * 10000000 + fraction)) / 1e7;
        values[i] = static_cast<float>(negative ? -d : d);
        start = tokenEnd + 1;
    }
    // Too few tokens, or a second point in the last token read.
    bad |= (tokenEnd > end) | ((points & Below(tokenEnd)) != 0);
    return bad ? 0 : lineEnd;
}

// Corner forms, as bits: 1 texture-coordinate index, 2 normal index.
enum
{
    kFormVertex = 0,
    kFormTexCoord = 1,
    kFormNormal = 2,
};

// The separators of a line of up to 128 bytes, taken from the lowest.
class CSeparators
{
public:
    CSeparators(std::uint64_t low, std::uint64_t high) : m_low(low), m_high(high) {}
    int Pop()
    {
        if (!m_low)
        {
            m_low = m_high;
            m_high = 0;
            m_base += 64;
        }
        int at = m_base + __builtin_ctzll(m_low);
        m_low &= m_low - 1;
        return at;
    }

private:
    std::uint64_t m_low;
    std::uint64_t m_high;
    int m_base = 0;
};

// The index in the len bytes before p + at, digits when len is 1 to 8 (a field holds no
// separator, and the line nothing but digits and separators); sets *pBad otherwise.
inline int Index(const char* p, int at, int len, bool* pBad)
{
    unsigned n = static_cast<unsigned>(len);
    *pBad |= n - 1 > 7;
    // An exclusive or, not a subtraction: no borrow from the bytes before the field.
    std::uint64_t w = (ObjScan::Load8(p + at - 8) ^ 0x3030303030303030ull) & g_tail.m_n[n & 15];
    return static_cast<int>(Digits8(w));
}

template <int kForm> inline int CornersOf(const char* p, int* v, int* t, int* n, int* pnCorners)
{
    CMasks c;
    Classify<false, 8>(p, 0x1u, c);
    int end = 0;
    if (c.m_other[0])
    {
        end = __builtin_ctzll(c.m_other[0]);
    }
    else if (c.m_other[1])
    {
        end = 64 + __builtin_ctzll(c.m_other[1]);
    }
    else
    {
        return 0;
    }
    int lineEnd = end + (p[end] == '\r');
    if (p[lineEnd] != '\n' || end > 125)
    {
        return 0;
    }
    // The end of the line is the last separator. A malformed line may take two pops more
    // within its last corner: the two bits after the end keep them close to it.
    std::uint64_t low = c.m_separators[0] & ~std::uint64_t(0x3);
    std::uint64_t high = 0;
    if (end < 64)
    {
        low &= Below(end);
        high = 0;
    }
    else
    {
        high = c.m_separators[1] & Below(end - 64);
    }
    if (end < 64)
    {
        low |= std::uint64_t(7) << end;
        high |= end > 61 ? std::uint64_t(7) >> (64 - end) : 0;
    }
    else
    {
        high |= std::uint64_t(7) << (end - 64);
    }
    CSeparators separators(low, high);
    int k = 0;
    bool bad = false;
    int start = 2;
    int at = 0;
    for (;;)
    {
        if (k == kMaxCorners)
        {
            return 0;
        }
        // A corner's fields end at "/" (twice in a row in the form a//c) and its last
        // one at a space or the end of the line.
        at = separators.Pop();
        if (kForm == (kFormTexCoord | kFormNormal))
        {
            // a and b of a/b/c side by side in one register.
            int second = separators.Pop();
            unsigned na = static_cast<unsigned>(at - start);
            unsigned nb = static_cast<unsigned>(second - at - 1);
            bad |= (na - 1 > 7) | (nb - 1 > 7) | (p[at] != '/');
            __m128i x = _mm_unpacklo_epi64(
                _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + at - 8)),
                _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + second - 8)));
            __m128i keep = _mm_unpacklo_epi64(
                _mm_loadl_epi64(reinterpret_cast<const __m128i*>(&g_tail.m_n[na & 15])),
                _mm_loadl_epi64(reinterpret_cast<const __m128i*>(&g_tail.m_n[nb & 15])));
            std::uint64_t a = 0;
            std::uint64_t b = 0;
            Digits16(_mm_and_si128(_mm_xor_si128(x, _mm_set1_epi8('0')), keep), &a, &b);
            v[k] = static_cast<int>(a);
            t[k] = static_cast<int>(b);
            at = second;
        }
        else
        {
            v[k] = Index(p, at, at - start, &bad);
        }
        if ((kForm & kFormTexCoord) && kForm != (kFormTexCoord | kFormNormal))
        {
            bad |= p[at] != '/';
            start = at + 1;
            at = separators.Pop();
            t[k] = Index(p, at, at - start, &bad);
        }
        if (kForm & kFormNormal)
        {
            bad |= p[at] != '/';
            start = at + 1;
            if (!(kForm & kFormTexCoord))
            {
                // The second "/" of a//c right after the first: a space there ends the
                // corner "a/", and the next corner is no normal index.
                bad |= (separators.Pop() != start) | (p[start] != '/');
                ++start;
            }
            at = separators.Pop();
            n[k] = Index(p, at, at - start, &bad);
        }
        ++k;
        bad |= p[at] == '/';
        if (at >= end)
        {
            break;
        }
        start = at + 1;
    }
    if (bad || at != end)
    {
        return 0;
    }
    *pnCorners = k;
    return lineEnd;
}

inline int CornersOfForm(int form, const char* p, int* v, int* t, int* n, int* pnCorners)
{
    switch (form)
    {
    case kFormVertex:
        return CornersOf<kFormVertex>(p, v, t, n, pnCorners);
    case kFormTexCoord:
        return CornersOf<kFormTexCoord>(p, v, t, n, pnCorners);
    case kFormNormal:
        return CornersOf<kFormNormal>(p, v, t, n, pnCorners);
    default:
        return CornersOf<kFormTexCoord | kFormNormal>(p, v, t, n, pnCorners);
    }
}

// The line at p is "f", a space, then k >= 1 corners of one form: the k vertex,
// texture-coordinate and normal indices go to v, t and n (each of kMaxCorners), and
// *pnCorners tells k. *pForm is the form to try first (the faces of a file nearly always
// share one), and the form of the line when it is read. Indices are not checked against
// any count.
inline int Corners(const char* p, int* v, int* t, int* n, int* pnCorners, int* pForm)
{
    if (int length = CornersOfForm(*pForm, p, v, t, n, pnCorners))
    {
        return length;
    }
    // The form of the first corner, from what follows its first and second fields; a
    // corner of another form fails in CornersOf.
    const char* q = p + 2;
    q += ObjScan::LeadingDigits(ObjScan::Load8(q));
    int form = kFormVertex;
    if (*q == '/')
    {
        if (q[1] == '/')
        {
            form = kFormNormal;
        }
        else
        {
            q += 1 + ObjScan::LeadingDigits(ObjScan::Load8(q + 1));
            form = *q == '/' ? kFormTexCoord | kFormNormal : kFormTexCoord;
        }
    }
    if (form == *pForm)
    {
        return 0;
    }
    *pForm = form;
    return CornersOfForm(form, p, v, t, n, pnCorners);
}
} // namespace ObjFastLine
#endif
