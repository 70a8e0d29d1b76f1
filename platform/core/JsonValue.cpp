/*
 * Converts between JSON text and CJsonValue trees, with Qt doing the parsing and the escaping.
 * JsonParse turns bytes into a Qt document, which FromQt copies recursively into a tree
 * independent of Qt. JsonWrite goes back through ToQt for indented text, while one-line text comes
 * from a walk of the tree itself. An object keeps its member names in m_names and their values in
 * m_items, matched by index, so a member has to be added to both.
 */
#include "JsonValue.h"

#include "QtText_p.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QJsonValue>

namespace
{
CJsonValue FromQt(const QJsonValue& value)
{
    switch (value.type())
    {
    case QJsonValue::Bool:
        return CJsonValue::Bool(value.toBool());
    case QJsonValue::Double:
        // Numbers pass through double, so integers beyond 2^53 can be rounded: 9007199254740993
        // arrives as 9007199254740992.
        return CJsonValue::Number(value.toDouble());
    case QJsonValue::String:
        return CJsonValue::Text(FromQString(value.toString()));
    case QJsonValue::Array:
    {
        const QJsonArray array = value.toArray();
        CJsonValue result = CJsonValue::Array();
        result.Reserve(static_cast<int>(array.size()));
        for (const QJsonValue& element : array)
        {
            result.Append(FromQt(element));
        }
        return result;
    }
    case QJsonValue::Object:
    {
        const QJsonObject object = value.toObject();
        CJsonValue result = CJsonValue::Object();
        result.Reserve(static_cast<int>(object.size()));
        for (auto it = object.begin(); it != object.end(); ++it)
        {
            // Names in a QJsonObject are unique, so members can be added without the search that
            // Set makes for each one.
            result.AddMember(FromQString(it.key()), FromQt(it.value()));
        }
        return result;
    }
    default:
        return CJsonValue();
    }
}

QJsonValue ToQt(const CJsonValue& value)
{
    switch (value.GetType())
    {
    case CJsonValue::typeBool:
        return QJsonValue(value.GetBool());
    case CJsonValue::typeNumber:
        return QJsonValue(value.GetNumber());
    case CJsonValue::typeText:
        return QJsonValue(QString::fromUtf8(value.GetText().str().data(),
                                            static_cast<qsizetype>(value.GetText().str().size())));
    case CJsonValue::typeArray:
    {
        QJsonArray array;
        for (int i = 0; i < value.GetCount(); ++i)
        {
            array.append(ToQt(value.GetAt(i)));
        }
        return array;
    }
    case CJsonValue::typeObject:
    {
        QJsonObject object;
        for (int i = 0; i < value.GetCount(); ++i)
        {
            // QJsonObject sorts its members by name and insert replaces an equal name, so the
            // order of the tree is lost here, and of two members with the same name the later one
            // stays.
            object.insert(QString::fromUtf8(value.GetName(i).str().data(),
                                            static_cast<qsizetype>(value.GetName(i).str().size())),
                          ToQt(value.GetAt(i)));
        }
        return object;
    }
    default:
        return QJsonValue(QJsonValue::Null);
    }
}
} // namespace

CJsonValue CJsonValue::Bool(bool value)
{
    CJsonValue result;
    result.m_type = typeBool;
    // Truth values share m_number with numbers; only m_type tells true from 1.
    result.m_number = value ? 1.0 : 0.0;
    return result;
}

CJsonValue CJsonValue::Number(double value)
{
    CJsonValue result;
    result.m_type = typeNumber;
    result.m_number = value;
    return result;
}

CJsonValue CJsonValue::Text(const CString& value)
{
    CJsonValue result;
    result.m_type = typeText;
    result.m_text = value;
    return result;
}

CJsonValue CJsonValue::Array()
{
    CJsonValue result;
    result.m_type = typeArray;
    return result;
}

CJsonValue CJsonValue::Object()
{
    CJsonValue result;
    result.m_type = typeObject;
    return result;
}

