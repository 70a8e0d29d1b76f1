// CVelmoraApp: the application object and the model state every window shares:
// the head mesh, the blend-shape tables and records, the clusters and the
// current cluster, and the display-mode counter. Reached through theApp.
#pragma once

#include "Arrays.h"
#include "WinApp.h"

class CMesh;
class CObjReader;
class CVector3;
struct BlendShape;
struct Cluster;

constexpr int kBlendSlots = 64;
// The delta list ends at the first null slot, so one slot always stays null.
constexpr int kMaxBlendShapes = kBlendSlots - 1;
// What AddBlendShape returns when the deltas do not fit in memory.
constexpr int kBlendShapeOutOfMemory = -2;

class CVelmoraApp : public CWinApp
{
public:
    CVelmoraApp();

    BOOL InitInstance() override;
    int ExitInstance() override;
    BOOL OnCmdMsg(UINT id, int code) override;

    // Starts reading the head named by the setting on a thread of its own, while the
    // user-interface services start; InitInstance takes it up.
    void PreInitInstance() override;
    CString ReadFaceShapeName();
    void WriteFaceShapeName(CString value);
    BOOL ReleaseHeadMesh();
    int GetDisplayMode();
    int ToggleDisplayMode();
    // Registers a blend shape whose target mesh is set; returns its slot, or -1
    // (nothing registered) when there is no head or target, the vertex or normal
    // counts differ from the head's, or kMaxBlendShapes are registered already, or
    // kBlendShapeOutOfMemory (nothing registered, no deltas, the target not moved) when
    // there is no memory for the deltas.
    int AddBlendShape(BlendShape* blendShape);
    // The second half of AddBlendShape: puts a record whose deltas MakeBlendShapeDeltas
    // made against this head into the next slot; -1 (nothing registered) without a head,
    // when kMaxBlendShapes are registered, or when the deltas are not of the head's count.
    int RegisterBlendShape(BlendShape* blendShape);
    // Before head becomes the head: a blend shape made for a head of another vertex count
    // would move unrelated vertices, so its slot moves none while head is drawn (it stays
    // registered, with its weight, and moves a head of its own count again). Returns how
    // many blend shapes do not fit head; 0 and nothing changed when head is null.
    int FitBlendShapes(const CMesh* head);
    int AddCluster(Cluster* cluster);
    void SetCurrentCluster(Cluster* cluster);
    // Releases the head mesh, then every cluster, then every blend shape, and empties both
    // arrays: the order of shut-down. The 64-slot tables are left as they are.
    void ReleaseModel();
    // ReleaseModel, then the 64-slot tables, the current cluster and the display-mode
    // counter as they stand at start: the model of a program that has just started.
    void ResetModel();

    void OnAppAbout();

    // Where the file dialogs start, one rule for all: the folder last used in this run
    // for that kind of file, else the head's folder, else (no head, or a bare name) the
    // current folder (empty).
    enum class EFileKind
    {
        Document,    // File, Open... and Save As...
        ObjFile,     // a head or a blend shape (Browse...), the mixed head
        ClusterFile, // Export Clusters... and Import Clusters...
    };
    CString FileDialogFolder(EFileKind kind) const;
    // Remembers the folder of path, a file the user chose in a dialog for that kind.
    void RememberFileFolder(EFileKind kind, const CString& path);
    // The document dialogs, starting where FileDialogFolder says.
    BOOL DoPromptFileName(CString& fileName, UINT titleId, DWORD flags, BOOL openFileDialog,
                          CDocTemplate* docTemplate) override;

    float m_blendWeights[kBlendSlots];
    CVector3* m_blendVertexDeltas[kBlendSlots];
    CVector3* m_blendNormalDeltas[kBlendSlots];
    // Slot k moves vertices 0 to m_blendVertexCounts[k] - 1: its delta count, or 0 while
    // the head has another vertex count (FitBlendShapes).
    int m_blendVertexCounts[kBlendSlots];
    // Slot k's vertex deltas are all finite, so that at weight 0 it adds exactly nothing to
    // any vertex and a frame may leave it out; false for a slot not set by AddBlendShape.
    bool m_blendDeltasFinite[kBlendSlots];
    CPtrArray m_blendShapes;
    CPtrArray m_clusters;
    Cluster* m_pCurrentCluster;
    int m_displayMode;
    CMesh* m_pHeadMesh;
    // The name the head was loaded from, as given (the setting, or the Face shape
    // dialog's); empty when there is no head.
    CString m_headPath;

private:
    struct CHeadRead;
    CHeadRead* m_pHeadRead;
    // The folders RememberFileFolder was given, by kind; ResetModel empties them.
    CString m_fileFolders[3];
    // Waits for the read PreInitInstance began; the reader, or null when none was begun.
    CObjReader* TakeHeadRead(CString& name);
};

extern CVelmoraApp theApp;
