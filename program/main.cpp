// velmora: the program. The application object and the classes the document template
// makes by name (the frame, the form view, the About box) live in libraries; naming them
// links them in.
#include "AboutDlg.h"
#include "MainFrame.h"
#include "VelmoraApp.h"
#include "VelmoraView.h"

int main(int argc, char** argv)
{
    AfxRegisterRuntimeClass(RUNTIME_CLASS(CMainFrame));
    AfxRegisterRuntimeClass(RUNTIME_CLASS(CVelmoraView));
    AfxRegisterRuntimeClass(RUNTIME_CLASS(CAboutDlg));
    return AfxWinMain(theApp, argc, argv);
}
