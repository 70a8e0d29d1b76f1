#include "SaveFile.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// The folder part of a path, "." for a bare name.
std::string FolderOf(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}
} // namespace

CReplaceFile::~CReplaceFile()
{
    Abort();
}

BOOL CReplaceFile::Fail(int err, CFileException* error)
{
    Abort();
    if (error)
    {
        int cause = CFileException::CauseFromErrno(err);
        if (err == ENOENT)
        {
            // The destination need not exist: ENOENT here is about its folder.
            struct stat st;
            const std::string folder = FolderOf(m_targetPath.str());
            cause = ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode)
                        ? CFileException::accessDenied
                        : CFileException::badPath;
        }
        *error = CFileException(cause, err, m_path);
    }
    return FALSE;
}

BOOL CReplaceFile::Open(LPCTSTR path, CFileException* error)
{
    Abort();
    m_path = path ? path : "";
    m_targetPath = m_path;
    if (m_path.IsEmpty())
    {
        if (error)
        {
            *error = CFileException(CFileException::fileNotFound, ENOENT, m_path);
        }
        return FALSE;
    }
    struct stat st;
    const bool exists = ::stat(m_path, &st) == 0;
    if (exists && S_ISDIR(st.st_mode))
    {
        return Fail(EISDIR, error);
    }
    if (exists && !S_ISREG(st.st_mode))
    {
        // A device or a FIFO is not replaced by a file of ours (think of /dev/null).
        Abort();
        if (error)
        {
            *error = CFileException(CFileException::invalidFile, 0, m_path);
        }
        return FALSE;
    }
    if (exists && !(st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)))
    {
        return Fail(EACCES, error); // a read-only file is kept, whoever asks
    }
    struct stat link;
    if (::lstat(m_path, &link) == 0 && S_ISLNK(link.st_mode))
    {
        // Replace what the link points to, not the link: the link stays a link.
        char* resolved = ::realpath(m_path, nullptr);
        if (resolved)
        {
            m_targetPath = resolved;
            std::free(resolved);
        }
        else if (errno != ENOENT)
        {
            return Fail(errno, error);
        }
    }
    const std::string folder = FolderOf(m_targetPath.str());
    const std::string name = NameOf(m_targetPath.str());
    // A hidden name of our own beside the destination: same folder, same file system.
    for (int attempt = 0; attempt < 100; ++attempt)
    {
        std::string temp = folder + "/." + name + "." + std::to_string(::getpid()) + "." +
                           std::to_string(attempt) + ".tmp";
        if (name.size() > 200)
        {
            temp = folder + "/.velmora-" + std::to_string(::getpid()) + "." +
                   std::to_string(attempt) + ".tmp";
        }
        const mode_t mode = exists ? (st.st_mode & 07777) : 0666;
        const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0)
        {
            m_fd = fd;
            m_tempPath = temp;
            if (exists)
            {
                // The umask narrowed the mode given to open: the file replaced sets it.
                (void)::fchmod(fd, st.st_mode & 07777);
                if (st.st_uid != ::geteuid() || st.st_gid != ::getegid())
                {
                    // Only root may keep the owner; anyone else's copy becomes their own.
                    if (::fchown(fd, st.st_uid, st.st_gid) != 0)
                    {
                        errno = 0;
                    }
                }
            }
            return TRUE;
        }
        if (errno != EEXIST)
        {
            return Fail(errno, error);
        }
    }
    return Fail(EEXIST, error);
}

BOOL CReplaceFile::Write(const void* data, size_t count, CFileException* error)
{
    if (m_fd < 0)
    {
        return Fail(EBADF, error);
    }
    const char* p = static_cast<const char*>(data);
    while (count > 0)
    {
        const size_t chunk = count > (size_t{1} << 30) ? (size_t{1} << 30) : count;
        const ssize_t written = ::write(m_fd, p, chunk);
        if (written < 0)
        {
            if (errno == EINTR)
            {
                continue;
            }
            return Fail(errno, error);
        }
        if (written == 0)
        {
            return Fail(ENOSPC, error);
        }
        p += written;
        count -= static_cast<size_t>(written);
    }
    return TRUE;
}

BOOL CReplaceFile::Commit(CFileException* error)
{
    if (m_fd < 0)
    {
        return Fail(EBADF, error);
    }
    // A full disk can show only here, when the data reach it.
    if (::fsync(m_fd) != 0 && errno != EINVAL && errno != EROFS)
    {
        return Fail(errno, error);
    }
    const int fd = m_fd;
    m_fd = -1;
    if (::close(fd) != 0 && errno != EINTR)
    {
        return Fail(errno, error);
    }
    if (::rename(m_tempPath, m_targetPath) != 0)
    {
        return Fail(errno, error);
    }
    m_tempPath.Empty();
    return TRUE;
}

void CReplaceFile::Abort()
{
    if (m_fd >= 0)
    {
        ::close(m_fd);
        m_fd = -1;
    }
    if (!m_tempPath.IsEmpty())
    {
        ::unlink(m_tempPath);
        m_tempPath.Empty();
    }
}

BOOL AfxSaveFile(LPCTSTR path, const std::string& bytes, CFileException* error)
{
    CReplaceFile file;
    return file.Open(path, error) && file.Write(bytes.data(), bytes.size(), error) &&
           file.Commit(error);
}
