// CReplaceFile: a file written beside its destination and renamed over it when complete,
// so that the destination holds either what it held before or everything written, never
// a part: a failed write (a full disk, a folder that takes no new file) leaves an
// existing file as it was.
//
//   CReplaceFile file;
//   CFileException error;
//   if (!file.Open(path, &error) || !file.Write(text, length, &error) || !file.Commit(&error))
//       AfxMessageBox(error.GetErrorMessage());   // names the destination and the reason
//
// Every error names the destination, whichever file the system refused. The new file has
// the permissions of the file it replaces (else the usual ones for a new file, after the
// umask); a destination that is a symbolic link keeps the link, and the file it points to
// is replaced. A destination that is a directory is refused (EISDIR) before anything is
// written. Without Commit, the destructor removes the file written beside.
#pragma once

#include "CString.h"
#include "StdioFile.h"

#include <cstddef>

class CReplaceFile
{
public:
    CReplaceFile() = default;
    CReplaceFile(const CReplaceFile&) = delete;
    CReplaceFile& operator=(const CReplaceFile&) = delete;
    ~CReplaceFile();

    BOOL Open(LPCTSTR path, CFileException* error = nullptr);
    // Writes all count bytes, or fails (and Commit will not replace anything).
    BOOL Write(const void* data, size_t count, CFileException* error = nullptr);
    // Flushes the new file to the disk and renames it over the destination.
    BOOL Commit(CFileException* error = nullptr);
    // Removes the file written beside; the destination is not touched.
    void Abort();

    // The file being written beside the destination (empty when none is open).
    const CString& GetTempPath() const { return m_tempPath; }

private:
    BOOL Fail(int err, CFileException* error);

    int m_fd = -1;
    CString m_path;       // as the caller named it, for messages
    CString m_targetPath; // what the rename replaces: the link's target for a link
    CString m_tempPath;
};
