// File, Export Clusters and Import Clusters in the real frame: the menu items, the file
// dialogs they ask with, what they write and add, the round trip through a fresh model,
// and the refusals, each of which adds nothing and leaves the document, the head and the
// weights alone.
#include "CClusterFile.h"
#include "CommonDialogs.h"
#include "FormViewFixture.h"

#include <sys/stat.h>

using namespace form_view_test;

namespace
{
// Each test runs the real commands against the fixture's frame. The helpers cover making a
// cluster, answering a command's file dialog, reading the list and starting afresh. Modal answers
// are always queued before the command that needs them.
class ClusterFileCommandTest : public FormViewTest
{
protected:
    // A cluster made with New, then named, coloured and given faces.
    Cluster* MakeCluster(const char* name, COLORREF color, const std::vector<DWORD>& faces)
    {
        // New appends to theApp.m_clusters but puts its row at the top of the list, so the new
        // cluster is the last element here and row 0 in the control.
        Click(Control(IDC_NEW_CLUSTER));
        auto* cluster = static_cast<Cluster*>(theApp.m_clusters[theApp.m_clusters.GetSize() - 1]);
        cluster->m_name = name;
        cluster->m_color = color;
        for (DWORD f : faces)
        {
            cluster->m_faces.Add(f);
        }
        // The fields above are set directly, without the cluster dialog, so the row's text is set
        // here as well. The cast is needed because pszText is not const.
        LVITEM text{};
        text.mask = LVIF_TEXT;
        text.iItem = 0;
        text.pszText = const_cast<LPTSTR>(name);
        m_pView->m_clusterList.SetItem(&text);
        return cluster;
    }

    // Runs command id, whose file dialog is given typed; the dialog is checked to be the
    // kind the command asks with.
    void RunWithFile(UINT id, const std::string& typed)
    {
        // Any id other than import is taken as export, so pass only these two commands.
        const bool open = id == ID_FILE_IMPORT_CLUSTERS;
        // Queued first because the command runs its dialog modally and needs the answer waiting.
        // The lambda copies typed, open and the rest, so it does not depend on the caller's
        // string.
        CModalSeam::Queue(
            [=](CModalRun& run)
            {
                ASSERT_NE(run.FileDialog(), nullptr);
                CFileDialog& dialog = *run.FileDialog();
                EXPECT_EQ(static_cast<bool>(dialog.IsOpenDialog()), open);
                EXPECT_EQ(dialog.GetDefExt(), CString("json"));
                EXPECT_EQ(dialog.GetCaption(),
                          CString(open ? "Import Clusters" : "Export Clusters"));
                ASSERT_GE(dialog.GetFilters().size(), 1u);
                EXPECT_EQ(dialog.GetFilters()[0].m_patterns, CString("*.json"));
                // The two flags are opposites: export asks before replacing a file, while import
                // insists that the file exists.
                EXPECT_EQ((dialog.m_ofn.Flags & OFN_OVERWRITEPROMPT) != 0, !open);
                EXPECT_EQ((dialog.m_ofn.Flags & OFN_FILEMUSTEXIST) != 0, open);
                EXPECT_TRUE(run.ChoosePath(typed.c_str()));
            });
        Command(id);
        // Zero pending proves that the command did open a dialog. Otherwise the queued checks
        // would never have run and the test would pass without them.
        EXPECT_EQ(CModalSeam::Pending(), 0);
    }

    // Reads the rows from the control, top to bottom, and not from theApp.m_clusters, whose order
    // is the reverse.
    std::vector<std::string> ListTexts() const
    {
        std::vector<std::string> texts;
        for (int i = 0; i < m_pView->m_clusterList.GetItemCount(); ++i)
        {
            texts.push_back(m_pView->m_clusterList.GetItemText(i, 0).str());
        }
        return texts;
    }

    // Start-up again on the same head: a fresh model, frame and view.
    void Restart()
    {
        // The order matters: the frame and view close before the model under them is reset, and
        // the head and its path are in place before the new frame opens. Do not use cluster, mesh
        // or document pointers taken before this call.
        theApp.CloseAllDocumentsAndTemplates();
        ResetModel();
        theApp.m_pHeadMesh = ReadMesh(m_headPath);
        theApp.m_headPath = m_headPath.c_str();
        OpenFrame();
    }

