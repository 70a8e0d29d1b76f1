// Reads one generated OBJ head of a million textured quads, in two ways.
//
// Whole processes, the figure a user sees: velmora-inspect, fast_obj's counting program
// and tinyobjloader's, each started as a program that reads the file and prints its
// counts, all on one pinned processor, taking turns round by round (at least 15 rounds),
// timed from the start of the process to its end: the minimum, median and slowest round
// of each, their peak memory, and the targets against fast_obj and tinyobjloader.
//
// In-process reads, for the detail: CObjReader, tinyobjloader and assimp, each in a child
// process of its own so that its peak memory is its own, with throughput, processor time
// (user and system), page faults and the ratios between the readers, also taking turns.
//
//   velmora-reader-bench [--quads N] [--runs R] [--rounds R] [--core C] [--keep FILE]
#include "BenchSupport.h"
#include "CMesh.h"
#include "CObjReader.h"

#include <assimp/Importer.hpp>
#include <assimp/scene.h>
#include <tiny_obj_loader.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <fcntl.h>
#include <sched.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// Writes one OBJ head and measures its reading twice, first by whole programs and then by readers
// inside forked children. RunProgram starts each program pinned to one processor and takes its
// figures from wait4; RunChild forks, times one read and sends a CResult back through a pipe. Both
// parts go round by round, so the runs with the same index were made close together in time. A
// program or child that fails ends the benchmark with status 2, while a missed target is only
// printed.
extern char** environ;

