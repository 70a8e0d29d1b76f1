// File, Import Clusters and File, Export Clusters as the user runs them, in the real
// frame and form under a display, on a head of 120,000 quads:
//   - a file of one cluster of 100,000 faces;
//   - files of 10,000 and of 20,000 clusters of 10 faces each (the list's growth: twice
//     the clusters should take about twice the time, not four times);
// each imported into a fresh model (parse, check against the head, records, list items,
// the list's next paint), then exported again. The peer is QJsonDocument::fromJson of
// the same bytes, the least any JSON import can cost. Three runs each; the best counts.
// Run on an X display (scripts/bench starts an Xvfb for it).
#include "CMesh.h"
#include "CClusterFile.h"
#include "CommandIds.h"
#include "CommonDialogs.h"
#include "DocTemplate.h"
#include "MainFrame.h"
#include "MessageBox.h"
#include "ModalSeam.h"
#include "Resource.h"
#include "SaveFile.h"
#include "VelmoraApp.h"
#include "VelmoraDoc.h"
#include "VelmoraResources.h"
#include "VelmoraView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonDocument>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
constexpr int kColumns = 400;
constexpr int kRows = 300;

CMesh* MakeHead()
{
    auto* mesh = new CMesh;
    mesh->Allocate(kColumns * kRows, (kColumns + 1) * (kRows + 1), 0, 0);
    for (int r = 0; r <= kRows; ++r)
    {
        for (int c = 0; c <= kColumns; ++c)
        {
            mesh->AddVertex(static_cast<float>(c), static_cast<float>(r), 0.0f);
        }
    }
    for (int r = 0; r < kRows; ++r)
    {
        for (int c = 0; c < kColumns; ++c)
        {
            const int a = r * (kColumns + 1) + c + 1;
            const int quad[4] = {a, a + 1, a + kColumns + 2, a + kColumns + 1};
            mesh->AddFace(4, quad);
        }
    }
    return mesh;
}

