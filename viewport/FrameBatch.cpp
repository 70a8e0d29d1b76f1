#include "FrameBatch.h"

#include "CMesh.h"

#include <algorithm>
#include <new>
#include <thread>

namespace
{
void CopyNormal(GLfloat to[3], const GLfloat from[3])
{
    to[0] = from[0];
    to[1] = from[1];
    to[2] = from[2];
}

void CopyNormal(GLfloat to[3], const CVector3& from)
{
    to[0] = from.x;
    to[1] = from.y;
    to[2] = from.z;
}

// The faces that go into the arrays: triangles and quads whose vertices all exist.
bool Batched(const CMesh& mesh, int f, int n)
{
    // The null test must stay ahead of CornersInRange, which reads the list.
    return (n == 3 || n == 4) && mesh.m_faceVertices[f] &&
           CornersInRange(mesh.m_faceVertices[f], n, mesh.m_nVertices);
}

// Larger polygons are drawn one by one, undeformed, as DrawFace draws them.
bool DrawnAlone(const CMesh& mesh, int f, int n)
{
    return n > 4 && mesh.m_faceVertices[f] &&
           CornersInRange(mesh.m_faceVertices[f], n, mesh.m_nVertices);
}
} // namespace

CFrameBatch& FrameBatch()
{
    static CFrameBatch batch;
    return batch;
}

void CFrameBatch::SetFacesPerPart(int faces)
{
    // Build divides by this value, so it must not reach 0.
    m_nFacesPerPart = std::max(faces, 1);
}

namespace
{
// Runs part(i) for every i in 0 .. parts - 1, part 0 on the calling thread, the others on
// threads of their own, or here when no thread can be had; returns when all are done.
template <typename F> void RunParts(int parts, const F& part)
{
    // If the reserve or a thread start throws, started stays at the first part without a thread.
    // With 4 parts and a failure on starting part 2, part 1 has its thread, and parts 0, 2 and 3
    // run here.
    std::vector<std::thread> threads;
    int started = 1;
    try
    {
        threads.reserve(static_cast<size_t>(parts - 1));
        for (; started < parts; ++started)
        {
            // The thread gets its own copy of part, but Build's lambdas capture by reference, so
            // every copy works on Build's locals. The joins below keep those locals alive long
            // enough.
            threads.emplace_back(part, started);
        }
    }
    catch (...)
    {
    }
    // part must let no exception out: on a thread it would end the program, and here it would skip
    // the joins.
    part(0);
    for (int i = started; i < parts; ++i)
    {
        part(i);
    }
    for (std::thread& thread : threads)
    {
        thread.join();
    }
}

// Where part i begins when count items are cut into parts; it ends where part i + 1 begins.
inline int PartBegin(int count, int parts, int i)
{
    // The product is taken in 64 bits, as count times i can pass the int range. 10 items in 3
    // parts begin at 0, 3 and 6, and part 3 would begin at 10, so the parts meet without gap or
    // overlap.
    return static_cast<int>(static_cast<long long>(count) * i / parts);
}
} // namespace

namespace
{
// How a face goes into the arrays.
enum class EFaceKind
{
    kNotDrawn, // fewer than three corners, or a vertex outside the mesh
    kIndexed,  // a triangle whose normal indices are its vertex indices: drawn by index
    kCorners,  // any other triangle or quad: one entry a corner
    kPolygon,  // a larger polygon, drawn alone and undeformed
};

struct CFaceForm
{
    EFaceKind m_kind;
    const int* m_pVertices;
    const int* m_pNormals; // null when the face has none it can use
};

inline CFaceForm FormOf(const CMesh& mesh, int f, int n)
{
    const int* V = mesh.m_faceVertices[f];
    if (n < 3 || !V || !CornersInRange(V, n, mesh.m_nVertices))
    {
        return {EFaceKind::kNotDrawn, nullptr, nullptr};
    }
    const int* N = FaceNormals(mesh, f, n);
    if (n > 4)
    {
        return {EFaceKind::kPolygon, V, N};
    }
    if (n == 3 && N && N[0] == V[0] && N[1] == V[1] && N[2] == V[2])
    {
        return {EFaceKind::kIndexed, V, N};
    }
    return {EFaceKind::kCorners, V, N};
}
} // namespace

