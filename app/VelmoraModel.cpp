// The model operations of the application object: head mesh, display mode,
// blend-shape registration, clusters, and the release and reset of the whole model.
#include "BlendShape.h"
#include "CMesh.h"
#include "Cluster.h"
#include "MeshTopology.h"
#include "VelmoraApp.h"

#include <algorithm>
#include <cmath>
#include <new>

CString CVelmoraApp::ReadFaceShapeName()
{
    // An absent setting reads as an empty string, which start-up takes to mean no head.
    return GetProfileString("System", "FaceShapeName", "");
}

void CVelmoraApp::WriteFaceShapeName(CString value)
{
    WriteProfileString("System", "FaceShapeName", value);
}

BOOL CVelmoraApp::ReleaseHeadMesh()
{
    if (!m_pHeadMesh)
    {
        return FALSE;
    }
    delete m_pHeadMesh;
    m_pHeadMesh = nullptr;
    // The path goes with the mesh, so FileDialogFolder stops offering the folder of a head that is
    // gone.
    m_headPath.Empty();
    return TRUE;
}

int CVelmoraApp::GetDisplayMode()
{
    return m_displayMode;
}

int CVelmoraApp::ToggleDisplayMode()
{
    // The counter runs 0, 1, 0, 1 and so on.
    m_displayMode += 1;
    if (m_displayMode > 1)
    {
        m_displayMode = 0;
    }
    return m_displayMode;
}

int CVelmoraApp::AddBlendShape(BlendShape* blendShape)
{
    CMesh* target = blendShape ? blendShape->m_pTargetMesh : nullptr;
    // A full table is refused before the deltas are made, since making them moves the target. Once
    // they are made, registration meets the same head and the same free slot, so it succeeds.
    if (!target || !m_pHeadMesh || m_blendShapes.GetSize() >= kMaxBlendShapes)
    {
        return -1;
    }
    const int made = MakeBlendShapeDeltas(*blendShape, *m_pHeadMesh);
    return made < 0 ? made : RegisterBlendShape(blendShape);
}

int MakeBlendShapeDeltas(BlendShape& blendShape, const CMesh& head)
{
    CMesh* target = blendShape.m_pTargetMesh;
    if (!target)
    {
        return -1;
    }
    int nV = target->m_nVertices;
    int nN = target->m_nNormals;
    if (nV != head.m_nVertices || nN != head.m_nNormals)
    {
        return -1;
    }
    // Sizes from the file: new[] that says so instead of throwing.
    CVector3* vertexDeltas = nV > 0 ? new (std::nothrow) CVector3[nV] : nullptr;
    CVector3* normalDeltas = nN > 0 ? new (std::nothrow) CVector3[nN] : nullptr;
    // Either array may have failed alone, so both are freed; delete[] on a null pointer does
    // nothing.
    if ((nV > 0 && !vertexDeltas) || (nN > 0 && !normalDeltas))
    {
        delete[] vertexDeltas;
        delete[] normalDeltas;
        return kBlendShapeOutOfMemory;
    }
    // Centring waits until both allocations have succeeded, which is what leaves the target
    // unmoved when memory runs out. The head is used as it stands.
    target->Center();
    blendShape.m_vertexDeltas = vertexDeltas;
    bool finite = true;
    for (int i = 0; i < nV; ++i)
    {
        // A head vertex at (1, 2, 3) and a centred target vertex at (1, 2.5, 3) give the delta (0,
        // 0.5, 0).
        const CVector3 d = target->GetVertex(i) - head.GetVertex(i);
        vertexDeltas[i] = d;
        // One infinite or NaN component clears the flag for the whole shape: zero times such a
        // value is NaN, not zero, so weight 0 would not cancel it.
        finite = finite && std::isfinite(d.x) && std::isfinite(d.y) && std::isfinite(d.z);
    }
    blendShape.m_normalDeltas = normalDeltas;
    for (int i = 0; i < nN; ++i)
    {
        normalDeltas[i] = target->GetNormal(i) - head.GetNormal(i);
    }
    blendShape.m_nVertexDeltas = blendShape.m_vertexDeltas ? nV : 0;
    blendShape.m_nNormalDeltas = blendShape.m_normalDeltas ? nN : 0;
    blendShape.m_bFiniteDeltas = finite;
    return 0;
}

int MakeMatchedBlendShapeDeltas(BlendShape& blendShape, const CMesh& head)
{
    CMesh* target = blendShape.m_pTargetMesh;
    // All these tests come before the first write, so a target refused here still has its own
    // positions.
    if (!target || !target->CanHandOutVectors() || target->m_nVertices != head.m_nVertices ||
        target->m_nNormals != head.m_nNormals)
    {
        return -1;
    }
    const int nV = target->m_nVertices;
    const int nN = target->m_nNormals;
    // Center's move (the same offset, added the same way), the permuted-vertices test and
    // the differences in one pass.
    const CVector3 offset = target->CenterOffset();
    CPositionSums sums;
    bool finite = true;
    CVector3* vertices = target->m_vertices;
    for (int i = 0; i < nV; ++i)
    {
        // Worked on as a copy, because the sums need the moved position before the array element
        // becomes its difference from the head.
        CVector3 v = vertices[i];
        v += offset;
        const CVector3 h = head.GetVertex(i);
        sums.Add(v, h);
        const CVector3 d = v - h;
        vertices[i] = d;
        finite = finite && std::isfinite(d.x) && std::isfinite(d.y) && std::isfinite(d.z);
    }
    // The sums are complete only after the whole pass, when the positions are already overwritten;
    // the normals and the record are still untouched.
    if (sums.MayBePermuted())
    {
        return -1;
    }
    CVector3* normals = target->m_normals;
    for (int i = 0; i < nN; ++i)
    {
        normals[i] = normals[i] - head.GetNormal(i);
    }
    // The arrays pass from the mesh to the record, so freeing the target later leaves the deltas
    // alive.
    blendShape.m_vertexDeltas = target->TakeVertices();
    blendShape.m_normalDeltas = target->TakeNormals();
    blendShape.m_nVertexDeltas = blendShape.m_vertexDeltas ? nV : 0;
    blendShape.m_nNormalDeltas = blendShape.m_normalDeltas ? nN : 0;
    blendShape.m_bFiniteDeltas = finite;
    return 0;
}

