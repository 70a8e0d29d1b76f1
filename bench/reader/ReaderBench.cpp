// Reads one generated OBJ head of a million textured quads with CObjReader, tinyobjloader
// and assimp, each run in a child process of its own so that its peak memory is its own,
// and prints throughput, peak memory and the ratios between the readers. The readers take
// turns, one run of each per round, so that a change in the machine's load between rounds
// falls on all of them alike; besides the time on the clock each read's processor time
// (user and system) and its page faults are taken, since a shared machine may take the
// processor away from a read for a while.
//
//   velmora-reader-bench [--quads N] [--runs R] [--keep FILE]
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
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace
{
struct CResult
{
    double seconds = 0;
    double userSeconds = 0;
    double systemSeconds = 0;
    long faults = 0;
    long long faces = 0;
};

double Seconds(const struct timeval& t)
{
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
}

long long ReadOurs(const char* path)
{
    CObjReader* reader = new CObjReader;
    reader->Load(path);
    CMesh* mesh = reader->Detach();
    delete reader;
    // Not freed: the peers' results are not freed inside the timed part either.
    return mesh ? mesh->m_nFaces : -1;
}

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
        struct rusage before;
        getrusage(RUSAGE_SELF, &before);
        auto start = std::chrono::steady_clock::now();
        result.faces = read ? read(path) : 0;
        result.seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        struct rusage after;
        getrusage(RUSAGE_SELF, &after);
        result.userSeconds = Seconds(after.ru_utime) - Seconds(before.ru_utime);
        result.systemSeconds = Seconds(after.ru_stime) - Seconds(before.ru_stime);
        result.faults = (after.ru_minflt - before.ru_minflt) + (after.ru_majflt - before.ru_majflt);
        ssize_t written = write(fds[1], &result, sizeof result);
        _exit(written == sizeof result ? 0 : 1);
    }
    close(fds[1]);
    CResult result;
    ssize_t got = ::read(fds[0], &result, sizeof result);
    close(fds[0]);
    if (!WaitForChild(pid, peakKiB) || got != sizeof result)
    {
        std::fprintf(stderr, "a reader's child process failed\n");
        std::exit(2);
    }
    return result;
}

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
    std::string keep;
    for (int i = 1; i < argc; ++i)
    {
        std::string arg = argv[i];
        if (arg == "--quads" && i + 1 < argc)
        {
            quads = static_cast<int>(std::sqrt(std::atof(argv[++i])) + 0.5);
        }
        else if (arg == "--runs" && i + 1 < argc)
        {
            runs = std::max(1, std::atoi(argv[++i]));
        }
        else if (arg == "--keep" && i + 1 < argc)
        {
            keep = argv[++i];
        }
        else
        {
            std::fprintf(stderr, "usage: %s [--quads N] [--runs R] [--keep FILE]\n", argv[0]);
            return 2;
        }
    }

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
    double megabytes = static_cast<double>(st.st_size) / 1e6;
    std::printf("file: %s, %.1f MB, %d quads, %d runs per reader\n", path.c_str(), megabytes,
                quads * quads, runs);

    long baselineKiB = 0;
    RunChild(nullptr, path.c_str(), &baselineKiB);
    std::printf("baseline peak of an idle child: %.1f MB\n", baselineKiB / 1024.0);

    CReaderFigures readers[] = {
        {"CObjReader", ReadOurs},
        {"tinyobjloader", ReadTinyObj},
        {"assimp", ReadAssimp},
    };
    // Reading the file once puts it in the page cache for every reader alike.
    RunChild(ReadOurs, path.c_str(), &readers[0].peakKiB);
    readers[0].peakKiB = 0;
    for (int i = 0; i < runs; ++i)
    {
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
        r.cpuSeconds =
            Median(r.runs, [](const CResult& x) { return x.userSeconds + x.systemSeconds; });
        r.userSeconds = Median(r.runs, [](const CResult& x) { return x.userSeconds; });
        r.systemSeconds = Median(r.runs, [](const CResult& x) { return x.systemSeconds; });
        r.faults = static_cast<long>(
            Median(r.runs, [](const CResult& x) { return static_cast<double>(x.faults); }));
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
            double ratio = peer.runs[k].seconds / ours.runs[k].seconds;
            lowest = k == 0 ? ratio : std::min(lowest, ratio);
            highest = k == 0 ? ratio : std::max(highest, ratio);
        }
        std::printf("CObjReader vs %-14s throughput x%.2f (rounds x%.2f to x%.2f), processor "
                    "time x%.2f, peak memory x%.2f\n",
                    peer.name, peer.seconds / ours.seconds, lowest, highest,
                    peer.cpuSeconds / ours.cpuSeconds,
                    static_cast<double>(ours.peakKiB) / static_cast<double>(peer.peakKiB));
    }
    bool fast = readers[1].seconds / ours.seconds >= 5.5;
    bool lean = static_cast<double>(ours.peakKiB) <= 0.6 * static_cast<double>(readers[1].peakKiB);
    std::printf("targets: throughput >= 5.5x tinyobjloader: %s; peak <= 0.6x tinyobjloader: %s\n",
                fast ? "met" : "NOT met", lean ? "met" : "NOT met");
    if (keep.empty())
    {
        unlink(path.c_str());
    }
    return 0;
}