namespace
{
// Crosses the pipe from child to parent as raw bytes, so it may hold plain numbers only: a string
// or vector member would arrive as a pointer into the child's memory. A faces value of -1 marks a
// failed read.
struct CResult
{
    double seconds = 0;
    double userSeconds = 0;
    double systemSeconds = 0;
    long faults = 0;
    long long faces = 0;
};

// Joins the two parts of a timeval: 2 s and 500000 microseconds give 2.5.
double Seconds(const struct timeval& t)
{
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
}

// The mesh is detached before the reader is deleted, so that it outlives the reader. Deleting the
// reader is part of the timed work. Without a mesh the result is -1.
long long ReadOurs(const char* path)
{
    CObjReader* reader = new CObjReader;
    reader->Load(path);
    CMesh* mesh = reader->Detach();
    delete reader;
    // Not freed: the peers' results are not freed inside the timed part either.
    return mesh ? mesh->m_nFaces : -1;
}

// attrib and shapes are on the heap and are not deleted, which keeps their release out of the
// timing. With triangulation off, num_face_vertices has one entry per face, so a quad counts once,
// as it does for the other readers.
long long ReadTinyObj(const char* path)
{
    auto* attrib = new tinyobj::attrib_t;
    auto* shapes = new std::vector<tinyobj::shape_t>;
    std::vector<tinyobj::material_t> materials;
    std::string warn;
    std::string err;
    bool ok = tinyobj::LoadObj(attrib, shapes, &materials, &warn, &err, path, nullptr,
                               /*triangulate*/ false, /*default_vcols_fallback*/ false);
    long long faces = 0;
    for (const tinyobj::shape_t& s : *shapes)
    {
        faces += static_cast<long long>(s.mesh.num_face_vertices.size());
    }
    return ok ? faces : -1;
}

// Flags of 0 ask for no post-processing, so quads are not split into triangles. The importer owns
// the scene; leaving it undeleted keeps the scene valid and its release out of the timing. The
// faces are summed because a scene can hold several meshes.
long long ReadAssimp(const char* path)
{
    auto* importer = new Assimp::Importer;
    const aiScene* scene = importer->ReadFile(path, 0);
    if (!scene)
    {
        return -1;
    }
    long long faces = 0;
    for (unsigned m = 0; m < scene->mNumMeshes; ++m)
    {
        faces += scene->mMeshes[m]->mNumFaces;
    }
    return faces;
}

// Runs read in a child; the child's own rusage gives its peak resident set.
CResult RunChild(long long (*read)(const char*), const char* path, long* peakKiB)
{
    int fds[2];
    if (pipe(fds) != 0)
    {
        std::perror("pipe");
        std::exit(2);
    }
    pid_t pid = fork();
    if (pid == 0)
    {
        close(fds[0]);
        CResult result;
        // Usage is read before and after the read and subtracted, so what the child spent on
        // starting up is left out.
        struct rusage before;
        getrusage(RUSAGE_SELF, &before);
        auto start = std::chrono::steady_clock::now();
        // A null read makes an idle child, which main uses for the baseline peak.
        result.faces = read ? read(path) : 0;
        result.seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        struct rusage after;
        getrusage(RUSAGE_SELF, &after);
        result.userSeconds = Seconds(after.ru_utime) - Seconds(before.ru_utime);
        result.systemSeconds = Seconds(after.ru_stime) - Seconds(before.ru_stime);
        result.faults = (after.ru_minflt - before.ru_minflt) + (after.ru_majflt - before.ru_majflt);
        ssize_t written = write(fds[1], &result, sizeof result);
        // _exit and not exit: the child has a copy of the parent's unflushed stdout buffer, and
        // exit would print that text a second time.
        _exit(written == sizeof result ? 0 : 1);
    }
    // The parent's write end must be closed before it reads. Otherwise a child that died without
    // writing would leave the read waiting for ever, because the pipe would still have a writer.
    close(fds[1]);
    CResult result;
    // The leading :: is needed because the parameter named read hides the system call. This waits
    // until the child has written its result or has ended.
    ssize_t got = ::read(fds[0], &result, sizeof result);
    close(fds[0]);
    if (!WaitForChild(pid, peakKiB) || got != sizeof result)
    {
        std::fprintf(stderr, "a reader's child process failed\n");
        std::exit(2);
    }
    return result;
}

// runs is in round order, so runs[k] of two readers come from the same round; the lowest and
// highest ratios in main depend on that.
struct CReaderFigures
{
    const char* name;
    long long (*read)(const char*);
    std::vector<CResult> runs = {};
    long peakKiB = 0;      // largest over the runs
    double seconds = 0;    // medians
    double cpuSeconds = 0; // user + system
    double userSeconds = 0;
    double systemSeconds = 0;
    long faults = 0;
};

// One whole-process run: the program started on one processor with the file as its only
// argument, its output thrown away.
struct CProcessRun
{
    double seconds = 0;
    double userSeconds = 0;
    double systemSeconds = 0;
    long faults = 0;
    long peakKiB = 0;
};

// A program with an empty path is never started, so its runs stay empty, and the later steps take
// that as the sign to leave it out.
struct CProgram
{
    const char* name;
    std::string path; // empty when the program was not built
    std::vector<CProcessRun> runs = {};
};

// Returns false when the program could not be started, was ended by a signal or gave a non-zero
// exit status. The pinning is done on this process and taken back right after the spawn.
bool RunProgram(const std::string& program, const std::string& file, int core, CProcessRun* run)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Only standard output goes to /dev/null; standard error is left alone, so a failing program's
    // message can still be seen.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    std::vector<char*> args = {const_cast<char*>(program.c_str()), const_cast<char*>(file.c_str()),
                               nullptr};
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(core, &one);
    cpu_set_t old;
    // The old mask is kept so that it can be put back below. Without that, this process and the
    // children it forks later would stay on the one processor.
    sched_getaffinity(0, sizeof old, &old);
    // The child inherits the affinity set here, before its first instruction.
    sched_setaffinity(0, sizeof one, &one);
    // Started before the spawn, so that loading the program and its libraries counts towards its
    // time.
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, args.data(), environ);
    sched_setaffinity(0, sizeof old, &old);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
    {
        return false;
    }
    int status = 0;
    struct rusage usage;
    std::memset(&usage, 0, sizeof usage);
    // wait4 gives the usage of this one child. getrusage with RUSAGE_CHILDREN would add up the
    // times of all children waited for so far and give the largest peak among them.
    wait4(pid, &status, 0, &usage);
    run->seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run->userSeconds = Seconds(usage.ru_utime);
    run->systemSeconds = Seconds(usage.ru_stime);
    run->faults = usage.ru_minflt + usage.ru_majflt;
    // Linux gives ru_maxrss in KiB, so it needs no conversion here.
    run->peakKiB = usage.ru_maxrss;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The last processor this process may run on: the one the whole-process rounds take,
// unless --core names another.
int DefaultCore()
{
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    sched_getaffinity(0, sizeof allowed, &allowed);
    int core = 0;
    // Goes through all the numbers and keeps the last one allowed: with processors 0 to 3 and 6
    // allowed, the result is 6.
    for (int c = 0; c < CPU_SETSIZE; ++c)
    {
        if (CPU_ISSET(c, &allowed))
        {
            core = c;
        }
    }
    return core;
}

