/*
 * Turns program arguments into a start-up request and keeps a bounded, most-recent-first list of
 * file paths in step with the profile. AfxParseCommandLine sorts arguments into flags and names
 * and passes them one by one to the virtual ParseParam, which records them in the info object. In
 * the file list, Add and Remove change the paths in memory and then write them out, while ReadList
 * replaces them from the profile.
 */
#include "CommandLine.h"

#include "Profile.h"
#include "QtText_p.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

// The first name wins: a later one finds m_strFileName filled and is dropped, so the shell command
// changes to FileOpen at most for that name.
void CCommandLineInfo::ParseParam(LPCTSTR param, BOOL flag, BOOL /*last*/)
{
    if (flag)
    {
        m_flags.emplace_back(param);
        return;
    }
    if (m_strFileName.IsEmpty())
    {
        m_strFileName = param;
        m_nShellCommand = FileOpen;
    }
}

void AfxParseCommandLine(CCommandLineInfo& info, const std::vector<CString>& args)
{
    bool flagsEnded = false;
    for (size_t i = 0; i < args.size(); ++i)
    {
        const CString& param = args[i];
        BOOL last = i + 1 == args.size();
        if (!flagsEnded && param == "--")
        {
            flagsEnded = true;
            continue;
        }
        // A lone "-" has length 1 and so counts as a file name. Both "-x" and "--x" reach
        // ParseParam as "x".
        if (!flagsEnded && param.GetLength() > 1 && param.GetAt(0) == '-')
        {
            info.ParseParam(param.Mid(param.GetAt(1) == '-' ? 2 : 1), TRUE, last);
        }
        else
        {
            info.ParseParam(param, FALSE, last);
        }
    }
}

CRecentFileList::CRecentFileList(UINT start, LPCTSTR section, LPCTSTR entryFormat, int size)
    : m_nStart(start), m_strSection(section), m_strEntryFormat(entryFormat),
      m_nSize(std::max(size, 0))
{
}

namespace
{
CString Absolute(LPCTSTR path)
{
    QString p = ToQString(path);
    return FromQString(QFileInfo(p).absoluteFilePath());
}
} // namespace

void CRecentFileList::Add(LPCTSTR path)
{
    if (!path || !*path || m_nSize == 0)
    {
        return;
    }
    // The absolute copy is made before the erase, so path may point into an element of this list.
    // With size 3 and a, b, c stored, adding b gives b, a, c, and adding d instead gives d, a, b.
    CString full = Absolute(path);
    m_paths.erase(std::remove(m_paths.begin(), m_paths.end(), full), m_paths.end());
    m_paths.insert(m_paths.begin(), full);
    if (static_cast<int>(m_paths.size()) > m_nSize)
    {
        m_paths.resize(static_cast<size_t>(m_nSize));
    }
    WriteList();
}

void CRecentFileList::Remove(int index)
{
    if (index < 0 || index >= GetCount())
    {
        return;
    }
    m_paths.erase(m_paths.begin() + index);
    WriteList();
}

void CRecentFileList::ReadList()
{
    m_paths.clear();
    // Skipped slots leave no gap: if only File1 and File3 hold paths, they become indices 0 and 1.
    for (int i = 0; i < m_nSize; ++i)
    {
        CString entry;
        entry.Format(m_strEntryFormat, i + 1);
        CString path = CProfile::GetProfileString(m_strSection, entry, "");
        // A hand-edited profile may hold anything: keep one absolute copy of each.
        if (path.IsEmpty() || path.Find('\n') >= 0)
        {
            continue;
        }
        CString full = Absolute(path);
        if (std::find(m_paths.begin(), m_paths.end(), full) == m_paths.end())
        {
            m_paths.push_back(full);
        }
    }
}

void CRecentFileList::WriteList()
{
    // Goes through every slot up to m_nSize, not just the filled ones, so entries left from a
    // longer list are dealt with too.
    for (int i = 0; i < m_nSize; ++i)
    {
        CString entry;
        entry.Format(m_strEntryFormat, i + 1);
        if (i < GetCount())
        {
            CProfile::WriteProfileString(m_strSection, entry, m_paths[static_cast<size_t>(i)]);
        }
        else if (!CProfile::GetProfileString(m_strSection, entry, "").IsEmpty())
        {
            CProfile::WriteProfileString(m_strSection, entry, nullptr);
        }
    }
}

CString CRecentFileList::GetDisplayName(int index) const
{
    if (index < 0 || index >= GetCount())
    {
        return CString();
    }
    QString path = ToQString(m_paths[static_cast<size_t>(index)]);
    QString home = QDir::homePath();
    if (!home.isEmpty() && path.startsWith(home + QLatin1Char('/')))
    {
        path = QStringLiteral("~") + path.mid(home.size());
    }
    constexpr int kMaxLength = 48;
    if (path.size() > kMaxLength)
    {
        QString name = QFileInfo(path).fileName();
        // The 4 is the length of ".../". A 20-character name keeps 24 leading characters, 48 in
        // total; a name of 44 or more keeps none and may exceed the limit.
        int keep = std::max(0, kMaxLength - static_cast<int>(name.size()) - 4);
        path = path.left(keep) + QStringLiteral(".../") + name;
    }
    // Doubled so that a menu shows a real ampersand instead of taking it as a mnemonic; done after
    // shortening, so the cut cannot split a pair.
    path.replace(QLatin1Char('&'), QStringLiteral("&&"));
    CString text;
    text.Format("&%d %s", index + 1, path.toUtf8().constData());
    return text;
}
