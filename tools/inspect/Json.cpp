#include "Json.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QString>

#include <charconv>
#include <cmath>

namespace
{
// QJsonDocument writes only arrays and objects: a value alone is the inside of an array
// of one.
QByteArray ValueJson(const QJsonValue& value)
{
    QByteArray json = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return json.mid(1, json.size() - 2);
}
} // namespace

void CJsonObject::AddKey(const char* key)
{
    if (!m_members.isEmpty())
    {
        m_members += ',';
    }
    m_members += ValueJson(QString::fromUtf8(key));
    m_members += ':';
}

CJsonObject& CJsonObject::Add(const char* key, const QJsonValue& value)
{
    AddKey(key);
    m_members += ValueJson(value);
    return *this;
}

CJsonObject& CJsonObject::Add(const char* key, const CJsonObject& object)
{
    AddKey(key);
    m_members += object.ToJson();
    return *this;
}

QByteArray CJsonObject::ToJson() const
{
    return '{' + m_members + '}';
}

QJsonValue JsonText(const std::string& bytes)
{
    return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

QJsonValue JsonFloat(float value)
{
    if (!std::isfinite(value))
    {
        return QJsonValue(QJsonValue::Null);
    }
    // Written as a double, a float shows the digits of its binary expansion (0.1f as
    // 0.10000000149011612); the float's own shortest form, read as a double, does not.
    char text[32];
    char* end = std::to_chars(text, text + sizeof text, value).ptr;
    double shortest = 0.0;
    std::from_chars(text, end, shortest);
    return shortest;
}
