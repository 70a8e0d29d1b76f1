#include "String.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

namespace
{
int ToIndex(size_t pos)
{
    return pos == std::string::npos ? -1 : static_cast<int>(pos);
}
size_t Clamp(int i, size_t size)
{
    return static_cast<size_t>(std::clamp<long>(i, 0, static_cast<long>(size)));
}
} // namespace

int CString::Find(char ch, int start) const
{
    return ToIndex(m_text.find(ch, Clamp(start, m_text.size())));
}

int CString::Find(LPCTSTR sub, int start) const
{
    return ToIndex(m_text.find(sub ? sub : "", Clamp(start, m_text.size())));
}

int CString::ReverseFind(char ch) const
{
    return ToIndex(m_text.rfind(ch));
}

CString CString::Left(int count) const
{
    return CString(m_text.substr(0, Clamp(count, m_text.size())));
}

CString CString::Mid(int first) const
{
    return CString(m_text.substr(Clamp(first, m_text.size())));
}

CString CString::Mid(int first, int count) const
{
    size_t from = Clamp(first, m_text.size());
    return CString(m_text.substr(from, Clamp(count, m_text.size() - from)));
}

CString CString::Right(int count) const
{
    size_t n = Clamp(count, m_text.size());
    return CString(m_text.substr(m_text.size() - n));
}

void CString::Format(LPCTSTR format, ...)
{
    // Most texts fit the stack buffer and are formatted once; a longer one is formatted
    // again into a buffer of its size. An argument may be this string's own text, so the
    // result is assigned only when it is complete.
    char small[256];
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    int needed = std::vsnprintf(small, sizeof small, format, copy);
    va_end(copy);
    if (needed < 0)
    {
        m_text.clear();
    }
    else if (static_cast<size_t>(needed) < sizeof small)
    {
        m_text.assign(small, static_cast<size_t>(needed));
    }
    else
    {
        std::vector<char> buffer(static_cast<size_t>(needed) + 1);
        std::vsnprintf(buffer.data(), buffer.size(), format, args);
        m_text.assign(buffer.data(), static_cast<size_t>(needed));
    }
    va_end(args);
}
