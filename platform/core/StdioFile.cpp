#include "StdioFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

CString CFileException::GetErrorMessage() const
{
    CString reason;
    switch (m_cause)
    {
    case fileNotFound:
        reason = "the file does not exist";
        break;
    case badPath:
        reason = "the path is not valid";
        break;
    case accessDenied:
        reason = "access is denied";
        break;
    case endOfFile:
        reason = "the file ended unexpectedly";
        break;
    default:
        reason =
            m_lOsError != 0 ? std::strerror(static_cast<int>(m_lOsError)) : "an error occurred";
        break;
    }
    if (m_lOsError == EISDIR)
    {
        reason = "it is a directory";
    }
    CString message;
    message.Format("%s: %s", m_strFileName.GetString(), reason.GetString());
    return message;
}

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
    if (flags & modeReadWrite)
    {
        oflags |= O_RDWR;
        mode = "r+b";
    }
    else if (flags & modeWrite)
    {
        oflags |= O_WRONLY;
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
        int err = errno;
        if (error)
        {
            *error = CFileException(CFileException::CauseFromErrno(err), err, m_path);
        }
        return FALSE;
    }
    struct stat st;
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
