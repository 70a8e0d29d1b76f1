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
    return static_cast<unsigned char>(c - '0') < 10;
}

constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                             1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr std::uint64_t kExactMantissa = std::uint64_t(1) << 53;

float SlowFloat(const char* text, const char** pEnd)
{
    char* end = nullptr;
    double d = strtod_l(text, &end, CLocale());
    *pEnd = end;
    return static_cast<float>(d);
}

int SlowInt(const char* text, const char** pEnd)
{
    char* end = nullptr;
    long l = strtol_l(text, &end, 10, CLocale());
    *pEnd = end;
    // atoi is (int)strtol: an out-of-range long keeps its low 32 bits.
    return static_cast<int>(l);
}
} // namespace

float ObjScanFloat(const char* text, const char** pEnd)
{
    // A decimal mantissa below 2^53 scaled by at most 10^22 is one correctly rounded
    // IEEE operation, which is what strtod returns; narrowing it then matches atof.
    const char* s = text;
    bool negative = false;
    if (*s == '-' || *s == '+')
    {
        negative = *s == '-';
        ++s;
    }
    if (s[0] == '0' && (s[1] == 'x' || s[1] == 'X'))
    {
        return SlowFloat(text, pEnd);
    }
    std::uint64_t m = 0;
    int digits = 0;
    int exp10 = 0;
    bool any = false;
    while (IsDigit(*s))
    {
        any = true;
        if (m != 0 || *s != '0')
        {
            if (++digits > 19)
            {
                return SlowFloat(text, pEnd);
            }
            m = m * 10 + static_cast<unsigned>(*s - '0');
        }
        ++s;
    }
    if (*s == '.')
    {
        ++s;
        while (IsDigit(*s))
        {
            any = true;
            if (m != 0 || *s != '0')
            {
                if (++digits > 19)
                {
                    return SlowFloat(text, pEnd);
                }
                m = m * 10 + static_cast<unsigned>(*s - '0');
            }
            --exp10;
            ++s;
        }
    }
    if (!any)
    {
        return SlowFloat(text, pEnd);
    }
    if (*s == 'e' || *s == 'E')
    {
        const char* e = s + 1;
        bool eNegative = false;
        if (*e == '-' || *e == '+')
        {
            eNegative = *e == '-';
            ++e;
        }
        if (IsDigit(*e))
        {
            int value = 0;
            while (IsDigit(*e))
            {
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
        return negative ? -0.0f : 0.0f;
    }
    if (m >= kExactMantissa || exp10 < -22 || exp10 > 22)
    {
        return SlowFloat(text, pEnd);
    }
    double d = static_cast<double>(m);
    d = exp10 < 0 ? d / kPow10[-exp10] : d * kPow10[exp10];
    return static_cast<float>(negative ? -d : d);
}

int ObjScanInt(const char* text, const char** pEnd)
{
    const char* s = text;
    bool negative = false;
    if (*s == '-' || *s == '+')
    {
        negative = *s == '-';
        ++s;
    }
    if (!IsDigit(*s))
    {
        if (s == text && *s != '\0')
        {
            // Only the C library knows every character strtol skips as white space.
            return SlowInt(text, pEnd);
        }
        *pEnd = text;
        return 0;
    }
    std::int64_t value = 0;
    int digits = 0;
    while (IsDigit(*s))
    {
        if (++digits > 18)
        {
            return SlowInt(text, pEnd);
        }
        value = value * 10 + (*s - '0');
        ++s;
    }
    *pEnd = s;
    return static_cast<int>(negative ? -value : value);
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