// Sorts the chosen field and takes the value at the nearest rank, without averaging. For 15 runs,
// q 0.5 gives 0.5 * 14 + 0.5 = 7.5, cut to index 7, the middle one; q 0 gives index 0 and q 1
// index 14. For 16 runs, q 0.5 gives index 8, the upper of the two middle values. runs must not be
// empty, as size() - 1 would wrap round.
template <typename T, typename F> double Quantile(const std::vector<T>& runs, F value, double q)
{
    std::vector<double> values;
    for (const T& r : runs)
    {
        values.push_back(value(r));
    }
    std::sort(values.begin(), values.end());
    return values[static_cast<size_t>(q * static_cast<double>(values.size() - 1) + 0.5)];
}

// The whole-process rounds and their verdicts; false when a program failed.
bool MeasureWholeProcesses(const std::string& file, int rounds, int core)
{
    // The order matters: the code below takes index 0 as velmora-inspect, 1 as fast_obj and 2 as
    // tinyobjloader.
    CProgram programs[] = {
        {"velmora-inspect", VELMORA_INSPECT},
#ifdef VELMORA_FAST_OBJ_COUNT
        {"fast_obj", VELMORA_FAST_OBJ_COUNT},
#else
        {"fast_obj", ""},
#endif
        {"tinyobjloader", VELMORA_TINYOBJ_COUNT},
    };
    // Has to match the number of entries above, since it bounds the loop over them and wraps the
    // rotation.
    constexpr int kPrograms = 3;
    std::printf("whole process, %d rounds taking turns on processor %d (load average before: %s)\n",
                rounds, core, LoadAverage().c_str());
    if (programs[1].path.empty())
    {
        std::printf("fast_obj: its header is not in ../shared/peers/fast_obj/: its row and the "
                    "targets against it are left out\n");
    }
    // One run of each first, to put the programs and the file in the page cache.
    for (CProgram& p : programs)
    {
        // These figures are thrown away. The run also shows a program that cannot read the file
        // before any round is spent.
        CProcessRun warm;
        if (!p.path.empty() && !RunProgram(p.path, file, core, &warm))
        {
            std::fprintf(stderr, "%s failed on %s\n", p.path.c_str(), file.c_str());
            return false;
        }
    }
    for (int round = 0; round < rounds; ++round)
    {
        // Round 0 runs 0, 1, 2, round 1 runs 1, 2, 0 and round 2 runs 2, 0, 1, so no program has
        // the same place in every round.
        for (int k = 0; k < kPrograms; ++k)
        {
            CProgram& p = programs[(round + k) % kPrograms]; // each round begins with another
            if (p.path.empty())
            {
                continue;
            }
            CProcessRun run;
            if (!RunProgram(p.path, file, core, &run))
            {
                std::fprintf(stderr, "%s failed on %s\n", p.path.c_str(), file.c_str());
                return false;
            }
            p.runs.push_back(run);
        }
    }
    for (const CProgram& p : programs)
    {
        if (p.runs.empty())
        {
            continue;
        }
        auto seconds = [](const CProcessRun& r) { return r.seconds; };
        long peak = 0;
        for (const CProcessRun& r : p.runs)
        {
            peak = std::max(peak, r.peakKiB);
        }
        std::printf("%-16s min %.3f / median %.3f / max %.3f s  (median user %.3f, system %.3f "
                    "s, %ld page faults)  peak %.1f MB\n",
                    p.name, Quantile(p.runs, seconds, 0.0), Quantile(p.runs, seconds, 0.5),
                    Quantile(p.runs, seconds, 1.0),
                    Quantile(p.runs, [](const CProcessRun& r) { return r.userSeconds; }, 0.5),
                    Quantile(p.runs, [](const CProcessRun& r) { return r.systemSeconds; }, 0.5),
                    static_cast<long>(Quantile(
                        p.runs, [](const CProcessRun& r) { return static_cast<double>(r.faults); },
                        0.5)),
                    static_cast<double>(peak) / 1024.0);
    }
    std::printf("load average after: %s\n", LoadAverage().c_str());
    const CProgram& ours = programs[0];
    const CProgram& fast = programs[1];
    const CProgram& tiny = programs[2];
    auto seconds = [](const CProcessRun& r) { return r.seconds; };
    auto verdict = [](bool met) { return met ? "met" : "NOT met"; };
    if (!fast.runs.empty())
    {
        // Both ratios divide by fast_obj's median, so below 1 means velmora-inspect is faster. For
        // example 0.40 s against 0.50 s gives x0.80, which meets the 0.9 target.
        const double fastMedian = Quantile(fast.runs, seconds, 0.5);
        const double median = Quantile(ours.runs, seconds, 0.5) / fastMedian;
        const double slowest = Quantile(ours.runs, seconds, 1.0) / fastMedian;
        std::printf("target: velmora-inspect's median at most 0.9x fast_obj's median: x%.2f: %s\n",
                    median, verdict(median <= 0.9));
        std::printf("target: velmora-inspect's slowest round at most 1.1x fast_obj's median: "
                    "x%.2f: %s\n",
                    slowest, verdict(slowest <= 1.1));
    }
    // The largest peak over the rounds stands for each program, so one round with high memory use
    // is enough to raise the ratio.
    long ourPeak = 0;
    long tinyPeak = 0;
    for (const CProcessRun& r : ours.runs)
    {
        ourPeak = std::max(ourPeak, r.peakKiB);
    }
    for (const CProcessRun& r : tiny.runs)
    {
        tinyPeak = std::max(tinyPeak, r.peakKiB);
    }
    const double peak = static_cast<double>(ourPeak) / static_cast<double>(tinyPeak);
    std::printf("target: velmora-inspect's peak memory at most 0.6x tinyobjloader's: x%.2f: %s\n",
                peak, verdict(peak <= 0.6));
    // This ratio is the other way up, with tinyobjloader's time on top: 2.0 s against 0.5 s prints
    // x4.00.
    std::printf("velmora-inspect vs tinyobjloader, whole process: median x%.2f faster (report "
                "only)\n",
                Quantile(tiny.runs, seconds, 0.5) / Quantile(ours.runs, seconds, 0.5));
    // True even when a target is not met; the return value speaks only of programs that failed to
    // run.
    return true;
}

