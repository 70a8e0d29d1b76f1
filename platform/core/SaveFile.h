// Writing a file whole, so that a failure leaves what was there: the bytes go into a new
// file beside it, which is flushed to the disk and then renamed over the old one. A
// failed write (a full disk, a folder that takes no new file) leaves an existing file as
// it was.
//
// AfxSaveFile writes bytes held in memory; CReplaceFile writes a file in pieces, for
// text made as it is written:
//
//   CReplaceFile file;
//   CFileException error;
//   if (!file.Open(path, &error) || !file.Write(text, length, &error) || !file.Commit(&error))
//       AfxMessageBox(error.GetErrorMessage());   // names the destination and the reason
//
// Every error names the destination, whichever file the system refused. The new file has
// the permissions of the file it replaces (else the usual ones for a new file, after the
// umask); a destination that is a symbolic link keeps the link, and the file it points to
// is replaced. A destination that is a directory (EISDIR), a device or a FIFO ("it is not
// a regular file"), or a file without any write permission (EACCES, not even for root), is
// refused before anything is written. Without
// Commit, the destructor removes the file written beside.
#pragma once

#include "String.h"
#include "StdioFile.h"

#include <cstddef>
#include <string>

// FALSE on failure, with *error (if given) naming path and the system's reason.
BOOL AfxSaveFile(LPCTSTR path, const std::string& bytes, CFileException* error = nullptr);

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
