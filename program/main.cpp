// velmora: the program. The application object and the classes the document template
// makes by name (the frame, the form view, the About box) live in libraries; naming them
// links them in.
#include "AboutDlg.h"
#include "FrameHeap.h"
#include "MainFrame.h"
#include "VelmoraApp.h"
#include "VelmoraView.h"

#include <cstdio>
#include <cstring>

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
    KeepHeapForFrames();
    AfxRegisterRuntimeClass(RUNTIME_CLASS(CMainFrame));
    AfxRegisterRuntimeClass(RUNTIME_CLASS(CVelmoraView));
    AfxRegisterRuntimeClass(RUNTIME_CLASS(CAboutDlg));
    return AfxWinMain(theApp, argc, argv);
}