    bool Enabled(UINT id)
    {
        // Does what opening the menu does, then refreshes the items, so that the answer reflects
        // the model now and not at the last update.
        emit m_pFrame->FindPopup("&File")->aboutToShow();
        m_pFrame->UpdateCommandUI();
        return m_pFrame->FindMenuAction(id)->isEnabled();
    }
};
} // namespace

TEST_F(ClusterFileCommandTest, FileMenuItemsStandAfterSaveAsWithTheirPrompts)
{
    QMenu* file = m_pFrame->FindPopup("&File");
    ASSERT_NE(file, nullptr);
    std::vector<std::string> texts;
    for (QAction* action : file->actions())
    {
        // As the menu shows it: the name, and the shortcut after a tab.
        const QString shortcut = action->shortcut().toString(QKeySequence::PortableText);
        // An action's text does not include its shortcut, so the two are joined: "&New" and
        // "Ctrl+N" give "&New\tCtrl+N". Portable text keeps the key names the same in every
        // locale.
        texts.push_back(action->isSeparator() ? "-"
                        : shortcut.isEmpty()  ? action->text().toStdString()
                                              : (action->text() + "\t" + shortcut).toStdString());
        // Nine entries reach the separator that closes this group; what follows it in the menu is
        // not this test's concern.
        if (texts.size() == 9)
        {
            break;
        }
    }
    EXPECT_EQ(texts,
              (std::vector<std::string>{"&New\tCtrl+N", "&Open...\tCtrl+O", "&Save\tCtrl+S",
                                        "Save &As...", "-", "&Export Clusters...",
                                        "&Import Clusters...", "Export &Mixed Head...", "-"}));
    struct Case
    {
        UINT id;
        const char* prompt;
    };
    for (const Case& c :
         {Case{ID_FILE_EXPORT_CLUSTERS,
               "Write every cluster, with its name, color and faces, to a file"},
          Case{ID_FILE_IMPORT_CLUSTERS,
               "Add the clusters of a file made by Export Clusters to the cluster list"}})
    {
        m_pFrame->FindMenuAction(c.id)->showStatusText(m_pFrame->GetMainWindow());
        EXPECT_EQ(MessagePane(), CString(c.prompt));
    }
    // The resource string holds two parts split by a newline: the prompt, which is all the status
    // bar shows, and the short title.
    EXPECT_EQ(AfxLoadString(ID_FILE_EXPORT_CLUSTERS), CString("Write every cluster, with its name, "
                                                              "color and faces, to a file\nExport "
                                                              "Clusters"));

    // Export waits for a cluster; import is always there.
    EXPECT_FALSE(Enabled(ID_FILE_EXPORT_CLUSTERS));
    EXPECT_TRUE(Enabled(ID_FILE_IMPORT_CLUSTERS));
    Click(Control(IDC_NEW_CLUSTER));
    EXPECT_TRUE(Enabled(ID_FILE_EXPORT_CLUSTERS));
}

