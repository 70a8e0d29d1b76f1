/*
 * Converts the tokens and fields that the inline scanners do not take: first in place with the
 * fast functions, then, if those refuse, from a null-terminated copy.
 */
#include "ObjTokens.h"

#include "ObjNumbers.h"

#include <string>

namespace ObjTokens
{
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
    // stop points into the copy, so its offset there is what carries over to p.
    value = ObjScanInt(field.c_str(), &stop);
    *pStop = p + (stop - field.c_str());
    return value;
}
} // namespace ObjTokens
