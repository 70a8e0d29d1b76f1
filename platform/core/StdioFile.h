// CStdioFile: a file opened for reading or writing and read as bytes; CFileException:
// why a file operation failed. Open reports failure through its result (and the
// optional exception object); reading an open file throws CFileException.
#pragma once

#include "String.h"

#include <cstdio>

class CFileException
{
public:
    enum
    {
        none = 0,
        genericException,
        fileNotFound,
        badPath,
        tooManyOpenFiles,
        accessDenied,
        invalidFile,
        removeCurrentDir,
        directoryFull,
        badSeek,
        hardIO,
        sharingViolation,
        lockViolation,
        diskFull,
        endOfFile,
    };

    CFileException() = default;
    CFileException(int cause, long osError, CString fileName)
        : m_cause(cause), m_lOsError(osError), m_strFileName(std::move(fileName))
    {
    }

    // A sentence naming the file and the reason, for messages and reports.
    CString GetErrorMessage() const;
    static int CauseFromErrno(int error);

    int m_cause = none;
    long m_lOsError = 0;
    CString m_strFileName;
};

class CStdioFile
{
public:
    enum OpenFlags : UINT
    {
        modeRead = 0x0000,
        modeWrite = 0x0001,
        modeReadWrite = 0x0002,
        shareDenyNone = 0x0040,
        modeNoTruncate = 0x0100,
        modeCreate = 0x1000,
        typeText = 0x4000,
        typeBinary = 0x8000,
    };
    enum SeekPosition
    {
        begin = 0,
        current = 1,
        end = 2
    };

    CStdioFile() = default;
    CStdioFile(const CStdioFile&) = delete;
    CStdioFile& operator=(const CStdioFile&) = delete;
    virtual ~CStdioFile();

    // Opens path. Directories are refused (EISDIR) and opening never waits for the
    // other end of a named pipe. On failure returns FALSE and fills *error if given.
    BOOL Open(LPCTSTR path, UINT flags, CFileException* error = nullptr);
    void Close();

    // Reads up to count bytes; returns how many were read (0 at the end).
    UINT Read(void* buffer, UINT count);
    void SeekToBegin();
    long long Seek(long long offset, UINT from);
    // Whether the open file is a regular file (not a pipe, device or socket).
    BOOL IsRegularFile() const;

private:
    [[noreturn]] void ThrowErrno(int error) const;

    FILE* m_pFile = nullptr;
    CString m_path;
};