TEST_F(ClusterFileCommandTest, ExportThenImportIntoAFreshRunGivesTheSameFile)
{
    theApp.m_headPath = m_headPath.c_str();
    // The faces 1, 0, 1 show that order and repeats survive. The next cluster has neither name nor
    // faces, which must be kept too.
    MakeCluster("Brow", RGB(0x10, 0x20, 0x30), {1, 0, 1});
    MakeCluster("", RGB(255, 0, 128), {});
    MakeCluster("Jaw", RGB(1, 2, 3), {0});
    // A weight other than zero, so that a reset by the export would be noticed below.
    theApp.m_blendWeights[0] = 0.25f;
    CMesh* head = theApp.m_pHeadMesh;
    CDocument* document = m_pFrame->GetActiveDocument();

    // The default extension is added to a name typed without one.
    const std::string first = m_files.File("first.json");
    RunWithFile(ID_FILE_EXPORT_CLUSTERS, m_files.File("first"));
    EXPECT_TRUE(CMessageBoxSeam::Take().empty());
    EXPECT_EQ(MessagePane(), CString("Exported 3 clusters to " + first));
    CClusterFile read;
    ASSERT_TRUE(read.Load(first.c_str())) << read.m_error;
    ASSERT_TRUE(read.Fits(head)) << read.m_error;
    EXPECT_EQ(read.m_headPath, CString(m_headPath));
    ASSERT_EQ(read.m_clusters.size(), 3u);
    // List order: the newest cluster stands first.
    EXPECT_EQ(read.m_clusters[0].m_name, CString("Jaw"));
    EXPECT_EQ(read.m_clusters[1].m_name, CString(""));
    EXPECT_EQ(read.m_clusters[2].m_name, CString("Brow"));
    EXPECT_EQ(read.m_clusters[2].m_faces, (std::vector<int>{1, 0, 1}));
    EXPECT_EQ(read.m_clusters[2].m_color, RGB(0x10, 0x20, 0x30));
    EXPECT_EQ(theApp.m_pHeadMesh, head);
    EXPECT_EQ(theApp.m_blendWeights[0], 0.25f);
    EXPECT_FALSE(document->IsModified());

    Restart();
    // This cluster gives the import something to stand above.
    Click(Control(IDC_NEW_CLUSTER));
    RunWithFile(ID_FILE_IMPORT_CLUSTERS, first);
    EXPECT_TRUE(CMessageBoxSeam::Take().empty());
    // Four faces are 1 for Jaw, 0 for the unnamed cluster and 3 for Brow, the repeated face
    // counted twice.
    EXPECT_EQ(MessagePane(), CString("Imported 3 clusters (4 faces) from " + first));
    // Above the cluster that was there, in the file's order; none of them current.
    EXPECT_EQ(ListTexts(), (std::vector<std::string>{"Jaw", "", "Brow", "<New>"}));
    ASSERT_EQ(theApp.m_clusters.GetSize(), 4);
    EXPECT_EQ(theApp.m_pCurrentCluster, nullptr);
    for (int i = 0; i < 3; ++i)
    {
        // Each row carries its cluster's pointer as item data, which ties the row to the model.
        auto* cluster = reinterpret_cast<Cluster*>(m_pView->m_clusterList.GetItemData(i));
        ASSERT_NE(cluster, nullptr);
        EXPECT_EQ(cluster->m_name, read.m_clusters[static_cast<size_t>(i)].m_name);
        EXPECT_EQ(cluster->m_color, read.m_clusters[static_cast<size_t>(i)].m_color);
        EXPECT_EQ(cluster->m_faces.GetSize(),
                  static_cast<int>(read.m_clusters[static_cast<size_t>(i)].m_faces.size()));
    }
    // Made last to first, as New would have made them: the top one is the newest.
    EXPECT_EQ(theApp.m_clusters[3], reinterpret_cast<void*>(m_pView->m_clusterList.GetItemData(0)));
    EXPECT_FALSE(m_pFrame->GetActiveDocument()->IsModified());

    // Without the cluster made before the import, the second export is the first file.
    Restart();
    RunWithFile(ID_FILE_IMPORT_CLUSTERS, first);
    const std::string second = m_files.File("second.json");
    RunWithFile(ID_FILE_EXPORT_CLUSTERS, second);
    // Comparing whole files covers the head path, names, colours, face order and cluster order at
    // once.
    EXPECT_EQ(ReadWholeFile(second), ReadWholeFile(first));
}

TEST_F(ClusterFileCommandTest, AFailedExportSaysWhyAndLeavesTheOldFile)
{
    MakeCluster("Brow", RGB(1, 2, 3), {1});
    const std::string kept = m_files.Write("kept.json", "old");
    // Read-only for everyone: the write is refused, but the content can still be read back below.
    chmod(kept.c_str(), 0444);
    CMessageBoxSeam::QueueAnswer(IDYES); // replace it? yes
    RunWithFile(ID_FILE_EXPORT_CLUSTERS, kept);
    auto boxes = CMessageBoxSeam::Take();
    // The first box is the question about replacing the file, the second the failure.
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_NE(boxes[0].m_text.Find("already exists"), -1) << boxes[0].m_text.GetString();
    EXPECT_EQ(boxes[1].m_text,
              CString("Cannot export the clusters. " + kept + ": access is denied."));
    EXPECT_EQ(ReadWholeFile(kept), "old");
    // Empties the record of dialogs run so far, so that the check at the end sees only the next
    // command.
    CModalSeam::Take();

    // A cluster holding a face that the head loaded since has not: no file is asked for.
    auto* cluster = static_cast<Cluster*>(theApp.m_clusters[0]);
    // The head has faces 0 and 1, so 2 is the first index out of range.
    cluster->m_faces.Add(2);
    // Not RunWithFile, whose queued answer would stay pending when no dialog opens.
    Command(ID_FILE_EXPORT_CLUSTERS);
    boxes = CMessageBoxSeam::Take();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].m_text,
              CString("Cannot export the clusters: cluster 1 (\"Brow\") holds face "
                      "2, which this head of 2 faces does not have."));
    EXPECT_TRUE(CModalSeam::Take().empty());
}

