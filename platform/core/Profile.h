// CProfile: the per-user key-value store behind GetProfileString and
// WriteProfileString. An INI file named after the executable, in the user's
// configuration folder, or in the folder named by VELMORA_PROFILE_DIR (tests and
// scripts/run point it at a folder of their own).
#pragma once

#include "CString.h"

class CProfile
{
public:
    // Where the INI file lives: "<folder>/<application name>.ini".
    static CString GetFilePath();
    static void SetApplicationName(const CString& name);
    static CString GetApplicationName();
    // Overrides the folder for this process; an empty folder restores the default.
    static void SetFolder(const CString& folder);

    // The stored value, or def when there is none or the store cannot be read.
    static CString GetProfileString(LPCTSTR section, LPCTSTR entry, LPCTSTR def = nullptr);
    // FALSE, with the reason in LastError, when the value could not be stored. A settings
    // file that holds anything but sections and entries (a comment, a damaged line, bytes
    // that are no UTF-8) is never rewritten, since rewriting would drop that part of it.
    static BOOL WriteProfileString(LPCTSTR section, LPCTSTR entry, LPCTSTR value);
    static int GetProfileInt(LPCTSTR section, LPCTSTR entry, int def);
    static BOOL WriteProfileInt(LPCTSTR section, LPCTSTR entry, int value);

    // Whether the store could be read at the last access, and, if not (or if the last
    // write failed), why.
    static BOOL LastReadFailed();
    // Whether the last WriteProfileString was refused (LastError says why).
    static BOOL LastWriteFailed();
    static CString LastError();

private:
    static BOOL WriteValue(LPCTSTR section, LPCTSTR entry, LPCTSTR value);
};
