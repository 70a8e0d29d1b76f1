// velmora: the program. The application object and the classes the document template
// makes by name (the frame, the form view, the About box) live in libraries; naming them
// links them in.
#include "AboutDlg.h"
#include "MainFrame.h"
#include "VelmoraApp.h"
#include "VelmoraView.h"

#include <cstdio>
#include <cstring>

#include <malloc.h>

namespace
{
const char kUsage[] =
    "Usage: velmora [FILE]\n"
    "       velmora --help | --version\n"
    "\n"
    "Velmora prepares facial-animation data on a polygonal head: blend shapes and face\n"
    "clusters on a head read from a Wavefront OBJ file.\n"
    "\n"
    "With no FILE it starts with a new, empty document; with FILE, with FILE opened as\n"
    "the document. The head shown is the OBJ file named by the entry FaceShapeName of\n"
    "the section [System] in velmora.ini, in the folder named by VELMORA_PROFILE_DIR,\n"
    "or else in the user's configuration folder (~/.config).\n"
    "\n"
    "  -h, --help     print this help and exit\n"
    "      --version  print the version and exit\n";
} // namespace

int main(int argc, char** argv)
{
    // Answered before anything needs a display. After "--" every argument is a file.
    for (int i = 1; i < argc && std::strcmp(argv[i], "--") != 0; ++i)
    {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0)
        {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (std::strcmp(argv[i], "--version") == 0)
        {
            std::printf("velmora %s\n", VELMORA_VERSION);
            return 0;
        }
    }
    // Mesa's software renderer takes tens of megabytes in small blocks for each frame of a
    // large head and frees them when the frame is done. By default the heap gives memory
    // at its top back to the kernel once a little lies free there, so every frame faulted
    // the same pages in again: about a third of the time of the first frame of a million
    // quads, and as much of every later one. Now up to 128 MB may lie free before any goes
    // back, and the heap grows 16 MB at a time. Setting these ends glibc's sliding limit
    // for blocks taken straight from the kernel, so it is fixed where it would end, 32 MB.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 128 << 20);
    mallopt(M_TOP_PAD, 16 << 20);
    AfxRegisterRuntimeClass(RUNTIME_CLASS(CMainFrame));
    AfxRegisterRuntimeClass(RUNTIME_CLASS(CVelmoraView));
    AfxRegisterRuntimeClass(RUNTIME_CLASS(CAboutDlg));
    return AfxWinMain(theApp, argc, argv);
}
