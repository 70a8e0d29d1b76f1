/*
 * Caps the address space of a process for a while, and writes files big enough to hit that cap.
 * The limit is measured from the current VmSize, set in the constructor and undone in the
 * destructor. RunUnderMemoryLimit does this in a forked child, which sends its text through a
 * pipe, and turns an abnormal end into a text of its own.
 */
#include "MemoryLimit.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

size_t AddressSpaceBytes()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
    {
        if (line.rfind("VmSize:", 0) == 0)
        {
            // Skips the 7 characters of "VmSize:"; strtoull passes over the blanks and stops at
            // the unit. The value is in kB, so 2048 gives 2097152 bytes.
            return static_cast<size_t>(std::strtoull(line.c_str() + 7, nullptr, 10)) * 1024;
        }
    }
    throw std::runtime_error("no VmSize in /proc/self/status");
}

CMemoryLimit::CMemoryLimit(size_t margin)
{
    if (getrlimit(RLIMIT_AS, &m_old) != 0)
    {
        return;
    }
    struct rlimit limit = m_old;
    limit.rlim_cur = static_cast<rlim_t>(AddressSpaceBytes() + margin);
    // A soft limit may not exceed the hard one. Returning here leaves IsSet false and the
    // destructor idle.
    if (m_old.rlim_max != RLIM_INFINITY && limit.rlim_cur > m_old.rlim_max)
    {
        return;
    }
    m_bSet = setrlimit(RLIMIT_AS, &limit) == 0;
}

CMemoryLimit::~CMemoryLimit()
{
    // Only the soft limit was lowered, so putting it back needs no privilege.
    if (m_bSet)
    {
        setrlimit(RLIMIT_AS, &m_old);
    }
}

void WriteRepeatedLines(const std::string& path, const std::string& head, const std::string& line,
                        size_t count)
{
    FILE* out = std::fopen(path.c_str(), "wb");
    if (!out)
    {
        throw std::runtime_error("cannot write " + path);
    }
    std::fwrite(head.data(), 1, head.size(), out);
    // A block of lines at a time: 64 KB or one line, whichever is longer.
    const size_t perBlock = std::max<size_t>(1, 65536 / std::max<size_t>(1, line.size()));
    std::string block;
    for (size_t i = 0; i < perBlock; ++i)
    {
        block += line;
    }
    // With a 10-byte line a block holds 6553 lines, so a count of 10000 is written as 6553 and
    // then 3447.
    for (size_t done = 0; done < count; done += perBlock)
    {
        const size_t n = std::min(perBlock, count - done);
        std::fwrite(block.data(), 1, n * line.size(), out);
    }
    if (std::fclose(out) != 0)
    {
        throw std::runtime_error("cannot write " + path);
    }
}

std::string RunUnderMemoryLimit(size_t margin, const std::function<std::string()>& work)
{
    int pipes[2];
    if (pipe(pipes) != 0)
    {
        return "no pipe for the child";
    }
    const pid_t child = fork();
    if (child == 0)
    {
        close(pipes[0]);
        std::string text = "no limit";
        {
            CMemoryLimit limit(margin);
            if (limit.IsSet())
            {
                text = work();
            }
        }
        // Sent after the inner scope has closed, when the old limit is back in force.
        const ssize_t written = write(pipes[1], text.data(), text.size());
        _exit(written == static_cast<ssize_t>(text.size()) ? 0 : 1);
    }
    close(pipes[1]);
    if (child < 0)
    {
        close(pipes[0]);
        return "no child";
    }
    std::string text;
    char buffer[256];
    for (ssize_t n; (n = read(pipes[0], buffer, sizeof buffer)) > 0;)
    {
        text.append(buffer, static_cast<size_t>(n));
    }
    close(pipes[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (WIFSIGNALED(status))
    {
        return "the child ended with signal " + std::to_string(WTERMSIG(status));
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    {
        return "the child failed";
    }
    return text;
}
