#include "Profile.h"

#include "QtText_p.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QStringDecoder>

#include <cstdlib>
#include <memory>

namespace
{
CString g_applicationName;
CString g_folder;
CString g_lastError;
bool g_lastReadFailed = false;

QString Folder()
{
    if (!g_folder.IsEmpty())
    {
        return ToQString(g_folder);
    }
    const char* env = std::getenv("VELMORA_PROFILE_DIR");
    if (env && *env)
    {
        return ToQString(env);
    }
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
}

std::unique_ptr<QSettings> OpenSettings()
{
    return std::make_unique<QSettings>(ToQString(CProfile::GetFilePath()), QSettings::IniFormat);
}

QString Key(LPCTSTR section, LPCTSTR entry)
{
    return ToQString(section) + QLatin1Char('/') + ToQString(entry);
}

void NoteStatus(const QSettings& settings)
{
    g_lastReadFailed = settings.status() != QSettings::NoError;
    if (settings.status() == QSettings::FormatError)
    {
        g_lastError =
            CString(CProfile::GetFilePath() + ": the settings file is not a valid INI file");
    }
    else if (settings.status() == QSettings::AccessError)
    {
        g_lastError = CString(CProfile::GetFilePath() + ": the settings file cannot be accessed");
    }
    else
    {
        g_lastError.Empty();
    }
}
// QSettings rewrites the whole file when it saves, keeping only the entries it parsed:
// comments, lines that are no entry and bytes that are no UTF-8 would be lost. Such a
// file is left as it is and the write refused, with the reason in g_lastError.
bool RewriteKeepsEverything()
{
    QFile file(ToQString(CProfile::GetFilePath()));
    if (!file.exists())
    {
        return true;
    }
    if (!file.open(QIODevice::ReadOnly))
    {
        g_lastError = CString(CProfile::GetFilePath() + ": the settings file cannot be read");
        return false;
    }
    QByteArray data = file.readAll();
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8(data);
    if (utf8.hasError() || data.contains('\0'))
    {
        g_lastError = CString(CProfile::GetFilePath() +
                              ": the settings file is not text; it was left unchanged");
        return false;
    }
    int lineNumber = 0;
    for (const QString& line : text.split(QLatin1Char('\n')))
    {
        ++lineNumber;
        QString t = line.trimmed();
        bool section = t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']'));
        bool entry = !section && t.indexOf(QLatin1Char('=')) > 0 &&
                     !t.startsWith(QLatin1Char(';')) && !t.startsWith(QLatin1Char('#'));
        if (!t.isEmpty() && !section && !entry)
        {
            CString message;
            message.Format("%s: line %d of the settings file is not a setting; the file was left "
                           "unchanged",
                           CProfile::GetFilePath().GetString(), lineNumber);
            g_lastError = message;
            return false;
        }
    }
    return true;
}
} // namespace

void CProfile::SetApplicationName(const CString& name)
{
    g_applicationName = name;
}

CString CProfile::GetApplicationName()
{
    if (!g_applicationName.IsEmpty())
    {
        return g_applicationName;
    }
    if (QCoreApplication::instance())
    {
        QString exe = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
        if (!exe.isEmpty())
        {
            return FromQString(exe);
        }
    }
    return CString("velmora");
}

void CProfile::SetFolder(const CString& folder)
{
    g_folder = folder;
}

CString CProfile::GetFilePath()
{
    QString path =
        QDir(Folder()).filePath(ToQString(GetApplicationName()) + QStringLiteral(".ini"));
    return FromQString(path);
}

CString CProfile::GetProfileString(LPCTSTR section, LPCTSTR entry, LPCTSTR def)
{
    auto settings = OpenSettings();
    QVariant value = settings->value(Key(section, entry));
    // The status is known once the file has been parsed.
    NoteStatus(*settings);
    if (!value.isValid())
    {
        return CString(def ? def : "");
    }
    return FromQString(value.toString());
}

namespace
{
bool g_lastWriteFailed = false;
} // namespace

BOOL CProfile::WriteProfileString(LPCTSTR section, LPCTSTR entry, LPCTSTR value)
{
    BOOL written = WriteValue(section, entry, value);
    g_lastWriteFailed = !written;
    return written;
}

BOOL CProfile::LastWriteFailed()
{
    return g_lastWriteFailed;
}

BOOL CProfile::WriteValue(LPCTSTR section, LPCTSTR entry, LPCTSTR value)
{
    if (!QDir().mkpath(Folder()))
    {
        g_lastError = CString(CProfile::GetFilePath() + ": the settings folder cannot be created");
        return FALSE;
    }
    if (!RewriteKeepsEverything())
    {
        return FALSE;
    }
    auto settings = OpenSettings();
    if (settings->status() != QSettings::NoError)
    {
        NoteStatus(*settings);
        return FALSE;
    }
    if (value)
    {
        settings->setValue(Key(section, entry), ToQString(value));
    }
    else
    {
        settings->remove(Key(section, entry));
    }
    settings->sync();
    NoteStatus(*settings);
    return settings->status() == QSettings::NoError;
}

int CProfile::GetProfileInt(LPCTSTR section, LPCTSTR entry, int def)
{
    CString text = GetProfileString(section, entry, nullptr);
    if (text.IsEmpty())
    {
        return def;
    }
    return std::atoi(text);
}

BOOL CProfile::WriteProfileInt(LPCTSTR section, LPCTSTR entry, int value)
{
    CString text;
    text.Format("%d", value);
    return WriteProfileString(section, entry, text);
}

BOOL CProfile::LastReadFailed()
{
    return g_lastReadFailed;
}

CString CProfile::LastError()
{
    return g_lastError;
}