// A large mesh is split into parts built side by side: each part deforms its share of the
// vertices and counts what its faces put in the arrays; then, from where the parts before
// it end and the normal they leave current, each fills its share exactly as one pass over
// every face would.
void CFrameBatch::Build(const CMesh& mesh, const CBlendSlots& active)
{
    ReserveArrays(mesh);
    const int parts = PartsFor(mesh);
    std::vector<CPart> shares(static_cast<size_t>(parts));
    RunParts(parts,
             [&](int i)
             {
                 DeformVertices(mesh, active, parts, i);
                 CountPart(mesh, parts, i, shares[static_cast<size_t>(i)]);
             });
    ChainNormals(mesh, shares);
    PlaceParts(shares);
    RunParts(parts, [&](int i) { FillPart(mesh, parts, i, shares[static_cast<size_t>(i)]); });
    JoinParts(shares);
}

// The arrays keep the capacity of earlier frames; four corners a face at most.
void CFrameBatch::ReserveArrays(const CMesh& mesh)
{
    if (m_bRefuseArrays)
    {
        throw std::bad_alloc();
    }
    m_positions.Room(static_cast<size_t>(mesh.m_nVertices) * 3);
    m_indices.Room(static_cast<size_t>(mesh.m_nFaces) * 3);
    m_corners.Room(static_cast<size_t>(mesh.m_nFaces) * 4 * 6);
    m_faceFirst.Room(static_cast<size_t>(mesh.m_nFaces));
}

int CFrameBatch::PartsFor(const CMesh& mesh) const
{
    const int most = static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 8u));
    return std::clamp(std::max(mesh.m_nFaces, mesh.m_nVertices) / m_nFacesPerPart, 1, most);
}

void CFrameBatch::DeformVertices(const CMesh& mesh, const CBlendSlots& active, int parts, int i)
{
    const int begin = PartBegin(mesh.m_nVertices, parts, i);
    const int end = PartBegin(mesh.m_nVertices, parts, i + 1);
    GLfloat* p = m_positions.Data() + static_cast<size_t>(begin) * 3;
    for (int v = begin; v < end; ++v, p += 3)
    {
        const CVector3 d = DeformVertex(active, mesh.m_vertices[v], v);
        p[0] = d.x;
        p[1] = d.y;
        p[2] = d.z;
    }
}

void CFrameBatch::CountPart(const CMesh& mesh, int parts, int i, CPart& share) const
{
    const WORD* sizes = mesh.m_faceSizes.GetData();
    for (int f = PartBegin(mesh.m_nFaces, parts, i), end = PartBegin(mesh.m_nFaces, parts, i + 1);
         f < end; ++f)
    {
        const int n = sizes[f];
        const CFaceForm form = FormOf(mesh, f, n);
        if (form.m_kind == EFaceKind::kNotDrawn)
        {
            continue;
        }
        if (form.m_pNormals)
        {
            share.m_nLastNormal = form.m_pNormals[n - 1];
        }
        if (form.m_kind == EFaceKind::kPolygon)
        {
            continue;
        }
        if (IsHeld(f))
        {
            share.m_nHeldCorners += n;
        }
        else if (form.m_kind == EFaceKind::kIndexed)
        {
            share.m_nIndices += 3;
        }
        else
        {
            share.m_nCorners += n;
        }
    }
}

// The normal current before each part's first face: the one OpenGL holds now for the
// first part, the last one sent before it for every other.
void CFrameBatch::ChainNormals(const CMesh& mesh, std::vector<CPart>& shares)
{
    GLfloat current[3];
    glGetFloatv(GL_CURRENT_NORMAL, current);
    for (CPart& share : shares)
    {
        CopyNormal(share.m_current, current);
        if (share.m_nLastNormal >= 0)
        {
            CopyNormal(current, mesh.m_normals[share.m_nLastNormal]);
        }
    }
    CopyNormal(m_endNormal, current);
}

// Where each part's share of the indices and corners begins: the frame's corners first,
// then the held faces' corners, each in face order.
void CFrameBatch::PlaceParts(std::vector<CPart>& shares)
{
    int nIndices = 0;
    int nCorners = 0;
    for (CPart& share : shares)
    {
        share.m_nFirstIndex = nIndices;
        share.m_nFirstCorner = nCorners;
        nIndices += share.m_nIndices;
        nCorners += share.m_nCorners;
    }
    for (CPart& share : shares)
    {
        share.m_nFirstHeldCorner = nCorners;
        nCorners += share.m_nHeldCorners;
    }
}

