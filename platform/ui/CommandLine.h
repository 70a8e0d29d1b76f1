// CCommandLineInfo: what the command line asks the application to do at start-up, and
// CRecentFileList: the most recently used files, kept in the profile.
//
// "velmora" alone is File New; "velmora FILE" is File Open of FILE. Arguments that
// start with "-" are flags; "--" ends the flags, so a file may be named "-x". Flags
// the framework does not know are ignored; a second file name is ignored.
#pragma once

#include "String.h"

#include <vector>

class CCommandLineInfo
{
public:
    enum
    {
        FileNew,
        FileOpen,
        FileNothing = -1,
    };

    CCommandLineInfo() = default;
    virtual ~CCommandLineInfo() = default;
    // One argument: param without its leading "-" when flag is TRUE.
    virtual void ParseParam(LPCTSTR param, BOOL flag, BOOL last);

    int m_nShellCommand = FileNew;
    CString m_strFileName;
    std::vector<CString> m_flags; // the flags seen, without their "-"
};

// Fills info from the arguments after the program's name.
void AfxParseCommandLine(CCommandLineInfo& info, const std::vector<CString>& args);

// Entries "File1".."FileN" of a profile section, most recent first. Paths are kept
// absolute and each appears once.
class CRecentFileList
{
public:
    CRecentFileList(UINT start, LPCTSTR section, LPCTSTR entryFormat, int size);

    int GetSize() const { return m_nSize; }
    int GetCount() const { return static_cast<int>(m_paths.size()); }
    const CString& operator[](int index) const { return m_paths[static_cast<size_t>(index)]; }
    UINT GetFirstCommand() const { return m_nStart; }

    void Add(LPCTSTR path);
    void Remove(int index);
    // Entries that are empty are skipped; the list keeps at most GetSize() of them.
    void ReadList();
    void WriteList();
    // "&1 name" with the folder shortened to fit.
    CString GetDisplayName(int index) const;

private:
    UINT m_nStart;
    CString m_strSection;
    CString m_strEntryFormat;
    int m_nSize;
    std::vector<CString> m_paths;
};
