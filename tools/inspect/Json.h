// The JSON that velmora-inspect writes: Qt's values, in objects whose members keep the
// order they were added in.
#pragma once

#include <QByteArray>
#include <QJsonValue>

#include <string>

// One JSON object, written as its members are added. Qt's QJsonObject sorts its keys, and
// a report line's order ("file" first, then the counts, the box and the problems; corner
// counts in numeric order, "10" after "9") is what a reader of the line sees. Keys and
// values are escaped and formatted by QJsonDocument.
class CJsonObject
{
public:
    CJsonObject& Add(const char* key, const QJsonValue& value);
    CJsonObject& Add(const char* key, const CJsonObject& object);
    // The object on one line, braces included.
    QByteArray ToJson() const;

private:
    void AddKey(const char* key);
    QByteArray m_members;
};

// Bytes as a JSON string: bytes that are not UTF-8 become U+FFFD, so the output is
// always valid UTF-8.
QJsonValue JsonText(const std::string& bytes);
// A float in the fewest digits that read back as the same float; null when it is not
// finite.
QJsonValue JsonFloat(float value);