int CVelmoraApp::RegisterBlendShape(BlendShape* blendShape)
{
    if (!blendShape || !m_pHeadMesh || m_blendShapes.GetSize() >= kMaxBlendShapes ||
        blendShape->m_nVertexDeltas != m_pHeadMesh->m_nVertices)
    {
        return -1;
    }
    // The array's size is the next slot: entry k of m_blendShapes and entry k of each table
    // describe the same shape. The tables borrow the record's delta arrays, so the record must
    // outlive its slot.
    int k = m_blendShapes.GetSize();
    m_blendWeights[k] = 0.0f;
    m_blendVertexDeltas[k] = blendShape->m_vertexDeltas;
    m_blendNormalDeltas[k] = blendShape->m_normalDeltas;
    m_blendVertexCounts[k] = blendShape->m_nVertexDeltas;
    m_blendDeltasFinite[k] = blendShape->m_bFiniteDeltas;
    m_blendShapes.Add(blendShape);
    return k;
}

int CVelmoraApp::FitBlendShapes(const CMesh* head)
{
    if (!head)
    {
        return 0;
    }
    int misfits = 0;
    for (int k = 0; k < m_blendShapes.GetSize(); ++k)
    {
        const auto* shape = static_cast<const BlendShape*>(m_blendShapes[k]);
        // Compared with the record's own count, not the table's, which may be 0 from an earlier
        // head. Shapes of 500, 500 and 700 vertices with a head of 500 give counts 500, 500, 0 and
        // return 1; a head of 700 then gives 0, 0, 700 and returns 2.
        const bool fits = shape->m_nVertexDeltas == head->m_nVertices;
        m_blendVertexCounts[k] = fits ? shape->m_nVertexDeltas : 0;
        misfits += fits ? 0 : 1;
    }
    return misfits;
}

int CVelmoraApp::AddCluster(Cluster* cluster)
{
    // The model owns the cluster from here on, and ReleaseModel deletes each entry, so a cluster
    // must be added only once.
    return m_clusters.Add(cluster);
}

void CVelmoraApp::SetCurrentCluster(Cluster* cluster)
{
    // Only a borrowed pointer: the cluster is neither added to m_clusters nor freed through it.
    m_pCurrentCluster = cluster;
}

void ReleaseBlendShape(BlendShape* blendShape)
{
    if (!blendShape)
    {
        return;
    }
    delete[] blendShape->m_vertexDeltas;
    delete[] blendShape->m_normalDeltas;
    delete blendShape->m_pTargetMesh;
    delete blendShape;
}

void ReleaseBlendShapeTarget(BlendShape* blendShape)
{
    if (blendShape)
    {
        delete blendShape->m_pTargetMesh;
        // Set to null so that a later ReleaseBlendShape does not delete the mesh again.
        blendShape->m_pTargetMesh = nullptr;
    }
}

void CVelmoraApp::ReleaseModel()
{
    ReleaseHeadMesh();
    for (int i = 0; i < m_clusters.GetSize(); ++i)
    {
        delete static_cast<Cluster*>(m_clusters[i]);
    }
    // Emptied so that a second release finds nothing left to delete.
    m_clusters.SetSize(0, -1);
    for (int i = 0; i < m_blendShapes.GetSize(); ++i)
    {
        ReleaseBlendShape(static_cast<BlendShape*>(m_blendShapes[i]));
    }
    m_blendShapes.SetSize(0, -1);
}

void CVelmoraApp::ResetModel()
{
    // The constructor calls this too, so the head pointer must be null and both arrays empty by
    // then. The fills below then drop the table pointers to deltas just freed.
    ReleaseModel();
    std::fill_n(m_blendWeights, kBlendSlots, 0.0f);
    std::fill_n(m_blendVertexDeltas, kBlendSlots, nullptr);
    std::fill_n(m_blendNormalDeltas, kBlendSlots, nullptr);
    std::fill_n(m_blendVertexCounts, kBlendSlots, 0);
    std::fill_n(m_blendDeltasFinite, kBlendSlots, false);
    m_pCurrentCluster = nullptr;
    m_displayMode = 0;
    for (CString& folder : m_fileFolders)
    {
        folder.Empty();
    }
}

namespace
{
// The folder of a file's path; empty for a bare name.
CString FolderOf(const CString& path)
{
    const int slash = path.ReverseFind('/');
    // "/a/b/face.obj" gives "/a/b", "/face.obj" gives "/", and "face.obj" gives an empty string.
    return slash > 0 ? path.Left(slash) : (slash == 0 ? CString("/") : CString());
}
} // namespace

CString CVelmoraApp::FileDialogFolder(EFileKind kind) const
{
    const CString& used = m_fileFolders[static_cast<int>(kind)];
    return used.IsEmpty() ? FolderOf(m_headPath) : used;
}

void CVelmoraApp::RememberFileFolder(EFileKind kind, const CString& path)
{
    const CString folder = FolderOf(path);
    // A bare name has no folder to remember, so the one kept earlier for this kind stays.
    if (!folder.IsEmpty())
    {
        m_fileFolders[static_cast<int>(kind)] = folder;
    }
}
