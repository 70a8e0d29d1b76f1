#include "Profile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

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
        return QString::fromUtf8(g_folder.GetString());
    }
    const char* env = std::getenv("VELMORA_PROFILE_DIR");
    if (env && *env)
    {
        return QString::fromUtf8(env);
    }
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
}

std::unique_ptr<QSettings> OpenSettings()
{
    return std::make_unique<QSettings>(QString::fromUtf8(CProfile::GetFilePath().GetString()),
                                       QSettings::IniFormat);
}

QString Key(LPCTSTR section, LPCTSTR entry)
{
    return QString::fromUtf8(section) + QLatin1Char('/') + QString::fromUtf8(entry);
}

void NoteStatus(const QSettings& settings)
{
    g_lastReadFailed = settings.status() != QSettings::NoError;
    if (settings.status() == QSettings::FormatError)
    {
        g_lastError = CString(CProfile::GetFilePath() + ": the settings file is not a valid INI file");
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
} // namespace

void CProfile::SetApplicationName(const CString& name) { g_applicationName = name; }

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
            return CString(exe.toUtf8().toStdString());
        }
    }
    return CString("velmora");
}

void CProfile::SetFolder(const CString& folder) { g_folder = folder; }

CString CProfile::GetFilePath()
{
    QString path = QDir(Folder()).filePath(QString::fromUtf8(GetApplicationName().GetString()) +
                                           QStringLiteral(".ini"));
    return CString(path.toUtf8().toStdString());
}

CString CProfile::GetProfileString(LPCTSTR section, LPCTSTR entry, LPCTSTR def)
{
    auto settings = OpenSettings();
    NoteStatus(*settings);
    QVariant value = settings->value(Key(section, entry));
    if (!value.isValid())
    {
        return CString(def ? def : "");
    }
    return CString(value.toString().toUtf8().toStdString());
}

BOOL CProfile::WriteProfileString(LPCTSTR section, LPCTSTR entry, LPCTSTR value)
{
    QDir().mkpath(Folder());
    auto settings = OpenSettings();
    if (settings->status() != QSettings::NoError)
    {
        NoteStatus(*settings);
        return FALSE;
    }
    if (value)
    {
        settings->setValue(Key(section, entry), QString::fromUtf8(value));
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

BOOL CProfile::LastReadFailed() { return g_lastReadFailed; }

CString CProfile::LastError() { return g_lastError; }
