#include "Json.h"

#include <charconv>
#include <cmath>

CJsonValue JsonText(const std::string& bytes)
{
    return CJsonValue::Text(CString(bytes));
}

CJsonValue JsonCount(long long value)
{
    return CJsonValue::Number(static_cast<double>(value));
}

CJsonValue JsonFloat(float value)
{
    if (!std::isfinite(value))
    {
        return CJsonValue();
    }
    // Written as a double, a float shows the digits of its binary expansion (0.1f as
    // 0.10000000149011612); the float's own shortest form, read as a double, does not.
    char text[32];
    char* end = std::to_chars(text, text + sizeof text, value).ptr;
    double shortest = 0.0;
    std::from_chars(text, end, shortest);
    return CJsonValue::Number(shortest);
}
