// velmora-viewhost: the head view alone in a top-level window, to try the camera, the
// drawing modes, the blend shapes and picking before the form exists.
//
//   velmora-viewhost HEAD.obj [SHAPE.obj ...] [--screenshot OUT.png]
//
// Ctrl with the left button turns the head, with the right button pans, with both zooms;
// Shift picks faces into a cluster. Keys: D switches lit and wireframe, C centres the
// view, 1 2 3 step the weight of blend shape 1, 2 or 3 (0, 0.5, 1), Esc quits. With
// --screenshot the first frame is saved and the program ends. At exit the picked faces
// are printed.
#include "BlendShape.h"
#include "CMesh.h"
#include "CObjReader.h"
#include "Cluster.h"
#include "MessageBox.h"
#include "SelWnd.h"
#include "VelmoraApp.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeySequence>
#include <QPixmap>
#include <QScreen>
#include <QShortcut>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace
{
// The top-level window, which keeps the view as large as its client area. The view pointer is
// borrowed from main; OnSize tests it and its window because the pointer is set before either
// window is created.
class CHostFrame : public CWnd
{
public:
    void OnSize(UINT /*type*/, int cx, int cy) override
    {
        if (m_pView && m_pView->IsWindow())
        {
            m_pView->MoveWindow(0, 0, cx, cy);
        }
    }
    // Only leaves the event loop. The windows stay until main destroys them, after it has printed
    // the picked faces.
    void OnClose() override { QApplication::quit(); }

    CSelWnd* m_pView = nullptr;
};

void Usage()
{
    std::fprintf(stderr,
                 "usage: velmora-viewhost HEAD.obj [SHAPE.obj ...] [--screenshot OUT.png]\n");
}

// Returns a mesh the caller owns, or null once the reason is printed. A mesh read with problems is
// still returned, and only the first problem is shown in full. When the reader gives no error
// text, the path alone is printed.
CMesh* ReadMesh(const char* path)
{
    CObjReader reader;
    reader.Load(path);
    CMesh* mesh = reader.Detach();
    if (!mesh)
    {
        std::fprintf(stderr, "velmora-viewhost: %s\n",
                     reader.m_error.IsEmpty() ? path : static_cast<LPCTSTR>(reader.m_error));
    }
    else if (reader.m_nProblems > 0)
    {
        std::fprintf(stderr, "velmora-viewhost: %s: %d problem(s), first on line %d: %s\n", path,
                     reader.m_nProblems, reader.m_problems.front().m_nLine,
                     static_cast<LPCTSTR>(reader.m_problems.front().m_message));
    }
    return mesh;
}

// Frees the registered shapes with their delta arrays and target meshes. The objects go before
// RemoveAll, which would otherwise drop the last pointers to them.
void ReleaseBlendShapes()
{
    for (int i = 0; i < theApp.m_blendShapes.GetSize(); ++i)
    {
        auto* shape = static_cast<BlendShape*>(theApp.m_blendShapes[i]);
        delete[] shape->m_vertexDeltas;
        delete[] shape->m_normalDeltas;
        delete shape->m_pTargetMesh;
        delete shape;
    }
    theApp.m_blendShapes.RemoveAll();
    // The slots are only reset, with no delete of their own, so that no pointer to a freed array
    // stays behind.
    for (int k = 0; k < kBlendSlots; ++k)
    {
        theApp.m_blendVertexDeltas[k] = nullptr;
        theApp.m_blendNormalDeltas[k] = nullptr;
        theApp.m_blendVertexCounts[k] = 0;
    }
}
} // namespace

