// CString: a byte string in UTF-8 with value semantics, the text type of every layer.
#pragma once

#include "PlatformTypes.h"

#include <string>
#include <string_view>

// Keeps its text in one std::string and presents it through int lengths and positions, with -1 for
// a failed search. Positions count bytes, so a cut can split a multi-byte character. The searching
// and cutting methods clamp positions and counts to the text and leave the object unchanged.
class CString
{
public:
    CString() = default;
    CString(const char* text) : m_text(text ? text : "") {}
    // Unlike the constructor above, this one does not test for null, and length must not be
    // negative: the cast would turn -1 into a huge size.
    CString(const char* text, int length) : m_text(text, static_cast<size_t>(length)) {}
    CString(std::string text) : m_text(std::move(text)) {}
    CString(std::string_view text) : m_text(text) {}

    int GetLength() const { return static_cast<int>(m_text.size()); }
    BOOL IsEmpty() const { return m_text.empty(); }
    void Empty() { m_text.clear(); }
    char GetAt(int i) const { return m_text[static_cast<size_t>(i)]; }
    // The pointer lasts only until this string is changed or destroyed.
    operator LPCTSTR() const { return m_text.c_str(); }
    LPCTSTR GetString() const { return m_text.c_str(); }
    const std::string& str() const { return m_text; }

    int Find(char ch, int start = 0) const;
    int Find(LPCTSTR sub, int start = 0) const;
    int ReverseFind(char ch) const;
    CString Left(int count) const;
    CString Mid(int first) const;
    CString Mid(int first, int count) const;
    CString Right(int count) const;
    // The hidden this is argument 1, so the format is 2 and the checked values start at 3.
    void Format(LPCTSTR format, ...) __attribute__((format(printf, 2, 3)));

    CString& operator=(const char* text)
    {
        m_text = text ? text : "";
        return *this;
    }
    CString& operator+=(const CString& other)
    {
        m_text += other.m_text;
        return *this;
    }
    CString& operator+=(const char* text)
    {
        m_text += text ? text : "";
        return *this;
    }
    CString& operator+=(char ch)
    {
        m_text += ch;
        return *this;
    }
    friend CString operator+(const CString& a, const CString& b)
    {
        return CString(a.m_text + b.m_text);
    }
    friend CString operator+(const CString& a, const char* b)
    {
        return CString(a.m_text + (b ? b : ""));
    }
    friend CString operator+(const char* a, const CString& b)
    {
        return CString((a ? a : "") + b.m_text);
    }
    friend bool operator==(const CString& a, const CString& b) { return a.m_text == b.m_text; }
    friend bool operator==(const CString& a, const char* b) { return a.m_text == (b ? b : ""); }
    // Compares byte values without a locale, so "Z" sorts before "a".
    friend bool operator<(const CString& a, const CString& b) { return a.m_text < b.m_text; }

private:
    std::string m_text;
};
