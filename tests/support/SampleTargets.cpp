/*
 * Makes a table of OBJ texts from two sample heads, to be compared with the head's faces.
 * SampleTargets loads both assets, splits them into lines, changes faces or vertices and joins the
 * lines again. Each entry also carries the expected answer: whether its faces are the same and, if
 * not, the 0-based number of the first that differs, else -1.
 */
#include "SampleTargets.h"

#include "TestFiles.h"

#include <algorithm>
#include <sstream>
#include <stdexcept>
#include <utility>

namespace
{
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
    {
        lines.push_back(line);
    }
    return lines;
}

// Ends every line with a newline, also a last one that had none in the text.
std::string Join(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
    {
        text += line;
        text += '\n';
    }
    return text;
}

bool IsFace(const std::string& line)
{
    return line.rfind("f ", 0) == 0;
}

bool IsVertex(const std::string& line)
{
    return line.rfind("v ", 0) == 0;
}

// The line of face f (0-based) in lines.
size_t FaceLine(const std::vector<std::string>& lines, int f)
{
    for (size_t i = 0; i < lines.size(); ++i)
    {
        // The count goes down only on face lines, as && doesn't reach it otherwise. With f = 1 the
        // first face lowers it to 0 and the second is returned.
        if (IsFace(lines[i]) && f-- == 0)
        {
            return i;
        }
    }
    throw std::runtime_error("no such face in the sample");
}

std::vector<std::string> Corners(const std::string& faceLine)
{
    std::vector<std::string> corners;
    // Skips the "f " in front, so the line must be one that IsFace accepts.
    std::istringstream in(faceLine.substr(2));
    std::string corner;
    while (in >> corner)
    {
        corners.push_back(corner);
    }
    return corners;
}

std::string FaceOf(const std::vector<std::string>& corners)
{
    std::string line = "f";
    for (const std::string& c : corners)
    {
        line += " " + c;
    }
    return line;
}

// The "v" lines in reverse order; with reindex, every corner's vertex index follows its
// vertex (the texture and normal indices stay).
std::string ReverseVertices(const std::string& text, bool reindex)
{
    std::vector<std::string> lines = Lines(text);
    std::vector<size_t> at;
    for (size_t i = 0; i < lines.size(); ++i)
    {
        if (IsVertex(lines[i]))
        {
            at.push_back(i);
        }
    }
    const int n = static_cast<int>(at.size());
    for (size_t i = 0; i < at.size() / 2; ++i)
    {
        // Only the vertex lines trade places; whatever stands between them stays put.
        std::swap(lines[at[i]], lines[at[at.size() - 1 - i]]);
    }
    if (reindex)
    {
        for (std::string& line : lines)
        {
            if (!IsFace(line))
            {
                continue;
            }
            std::vector<std::string> corners = Corners(line);
            for (std::string& c : corners)
            {
                size_t slash = c.find('/');
                int v = std::stoi(c.substr(0, slash));
                // Reversal takes vertex v to n + 1 - v: with 10 vertices, "3/5/7" becomes "8/5/7".
                // This holds for indices counted from 1, not for negative ones.
                c = std::to_string(n + 1 - v) + (slash == std::string::npos ? "" : c.substr(slash));
            }
            line = FaceOf(corners);
        }
    }
    return Join(lines);
}
} // namespace

std::string SampleAssetPath(const std::string& name)
{
    return std::string(VELMORA_SOURCE_DIR) + "/assets/" + name;
}

std::string SampleAsset(const std::string& name)
{
    std::string text = ReadWholeFile(SampleAssetPath(name));
    if (text.empty())
    {
        throw std::runtime_error("sample asset missing: " + name);
    }
    return text;
}

std::vector<CSampleTarget> SampleTargets()
{
    const std::string head = SampleAsset("head.obj");
    const std::string smile = SampleAsset("smile.obj");
    std::vector<CSampleTarget> targets;
    targets.push_back({"same faces", smile, true, -1, false});
    targets.push_back({"the head itself", head, true, -1, false});

    std::vector<std::string> lines = Lines(smile);
    {
        std::vector<std::string> changed = lines;
        std::string& line = changed[FaceLine(changed, 99)];
        std::vector<std::string> corners = Corners(line);
        // Turning the corners from a b c to b c a keeps the triangle and its direction, yet each
        // corner now differs from the head's in its place.
        std::rotate(corners.begin(), corners.begin() + 1, corners.end());
        line = FaceOf(corners);
        targets.push_back({"one face changed", Join(changed), false, 99, false});
    }
    {
        std::vector<std::string> reordered = lines;
        // Both faces are now out of place, and the lower number is the one expected.
        std::swap(reordered[FaceLine(reordered, 5000)], reordered[FaceLine(reordered, 7000)]);
        targets.push_back({"faces reordered", Join(reordered), false, 5000, false});
    }
    targets.push_back(
        {"vertices permuted, faces renumbered", ReverseVertices(head, true), false, 0, true});
    targets.push_back(
        {"vertices permuted, faces kept", ReverseVertices(head, false), true, -1, true});
    {
        std::vector<std::string> fewer = lines;
        fewer.erase(fewer.begin() + static_cast<long>(FaceLine(fewer, 14963)));
        targets.push_back({"fewer faces", Join(fewer), false, 14963, false});
    }
    // The sample must end with a newline, or the added face would run into its last line.
    targets.push_back({"a face more", smile + "f 1/1/1 2/2/2 3/3/3\n", false, 14964, false});
    return targets;
}