int main(int argc, char** argv)
{
    // Comes before the argument loop and the windows: Qt needs the application object before a
    // widget exists, and it takes its own options out of argv.
    QApplication app(argc, argv);
    AfxSetAppName("Velmora view host");

    std::vector<const char*> files;
    const char* screenshot = nullptr;
    for (int i = 1; i < argc; ++i)
    {
        // As the last argument, without a file name, the option falls through to the next test and
        // is a usage error.
        if (std::strcmp(argv[i], "--screenshot") == 0 && i + 1 < argc)
        {
            screenshot = argv[++i];
        }
        else if (argv[i][0] == '-')
        {
            Usage();
            return 2;
        }
        else
        {
            files.push_back(argv[i]);
        }
    }
    if (files.empty())
    {
        Usage();
        return 2;
    }
    CMesh* head = ReadMesh(files[0]);
    if (!head)
    {
        return 1;
    }
    theApp.m_pHeadMesh = head;

    CHostFrame frame;
    CSelWnd view;
    frame.m_pView = &view;
    // The frame is created first because the view is its child; if that fails, the || keeps the
    // view from being created.
    RECT frameRect{60, 60, 60 + 800, 60 + 600};
    if (!frame.Create(nullptr, "Velmora view host", WS_OVERLAPPEDWINDOW, frameRect, nullptr, 0) ||
        !view.Create(nullptr, "Sel window", WS_CHILD | WS_VISIBLE, RECT{0, 0, 800, 600}, &frame,
                     157))
    {
        std::fprintf(stderr, "velmora-viewhost: cannot create the window\n");
        return 1;
    }
    view.SetMesh(head);

    // Blend shapes are registered against the centred head, as the form does later.
    for (size_t i = 1; i < files.size(); ++i)
    {
        auto* shape = new BlendShape;
        shape->m_fileName = files[i];
        shape->m_name = files[i];
        shape->m_pTargetMesh = ReadMesh(files[i]);
        // A negative result means the shape was not taken, so it is freed here with its mesh. A
        // shape that was taken is freed by ReleaseBlendShapes at exit.
        if (theApp.AddBlendShape(shape) < 0)
        {
            std::fprintf(stderr, "velmora-viewhost: %s: not the head's topology, skipped\n",
                         files[i]);
            delete shape->m_pTargetMesh;
            delete shape;
        }
    }

    // The cluster lives on main's stack, so the pointer theApp gets to it must be cleared before
    // main returns.
    Cluster cluster;
    cluster.m_name = "picked";
    theApp.m_pCurrentCluster = &cluster;

    QWidget* window = frame.GetWidget();
    // Binds a key to an action followed by a redraw. The shortcut belongs to the window and works
    // whichever of the program's widgets has the focus. The action is captured by value, because
    // the parameter is gone by the time the key is pressed.
    auto key = [&](const char* sequence, std::function<void()> action)
    {
        auto* shortcut = new QShortcut(QKeySequence(QString::fromLatin1(sequence)), window);
        shortcut->setContext(Qt::ApplicationShortcut);
        QObject::connect(shortcut, &QShortcut::activated, window,
                         [&view, action]()
                         {
                             action();
                             view.Invalidate();
                         });
    };
    key("D",
        [&]()
        {
            if (view.m_bLit)
            {
                view.SetUnlit();
            }
            else
            {
                view.SetLit();
            }
        });
    key("C", [&]() { view.CenterView(); });
    for (int k = 0; k < 3; ++k)
    {
        const char* names[3] = {"1", "2", "3"};
        key(names[k],
            [k]()
            {
                float& w = theApp.m_blendWeights[k];
                // From 0 the presses give 0.50, 1.00 and then 0.00 again. Both steps are exact in
                // binary, so the comparison with 1 is reliable.
                w = w >= 1.0f ? 0.0f : w + 0.5f;
                std::printf("weight %d: %.2f\n", k + 1, static_cast<double>(w));
                std::fflush(stdout);
            });
    }
    key("Esc", []() { QApplication::quit(); });

    frame.ShowWindow(SW_SHOW);
    if (screenshot)
    {
        // The delay gives the event loop time to show and paint the windows. Capturing by
        // reference works because main is still inside exec when the timer fires.
        QTimer::singleShot(1500, &app,
                           [&]()
                           {
                               QWindow* surface = view.GetNativeWindow();
                               QPoint origin = surface->mapToGlobal(QPoint(0, 0));
                               // Copies the part of the screen where the view lies, so a window
                               // covering the view would be in the picture too.
                               QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(
                                   0, origin.x(), origin.y(), surface->width(), surface->height());
                               if (!shot.save(QString::fromUtf8(screenshot)))
                               {
                                   std::fprintf(stderr, "velmora-viewhost: cannot write %s\n",
                                                screenshot);
                               }
                               QApplication::quit();
                           });
    }
    int code = app.exec();

    std::printf("picked %d face(s):", cluster.m_faces.GetSize());
    for (int i = 0; i < cluster.m_faces.GetSize(); ++i)
    {
        std::printf(" %d", cluster.m_faces.GetAt(i));
    }
    std::printf("\n");
    // The order matters: the current cluster and the view's mesh are let go and the windows
    // destroyed before the head and the shapes are freed, so nothing can draw from freed data.
    theApp.m_pCurrentCluster = nullptr;
    view.SetMesh(nullptr);
    view.DestroyWindow();
    frame.DestroyWindow();
    theApp.ReleaseHeadMesh();
    ReleaseBlendShapes();
    return code;
}
