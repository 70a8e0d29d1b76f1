// The Head shape dialog's picture of a large head: the read (its peer, what any use of
// the file costs), the software drawing at the Picture frame's size at display scales 1,
// 1.5 and 2, the whole preview from start to picture, and how soon a cancelled preview
// ends. Prints medians of R runs and the drawing's share of the preview.
//
//   velmora-picture-bench [--runs R] [FILE]     (no FILE: a generated million-quad head)
#include "BenchSupport.h"
#include "CMesh.h"
#include "CObjReader.h"
#include "MeshPicture.h"
#include "ShapePreview.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{
using Clock = std::chrono::steady_clock;

// Times one head file with the steady clock in three ways: the plain read, the drawing of the mesh
// that the last read left, and whole previews that are started and then polled until done. main
// settles on a file first and then goes through these in that order, so each drawing time can be
// set against the median read. The previews get the path and not the mesh, so the file has to stay
// on disk until the last of them has ended.
double Seconds(Clock::time_point since)
{
    return std::chrono::duration<double>(Clock::now() - since).count();
}

// The sleep between polls keeps this thread off the processor, at the price of a time that can
// come out about 200 microseconds long. The return value is worked out before preview is released,
// so the release is not in it.
double RunPreview(const std::string& path, int width, int height, bool* picture)
{
    const Clock::time_point start = Clock::now();
    std::shared_ptr<CShapePreview> preview = CShapePreview::Start(path.c_str(), width, height);
    while (!preview->IsDone())
    {
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    *picture = preview->HasPicture();
    return Seconds(start);
}
} // namespace

int main(int argc, char** argv)
{
    int runs = 3;
    std::string path;
    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        if (arg == "--runs" && i + 1 < argc)
        {
            // atoi gives 0 for text that is no number; the floor of 1 keeps the lists of times
            // from being empty when their median is taken.
            runs = std::max(1, std::atoi(argv[++i]));
        }
        else if (!arg.empty() && arg[0] != '-' && path.empty())
        {
            path = arg;
        }
        else
        {
            std::fprintf(stderr, "usage: %s [--runs R] [FILE]\n", argv[0]);
            return 2;
        }
    }
    // Noted before path is filled in below, because afterwards a generated file could not be told
    // from the user's own.
    bool generated = path.empty();
    if (generated)
    {
        char pattern[] = "/tmp/velmora-picture-bench-XXXXXX";
        // mkstemp writes the chosen name over the X's, so pattern has to be a writable array. Only
        // the name is needed, and the descriptor is closed at once.
        const int fd = mkstemp(pattern);
        if (fd < 0)
        {
            std::perror("mkstemp");
            return 2;
        }
        close(fd);
        path = pattern;
        if (!WriteHead(path, CBenchHead{1000, 1000, true, false}))
        {
            return 2;
        }
    }

    std::vector<double> reads;
    std::unique_ptr<CMesh> mesh;
    for (int r = 0; r < runs; ++r)
    {
        CObjReader reader;
        const Clock::time_point start = Clock::now();
        reader.Load(path.c_str());
        reads.push_back(Seconds(start));
        // Outside the timed part. Each run replaces the mesh of the run before, and the last one
        // is kept for the drawings.
        mesh.reset(reader.Detach());
    }
    if (!mesh || mesh->m_nFaces == 0)
    {
        std::fprintf(stderr, "%s: no faces read\n", path.c_str());
        return 1;
    }
    const double read = Median(reads);
    std::printf("file: %s, %d faces; read (CObjReader) %.3f s median of %d\n", path.c_str(),
                mesh->m_nFaces, read, runs);

    // The Picture frame's client area with the dialog font: 69 x 68 logical pixels.
    const struct
    {
        const char* scale;
        int width;
        int height;
    } sizes[] = {{"1", 69, 68}, {"1.5", 104, 102}, {"2", 138, 136}};
    // The sizes are 69 x 68 times the scale, rounded up: at 1.5 that is 103.5 x 102, hence 104 x
    // 102.
    for (const auto& size : sizes)
    {
        std::vector<double> draws;
        std::vector<DWORD> pixels;
        for (int r = 0; r < runs; ++r)
        {
            const Clock::time_point start = Clock::now();
            RenderMeshPicture(*mesh, size.width, size.height, pixels);
            draws.push_back(Seconds(start));
        }
        std::string each;
        for (double d : draws)
        {
            // Whole milliseconds are enough for the list of runs: 0.0124 s is shown as 12, while
            // the median beside it keeps one decimal.
            each += " " + std::to_string(static_cast<int>(std::lround(1e3 * d)));
        }
        std::printf("draw at scale %-3s (%3d x %3d): %.1f ms median (runs:%s ms), %.1f %% of "
                    "the read\n",
                    size.scale, size.width, size.height, 1e3 * Median(draws), each.c_str(),
                    100.0 * Median(draws) / read);
    }
    // The previews below read the file for themselves, so this mesh need not take up memory beside
    // them.
    mesh.reset();

    std::vector<double> previews;
    bool picture = false;
    for (int r = 0; r < runs; ++r)
    {
        previews.push_back(RunPreview(path, 138, 136, &picture));
    }
    std::printf("preview, start to picture (scale 2): %.3f s median%s\n", Median(previews),
                picture ? "" : " (NO picture)");

    std::vector<double> cancels;
    for (int r = 0; r < runs; ++r)
    {
        std::shared_ptr<CShapePreview> preview = CShapePreview::Start(path.c_str(), 138, 136);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        // The clock starts after the 100 ms wait, so only the time from Cancel to the end is
        // counted. The polls are 100 microseconds apart, which limits how fine the figure can be.
        const Clock::time_point start = Clock::now();
        preview->Cancel();
        while (!preview->IsDone())
        {
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        cancels.push_back(Seconds(start));
    }
    std::printf("cancelled 100 ms into the read: ended %.1f ms later (median)\n",
                1e3 * Median(cancels));
    if (generated)
    {
        unlink(path.c_str());
    }
    return 0;
}