// Searches linearly and gives the first match, or null when the name is absent or this is not an
// object. The pointer refers to an element of m_items, so adding members later can leave it
// dangling.
const CJsonValue* CJsonValue::Find(const char* name) const
{
    if (m_type != typeObject)
    {
        return nullptr;
    }
    for (size_t i = 0; i < m_names.size(); ++i)
    {
        if (m_names[i].str() == name)
        {
            return &m_items[i];
        }
    }
    return nullptr;
}

CJsonValue& CJsonValue::Append(CJsonValue value)
{
    m_items.push_back(std::move(value));
    return *this;
}

// Replaces the value of the first member with this name in place, keeping its position, and adds a
// new member at the end otherwise. Returning the object lets calls be chained.
CJsonValue& CJsonValue::Set(const char* name, CJsonValue value)
{
    for (size_t i = 0; i < m_names.size(); ++i)
    {
        if (m_names[i].str() == name)
        {
            m_items[i] = std::move(value);
            return *this;
        }
    }
    m_names.emplace_back(name);
    m_items.push_back(std::move(value));
    return *this;
}

// Adds without looking for an equal name, which keeps filling a large object linear; the caller
// must see to it that names are unique, or Find will only reach the first.
CJsonValue& CJsonValue::AddMember(const CString& name, CJsonValue value)
{
    m_names.emplace_back(name);
    m_items.push_back(std::move(value));
    return *this;
}

void CJsonValue::Reserve(int count)
{
    if (count <= 0)
    {
        return;
    }
    m_items.reserve(static_cast<size_t>(count));
    // The type has to be set before this call, since only an object gets room for names as well.
    if (m_type == typeObject)
    {
        m_names.reserve(static_cast<size_t>(count));
    }
}

// On failure value is left as it was and error gets Qt's message and the offset where parsing
// stopped; on success error is not touched.
bool JsonParse(const std::string& bytes, CJsonValue& value, CJsonError& error)
{
    QJsonParseError parseError{};
    // The byte array borrows the caller's bytes instead of copying them, so bytes must stay
    // unchanged during the parse.
    const QJsonDocument document = QJsonDocument::fromJson(
        QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size())), &parseError);
    if (parseError.error != QJsonParseError::NoError || document.isNull())
    {
        error.m_message = FromQString(parseError.errorString());
        error.m_nOffset = parseError.offset;
        return false;
    }
    value = document.isObject() ? FromQt(document.object()) : FromQt(document.array());
    return true;
}

namespace
{
// Qt writes only arrays and objects: a value alone is the inside of an array of one.
void AppendScalar(std::string& out, const QJsonValue& value)
{
    const QByteArray json = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    // Cuts off the brackets: true is written as "[true]", 6 bytes, of which the 4 from index 1 are
    // appended.
    out.append(json.constData() + 1, static_cast<size_t>(json.size() - 2));
}

// Walks the tree directly rather than through a QJsonObject, so members come out in the order they
// were added. Only names and scalars go to Qt, which supplies their quotes, escapes and number
// format.
void AppendOneLine(std::string& out, const CJsonValue& value)
{
    switch (value.GetType())
    {
    case CJsonValue::typeArray:
        out += '[';
        for (int i = 0; i < value.GetCount(); ++i)
        {
            if (i > 0)
            {
                out += ',';
            }
            AppendOneLine(out, value.GetAt(i));
        }
        out += ']';
        break;
    case CJsonValue::typeObject:
        out += '{';
        for (int i = 0; i < value.GetCount(); ++i)
        {
            if (i > 0)
            {
                out += ',';
            }
            const std::string& name = value.GetName(i).str();
            AppendScalar(out, QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())));
            out += ':';
            AppendOneLine(out, value.GetAt(i));
        }
        out += '}';
        break;
    default:
        AppendScalar(out, ToQt(value));
        break;
    }
}
} // namespace

std::string JsonWrite(const CJsonValue& value, JsonFormat format)
{
    if (format == jsonOneLine)
    {
        std::string line;
        AppendOneLine(line, value);
        return line;
    }
    const QJsonValue qt = ToQt(value);
    const QJsonDocument document =
        qt.isArray() ? QJsonDocument(qt.toArray()) : QJsonDocument(qt.toObject());
    return document.toJson(QJsonDocument::Indented).toStdString();
}