TEST_F(ClusterFileCommandTest, ARefusedImportNamesTheFileAndTheReasonAndAddsNothing)
{
    MakeCluster("Kept", RGB(1, 2, 3), {1});
    std::unique_ptr<CMesh> other(ReadMesh(m_files.Write("other.obj", kOtherHeadObj)));
    std::vector<CClusterFileEntry> entries(1);
    entries[0].m_name = "A";
    // Face 2 exists on the other head, which has 3 faces, so the file is valid for the head it was
    // made from.
    entries[0].m_faces = {2};
    CClusterFile writer;
    std::string otherFile;
    ASSERT_TRUE(writer.Write(other.get(), "other.obj", entries, otherFile));
    struct Case
    {
        const char* what;
        std::string bytes;
        std::string reason;
        bool noHead = false;
    };
    // The offset counts from 0 and the column from 1, hence 12 and 13 for the same place.
    const Case cases[] = {
        {"not JSON", "{\"format\": }",
         "it is not JSON: object is missing after a comma at offset 12 (line 1, column 13)"},
        {"another head", otherFile,
         "it was made for a head of 12 vertices and 3 faces; this head has 8 vertices and 2 faces"},
        {"no head", otherFile, "there is no head to match its clusters with", true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::string path = m_files.Write("refused.json", c.bytes);
        CMesh* head = theApp.m_pHeadMesh;
        if (c.noHead)
        {
            // The view lets go of the mesh before the application's pointer is cleared. The local
            // pointer keeps it, and both are restored at the end of the case.
            m_pView->m_selWnd.SetMesh(nullptr);
            theApp.m_pHeadMesh = nullptr;
        }
        RunWithFile(ID_FILE_IMPORT_CLUSTERS, path);
        auto boxes = CMessageBoxSeam::Take();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].m_text,
                  CString("Cannot import the clusters. " + path + ": " + c.reason + "."));
        // The list and the model are checked separately, as a cluster could be added to one alone.
        EXPECT_EQ(ListTexts(), std::vector<std::string>{"Kept"});
        EXPECT_EQ(theApp.m_clusters.GetSize(), 1);
        EXPECT_FALSE(m_pFrame->GetActiveDocument()->IsModified());
        if (c.noHead)
        {
            theApp.m_pHeadMesh = head;
            m_pView->m_selWnd.SetMesh(head);
        }
    }
}

TEST_F(ClusterFileCommandTest, ABigFileImportsWholeIntoManyItems)
{
    // 100,000 faces in one cluster, and 2,000 clusters of one face each.
    std::vector<CClusterFileEntry> entries(2001);
    entries[0].m_name = "Big";
    for (int i = 0; i < 100000; ++i)
    {
        // Alternates between faces 0 and 1, the only ones this head has, so each occurs 50,000
        // times.
        entries[0].m_faces.push_back(i % 2);
    }
    // Starts at 1 to leave the big cluster first. Each name equals its index, so row 2000 must
    // read "2000" if the order held.
    for (size_t i = 1; i < entries.size(); ++i)
    {
        entries[i].m_name = CString(std::to_string(i));
        entries[i].m_faces = {static_cast<int>(i % 2)};
    }
    CClusterFile writer;
    std::string bytes;
    ASSERT_TRUE(writer.Write(theApp.m_pHeadMesh, m_headPath.c_str(), entries, bytes));
    const std::string path = m_files.Write("big.json", bytes);
    RunWithFile(ID_FILE_IMPORT_CLUSTERS, path);
    EXPECT_TRUE(CMessageBoxSeam::Take().empty());
    ASSERT_EQ(m_pView->m_clusterList.GetItemCount(), 2001);
    EXPECT_EQ(m_pView->m_clusterList.GetItemText(0, 0), CString("Big"));
    EXPECT_EQ(m_pView->m_clusterList.GetItemText(2000, 0), CString("2000"));
    // The full count shows that repeated faces are not merged on import.
    EXPECT_EQ(reinterpret_cast<Cluster*>(m_pView->m_clusterList.GetItemData(0))->m_faces.GetSize(),
              100000);
}
