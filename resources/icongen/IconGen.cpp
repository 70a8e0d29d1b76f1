// velmora-icongen FOLDER: writes the application icon as FOLDER/<n>x<n>/apps/velmora.png
// for the sizes a desktop looks for, drawn by the same code as the window's icon.
#include "Resources.h"
#include "VelmoraResources.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: velmora-icongen FOLDER\n");
        return 2;
    }
    const int sizes[] = {16, 32, 48, 64, 128, 256};
    for (int size : sizes)
    {
        const std::string side = std::to_string(size);
        const std::filesystem::path folder =
            std::filesystem::path(argv[1]) / (side + "x" + side) / "apps";
        std::error_code error;
        std::filesystem::create_directories(folder, error);
        if (error)
        {
            std::fprintf(stderr, "velmora-icongen: cannot create %s\n", folder.c_str());
            return 1;
        }
        const std::filesystem::path file = folder / "velmora.png";
        if (!AfxWritePixelImagePng(VelmoraDrawApplicationIcon(size), file.c_str()))
        {
            std::fprintf(stderr, "velmora-icongen: cannot write %s\n", file.c_str());
            return 1;
        }
    }
    return 0;
}