void CFrameBatch::FillPart(const CMesh& mesh, int parts, int i, CPart& share)
{
    const WORD* sizes = mesh.m_faceSizes.GetData();
    const CVector3* normals = mesh.m_normals;
    const GLfloat* positions = m_positions.Data();
    GLuint* indices = m_indices.Data();
    GLfloat* corners = m_corners.Data();
    int* faceFirst = m_faceFirst.Data();
    int nIndices = share.m_nFirstIndex;
    int nCorners = share.m_nFirstCorner;
    int nHeldCorners = share.m_nFirstHeldCorner;
    GLfloat* current = share.m_current;
    try
    {
        for (int f = PartBegin(mesh.m_nFaces, parts, i),
                 end = PartBegin(mesh.m_nFaces, parts, i + 1);
             f < end; ++f)
        {
            const int n = sizes[f];
            faceFirst[f] = -1;
            const CFaceForm form = FormOf(mesh, f, n);
            const int* V = form.m_pVertices;
            const int* N = form.m_pNormals;
            switch (form.m_kind)
            {
            case EFaceKind::kNotDrawn:
                continue;
            case EFaceKind::kPolygon:
            {
                CPolygon polygon{f, {}};
                CopyNormal(polygon.m_normal, current);
                share.m_polygons.push_back(polygon);
                if (!IsHeld(f))
                {
                    CRun run{GL_POLYGON, ESource::kAlone, f, n, {}};
                    CopyNormal(run.m_normal, current);
                    AddRun(share.m_runs, run);
                }
                if (N)
                {
                    CopyNormal(current, normals[N[n - 1]]);
                }
                continue;
            }
            case EFaceKind::kIndexed:
                if (IsHeld(f))
                {
                    // Drawn by index, a few faces spread over the mesh would make OpenGL
                    // take in every vertex between the lowest index and the highest.
                    break;
                }
                AddRun(share.m_runs, CRun{GL_TRIANGLES, ESource::kVertices, nIndices, 3, {}});
                indices[nIndices] = static_cast<GLuint>(V[0]);
                indices[nIndices + 1] = static_cast<GLuint>(V[1]);
                indices[nIndices + 2] = static_cast<GLuint>(V[2]);
                nIndices += 3;
                CopyNormal(current, normals[N[2]]);
                continue;
            case EFaceKind::kCorners:
                break;
            }
            const bool held = IsHeld(f);
            int& first = held ? nHeldCorners : nCorners;
            if (!held)
            {
                AddRun(share.m_runs,
                       CRun{n == 3 ? GLenum(GL_TRIANGLES) : GLenum(GL_QUADS), ESource::kCorners,
                            nCorners, n, {}});
            }
            faceFirst[f] = first;
            GLfloat* c = corners + static_cast<size_t>(first) * 6;
            for (int k = 0; k < n; ++k, c += 6)
            {
                if (N)
                {
                    CopyNormal(current, normals[N[k]]);
                }
                CopyNormal(c, current);
                CopyNormal(c + 3, positions + static_cast<size_t>(V[k]) * 3);
            }
            first += n;
        }
    }
    catch (const std::bad_alloc&)
    {
        share.m_bNoRoom = true;
    }
}

void CFrameBatch::JoinParts(const std::vector<CPart>& shares)
{
    m_runs.clear();
    m_polygons.clear();
    for (const CPart& share : shares)
    {
        if (share.m_bNoRoom)
        {
            throw std::bad_alloc();
        }
        for (const CRun& run : share.m_runs)
        {
            AddRun(m_runs, run);
        }
        m_polygons.insert(m_polygons.end(), share.m_polygons.begin(), share.m_polygons.end());
    }
}

void CFrameBatch::Draw(const CMesh& mesh, const CBlendSlots& active) const
{
    glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    // Here kAlone means that no arrays are set yet; runs of that kind never reach the comparison
    // below, so the first array run always sets its pointers.
    ESource bound = ESource::kAlone;
    for (const CRun& run : m_runs)
    {
        if (run.m_source == ESource::kAlone)
        {
            // After an array draw the current normal is undefined; a polygon without
            // normals of its own takes the one the face before it sent.
            glNormal3fv(run.m_normal);
            // This draws with glBegin and glEnd and leaves the array pointers alone, so bound
            // still holds for the next run.
            DrawFaceWith(mesh, run.m_nFirst, active);
            continue;
        }
        if (run.m_source != bound)
        {
            bound = run.m_source;
            if (bound == ESource::kVertices)
            {
                glVertexPointer(3, GL_FLOAT, 0, m_positions.Data());
                // The normals are read from the mesh itself, not copied. A kVertices run exists
                // only if some face had usable normals, so m_normals is not null here.
                glNormalPointer(GL_FLOAT, static_cast<GLsizei>(sizeof(CVector3)),
                                &mesh.m_normals[0].x);
            }
            else
            {
                glNormalPointer(GL_FLOAT, 6 * sizeof(GLfloat), m_corners.Data());
                glVertexPointer(3, GL_FLOAT, 6 * sizeof(GLfloat), m_corners.Data() + 3);
            }
        }
        if (bound == ESource::kVertices)
        {
            glDrawElements(run.m_mode, run.m_nCount, GL_UNSIGNED_INT,
                           m_indices.Data() + run.m_nFirst);
        }
        else
        {
            glDrawArrays(run.m_mode, run.m_nFirst, run.m_nCount);
        }
    }
    glPopClientAttrib();
    // The client attributes restored above do not include the current normal, so it is set to what
    // drawing face by face would have left.
    glNormal3fv(m_endNormal);
}

