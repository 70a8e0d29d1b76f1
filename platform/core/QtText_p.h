// Text between our CString (UTF-8 bytes) and Qt's QString: the one conversion of the
// platform layer. Private to platform/ and the tests: it includes Qt.
#pragma once

#include "String.h"

#include <QString>

// Null reads as empty; a CString converts to LPCTSTR. The text ends at its first NUL.
inline QString ToQString(LPCTSTR text)
{
    return QString::fromUtf8(text ? text : "");
}

inline CString FromQString(const QString& text)
{
    return CString(text.toUtf8().toStdString());
}
