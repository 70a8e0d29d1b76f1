/*
 * Converts decimal text to float or int, first by plain arithmetic and, when that refuses the
 * input, through strtod_l or strtol_l in a fixed C locale. The Scan functions make that choice and
 * report where the conversion stopped; the Parse functions compare this stop with the start of the
 * text to tell whether anything was read. The fallback sets the end afresh, so what a refused
 * attempt left there does not matter.
 */
#include "ObjNumbers.h"

#include <cstdint>
#include <cstdlib>
#include <locale.h>

namespace
{
locale_t CLocale()
{
    static locale_t s_c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return s_c;
}

inline bool IsDigit(char c)
{
    // A character below '0' wraps to a large unsigned value, '/' to 255, so one comparison checks
    // both bounds.
    return static_cast<unsigned char>(c - '0') < 10;
}

constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                             1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr std::uint64_t kExactMantissa = std::uint64_t(1) << 53;
} // namespace

// The digits on both sides of the point form one integer m, and exp10 holds the scale: "-12.50e1"
// gives m = 1250 and exp10 = -2 + 1, so 1250 / 10 is negated to -125.
bool ObjFastFloat(const char* text, const char** pEnd, float* pValue)
{
    // A decimal mantissa below 2^53 scaled by at most 10^22 is one correctly rounded
    // IEEE operation, which is what strtod returns; narrowing it then matches atof.
    const char* s = text;
    bool negative = *s == '-';
    if (negative || *s == '+')
    {
        ++s;
    }
    const char* digitsStart = s;
    while (*s == '0')
    {
        ++s;
    }
    // Exactly one zero must precede the x; "00x" reads as 0 and stops at the x.
    if ((*s == 'x' || *s == 'X') && s == digitsStart + 1)
    {
        return false; // "0x": hexadecimal
    }
    std::uint64_t m = 0;
    const char* significant = s;
    while (IsDigit(*s))
    {
        m = m * 10 + static_cast<unsigned>(*s - '0');
        ++s;
    }
    long digits = s - significant;
    bool any = s != digitsStart;
    int exp10 = 0;
    if (*s == '.')
    {
        const char* fraction = ++s;
        // Zeros here are not significant digits but still lower exp10: "0.00012" has digits = 2
        // and exp10 = -5.
        if (m == 0)
        {
            while (*s == '0')
            {
                ++s;
            }
        }
        const char* fractionDigits = s;
        while (IsDigit(*s))
        {
            m = m * 10 + static_cast<unsigned>(*s - '0');
            ++s;
        }
        digits += s - fractionDigits;
        exp10 = -static_cast<int>(s - fraction);
        any = any || s != fraction;
    }
    // Up to 19 digits stay below 2^64, so m cannot have wrapped unless this rejects it.
    if (!any || digits > 19)
    {
        return false;
    }
    if (*s == 'e' || *s == 'E')
    {
        const char* e = s + 1;
        bool eNegative = *e == '-';
        if (eNegative || *e == '+')
        {
            ++e;
        }
        if (IsDigit(*e))
        {
            int value = 0;
            while (IsDigit(*e))
            {
                // The cap keeps value below 1000000, so a long exponent cannot overflow while its
                // digits are still consumed.
                if (value < 100000)
                {
                    value = value * 10 + (*e - '0');
                }
                ++e;
            }
            exp10 += eNegative ? -value : value;
            s = e;
        }
    }
    *pEnd = s;
    if (m == 0)
    {
        *pValue = negative ? -0.0f : 0.0f;
        return true;
    }
    if (m >= kExactMantissa || exp10 < -22 || exp10 > 22)
    {
        return false;
    }
    double d = static_cast<double>(m);
    // Negative powers of ten are not exact doubles, hence the division by an exact positive power.
    d = exp10 < 0 ? d / kPow10[-exp10] : d * kPow10[exp10];
    *pValue = static_cast<float>(negative ? -d : d);
    return true;
}

bool ObjFastInt(const char* text, const char** pEnd, int* pValue)
{
    const char* s = text;
    bool negative = *s == '-';
    if (negative || *s == '+')
    {
        ++s;
    }
    if (!IsDigit(*s))
    {
        // strtol skips leading white space, and a token may still hold "\v" or "\f".
        if (s == text && (*s == '\v' || *s == '\f'))
        {
            return false;
        }
        *pEnd = text;
        *pValue = 0;
        return true;
    }
    const char* digits = s;
    std::int64_t value = 0;
    while (IsDigit(*s))
    {
        // Eighteen digits fit std::int64_t; leading zeros count toward this limit too.
        if (s - digits == 18)
        {
            return false;
        }
        value = value * 10 + (*s - '0');
        ++s;
    }
    *pEnd = s;
    // atoi is (int)strtol: a value beyond int keeps its low 32 bits.
    *pValue = static_cast<int>(static_cast<std::uint32_t>(negative ? -value : value));
    return true;
}

float ObjScanFloat(const char* text, const char** pEnd)
{
    float value = 0.0f;
    if (ObjFastFloat(text, pEnd, &value))
    {
        return value;
    }
    char* end = nullptr;
    double d = strtod_l(text, &end, CLocale());
    *pEnd = end;
    return static_cast<float>(d);
}

int ObjScanInt(const char* text, const char** pEnd)
{
    int value = 0;
    if (ObjFastInt(text, pEnd, &value))
    {
        return value;
    }
    char* end = nullptr;
    long l = strtol_l(text, &end, 10, CLocale());
    *pEnd = end;
    // Where long has 64 bits, a number too large for it is clamped to LONG_MAX, whose low 32 bits
    // give -1.
    return static_cast<int>(l);
}

float ObjParseFloat(const char* text, bool* pbNumber)
{
    const char* end = text;
    float f = ObjScanFloat(text, &end);
    if (pbNumber)
    {
        *pbNumber = end != text;
    }
    return f;
}

int ObjParseInt(const char* text, bool* pbNumber)
{
    const char* end = text;
    int i = ObjScanInt(text, &end);
    if (pbNumber)
    {
        *pbNumber = end != text;
    }
    return i;
}
