// velmora-hostile-files FOLDER: writes each file of the reader's case table into FOLDER
// (NN.obj, in table order) and prints one line per file, "NN.obj<TAB>the case's name", for
// the end-to-end test that feeds them to the real program.
#include "ReaderCases.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: velmora-hostile-files FOLDER\n");
        return 2;
    }
    const std::string folder = argv[1];
    int n = 0;
    for (const ReaderCase& c : ReaderCases())
    {
        char name[32];
        std::snprintf(name, sizeof(name), "%02d.obj", ++n);
        const std::string path = folder + "/" + name;
        FILE* f = std::fopen(path.c_str(), "wb");
        if (!f || std::fwrite(c.obj.data(), 1, c.obj.size(), f) != c.obj.size() ||
            std::fclose(f) != 0)
        {
            std::fprintf(stderr, "velmora-hostile-files: cannot write %s\n", path.c_str());
            return 1;
        }
        std::printf("%s\t%s\n", name, c.name);
    }
    return 0;
}
