// CJsonValue: a JSON value (null, true or false, a number, a text, an array or an object
// whose members keep the order they were set in), and the two operations on JSON text:
//
//   CJsonValue doc;
//   CJsonError error;
//   if (!JsonParse(bytes, doc, error)) ... error.m_message, error.m_nOffset
//   std::string text = JsonWrite(doc);
//   std::string line = JsonWrite(doc, jsonOneLine);
//
// Both are done by Qt's JSON classes. JsonParse accepts one object or array (the whole
// input, nothing after it); texts must be UTF-8. JsonWrite indents by four spaces, one
// element or member a line, members sorted by name: the same value always gives the
// same bytes. With jsonOneLine it writes the value on one line without blanks, objects'
// members in the order they were set in (a report line whose order a reader sees), and
// any value, not only an object or array; texts and names that are not UTF-8 are written
// with U+FFFD for each bad sequence, so the line is always UTF-8. Numbers are doubles:
// integers are exact up to 2^53, and an integer is written without a fraction.
//
// Both may throw std::bad_alloc; nothing else escapes them.
#pragma once

#include "String.h"

#include <string>
#include <vector>

class CJsonValue
{
public:
    enum Type
    {
        typeNull,
        typeBool,
        typeNumber,
        typeText,
        typeArray,
        typeObject,
    };

    CJsonValue() = default;
    static CJsonValue Bool(bool value);
    static CJsonValue Number(double value);
    static CJsonValue Text(const CString& value);
    static CJsonValue Array();
    static CJsonValue Object();

    Type GetType() const { return m_type; }
    bool IsNumber() const { return m_type == typeNumber; }
    bool IsText() const { return m_type == typeText; }
    bool IsArray() const { return m_type == typeArray; }
    bool IsObject() const { return m_type == typeObject; }

    // The value when of that type; false, 0 and the empty text otherwise.
    bool GetBool() const { return m_type == typeBool && m_number != 0.0; }
    double GetNumber() const { return m_type == typeNumber ? m_number : 0.0; }
    const CString& GetText() const { return m_text; }

    // Arrays and objects: the number of elements or members, and each one's value.
    int GetCount() const { return static_cast<int>(m_items.size()); }
    const CJsonValue& GetAt(int i) const { return m_items[static_cast<size_t>(i)]; }
    // Objects: a member's name, and the value of the member of that name (null if none).
    const CString& GetName(int i) const { return m_names[static_cast<size_t>(i)]; }
    const CJsonValue* Find(const char* name) const;

    // Arrays: appends an element. Objects: sets a member, replacing one of the same name.
    CJsonValue& Append(CJsonValue value);
    CJsonValue& Set(const char* name, CJsonValue value);
    // Objects: adds a member the caller knows is not there yet (no search).
    CJsonValue& AddMember(const CString& name, CJsonValue value);
    void Reserve(int count);

private:
    Type m_type = typeNull;
    double m_number = 0.0;
    CString m_text;
    std::vector<CJsonValue> m_items;
    std::vector<CString> m_names;
};

struct CJsonError
{
    CString m_message;       // Qt's words for what is wrong, e.g. "unterminated object"
    long long m_nOffset = 0; // the byte of the input at which the parser stopped
};

enum JsonFormat
{
    jsonIndented,
    jsonOneLine,
};

bool JsonParse(const std::string& bytes, CJsonValue& value, CJsonError& error);
std::string JsonWrite(const CJsonValue& value, JsonFormat format = jsonIndented);
