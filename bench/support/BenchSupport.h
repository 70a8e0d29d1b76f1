// What the benchmarks share: the generated head they read and draw, the median of their
// runs, the peak memory of a child process and the machine's load.
//
//   WriteHead(path, {1000, 1000});                // a million quads with v/vt/vn corners
//   double seconds = Median(runs);
//   long peakKiB;  if (WaitForChild(pid, &peakKiB)) ...
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

// A subdivided sphere standing in for a head, (rows + 1) x (columns + 1) positions and
// texture coordinates and rows x columns quads.
struct CBenchHead
{
    int rows;
    int columns;
    // Normals as well, and corners a/b/c (else a/b).
    bool normals = true;
    // A comment, an object, a group, a material and a smoothing line, as exporters write.
    bool named = true;
    // Moves the vertices of the upper half outwards by this share (a blend shape of the
    // same faces).
    double bulge = 0.0;
    // Writes the "v" lines in reverse order and renumbers the faces to match.
    bool reversed = false;
};

// Writes the head to a temporary name beside path and renames it, so that a broken run
// leaves no half file that a later run would take for the head. False, with the reason on
// stderr, when the file cannot be written.
bool WriteHead(const std::string& path, const CBenchHead& head);

// The middle value (the upper one of an even count); values must not be empty.
double Median(std::vector<double> values);

// Waits for the child and gives its peak resident set in KiB; false when it did not exit
// with status 0.
bool WaitForChild(pid_t pid, long* peakKiB);

// The machine's three load averages, as /proc/loadavg gives them ("2.10 3.05 4.00"); empty
// when it cannot be read.
std::string LoadAverage();