double Milliseconds(const QElapsedTimer& timer)
{
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

// A fresh model on a fresh head, with the real frame and view.
CVelmoraView* Start()
{
    theApp.CloseAllDocumentsAndTemplates();
    theApp.ResetModel();
    CClusterListCtrl::s_pLastCluster = nullptr;
    theApp.m_pHeadMesh = MakeHead();
    theApp.m_headPath = "bench-head.obj";
    theApp.AddDocTemplate(new CSingleDocTemplate(IDR_MAINFRAME, RUNTIME_CLASS(CVelmoraDoc),
                                                 RUNTIME_CLASS(CMainFrame),
                                                 RUNTIME_CLASS(CVelmoraView)));
    theApp.OnFileNew();
    auto* frame = dynamic_cast<CMainFrame*>(theApp.m_pMainWnd);
    QApplication::processEvents();
    return frame ? dynamic_cast<CVelmoraView*>(frame->GetActiveView()) : nullptr;
}

void Command(UINT id, const std::string& path)
{
    CModalSeam::Queue([path](CModalRun& run) { run.ChoosePath(path.c_str()); });
    theApp.m_pMainWnd->SendMessage(WM_COMMAND, id);
    // The list's items are laid out and painted in the next turns of the loop.
    QApplication::processEvents();
}

struct CCase
{
    const char* m_name;
    int m_nClusters;
    int m_nFaces; // each
};

std::string MakeFile(const CCase& c)
{
    std::vector<CClusterFileEntry> entries(static_cast<size_t>(c.m_nClusters));
    int next = 0;
    for (int i = 0; i < c.m_nClusters; ++i)
    {
        entries[static_cast<size_t>(i)].m_name = CString("cluster " + std::to_string(i));
        entries[static_cast<size_t>(i)].m_color = RGB(i & 0xFF, 128, 64);
        for (int f = 0; f < c.m_nFaces; ++f)
        {
            entries[static_cast<size_t>(i)].m_faces.push_back(next);
            next = (next + 7919) % (kColumns * kRows);
        }
    }
    std::unique_ptr<CMesh> head(MakeHead());
    CClusterFile file;
    std::string bytes;
    if (!file.Write(head.get(), "bench-head.obj", entries, bytes))
    {
        std::fprintf(stderr, "cannot write the bench file: %s\n", file.m_error.GetString());
        std::exit(1);
    }
    return bytes;
}
} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    AfxRegisterRuntimeClass(RUNTIME_CLASS(CMainFrame));
    AfxRegisterRuntimeClass(RUNTIME_CLASS(CVelmoraView));
    VelmoraRegisterResources();
    CModalSeam::Begin();
    CMessageBoxSeam::BeginRecording();

    char folder[] = "/tmp/velmora-cluster-bench-XXXXXX";
    if (!mkdtemp(folder))
    {
        return 1;
    }
    const std::string in = std::string(folder) + "/in.json";
    const std::string out = std::string(folder) + "/out.json";
    const CCase cases[] = {
        {"1 cluster of 100,000 faces", 1, 100000},
        {"10,000 clusters of 10 faces", 10000, 10},
        {"20,000 clusters of 10 faces", 20000, 10},
    };
    std::printf("%-30s %10s %10s %10s %10s %8s\n", "file", "MB", "import ms", "export ms",
                "Qt parse", "ratio");
    std::vector<double> imports;
    int status = 0;
    for (const CCase& c : cases)
    {
        const std::string bytes = MakeFile(c);
        AfxSaveFile(in.c_str(), bytes);
        double best[3] = {1e30, 1e30, 1e30};
        for (int run = 0; run < 3; ++run)
        {
            QElapsedTimer timer;
            timer.start();
            QJsonDocument parsed = QJsonDocument::fromJson(QByteArray::fromStdString(bytes));
            best[2] = std::min(best[2], Milliseconds(timer));

            CVelmoraView* view = Start();
            timer.start();
            Command(ID_FILE_IMPORT_CLUSTERS, in);
            const double import = Milliseconds(timer);
            const auto boxes = CMessageBoxSeam::Take();
            const int items = view ? view->m_clusterList.GetItemCount() : -1;
            if (items != c.m_nClusters || !boxes.empty())
            {
                std::fprintf(stderr, "%s: the import added %d clusters%s%s\n", c.m_name, items,
                             boxes.empty() ? "" : ": ",
                             boxes.empty() ? "" : boxes[0].m_text.GetString());
                status = 1;
            }
            std::remove(out.c_str());
            timer.start();
            Command(ID_FILE_EXPORT_CLUSTERS, out);
            const double exported = Milliseconds(timer);
            FILE* written = std::fopen(out.c_str(), "rb");
            std::string again;
            char buffer[65536];
            for (size_t n; written && (n = std::fread(buffer, 1, sizeof buffer, written)) > 0;)
            {
                again.append(buffer, n);
            }
            if (written)
            {
                std::fclose(written);
            }
            if (again != bytes || !CMessageBoxSeam::Take().empty())
            {
                std::fprintf(stderr, "%s: the export is not the file imported\n", c.m_name);
                status = 1;
            }
            std::printf("  run %d: import %.1f ms, export %.1f ms\n", run + 1, import, exported);
            best[0] = std::min(best[0], import);
            best[1] = std::min(best[1], exported);
            (void)parsed;
        }
        imports.push_back(best[0]);
        std::printf("%-30s %10.2f %10.1f %10.1f %10.1f %8.1f\n", c.m_name,
                    static_cast<double>(bytes.size()) / 1e6, best[0], best[1], best[2],
                    best[0] / best[2]);
    }
    std::printf("import of 20,000 clusters / 10,000 clusters: %.2f (2 is linear)\n",
                imports[2] / imports[1]);
    theApp.CloseAllDocumentsAndTemplates();
    theApp.ResetModel();
    CModalSeam::End();
    std::remove(in.c_str());
    std::remove(out.c_str());
    rmdir(folder);
    return status;
}
