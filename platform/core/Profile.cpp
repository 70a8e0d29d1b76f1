#include "Profile.h"

#include "QtText_p.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QString>

#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace
{
CString g_applicationName;
CString g_folder;
CString g_lastError;
bool g_lastReadFailed = false;
bool g_lastWriteFailed = false;

// Set by the application object's constructor, which may run before this file's other
// static objects are made: built on first use.
CString& ProgramName()
{
    static CString name;
    return name;
}

CString& FolderVariable()
{
    static CString variable;
    return variable;
}

QString Folder()
{
    if (!g_folder.IsEmpty())
    {
        return ToQString(g_folder);
    }
    const char* env =
        FolderVariable().IsEmpty() ? nullptr : std::getenv(FolderVariable().GetString());
    if (env && *env)
    {
        return ToQString(env);
    }
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
}

CString Problem(const char* what)
{
    return CString(CProfile::GetFilePath() + ": " + what);
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

std::string_view Trimmed(std::string_view text)
{
    while (!text.empty() && IsBlank(text.front()))
    {
        text.remove_prefix(1);
    }
    while (!text.empty() && IsBlank(text.back()))
    {
        text.remove_suffix(1);
    }
    return text;
}

// Section and entry names match regardless of case, as the platform's profile does.
bool SameName(std::string_view a, std::string_view b)
{
    bool ascii = true;
    for (char c : a)
    {
        ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    }
    for (char c : b)
    {
        ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    }
    if (!ascii)
    {
        return QString::fromUtf8(a.data(), static_cast<qsizetype>(a.size()))
                   .compare(QString::fromUtf8(b.data(), static_cast<qsizetype>(b.size())),
                            Qt::CaseInsensitive) == 0;
    }
    if (a.size() != b.size())
    {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i)
    {
        char x = a[i] >= 'A' && a[i] <= 'Z' ? static_cast<char>(a[i] - 'A' + 'a') : a[i];
        char y = b[i] >= 'A' && b[i] <= 'Z' ? static_cast<char>(b[i] - 'A' + 'a') : b[i];
        if (x != y)
        {
            return false;
        }
    }
    return true;
}

enum class ELine
{
    Blank,
    Comment,
    Damaged, // neither a section header nor an entry: kept, never read
    Section,
    Entry,
};

// One line of the file as bytes [m_begin, m_end), its line end excluded; the next line
// starts at m_next.
struct CLine
{
    size_t m_begin = 0;
    size_t m_end = 0;
    size_t m_next = 0;
    ELine m_kind = ELine::Blank;
    std::string_view m_name;  // of a section or an entry
    size_t m_valueBegin = 0;  // an entry's value: after "=" and the blanks that follow
    std::string_view m_value; // trimmed, quotes still on
};

CLine Classify(const std::string& data, size_t begin, size_t end, size_t next)
{
    CLine line;
    line.m_begin = begin;
    line.m_end = end;
    line.m_next = next;
    std::string_view text(data.data() + begin, end - begin);
    size_t lead = 0;
    if (begin == 0 && text.substr(0, 3) == "\xEF\xBB\xBF")
    {
        lead = 3; // a byte-order mark, as editors of other systems write one
    }
    while (lead < text.size() && IsBlank(text[lead]))
    {
        ++lead;
    }
    std::string_view rest = text.substr(lead);
    if (rest.empty())
    {
        line.m_kind = ELine::Blank;
    }
    else if (rest.front() == ';')
    {
        line.m_kind = ELine::Comment;
    }
    else if (rest.front() == '[')
    {
        size_t close = rest.find(']');
        if (close == std::string_view::npos)
        {
            line.m_kind = ELine::Damaged;
        }
        else
        {
            line.m_kind = ELine::Section;
            line.m_name = Trimmed(rest.substr(1, close - 1));
        }
    }
    else
    {
        size_t equals = rest.find('=');
        std::string_view name =
            equals == std::string_view::npos ? std::string_view() : Trimmed(rest.substr(0, equals));
        if (name.empty())
        {
            line.m_kind = ELine::Damaged;
        }
        else
        {
            line.m_kind = ELine::Entry;
            line.m_name = name;
            size_t value = lead + equals + 1;
            while (value < text.size() && IsBlank(text[value]))
            {
                ++value;
            }
            line.m_valueBegin = begin + value;
            line.m_value = Trimmed(text.substr(value));
        }
    }
    return line;
}

// Lines end at "\n"; a "\r" before it (or at the very end of the file) belongs to the
// line end, so a file written with CRLF line ends reads as any other.
std::vector<CLine> SplitLines(const std::string& data)
{
    std::vector<CLine> lines;
    size_t begin = 0;
    while (begin < data.size())
    {
        size_t newline = data.find('\n', begin);
        size_t next = newline == std::string::npos ? data.size() : newline + 1;
        size_t end = newline == std::string::npos ? data.size() : newline;
        if (end > begin && data[end - 1] == '\r')
        {
            --end;
        }
        lines.push_back(Classify(data, begin, end, next));
        begin = next;
    }
    return lines;
}

// The value as stored: one pair of double quotes around the whole of it is taken off, so
// that a value may begin or end with blanks (and a hand-written "quoted path" reads as
// the path).
std::string Unquoted(std::string_view value)
{
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
    {
        value = value.substr(1, value.size() - 2);
    }
    return std::string(value);
}

std::string Quoted(std::string_view value)
{
    bool quote =
        !value.empty() && (IsBlank(value.front()) || IsBlank(value.back()) ||
                           (value.size() >= 2 && value.front() == '"' && value.back() == '"'));
    return quote ? "\"" + std::string(value) + "\"" : std::string(value);
}

// The entries of a section: every section of that name counts, in the order of the file.
template <typename TVisit>
void ForEachEntry(const std::vector<CLine>& lines, std::string_view section, TVisit visit)
{
    bool inSection = false;
    for (size_t i = 0; i < lines.size(); ++i)
    {
        if (lines[i].m_kind == ELine::Section)
        {
            inSection = SameName(lines[i].m_name, section);
        }
        else if (inSection && lines[i].m_kind == ELine::Entry)
        {
            if (!visit(i))
            {
                return;
            }
        }
    }
}

std::optional<std::string> FindValue(const std::vector<CLine>& lines, std::string_view section,
                                     std::string_view entry)
{
    std::optional<std::string> found;
    ForEachEntry(lines, section,
                 [&](size_t i)
                 {
                     if (SameName(lines[i].m_name, entry))
                     {
                         found = Unquoted(lines[i].m_value);
                         return false;
                     }
                     return true;
                 });
    return found;
}

// The line end of new lines: the file's own (that of its first line that ends in a line
// feed), else "\n", or "\r\n" for a file that ends in the carriage return of a CRLF cut off.
std::string LineEnd(const std::string& data, const std::vector<CLine>& lines)
{
    for (const CLine& line : lines)
    {
        if (line.m_next > line.m_end && data[line.m_next - 1] == '\n')
        {
            return data.substr(line.m_end, line.m_next - line.m_end);
        }
    }
    return !data.empty() && data.back() == '\r' ? "\r\n" : "\n";
}

// The file with its last line ended: a carriage return at the end (which reads as a line
// end, but is none to a line after it) gets its line feed, a line without an end gets eol.
std::string Terminated(const std::string& data, const std::string& eol)
{
    if (data.empty() || data.back() == '\n')
    {
        return data;
    }
    return data + (data.back() == '\r' ? "\n" : eol);
}

// The file with the entry set to value (or removed, when value is null). Every other byte
// stays as it was: the entry's line keeps its name as spelt and its line end; a new entry
// goes after the last line of the section's first occurrence that is not blank or a
// comment, a new section at the end of the file.
std::string WithEntry(const std::string& data, std::string_view section, std::string_view entry,
                      const char* value)
{
    std::vector<CLine> lines = SplitLines(data);
    if (!value)
    {
        std::string result;
        size_t kept = 0;
        ForEachEntry(lines, section,
                     [&](size_t i)
                     {
                         if (SameName(lines[i].m_name, entry))
                         {
                             result.append(data, kept, lines[i].m_begin - kept);
                             kept = lines[i].m_next;
                         }
                         return true;
                     });
        result.append(data, kept, std::string::npos);
        return result;
    }
    std::string stored = Quoted(value);
    std::optional<size_t> existing;
    ForEachEntry(lines, section,
                 [&](size_t i)
                 {
                     if (SameName(lines[i].m_name, entry))
                     {
                         existing = i;
                         return false;
                     }
                     return true;
                 });
    if (existing)
    {
        const CLine& line = lines[*existing];
        return data.substr(0, line.m_valueBegin) + stored + data.substr(line.m_end);
    }
    const std::string eol = LineEnd(data, lines);
    const std::string newEntry = std::string(entry) + "=" + stored;
    std::optional<size_t> last;
    bool inSection = false;
    for (size_t i = 0; i < lines.size(); ++i)
    {
        if (lines[i].m_kind == ELine::Section)
        {
            if (inSection)
            {
                break; // the end of the section's first occurrence
            }
            inSection = SameName(lines[i].m_name, section);
        }
        if (inSection && lines[i].m_kind != ELine::Blank && lines[i].m_kind != ELine::Comment)
        {
            last = i;
        }
    }
    if (last)
    {
        const CLine& line = lines[*last];
        if (line.m_next < data.size())
        {
            return data.substr(0, line.m_next) + newEntry + eol + data.substr(line.m_next);
        }
        return Terminated(data, eol) + newEntry + eol; // the section's line ends the file
    }
    return Terminated(data, eol) + "[" + std::string(section) + "]" + eol + newEntry + eol;
}

enum class ERead
{
    Read,
    Missing,
    Failed,
};

// The whole file; a missing file reads as empty. A folder, a device or a pipe in its place
// is not read (a pipe would wait for a writer), nor replaced.
ERead ReadFile(std::string& data)
{
    data.clear();
    const QString path = ToQString(CProfile::GetFilePath());
    QFileInfo info(path);
    if (!info.exists() && !info.isSymLink())
    {
        return ERead::Missing;
    }
    if (!info.isFile())
    {
        g_lastError = Problem("the settings file is not a regular file");
        return ERead::Failed;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
    {
        g_lastError = Problem("the settings file cannot be read");
        return ERead::Failed;
    }
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
    {
        g_lastError = Problem("the settings file cannot be read");
        return ERead::Failed;
    }
    data.assign(bytes.constData(), static_cast<size_t>(bytes.size()));
    return ERead::Read;
}

// Whether a name reads back as written: blanks around a name are not part of it, a line
// break would end its line, and the byte that ends it ("]" or "=") would end it early.
bool IsStorableName(std::string_view name, const char* end)
{
    return !IsBlank(name.front()) && !IsBlank(name.back()) &&
           name.find_first_of(std::string("\r\n") + end) == std::string_view::npos;
}

// Whether the file can hold the entry and the value; if not, LastError says why.
bool IsStorable(LPCTSTR section, LPCTSTR entry, LPCTSTR value)
{
    if (!section || !*section || !entry || !*entry)
    {
        g_lastError = Problem("a setting needs a section and an entry name");
        return false;
    }
    if (!IsStorableName(section, "]"))
    {
        g_lastError = Problem("a section name cannot hold a line break or \"]\", nor begin or "
                              "end with a blank");
        return false;
    }
    if (!IsStorableName(entry, "=") || entry[0] == ';' || entry[0] == '[')
    {
        g_lastError = Problem("an entry name cannot hold a line break or \"=\", begin with \";\" "
                              "or \"[\", nor begin or end with a blank");
        return false;
    }
    if (value && std::string_view(value).find_first_of("\r\n") != std::string_view::npos)
    {
        g_lastError = Problem("a value with a line break cannot be stored in the settings file");
        return false;
    }
    return true;
}

bool WriteEntry(LPCTSTR section, LPCTSTR entry, LPCTSTR value)
{
    if (!IsStorable(section, entry, value))
    {
        return false;
    }
    if (!QDir().mkpath(Folder()))
    {
        g_lastError = Problem("the settings folder cannot be created");
        return false;
    }
    std::string data;
    const ERead read = ReadFile(data);
    if (read == ERead::Failed)
    {
        return false; // what cannot be read cannot be kept
    }
    std::string updated = WithEntry(data, section, entry, value);
    if (updated == data && (read == ERead::Read || !value))
    {
        return true;
    }
    // A file made read-only is not replaced, not even by root, who may write anything.
    const QString path = ToQString(CProfile::GetFilePath());
    QFileInfo info(path);
    if (info.exists() && (!info.isWritable() || !(info.permissions() & (QFileDevice::WriteOwner |
                                                                        QFileDevice::WriteGroup |
                                                                        QFileDevice::WriteOther))))
    {
        g_lastError = Problem("the settings file is read-only");
        return false;
    }
    // Written beside the file and renamed over it: a crash leaves the old file or the new
    // one, never half of either.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(updated.data(), static_cast<qint64>(updated.size())) !=
            static_cast<qint64>(updated.size()) ||
        !file.commit())
    {
        g_lastError = Problem(
            ("the settings file cannot be written (" + FromQString(file.errorString()).str() + ")")
                .c_str());
        file.cancelWriting();
        return false;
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
    return ProgramName().IsEmpty() ? CString("profile") : ProgramName();
}

void CProfile::SetProgramDefaults(const CString& name, const CString& folderVariable)
{
    ProgramName() = name;
    FolderVariable() = folderVariable;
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
    std::string data;
    ERead read = ReadFile(data);
    g_lastReadFailed = read == ERead::Failed;
    if (!g_lastReadFailed)
    {
        g_lastError.Empty();
    }
    if (read != ERead::Read)
    {
        return CString(def ? def : "");
    }
    return GetProfileStringFrom(data, section, entry, def);
}

CString CProfile::GetProfileStringFrom(const std::string& data, LPCTSTR section, LPCTSTR entry,
                                       LPCTSTR def)
{
    std::optional<std::string> value;
    if (section && entry)
    {
        value = FindValue(SplitLines(data), section, entry);
    }
    return value ? CString(*value) : CString(def ? def : "");
}

BOOL CProfile::WriteProfileStringTo(std::string& data, LPCTSTR section, LPCTSTR entry,
                                    LPCTSTR value)
{
    g_lastError.Empty();
    if (!IsStorable(section, entry, value))
    {
        return FALSE;
    }
    data = WithEntry(data, section, entry, value);
    return TRUE;
}

BOOL CProfile::WriteProfileString(LPCTSTR section, LPCTSTR entry, LPCTSTR value)
{
    g_lastWriteFailed = !WriteEntry(section, entry, value);
    return g_lastWriteFailed ? FALSE : TRUE;
}

BOOL CProfile::LastWriteFailed()
{
    return g_lastWriteFailed;
}

BOOL CProfile::LastReadFailed()
{
    return g_lastReadFailed;
}

CString CProfile::LastError()
{
    return g_lastError;
}
