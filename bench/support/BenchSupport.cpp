/*
 * Generates the head model as OBJ text and supplies small measuring helpers for the benchmarks.
 * The generator lays a grid of points over a stretched sphere, writes positions, texture corners
 * and optional normals as separate lists, then joins neighbouring points into quads by one-based
 * index. The helpers share no state and can be called in any order.
 */
#include "BenchSupport.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sys/resource.h>
#include <sys/wait.h>

bool WriteHead(const std::string& path, const CBenchHead& head)
{
    // The text goes to a side file that is renamed at the end, so an interrupted run leaves
    // nothing under the final name that a later existence check would take for a finished head.
    const std::string temporary = path + ".part";
    FILE* out = std::fopen(temporary.c_str(), "w");
    if (!out)
    {
        std::perror(temporary.c_str());
        return false;
    }
    if (head.named)
    {
        std::fprintf(out, "# generated head\no head\n");
    }
    const double pi = 3.14159265358979323846;
    const int rows = head.rows;
    const int columns = head.columns;
    // The last column repeats the first one's positions, since the seam needs both u = 0 and u =
    // 1.
    const int nV = (rows + 1) * (columns + 1);
    std::vector<std::string> positions;
    positions.reserve(static_cast<size_t>(nV));
    char line[128];
    for (int i = 0; i <= rows; ++i)
    {
        const double theta = pi * i / rows;
        for (int j = 0; j <= columns; ++j)
        {
            const double phi = 2 * pi * j / columns;
            const double r = 1.0 + (i < rows / 2 ? head.bulge : 0.0);
            const double x = std::sin(theta) * std::cos(phi);
            const double y = std::cos(theta);
            const double z = std::sin(theta) * std::sin(phi);
            std::snprintf(line, sizeof line, "v %.6f %.6f %.6f\n", 9.5 * (r * x), 12.25 * y,
                          10.0 * (r * z));
            positions.emplace_back(line);
        }
    }
    if (head.reversed)
    {
        std::reverse(positions.begin(), positions.end());
    }
    for (const std::string& p : positions)
    {
        std::fputs(p.c_str(), out);
    }
    for (int i = 0; i <= rows; ++i)
    {
        for (int j = 0; j <= columns; ++j)
        {
            std::fprintf(out, "vt %.6f %.6f\n", static_cast<double>(j) / columns,
                         static_cast<double>(i) / rows);
        }
    }
    if (head.normals)
    {
        for (int i = 0; i <= rows; ++i)
        {
            const double theta = pi * i / rows;
            for (int j = 0; j <= columns; ++j)
            {
                const double phi = 2 * pi * j / columns;
                std::fprintf(out, "vn %.6f %.6f %.6f\n", std::sin(theta) * std::cos(phi),
                             std::cos(theta), std::sin(theta) * std::sin(phi));
            }
        }
    }
    if (head.named)
    {
        std::fprintf(out, "g skin\nusemtl skin\ns 1\n");
    }
    // Only positions are reversed, so only their indices are mapped: with nV = 12, vertex 1
    // becomes 12. Texture and normal indices stay in grid order.
    auto number = [&](int v) { return head.reversed ? nV + 1 - v : v; };
    for (int i = 0; i < rows; ++i)
    {
        for (int j = 0; j < columns; ++j)
        {
            // With columns = 3, i = 1 and j = 0, the corners are 5, 6, 10 and 9, going round the
            // quad.
            const int a = i * (columns + 1) + j + 1;
            const int b = a + 1;
            const int c = b + columns + 1;
            const int d = a + columns + 1;
            if (head.normals)
            {
                std::fprintf(out, "f %d/%d/%d %d/%d/%d %d/%d/%d %d/%d/%d\n", number(a), a, a,
                             number(b), b, b, number(c), c, c, number(d), d, d);
            }
            else
            {
                std::fprintf(out, "f %d/%d %d/%d %d/%d %d/%d\n", number(a), a, number(b), b,
                             number(c), c, number(d), d);
            }
        }
    }
    // Closing flushes buffered text, so a write error can first appear here; the rename is then
    // skipped.
    if (std::fclose(out) != 0 || std::rename(temporary.c_str(), path.c_str()) != 0)
    {
        std::perror(path.c_str());
        return false;
    }
    return true;
}

// Needs at least one value. An even count gives the upper middle one: 1, 2, 3, 4 gives 3.
double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

bool WaitForChild(pid_t pid, long* peakKiB)
{
    int status = 0;
    struct rusage usage;
    std::memset(&usage, 0, sizeof usage);
    // wait4 reports the usage of this one child, where getrusage would merge all those waited for.
    if (wait4(pid, &status, 0, &usage) != pid)
    {
        return false;
    }
    *peakKiB = usage.ru_maxrss;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string LoadAverage()
{
    std::ifstream in("/proc/loadavg");
    std::string a, b, c;
    if (!(in >> a >> b >> c))
    {
        return std::string();
    }
    return a + " " + b + " " + c;
}