// Picks one figure out of each run and hands the list to the shared Median. That call needs its
// leading ::, because this template hides the global function of the same name.
template <typename F> double Median(const std::vector<CResult>& runs, F value)
{
    std::vector<double> values;
    for (const CResult& r : runs)
    {
        values.push_back(value(r));
    }
    return ::Median(std::move(values));
}
} // namespace

int main(int argc, char** argv)
{
    int quads = 1000; // per side: a million quads
    int runs = 5;
    int rounds = 15;
    int core = DefaultCore();
    std::string keep;
    for (int i = 1; i < argc; ++i)
    {
        std::string arg = argv[i];
        if (arg == "--quads" && i + 1 < argc)
        {
            // The option gives the total number of quads, while the head is built from a count per
            // side, so the root is rounded: 250000 gives 500 per side, and 2000000 gives 1414,
            // which makes 1999396 quads. The line printed later shows the number really used.
            quads = static_cast<int>(std::sqrt(std::atof(argv[++i])) + 0.5);
        }
        else if (arg == "--runs" && i + 1 < argc)
        {
            runs = std::max(1, std::atoi(argv[++i]));
        }
        else if (arg == "--rounds" && i + 1 < argc)
        {
            // A smaller number is raised to 15, so the medians and slowest rounds behind the
            // verdicts rest on at least that many.
            rounds = std::max(15, std::atoi(argv[++i]));
        }
        else if (arg == "--core" && i + 1 < argc)
        {
            core = std::atoi(argv[++i]);
        }
        else if (arg == "--keep" && i + 1 < argc)
        {
            keep = argv[++i];
        }
        else
        {
            std::fprintf(stderr,
                         "usage: %s [--quads N] [--runs R] [--rounds R] [--core C] [--keep FILE]\n",
                         argv[0]);
            return 2;
        }
    }

    // With --keep the head is written to that path and left there; otherwise a temporary file
    // takes its place and is removed at the end.
    std::string path = keep;
    if (path.empty())
    {
        char pattern[] = "/tmp/velmora-bench-XXXXXX";
        int fd = mkstemp(pattern);
        if (fd < 0)
        {
            std::perror("mkstemp");
            return 2;
        }
        close(fd);
        path = pattern;
    }
    if (!WriteHead(path, CBenchHead{quads, quads}))
    {
        return 2;
    }
    struct stat st;
    stat(path.c_str(), &st);
    // Millions of bytes, not MiB; the throughput of each reader is worked out from this figure.
    double megabytes = static_cast<double>(st.st_size) / 1e6;
    std::printf("file: %s, %.1f MB, %d quads, %d runs per reader\n", path.c_str(), megabytes,
                quads * quads, runs);

    if (!MeasureWholeProcesses(path, rounds, core))
    {
        return 2;
    }
    std::printf("\nin-process reads, %d runs per reader:\n", runs);
    long baselineKiB = 0;
    // Shows how much of a reader's peak belongs to the forked process itself. It is printed for
    // comparison and not taken off the peaks below.
    RunChild(nullptr, path.c_str(), &baselineKiB);
    std::printf("baseline peak of an idle child: %.1f MB\n", baselineKiB / 1024.0);

    // CObjReader has to stay first and tinyobjloader second, because the comparisons below pick
    // them by index.
    CReaderFigures readers[] = {
        {"CObjReader", ReadOurs},
        {"tinyobjloader", ReadTinyObj},
        {"assimp", ReadAssimp},
    };
    // Reading the file once puts it in the page cache for every reader alike.
    RunChild(ReadOurs, path.c_str(), &readers[0].peakKiB);
    // Drops the peak of the warming read, so that the printed one comes from the counted runs
    // alone.
    readers[0].peakKiB = 0;
    for (int i = 0; i < runs; ++i)
    {
        // One run of each reader per round, so a load on the machine that lasts for a while falls
        // on all three and not on one alone.
        for (CReaderFigures& r : readers)
        {
            long peak = 0;
            r.runs.push_back(RunChild(r.read, path.c_str(), &peak));
            r.peakKiB = std::max(r.peakKiB, peak);
        }
    }
    for (CReaderFigures& r : readers)
    {
        r.seconds = Median(r.runs, [](const CResult& x) { return x.seconds; });
        // The sum is taken within each run before the median, so it can differ from the two
        // medians added up. With user times 1, 1, 4 and system times 4, 0, 1 the sums are 5, 1, 5
        // and their median is 5, while the separate medians are 1 and 1.
        r.cpuSeconds =
            Median(r.runs, [](const CResult& x) { return x.userSeconds + x.systemSeconds; });
        r.userSeconds = Median(r.runs, [](const CResult& x) { return x.userSeconds; });
        r.systemSeconds = Median(r.runs, [](const CResult& x) { return x.systemSeconds; });
        r.faults = static_cast<long>(
            Median(r.runs, [](const CResult& x) { return static_cast<double>(x.faults); }));
        // The face count is that of the last run. The same number for all readers shows that they
        // took in the same faces; -1 shows a read that failed.
        std::printf("%-14s %8.1f MB/s  %7.3f s  processor %6.3f s (user %6.3f, system %6.3f, "
                    "%ld page faults)  peak %7.1f MB  faces %lld\n",
                    r.name, megabytes / r.seconds, r.seconds, r.cpuSeconds, r.userSeconds,
                    r.systemSeconds, r.faults, r.peakKiB / 1024.0, r.runs.back().faces);
    }
    const CReaderFigures& ours = readers[0];
    for (int i = 1; i < 3; ++i)
    {
        const CReaderFigures& peer = readers[i];
        // The ratio of each round's pair of runs, lowest and highest.
        double lowest = 0;
        double highest = 0;
        for (size_t k = 0; k < ours.runs.size(); ++k)
        {
            // The peer's time is on top, so above 1 means CObjReader was faster in that round: 2.0
            // s against 0.5 s gives 4.
            double ratio = peer.runs[k].seconds / ours.runs[k].seconds;
            lowest = k == 0 ? ratio : std::min(lowest, ratio);
            highest = k == 0 ? ratio : std::max(highest, ratio);
        }
        // Throughput and processor time are peer over ours, so larger is better for CObjReader.
        // Memory is ours over peer, so there smaller is better.
        std::printf("CObjReader vs %-14s throughput x%.2f (rounds x%.2f to x%.2f), processor "
                    "time x%.2f, peak memory x%.2f\n",
                    peer.name, peer.seconds / ours.seconds, lowest, highest,
                    peer.cpuSeconds / ours.cpuSeconds,
                    static_cast<double>(ours.peakKiB) / static_cast<double>(peer.peakKiB));
    }
    std::printf("in-process throughput against tinyobjloader x%.2f (report only; the verdicts "
                "are the whole-process ones above)\n",
                readers[1].seconds / ours.seconds);
    // Only the temporary file is removed; one named with --keep stays for later use.
    if (keep.empty())
    {
        unlink(path.c_str());
    }
    return 0;
}
