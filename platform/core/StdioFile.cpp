/*
 * Opens files by descriptor, checks them and wraps them in a C stream, and turns errno values into
 * causes and messages. Open must succeed before Read or Seek, which throw EBADF on a closed file,
 * while IsRegularFile just answers false. The path is kept so that later errors can name it.
 * CauseFromErrno supplies the coarse cause, which Open narrows for ENOENT, and GetErrorMessage
 * works mainly from the errno itself.
 */
#include "StdioFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

CString CFileException::GetErrorMessage() const
{
    // The system's error number is the reason; the cause only tells the two readings of
    // ENOENT apart (no such file, or no way to create one where the name points).
    CString reason;
    // With no system error number the cause picks the words: CReplaceFile::Open reports a device
    // as invalidFile with 0, which reads as "it is not a regular file".
    switch (m_lOsError)
    {
    case 0:
        reason = m_cause == endOfFile     ? "the file ended unexpectedly"
                 : m_cause == invalidFile ? "it is not a regular file"
                                          : "an error occurred";
        break;
    case ENOENT:
        reason = m_cause == badPath        ? "the folder does not exist"
                 : m_cause == accessDenied ? "no file can be created in this folder"
                                           : "the file does not exist";
        break;
    case ENOTDIR:
        reason = "a part of the path is not a folder";
        break;
    case EISDIR:
        reason = "it is a directory";
        break;
    case EACCES:
    case EPERM:
        reason = "access is denied";
        break;
    case EROFS:
        reason = "the file system is read-only";
        break;
    case ENOSPC:
        reason = "the disk is full";
        break;
    case EDQUOT:
        reason = "the disk quota is used up";
        break;
    case ENAMETOOLONG:
        reason = "the name is too long";
        break;
    case ELOOP:
        reason = "the path has too many symbolic links";
        break;
    case EMFILE:
    case ENFILE:
        reason = "too many files are open";
        break;
    default:
        reason = std::strerror(static_cast<int>(m_lOsError));
        break;
    }
    CString message;
    message.Format("%s: %s", m_strFileName.GetString(), reason.GetString());
    return message;
}

// ENOENT alone cannot tell a missing file from a missing folder, so it maps to fileNotFound here,
// and code that was creating a file refines it to badPath or accessDenied.
int CFileException::CauseFromErrno(int error)
{
    switch (error)
    {
    case 0:
        return none;
    case ENOENT:
        return fileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
        return badPath;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
        return accessDenied;
    case EMFILE:
    case ENFILE:
        return tooManyOpenFiles;
    case ENOSPC:
    case EDQUOT:
        return diskFull;
    case ESPIPE:
        return badSeek;
    case EIO:
        return hardIO;
    default:
        return genericException;
    }
}

CStdioFile::~CStdioFile()
{
    if (m_pFile)
    {
        std::fclose(m_pFile);
    }
}

BOOL CStdioFile::Open(LPCTSTR path, UINT flags, CFileException* error)
{
    Close();
    m_path = path;
    int oflags = O_CLOEXEC | O_NONBLOCK;
    const char* mode = "rb";
    // Read-write is tested before write, so it wins if both bits are set; modeRead is zero and
    // cannot be tested, so it is what remains.
    if (flags & modeReadWrite)
    {
        oflags |= O_RDWR;
        mode = "r+b";
    }
    else if (flags & modeWrite)
    {
        oflags |= O_WRONLY;
        // fdopen does not truncate for "w"; O_TRUNC below settles that. modeWrite with modeCreate
        // empties the file, and adding modeNoTruncate keeps its bytes.
        mode = "wb";
    }
    else
    {
        oflags |= O_RDONLY;
    }
    if (flags & modeCreate)
    {
        oflags |= O_CREAT;
        if (!(flags & modeNoTruncate))
        {
            oflags |= O_TRUNC;
        }
    }
    int fd = ::open(path ? path : "", oflags, 0666);
    if (fd < 0)
    {
        // Saved at once, because the stat call below may overwrite errno.
        int err = errno;
        if (error)
        {
            int cause = CFileException::CauseFromErrno(err);
            if (err == ENOENT && (oflags & O_CREAT))
            {
                // Creating: either the folder is missing, or it exists and takes no new
                // files (a folder of /proc says ENOENT there).
                std::string folder(path ? path : "");
                // "a/b.txt" gives "a", "/b.txt" gives "/", and "b.txt" gives ".".
                const size_t slash = folder.find_last_of('/');
                folder = slash == std::string::npos ? "."
                         : slash == 0               ? "/"
                                                    : folder.substr(0, slash);
                struct stat st;
                const bool folderExists = ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
                cause = folderExists ? CFileException::accessDenied : CFileException::badPath;
            }
            *error = CFileException(cause, err, m_path);
        }
        return FALSE;
    }
    struct stat st;
    // A read-only open of a directory succeeds on POSIX systems, so the refusal has to be made
    // here, on the open descriptor.
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode))
    {
        ::close(fd);
        if (error)
        {
            *error = CFileException(CFileException::accessDenied, EISDIR, m_path);
        }
        return FALSE;
    }
    // Blocking reads from here on: O_NONBLOCK only kept the open from waiting on a FIFO.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // On success the stream owns the descriptor and fclose closes it; on failure it is still ours
    // to close.
    m_pFile = ::fdopen(fd, mode);
    if (!m_pFile)
    {
        int err = errno;
        ::close(fd);
        if (error)
        {
            *error = CFileException(CFileException::CauseFromErrno(err), err, m_path);
        }
        return FALSE;
    }
    return TRUE;
}

void CStdioFile::Close()
{
    if (m_pFile)
    {
        std::fclose(m_pFile);
        m_pFile = nullptr;
    }
}

void CStdioFile::ThrowErrno(int error) const
{
    throw CFileException(CFileException::CauseFromErrno(error), error, m_path);
}

UINT CStdioFile::Read(void* buffer, UINT count)
{
    if (!m_pFile)
    {
        ThrowErrno(EBADF);
    }
    size_t got = std::fread(buffer, 1, count, m_pFile);
    // A short count is an error only when the stream says so: with 10 bytes left, a request for
    // 100 returns 10 and the next one 0.
    if (got < count && std::ferror(m_pFile))
    {
        ThrowErrno(errno ? errno : EIO);
    }
    return static_cast<UINT>(got);
}

void CStdioFile::SeekToBegin()
{
    Seek(0, begin);
}

long long CStdioFile::Seek(long long offset, UINT from)
{
    if (!m_pFile)
    {
        ThrowErrno(EBADF);
    }
    // A from value other than current or end counts from the beginning.
    int whence = from == current ? SEEK_CUR : from == end ? SEEK_END : SEEK_SET;
    if (::fseeko(m_pFile, static_cast<off_t>(offset), whence) != 0)
    {
        ThrowErrno(errno ? errno : ESPIPE);
    }
    return static_cast<long long>(::ftello(m_pFile));
}

BOOL CStdioFile::IsRegularFile() const
{
    struct stat st;
    return m_pFile && ::fstat(::fileno(m_pFile), &st) == 0 && S_ISREG(st.st_mode);
}
