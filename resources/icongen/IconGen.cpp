// velmora-icongen FOLDER NAME: writes the application icon as FOLDER/<n>x<n>/apps/NAME.png
// for the sizes a desktop looks for, drawn by the same code as the window's icon, and as
// FOLDER/scalable/apps/NAME.svg, the same drawing in shapes.
#include "Resources.h"
#include "VelmoraResources.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

namespace
{
// Creates missing parent folders too. A folder that already exists is no error, so the tool can be
// run again over its earlier output.
bool MakeFolder(const std::filesystem::path& folder)
{
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error)
    {
        std::fprintf(stderr, "velmora-icongen: cannot create %s: %s\n", folder.c_str(),
                     error.message().c_str());
        return false;
    }
    return true;
}
} // namespace

// Returns 2 for wrong arguments, 1 when a folder or file cannot be written and 0 when everything
// is done. It stops at the first failure and leaves the files written so far in place.
int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf(stderr, "usage: velmora-icongen FOLDER NAME\n");
        return 2;
    }
    const std::filesystem::path root(argv[1]);
    const std::string name = argv[2];
    const int sizes[] = {16, 32, 48, 64, 128, 256};
    for (int size : sizes)
    {
        const std::string side = std::to_string(size);
        // Size 48 gives FOLDER/48x48/apps.
        const std::filesystem::path folder = root / (side + "x" + side) / "apps";
        if (!MakeFolder(folder))
        {
            return 1;
        }
        const std::filesystem::path file = folder / (name + ".png");
        if (!AfxWritePixelImagePng(VelmoraDrawApplicationIcon(size), file.c_str()))
        {
            std::fprintf(stderr, "velmora-icongen: cannot write %s\n", file.c_str());
            return 1;
        }
    }
    const std::filesystem::path folder = root / "scalable" / "apps";
    if (!MakeFolder(folder))
    {
        return 1;
    }
    const std::filesystem::path file = folder / (name + ".svg");
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << VelmoraApplicationIconSvg();
    // Closing comes before the test because it flushes the buffered text, and a write error may
    // show only then. A file that could not be opened is caught by the same test, since the stream
    // stays in its failed state.
    out.close();
    if (!out)
    {
        std::fprintf(stderr, "velmora-icongen: cannot write %s\n", file.c_str());
        return 1;
    }
    return 0;
}
