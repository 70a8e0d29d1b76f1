// The velmora executable's own command line, run as a shell runs it: --help and --version
// answer without a display, and a start without one says so in one line.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// POSIX leaves declaring this to the program.
extern char** environ;

namespace
{
struct CRun
{
    // Stays -1 when the pipes could not be made; a status worked out after the wait is 0 or more.
    int m_status = -1;
    std::string m_out;
    std::string m_err;
};

// Reads to the end of the pipe and closes fd. The end comes only when no process holds the write
// end any more, which is why the parent closes its own copies before calling this.
std::string ReadAll(int fd)
{
    std::string text;
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0)
    {
        text.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    return text;
}

// Runs velmora with args, its environment this one's without any display or platform
// choice, plus the given assignments.
CRun RunVelmora(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv)
{
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
    {
        // The "=" belongs to the match, so DISPLAY= drops that variable alone and a longer name
        // starting with DISPLAY stays. The match is at the start of the entry, so WAYLAND_DISPLAY=
        // needs its own item.
        const char* drop[] = {"DISPLAY=", "WAYLAND_DISPLAY=", "QT_QPA_PLATFORM="};
        bool keep = true;
        for (const char* d : drop)
        {
            keep = keep && std::strncmp(*e, d, std::strlen(d)) != 0;
        }
        if (keep)
        {
            env.emplace_back(*e);
        }
    }
    // Added after the filter, so a case can put back a variable that was just dropped, such as
    // DISPLAY=:2047.
    env.insert(env.end(), extraEnv.begin(), extraEnv.end());
    // These pointers lead into the strings of env, which must not change or grow until execve has
    // run; argv depends on argStore in the same way.
    std::vector<char*> envp;
    for (std::string& e : env)
    {
        envp.push_back(e.data());
    }
    // execve finds the end of each array by its null pointer.
    envp.push_back(nullptr);
    std::vector<std::string> argStore = {VELMORA_PROGRAM};
    argStore.insert(argStore.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : argStore)
    {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);

    int out[2], err[2];
    CRun run;
    if (::pipe(out) != 0 || ::pipe(err) != 0)
    {
        return run;
    }
    // All the arrays are built before the fork, so the child only redirects, closes and executes.
    // If execve fails, it leaves with 127.
    pid_t pid = ::fork();
    if (pid == 0)
    {
        ::dup2(out[1], 1);
        ::dup2(err[1], 2);
        ::close(out[0]);
        ::close(err[0]);
        ::execve(VELMORA_PROGRAM, argv.data(), envp.data());
        ::_exit(127);
    }
    ::close(out[1]);
    ::close(err[1]);
    run.m_out = ReadAll(out[0]);
    run.m_err = ReadAll(err[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A death by signal becomes 128 plus the signal's number, as in a shell: signal 11 gives 139,
    // which no case here accepts.
    run.m_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return run;
}
} // namespace

TEST(ProgramTest, HelpAndVersionNeedNoDisplay)
{
    struct Case
    {
        const char* name;
        std::vector<std::string> args;
        std::vector<std::string> env;
        const char* outStart;
    };
    const Case cases[] = {
        {"--help", {"--help"}, {}, "Usage: velmora [FILE]\n"},
        {"-h", {"-h"}, {}, "Usage: velmora [FILE]\n"},
        {"--help after a file", {"head.doc", "--help"}, {}, "Usage: velmora [FILE]\n"},
        {"--version", {"--version"}, {}, "velmora 1.0\n"},
        {"--help with a display that cannot be reached",
         {"--help"},
         {"DISPLAY=:2047"},
         "Usage: velmora [FILE]\n"},
        {"--version with the platform named",
         {"--version"},
         {"QT_QPA_PLATFORM=xcb"},
         "velmora 1.0\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CRun run = RunVelmora(c.args, c.env);
        EXPECT_EQ(run.m_status, 0);
        // rfind with position 0 can match only at the very start, so this tests a prefix and
        // leaves the rest of the output open.
        EXPECT_EQ(run.m_out.rfind(c.outStart, 0), 0u) << run.m_out;
        EXPECT_EQ(run.m_err, "");
    }
    EXPECT_NE(RunVelmora({"--help"}, {}).m_out.find("--version  print the version and exit"),
              std::string::npos);
}

TEST(ProgramTest, WithoutADisplayTheProgramSaysSoInOneLine)
{
    struct Case
    {
        const char* name;
        std::vector<std::string> args;
        std::vector<std::string> env;
        const char* err;
    };
    // After "--" the word --help is a file name, so that row gets the display error and not the
    // usage. Naming the platform does not replace DISPLAY; only a DISPLAY that is set but
    // unreachable changes the message, which then quotes its value.
    const Case cases[] = {
        {"no arguments", {}, {}, "velmora: no display to show the window on: DISPLAY is not set\n"},
        {"a file",
         {"head.doc"},
         {},
         "velmora: no display to show the window on: DISPLAY is not set\n"},
        {"--help as a file name, after --",
         {"--", "--help"},
         {},
         "velmora: no display to show the window on: DISPLAY is not set\n"},
        {"X11 named, DISPLAY not set",
         {},
         {"QT_QPA_PLATFORM=xcb"},
         "velmora: no display to show the window on: DISPLAY is not set\n"},
        {"a display that cannot be reached",
         {},
         {"DISPLAY=:2047"},
         "velmora: cannot reach the display named by DISPLAY (:2047)\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CRun run = RunVelmora(c.args, c.env);
        // 1 is the program's own refusal, distinct from 127 for a failed execve and from 128
        // upwards for a signal.
        EXPECT_EQ(run.m_status, 1);
        EXPECT_EQ(run.m_out, "");
        EXPECT_EQ(run.m_err, c.err);
    }
}
