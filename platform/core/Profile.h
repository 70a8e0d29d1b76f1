// CProfile: the per-user key-value store behind GetProfileString and
// WriteProfileString. An INI file named after the executable, in the user's
// configuration folder (~/.config), or in the folder named by the environment variable
// the application names (SetProgramDefaults; tests and scripts/run point it at a folder
// of their own).
//
// The file is read as the platform's profile files are, byte for byte:
//   - a line "[name]" starts a section; "name=value" is an entry of the section above it;
//     a line whose first character other than a blank is ";" is a comment; a line that is
//     none of these (no "=", an empty name, a "[" without "]") is kept and never read;
//   - section and entry names match regardless of case; blanks (spaces, tabs) around a
//     name and around a value are not part of it; a value is the rest of the line after
//     "=", with no escapes and no lists ("a,b\c" is those five bytes); one pair of double
//     quotes around the whole value is taken off, so that a value can begin or end with a
//     blank;
//   - lines end with "\n" or "\r\n" (a file written with CRLF reads the same); a UTF-8
//     byte-order mark at the start is skipped;
//   - when a section or an entry appears twice, the first entry found (in the order of the
//     file, across every section of that name) is the one read and the one written.
// A write replaces that entry's value in place (its line keeps its name as spelt and its
// line end), or adds the entry to the section's first occurrence, or appends the section
// at the end of the file; new lines take the file's line end. Every other byte of the
// file stays as it was. The file is replaced at once (written beside it and renamed), so
// that a crash leaves the old file or the new one.
#pragma once

#include "String.h"

#include <string>

class CProfile
{
public:
    // Where the INI file lives: "<folder>/<application name>.ini".
    static CString GetFilePath();
    static void SetApplicationName(const CString& name);
    static CString GetApplicationName();
    // Overrides the folder for this process; an empty folder restores the default.
    static void SetFolder(const CString& folder);
    // What the application tells the store about itself: the file's name when neither
    // SetApplicationName nor an executable's name gives one, and the environment variable
    // whose value, when set and not empty, is the folder instead of the configuration
    // folder (SetFolder still comes first). Safe to call while static objects are made.
    static void SetProgramDefaults(const CString& name, const CString& folderVariable);

    // The stored value, or def when there is none or the store cannot be read.
    static CString GetProfileString(LPCTSTR section, LPCTSTR entry, LPCTSTR def = nullptr);
    // Stores value, or removes the entry (every occurrence in the section) when value is
    // null. FALSE, with the reason in LastError, when it could not be stored: the file
    // cannot be read (it would be lost) or written, is read-only, or is no regular file;
    // the folder cannot be made; the value holds a line break; a name would not read back
    // as written (it is empty, begins or ends with a blank, or holds a line break; a
    // section's holds "]"; an entry's holds "=" or begins with ";" or "["). The file is
    // then unchanged.
    static BOOL WriteProfileString(LPCTSTR section, LPCTSTR entry, LPCTSTR value);
    // The same two on the bytes of a settings file in memory (a read of them, and their
    // change by a write), without the file: for the tests and the fuzzer, which read
    // through the file only now and then. A refused write leaves data as it was and says
    // why in LastError, which is empty after one that is not refused.
    static CString GetProfileStringFrom(const std::string& data, LPCTSTR section, LPCTSTR entry,
                                        LPCTSTR def = nullptr);
    static BOOL WriteProfileStringTo(std::string& data, LPCTSTR section, LPCTSTR entry,
                                     LPCTSTR value);

    // Whether the store could be read at the last access, and, if not (or if the last
    // write failed), why.
    static BOOL LastReadFailed();
    // Whether the last WriteProfileString was refused (LastError says why).
    static BOOL LastWriteFailed();
    static CString LastError();
};
