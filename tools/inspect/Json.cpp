#include "Json.h"

#include <cmath>
#include <cstdio>

namespace
{
// Length of the valid UTF-8 sequence at s[i], or 0 when there is none.
size_t Utf8Length(const std::string& s, size_t i)
{
    unsigned char c = static_cast<unsigned char>(s[i]);
    size_t n;
    unsigned min;
    if (c >= 0xC2 && c <= 0xDF)
    {
        n = 2;
        min = 0x80;
    }
    else if (c >= 0xE0 && c <= 0xEF)
    {
        n = 3;
        min = 0x800;
    }
    else if (c >= 0xF0 && c <= 0xF4)
    {
        n = 4;
        min = 0x10000;
    }
    else
    {
        return 0;
    }
    if (i + n > s.size())
    {
        return 0;
    }
    unsigned code = c & (0xFF >> (n + 1));
    for (size_t k = 1; k < n; ++k)
    {
        unsigned char t = static_cast<unsigned char>(s[i + k]);
        if ((t & 0xC0) != 0x80)
        {
            return 0;
        }
        code = (code << 6) | (t & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
    if (code < min || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF)
    {
        return 0;
    }
    return n;
}
} // namespace

std::string JsonString(const std::string& text)
{
    std::string out = "\"";
    for (size_t i = 0; i < text.size();)
    {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c >= 0x80)
        {
            size_t n = Utf8Length(text, i);
            if (n == 0)
            {
                out += "\xEF\xBF\xBD";
                ++i;
            }
            else
            {
                out.append(text, i, n);
                i += n;
            }
            continue;
        }
        switch (c)
        {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (c < 0x20)
            {
                char escape[8];
                std::snprintf(escape, sizeof escape, "\\u%04x", c);
                out += escape;
            }
            else
            {
                out += static_cast<char>(c);
            }
        }
        ++i;
    }
    out += "\"";
    return out;
}

std::string JsonNumber(double value, int digits)
{
    if (!std::isfinite(value))
    {
        return "null";
    }
    char text[64];
    std::snprintf(text, sizeof text, "%.*g", digits, value);
    return text;
}
