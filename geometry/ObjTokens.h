// Token scanners of the OBJ reader's general way: the delimiters, the end of a token or
// field, atof and atoi of a token in place (the inline scanners of ObjScan.h where the
// bytes after the token may be read, the exact conversions of ObjNumbers.h otherwise),
// and the two cursors over a line's tokens that the parsing steps share: in place in the
// read buffer, or over ParseLine's token table.
#pragma once

#include "ObjScan.h"

namespace ObjTokens
{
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
inline constexpr CDelimiters g_delimiters;

inline bool IsDelimiter(char c)
{
    return g_delimiters.m_b[static_cast<unsigned char>(c)];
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
float ScanFloatTokenExactly(const char* p, const char** pEnd, bool* pbNumber);
int ScanIntFieldExactly(const char* p, const char** pStop);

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
} // namespace ObjTokens