bool CFrameBatch::DrawMesh(const CMesh& mesh, const CBlendSlots& active)
{
    m_pMesh = nullptr;
    m_bHeldBack = false;
    try
    {
        Build(mesh, active);
    }
    catch (const std::bad_alloc&)
    {
        m_positions.Release();
        m_indices.Release();
        m_corners.Release();
        m_faceFirst.Release();
        m_runs = {};
        m_polygons = {};
        return false;
    }
    Draw(mesh, active);
    m_pMesh = &mesh;
    m_bHeldBack = m_pHeldMarks != nullptr;
    return true;
}

void CFrameBatch::CopyCorners(int f, int n, std::vector<GLfloat>& to) const
{
    // Face f must have a first corner, not -1. A quad whose first corner is 8 copies the 24 floats
    // from 48 to 71.
    const GLfloat* c = m_corners.Data() + static_cast<size_t>(m_faceFirst.Data()[f]) * 6;
    to.insert(to.end(), c, c + static_cast<size_t>(n) * 6);
}

bool CFrameBatch::DrawFaces(const CMesh& mesh, const int* faces, int count)
{
    if (!Holds(mesh))
    {
        return false;
    }
    m_subsetIndices.clear();
    m_subsetTriangles.clear();
    m_subsetQuads.clear();
    m_subsetPolygons.clear();
    try
    {
        for (int i = 0; i < count; ++i)
        {
            const int f = faces[i];
            if (f < 0 || f >= mesh.m_nFaces)
            {
                continue;
            }
            const int n = mesh.m_faceSizes.GetAt(f);
            if (DrawnAlone(mesh, f, n))
            {
                m_subsetPolygons.push_back(f);
            }
            else if (!Batched(mesh, f, n))
            {
                continue;
            }
            else if (m_faceFirst.Data()[f] < 0)
            {
                // A triangle the frame drew by index: so again, with the same corners.
                const int* V = mesh.m_faceVertices[f];
                m_subsetIndices.insert(m_subsetIndices.end(),
                                       {static_cast<GLuint>(V[0]), static_cast<GLuint>(V[1]),
                                        static_cast<GLuint>(V[2])});
            }
            else
            {
                CopyCorners(f, n, n == 3 ? m_subsetTriangles : m_subsetQuads);
            }
        }
    }
    catch (const std::bad_alloc&)
    {
        m_subsetIndices = {};
        m_subsetTriangles = {};
        m_subsetQuads = {};
        m_subsetPolygons = {};
        return false;
    }
    glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    if (!m_subsetIndices.empty())
    {
        glVertexPointer(3, GL_FLOAT, 0, m_positions.Data());
        glNormalPointer(GL_FLOAT, static_cast<GLsizei>(sizeof(CVector3)), &mesh.m_normals[0].x);
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(m_subsetIndices.size()), GL_UNSIGNED_INT,
                       m_subsetIndices.data());
    }
    for (const std::vector<GLfloat>* corners : {&m_subsetTriangles, &m_subsetQuads})
    {
        if (!corners->empty())
        {
            glNormalPointer(GL_FLOAT, 6 * sizeof(GLfloat), corners->data());
            glVertexPointer(3, GL_FLOAT, 6 * sizeof(GLfloat), corners->data() + 3);
            glDrawArrays(corners == &m_subsetTriangles ? GL_TRIANGLES : GL_QUADS, 0,
                         static_cast<GLsizei>(corners->size() / 6));
        }
    }
    glPopClientAttrib();
    if (!m_subsetPolygons.empty())
    {
        CBlendSlots active;
        GatherBlendSlots(active);
        for (int f : m_subsetPolygons)
        {
            // With the normal the frame gives it when it has none of its own.
            const auto it = std::lower_bound(m_polygons.begin(), m_polygons.end(), f,
                                             [](const CPolygon& p, int face)
                                             { return p.m_nFace < face; });
            if (it != m_polygons.end() && it->m_nFace == f)
            {
                glNormal3fv(it->m_normal);
            }
            DrawFaceWith(mesh, f, active);
        }
    }
    glNormal3fv(m_endNormal);
    return true;
}
