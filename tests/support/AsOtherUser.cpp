/*
 * Runs a step without root's rights and hands its text back. A caller that is not root runs the
 * step directly; otherwise a forked child drops its rights, runs it and sends the text through a
 * pipe. The parent reads to the end before it waits, since a long report could fill the pipe and
 * block the child.
 */
#include "AsOtherUser.h"

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

const char* const kCannotDropRoot = "cannot drop root";

std::string RunWithoutRoot(const std::function<std::string()>& step)
{
    if (::geteuid() != 0)
    {
        return step();
    }
    int fds[2];
    if (::pipe(fds) != 0)
    {
        return "pipe failed";
    }
    pid_t child = ::fork();
    if (child < 0)
    {
        return "fork failed";
    }
    if (child == 0)
    {
        ::close(fds[0]);
        std::string report = kCannotDropRoot;
        // setuid comes last: once root is given up, the groups can no longer be changed.
        if (::setgroups(0, nullptr) == 0 && ::setgid(65534) == 0 && ::setuid(65534) == 0)
        {
            report = step();
        }
        ssize_t written = ::write(fds[1], report.data(), report.size());
        ::_exit(written == static_cast<ssize_t>(report.size()) ? 0 : 1);
    }
    ::close(fds[1]);
    std::string report;
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(fds[0], buffer, sizeof buffer)) > 0)
    {
        report.append(buffer, static_cast<size_t>(n));
    }
    ::close(fds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    {
        return "the child failed: " + report;
    }
    return report;
}
