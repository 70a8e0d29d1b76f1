// Inline scanners for the reader's hot path: the common decimal shapes of OBJ numbers
// (up to 7 digits before and after the point, no exponent; indices up to 8 digits) read
// eight bytes at a time. Each needs 8 readable bytes after the start of every field it
// looks at (the reader's buffer is padded for that) and returns false for any other
// shape, which then goes to ObjFastFloat/ObjFastInt and, past those, to the C library.
// A true result is exactly what atof (narrowed) or atoi would give.
#pragma once

#include <cstdint>
#include <cstring>

namespace ObjScan
{
inline std::uint64_t Load8(const char* p)
{
    std::uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}

// How many of the 8 bytes, from the first, are decimal digits (little-endian load).
inline int LeadingDigits(std::uint64_t v)
{
    std::uint64_t high = v & 0xF0F0F0F0F0F0F0F0ull;
    std::uint64_t high6 = (v + 0x0606060606060606ull) & 0xF0F0F0F0F0F0F0F0ull;
    // A byte is zero here exactly when it is a digit; a carry out of a byte of 0xFA or
    // more only reaches bytes after a non-digit, which are not counted.
    std::uint64_t nonDigits = (high ^ 0x3030303030303030ull) | (high6 ^ 0x3030303030303030ull);
    return nonDigits ? __builtin_ctzll(nonDigits) / 8 : 8;
}

// The value of the first n (1 to 8) digits of v.
inline std::uint32_t DigitsValue(std::uint64_t v, int n)
{
    v -= 0x3030303030303030ull;
    v <<= 8 * (8 - n);
    v = v * 10 + (v >> 8);
    v = (((v & 0x000000FF000000FFull) * (100 + (1000000ull << 32))) +
         (((v >> 16) & 0x000000FF000000FFull) * (1 + (10000ull << 32)))) >>
        32;
    return static_cast<std::uint32_t>(v);
}

// An index: optional sign, 1 to 7 digits.
inline bool Int(const char* p, const char** pEnd, int* pValue)
{
    bool negative = *p == '-';
    const char* s = p + (negative || *p == '+');
    int n = LeadingDigits(Load8(s));
    if (n == 0 || n == 8)
    {
        return false;
    }
    std::int32_t value = static_cast<std::int32_t>(DigitsValue(Load8(s), n));
    *pValue = negative ? -value : value;
    *pEnd = s + n;
    return true;
}

// A coordinate: optional sign, up to 7 digits, optionally "." and up to 7 digits, at
// least one digit, no exponent, not hexadecimal.
inline bool Float(const char* p, const char** pEnd, float* pValue)
{
    static constexpr double kPow10[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7};
    bool negative = *p == '-';
    const char* s = p + (negative || *p == '+');
    std::uint64_t word = Load8(s);
    int nWhole = LeadingDigits(word);
    if (nWhole == 8)
    {
        return false;
    }
    std::uint64_t m = nWhole ? DigitsValue(word, nWhole) : 0;
    s += nWhole;
    int nFraction = 0;
    if (*s == '.')
    {
        ++s;
        word = Load8(s);
        nFraction = LeadingDigits(word);
        if (nFraction == 8)
        {
            return false;
        }
        if (nFraction)
        {
            m = m * static_cast<std::uint64_t>(kPow10[nFraction]) + DigitsValue(word, nFraction);
        }
        s += nFraction;
    }
    if (nWhole + nFraction == 0 || *s == 'e' || *s == 'E' ||
        (nWhole == 1 && nFraction == 0 && (*s == 'x' || *s == 'X') && s[-1] == '0'))
    {
        return false;
    }
    // m < 10^14 < 2^53 and 10^nFraction are exact, so m / 10^nFraction is one correctly
    // rounded IEEE operation, as strtod rounds. A product with the nearest double to
    // 10^-nFraction is within 3 units in the last place of it and, unless it lies next
    // to a point halfway between two floats, narrows to the same float; near one, divide.
    static constexpr double kInverse10[] = {1e0, 1e-1, 1e-2, 1e-3, 1e-4, 1e-5, 1e-6, 1e-7};
    double d = static_cast<double>(m) * kInverse10[nFraction];
    std::uint64_t bits;
    std::memcpy(&bits, &d, sizeof bits);
    std::uint32_t low = static_cast<std::uint32_t>(bits & 0x1FFFFFFFu);
    if (low - (0x10000000u - 4u) <= 8u)
    {
        d = static_cast<double>(m) / kPow10[nFraction];
    }
    *pValue = static_cast<float>(negative ? -d : d);
    *pEnd = s;
    return true;
}
} // namespace ObjScan
