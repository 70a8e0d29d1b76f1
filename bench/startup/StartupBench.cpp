// Start-up to the first drawn frame with a head of a million quads: velmora-startup-bench.
//
//   velmora-startup-bench --program build/program/velmora [--head FILE] [--quads N]
//                         [--runs R] [--peer f3d] [--sample FILE]
//
// Writes the head (the reader benchmark's sphere of textured quads with corners a/b/c)
// unless FILE is already there, gives the program a profile folder of its own whose
// velmora.ini names that head, starts it R times under the display of the environment
// (scripts/bench starts an Xvfb for it) and times each start from the fork to the line
// the program writes on stderr, when VELMORA_REPORT_FIRST_FRAME is set, once its first frame with the
// head is drawn and finished. The program is then told to quit. The peer, when given and
// installed, is a viewer started on the same file, timed from the fork to its exit after
// it has rendered the file once to an image. The starts take turns, one of each a round
// (7 rounds unless told), so that a change in the machine's load falls on both alike; one
// untimed round comes first, so that every timed start finds the file in the page cache.
// With --sample, the program's start with that head (the bundled sample) is timed in the
// same rounds, for the report only.
#include "BenchSupport.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <algorithm>
#include <cmath>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

namespace
{
double Now()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Starts argv with the given environment additions; stderr comes back through *errFd
// when errFd is not null.
pid_t Start(const std::vector<std::string>& args, const std::vector<std::string>& env, int* errFd)
{
    int pipeFds[2] = {-1, -1};
    if (errFd && pipe(pipeFds) != 0)
    {
        return -1;
    }
    const pid_t pid = fork();
    if (pid == 0)
    {
        for (const std::string& e : env)
        {
            putenv(const_cast<char*>(e.c_str()));
        }
        const int null = open("/dev/null", O_RDWR);
        dup2(null, STDIN_FILENO);
        dup2(null, STDOUT_FILENO);
        dup2(errFd ? pipeFds[1] : null, STDERR_FILENO);
        std::vector<char*> argv;
        for (const std::string& a : args)
        {
            argv.push_back(const_cast<char*>(a.c_str()));
        }
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    if (errFd)
    {
        close(pipeFds[1]);
        *errFd = pipeFds[0];
    }
    return pid;
}

// Seconds from the fork to the first-frame line, or a negative value when the program
// ends or stays silent for a minute. The program's other stderr lines are passed on.
double TimeVelmora(const std::string& program, const std::string& profileDir)
{
    int errFd = -1;
    const double start = Now();
    const pid_t pid = Start(
        {program}, {"VELMORA_PROFILE_DIR=" + profileDir, "VELMORA_REPORT_FIRST_FRAME=1"}, &errFd);
    if (pid < 0)
    {
        return -1.0;
    }
    std::string pending;
    double seconds = -1.0;
    const char kLine[] = "velmora: first frame drawn";
    while (Now() - start < 60.0)
    {
        pollfd p{errFd, POLLIN, 0};
        if (poll(&p, 1, 1000) <= 0)
        {
            continue;
        }
        char buffer[4096];
        const ssize_t n = read(errFd, buffer, sizeof buffer);
        if (n <= 0)
        {
            break; // the program ended without drawing
        }
        pending.append(buffer, static_cast<size_t>(n));
        size_t eol;
        while ((eol = pending.find('\n')) != std::string::npos)
        {
            const std::string line = pending.substr(0, eol);
            pending.erase(0, eol + 1);
            if (line.rfind(kLine, 0) == 0)
            {
                seconds = Now() - start;
                std::fprintf(stderr, "  %s\n", line.c_str());
            }
            else if (!line.empty())
            {
                std::fprintf(stderr, "  (velmora) %s\n", line.c_str());
            }
        }
        if (seconds >= 0.0)
        {
            break;
        }
    }
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    close(errFd);
    // The X server frees the window and its buffers after the program has gone: the next
    // start should find it idle, as a user's start does.
    usleep(500000);
    return seconds;
}

// Seconds from the fork to the exit of a viewer that renders the file to an image, or a
// negative value when it fails.
double TimePeer(const std::vector<std::string>& args)
{
    const double start = Now();
    const pid_t pid = Start(args, {}, nullptr);
    if (pid < 0)
    {
        return -1.0;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    const double seconds = Now() - start;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? seconds : -1.0;
}

bool Installed(const std::string& name)
{
    const std::string command = "command -v " + name + " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

void PrintRuns(const char* name, const std::vector<double>& runs)
{
    std::printf("%-8s", name);
    for (double s : runs)
    {
        std::printf(" %7.3f s", s);
    }
    std::vector<double> sorted = runs;
    std::sort(sorted.begin(), sorted.end());
    std::printf("   median %.3f s\n", sorted[sorted.size() / 2]);
    std::fflush(stdout);
}
} // namespace

int main(int argc, char** argv)
{
    std::string program;
    std::string head;
    std::string peer;
    int quads = 1000000;
    int runs = 7;
    std::string sample;
    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        if (arg == "--program" && i + 1 < argc)
        {
            program = argv[++i];
        }
        else if (arg == "--head" && i + 1 < argc)
        {
            head = argv[++i];
        }
        else if (arg == "--peer" && i + 1 < argc)
        {
            peer = argv[++i];
        }
        else if (arg == "--sample" && i + 1 < argc)
        {
            sample = argv[++i];
        }
        else if (arg == "--quads" && i + 1 < argc)
        {
            quads = std::atoi(argv[++i]);
        }
        else if (arg == "--runs" && i + 1 < argc)
        {
            runs = std::max(1, std::atoi(argv[++i]));
        }
        else
        {
            std::fprintf(stderr,
                         "usage: %s --program VELMORA [--head FILE] [--quads N] [--runs R] "
                         "[--peer f3d] [--sample FILE]\n",
                         argv[0]);
            return 2;
        }
    }
    if (program.empty())
    {
        std::fprintf(stderr, "velmora-startup-bench: --program is required\n");
        return 2;
    }
    const int side = static_cast<int>(std::sqrt(static_cast<double>(quads)) + 0.5);
    if (head.empty())
    {
        head = "/tmp/velmora-startup-head-" + std::to_string(side * side) + ".obj";
    }
    struct stat st
    {
    };
    if (stat(head.c_str(), &st) != 0)
    {
        std::printf("writing %s ...\n", head.c_str());
        std::fflush(stdout);
        if (!WriteHead(head, CBenchHead{side, side}))
        {
            return 2;
        }
        stat(head.c_str(), &st);
    }

    char pattern[] = "/tmp/velmora-startup-XXXXXX";
    if (!mkdtemp(pattern))
    {
        std::perror("mkdtemp");
        return 2;
    }
    const std::string profileDir = pattern;
    const std::string ini = profileDir + "/velmora.ini";
    FILE* out = std::fopen(ini.c_str(), "w");
    if (!out)
    {
        std::perror(ini.c_str());
        return 2;
    }
    std::fprintf(out, "[System]\nFaceShapeName=%s\n", head.c_str());
    std::fclose(out);

    // The sample head's own profile.
    const std::string sampleDir = profileDir + "/sample";
    const std::string sampleIni = sampleDir + "/velmora.ini";
    if (!sample.empty())
    {
        FILE* sampleOut = nullptr;
        if (mkdir(sampleDir.c_str(), 0700) != 0 ||
            !(sampleOut = std::fopen(sampleIni.c_str(), "w")))
        {
            std::perror(sampleIni.c_str());
            return 2;
        }
        std::fprintf(sampleOut, "[System]\nFaceShapeName=%s\n", sample.c_str());
        std::fclose(sampleOut);
    }

    std::printf("head: %s, %.1f MB, %d quads; %d rounds taking turns (load average: %s)\n",
                head.c_str(), static_cast<double>(st.st_size) / 1e6, side * side, runs,
                LoadAverage().c_str());
    std::fflush(stdout);
    const bool withPeer = !peer.empty() && Installed(peer);
    if (!peer.empty() && !withPeer)
    {
        std::printf("%-8s not installed: no peer figure\n", peer.c_str());
    }
    const std::string image = profileDir + "/peer.png";
    const std::vector<std::string> peerArgs = {peer, "--resolution=800,600", "--output=" + image,
                                               head};
    int failures = 0;
    bool peerFailed = false;
    std::vector<double> ours;
    std::vector<double> theirs;
    std::vector<double> samples;
    for (int i = 0; i <= runs && failures == 0; ++i)
    {
        const double s = TimeVelmora(program, profileDir);
        if (s < 0.0)
        {
            std::fprintf(stderr, "velmora-startup-bench: velmora drew no frame\n");
            ++failures;
            break;
        }
        if (withPeer && !peerFailed)
        {
            const double t = TimePeer(peerArgs);
            if (t < 0.0)
            {
                std::printf("%-8s failed to render the file\n", peer.c_str());
                peerFailed = true;
            }
            else if (i > 0)
            {
                theirs.push_back(t);
            }
        }
        if (!sample.empty())
        {
            const double u = TimeVelmora(program, sampleDir);
            if (u < 0.0)
            {
                std::fprintf(stderr, "velmora-startup-bench: velmora drew no frame of %s\n",
                             sample.c_str());
                ++failures;
                break;
            }
            if (i > 0)
            {
                samples.push_back(u);
            }
        }
        if (i > 0)
        {
            ours.push_back(s);
        }
    }
    if (!ours.empty())
    {
        PrintRuns("velmora", ours);
    }
    if (!theirs.empty())
    {
        PrintRuns(peer.c_str(), theirs);
    }
    if (!samples.empty())
    {
        PrintRuns("sample", samples);
        std::printf("start-up with the sample head %s: median %.3f s (report only)\n",
                    sample.c_str(), ::Median(samples));
    }
    if (!ours.empty())
    {
        const double median = ::Median(ours);
        const double slowest = *std::max_element(ours.begin(), ours.end());
        if (!theirs.empty())
        {
            std::printf("velmora / %s = %.2f (medians of the same rounds)\n", peer.c_str(),
                        median / ::Median(theirs));
        }
        std::printf("start-up to the first drawn frame: median %.3f s (target: at most 0.40): "
                    "%s\n",
                    median, median <= 0.40 ? "met" : "NOT met");
        std::printf("start-up to the first drawn frame: slowest %.3f s (target: at most 0.55): "
                    "%s\n",
                    slowest, slowest <= 0.55 ? "met" : "NOT met");
    }
    std::printf("load average after: %s\n", LoadAverage().c_str());
    unlink(image.c_str());
    if (!sample.empty())
    {
        unlink(sampleIni.c_str());
        rmdir(sampleDir.c_str());
    }
    unlink(ini.c_str());
    rmdir(profileDir.c_str());
    return failures == 0 ? 0 : 1;
}
