// What the topology check adds to New blend shape: a generated head of 200,000 quads and
// a blend shape of it (the same faces, vertices moved) are written to files; each run
// reads the target as New blend shape does and then compares it with the head, and
// prints both times and their ratio. A target with its vertices renumbered, the case in
// which the positions are also sorted and compared, is timed beside it.
//
//   velmora-topology-bench [--rows R] [--columns C] [--runs N]
#include "BenchSupport.h"
#include "CMesh.h"
#include "CObjReader.h"
#include "MeshTopology.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::time_point since)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - since).count();
}

std::unique_ptr<CMesh> Read(const std::string& path)
{
    CObjReader reader;
    reader.Load(path.c_str());
    return std::unique_ptr<CMesh>(reader.Detach());
}

} // namespace

int main(int argc, char** argv)
{
    int rows = 400;
    int columns = 500;
    int runs = 3;
    for (int i = 1; i + 1 < argc; i += 2)
    {
        if (std::strcmp(argv[i], "--rows") == 0)
        {
            rows = std::atoi(argv[i + 1]);
        }
        else if (std::strcmp(argv[i], "--columns") == 0)
        {
            columns = std::atoi(argv[i + 1]);
        }
        else if (std::strcmp(argv[i], "--runs") == 0)
        {
            runs = std::atoi(argv[i + 1]);
        }
    }
    if (rows < 2 || columns < 3 || runs < 1 || argc % 2 == 0)
    {
        std::fprintf(stderr, "usage: %s [--rows R] [--columns C] [--runs N]\n", argv[0]);
        return 2;
    }
    char folder[] = "/tmp/velmora-topology-bench-XXXXXX";
    if (!mkdtemp(folder))
    {
        std::perror("mkdtemp");
        return 2;
    }
    const std::string headPath = std::string(folder) + "/head.obj";
    const std::string targetPath = std::string(folder) + "/bulge.obj";
    const std::string renumberedPath = std::string(folder) + "/renumbered.obj";
    const CBenchHead shapes[] = {
        {rows, columns, false, false, 0.0, false},
        {rows, columns, false, false, 0.05, false},
        {rows, columns, false, false, 0.0, true},
    };
    if (!WriteHead(headPath, shapes[0]) || !WriteHead(targetPath, shapes[1]) ||
        !WriteHead(renumberedPath, shapes[2]))
    {
        return 2;
    }

    std::unique_ptr<CMesh> head = Read(headPath);
    if (!head)
    {
        std::fprintf(stderr, "the head could not be read\n");
        return 1;
    }
    head->Center();
    std::printf("head: %d faces, %d vertices; %d runs\n", head->m_nFaces, head->m_nVertices, runs);

    struct CCase
    {
        const char* name;
        const std::string* path;
        std::vector<double> read;
        std::vector<double> check;
        CTopologyComparison last;
    };
    CCase cases[] = {{"blend shape, same faces", &targetPath, {}, {}, {}},
                     {"head with vertices renumbered", &renumberedPath, {}, {}, {}}};
    for (CCase& c : cases)
    {
        for (int r = 0; r < runs; ++r)
        {
            Clock::time_point start = Clock::now();
            std::unique_ptr<CMesh> target = Read(*c.path);
            c.read.push_back(Milliseconds(start));
            start = Clock::now();
            c.last = CompareTopology(*head, *target);
            c.check.push_back(Milliseconds(start));
            std::printf("%-30s run %d: read %7.1f ms, check %6.2f ms (%.2f%% of the read)\n",
                        c.name, r + 1, c.read.back(), c.check.back(),
                        100.0 * c.check.back() / c.read.back());
        }
        std::printf("%-30s median: read %7.1f ms, check %6.2f ms; first face that differs: %d "
                    "(0: none), permuted: %s\n",
                    c.name, Median(c.read), Median(c.check), c.last.m_nFirstDifference + 1,
                    c.last.m_bPermutedVertices ? "yes" : "no");
    }
    const double check = Median(cases[0].check);
    std::printf("target: the check adds under 10 ms to New blend shape of a good target: %s "
                "(%.2f ms)\n",
                check < 10.0 ? "met" : "NOT met", check);
    std::remove(headPath.c_str());
    std::remove(targetPath.c_str());
    std::remove(renumberedPath.c_str());
    rmdir(folder);
    return 0;
}
