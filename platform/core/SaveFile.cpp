#include "SaveFile.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
BOOL Fail(int osError, LPCTSTR path, CFileException* error)
{
    if (error)
    {
        *error = CFileException(CFileException::CauseFromErrno(osError), osError, CString(path));
    }
    return FALSE;
}
} // namespace

BOOL AfxSaveFile(LPCTSTR path, const std::string& bytes, CFileException* error)
{
    std::string target = path ? path : "";
    if (target.empty())
    {
        return Fail(ENOENT, path, error);
    }
    struct stat info
    {
    };
    if (lstat(target.c_str(), &info) == 0 && S_ISLNK(info.st_mode))
    {
        char resolved[PATH_MAX];
        if (realpath(target.c_str(), resolved))
        {
            target = resolved;
        }
    }
    mode_t mode = 0;
    if (stat(target.c_str(), &info) == 0)
    {
        if (S_ISDIR(info.st_mode))
        {
            return Fail(EISDIR, path, error);
        }
        if (!(info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)))
        {
            return Fail(EACCES, path, error);
        }
        mode = info.st_mode & 07777;
    }
    else
    {
        const mode_t mask = umask(0);
        umask(mask);
        mode = 0666 & ~mask;
    }

    std::string temporary = target + ".XXXXXX";
    int fd = mkstemp(temporary.data());
    if (fd < 0)
    {
        const int osError = errno;
        if (error && osError == ENOENT)
        {
            *error = CFileException(CFileException::badPath, osError, CString(path));
            return FALSE;
        }
        return Fail(osError, path, error);
    }
    int failure = 0;
    if (fchmod(fd, mode) != 0)
    {
        failure = errno;
    }
    size_t written = 0;
    while (failure == 0 && written < bytes.size())
    {
        ssize_t n = write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0)
        {
            if (errno != EINTR)
            {
                failure = errno;
            }
            continue;
        }
        written += static_cast<size_t>(n);
    }
    if (failure == 0 && fsync(fd) != 0)
    {
        failure = errno;
    }
    if (close(fd) != 0 && failure == 0)
    {
        failure = errno;
    }
    if (failure == 0 && rename(temporary.c_str(), target.c_str()) != 0)
    {
        failure = errno;
    }
    if (failure != 0)
    {
        unlink(temporary.c_str());
        return Fail(failure, path, error);
    }
    return TRUE;
}
