/*
 * Reads an input as a mesh, checks the mesh against the reader's own counts and then uses it as
 * the application's drawing, picking and blend shapes would. ReadAndWalk reads the bytes twice,
 * whole and in pieces, and compares the results; ReadOnceAndWalk reads once, copies the mesh for
 * the second role and can skip a mesh it has walked before. A check returns the text of the first
 * breach, or an empty string, and later steps run only while that is empty, because they index by
 * what the earlier ones have proved. The blend shape step works through the shared theApp and
 * empties it again.
 */
#include "ConsumerWalk.h"

#include "BlendDeform.h"
#include "BlendShape.h"
#include "CMesh.h"
#include "CObjReader.h"
#include "VelmoraApp.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

// The walk's own code is not instrumented for coverage where the compiler allows it: its
// branches follow the mesh that the reader's and the consumers' instrumented code has
// already told apart, and under libFuzzer every edge and comparison of it would cost each
// input its bookkeeping. The sanitizers check it as any other code.
#if defined(__clang__)
#pragma clang attribute push(__attribute__((no_sanitize("coverage"))), apply_to = function)
#endif

namespace
{
// Negative numbers are left out, -1 standing for not given, while 0 is printed: face 0 and list 2
// add " 0 2" to the text.
std::string Fault(const char* what, long long a = -1, long long b = -1)
{
    std::string text = what;
    if (a >= 0)
    {
        text += " ";
        text += std::to_string(a);
    }
    if (b >= 0)
    {
        text += " ";
        text += std::to_string(b);
    }
    return text;
}

bool WriteFile(const std::string& path, const uint8_t* data, size_t size)
{
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
    {
        return false;
    }
    // write may take fewer bytes than asked, so the loop goes on from where it stopped. An
    // interrupted call is repeated; a result of 0 counts as failure, which keeps the loop from
    // spinning.
    size_t done = 0;
    while (done < size)
    {
        ssize_t n = ::write(fd, data + done, size - done);
        if (n < 0 && errno == EINTR)
        {
            continue;
        }
        if (n <= 0)
        {
            ::close(fd);
            return false;
        }
        done += static_cast<size_t>(n);
    }
    // A write error can surface as late as close, so its result decides as well.
    return ::close(fd) == 0;
}

// Compares bits, not values: a NaN equals the same NaN, which == would deny, and 0.0 differs from
// -0.0. With n = 0 the arrays are not touched and may be null.
bool SameVectors(const CVector3* a, const CVector3* b, int n)
{
    for (int i = 0; i < n; ++i)
    {
        if (std::memcmp(&a[i].x, &b[i].x, sizeof(float)) != 0 ||
            std::memcmp(&a[i].y, &b[i].y, sizeof(float)) != 0 ||
            std::memcmp(&a[i].z, &b[i].z, sizeof(float)) != 0)
        {
            return false;
        }
    }
    return true;
}

bool SameList(const int* a, const int* b, int n)
{
    // An absent list matches only another absent one. Otherwise both must hold n entries, so the
    // caller compares the face sizes first.
    if (!a || !b)
    {
        return a == b;
    }
    return std::memcmp(a, b, sizeof(int) * static_cast<size_t>(n)) == 0;
}

// The same bytes handed out a few at a time, as a pipe or a slow disk gives them: lines
// cross the reader's reads at every place.
class CPieceSource : public CObjSource
{
public:
    // Borrows the bytes, which must outlive the source. nPiece must be at least 1, since a Read
    // that returns 0 means the end.
    CPieceSource(const char* pData, size_t nSize, size_t nPiece)
        : m_pData(pData), m_nSize(nSize), m_nPiece(nPiece)
    {
    }
    size_t Read(char* pBuffer, size_t nCount) override
    {
        // Ten bytes in pieces of 4 come out as 4, 4, 2 and then 0. m_nPos never passes m_nSize, so
        // the subtraction cannot wrap.
        size_t n = std::min({nCount, m_nPiece, m_nSize - m_nPos});
        if (n > 0)
        {
            std::memcpy(pBuffer, m_pData + m_nPos, n);
        }
        m_nPos += n;
        return n;
    }
    void Rewind() override { m_nPos = 0; }
    size_t MaxBytes() const override { return m_nSize; }

private:
    const char* m_pData;
    size_t m_nSize;
    size_t m_nPiece;
    size_t m_nPos = 0;
};

// 1, 2, 4, ... 4096 bytes, chosen by the input itself so that a finding replays alike;
// at least a 256th of the input, which bounds the reads a large input costs.
size_t PieceSize(const uint8_t* data, size_t size)
{
    // The remainder is 0 to 12, hence 1 to 4096. For an input of 2 MiB the second term is 8192 and
    // wins whatever the hash.
    return std::max(size_t(1) << (InputHash(data, size) % 13), size / 256);
}

// Goes from counts to contents: the loops run over both meshes by the counts of a, so these must
// be known to be equal first.
std::string CompareReads(const CObjReader& first, const CMesh& a, const CObjReader& second,
                         const CMesh& b)
{
    if (a.m_nVertices != b.m_nVertices || a.m_nTexCoords != b.m_nTexCoords ||
        a.m_nNormals != b.m_nNormals || a.m_nFaces != b.m_nFaces ||
        a.m_nFaceTexCoords != b.m_nFaceTexCoords || a.m_nFaceNormals != b.m_nFaceNormals)
    {
        return "the two reads differ in their counts";
    }
    if (!SameVectors(a.m_vertices, b.m_vertices, a.m_nVertices) ||
        !SameVectors(a.m_texCoords, b.m_texCoords, a.m_nTexCoords) ||
        !SameVectors(a.m_normals, b.m_normals, a.m_nNormals))
    {
        return "the two reads differ in their elements";
    }
    for (int f = 0; f < a.m_nFaces; ++f)
    {
        int n = a.m_faceSizes[f];
        // The size is tested first, so SameList does not run past the end of a shorter list.
        if (n != b.m_faceSizes[f] || !SameList(a.m_faceVertices[f], b.m_faceVertices[f], n) ||
            !SameList(a.m_faceTexCoords[f], b.m_faceTexCoords[f], n) ||
            !SameList(a.m_faceNormals[f], b.m_faceNormals[f], n))
        {
            return Fault("the two reads differ at face", f);
        }
    }
    // The kept list and the total are compared separately, because the list is capped and can be
    // shorter than the total.
    if (first.m_problems.size() != second.m_problems.size() ||
        first.m_nProblems != second.m_nProblems)
    {
        return "file and memory reads report different problems";
    }
    for (size_t i = 0; i < first.m_problems.size(); ++i)
    {
        if (first.m_problems[i].m_nLine != second.m_problems[i].m_nLine ||
            first.m_problems[i].m_message != second.m_problems[i].m_message)
        {
            return Fault("the two reads differ in problem", static_cast<long long>(i));
        }
    }
    return "";
}

// Column-major 4x4 matrices as glGetDoublev returns them.
struct CMatrix
{
    // The element at a row and column is m[column * 4 + row]; a translation's z, row 2 of column
    // 3, is m[14].
    double m[16];
};

CMatrix Identity()
{
    CMatrix r{};
    r.m[0] = r.m[5] = r.m[10] = r.m[15] = 1.0;
    return r;
}

// Gives a times b, so a point is transformed by b first and by a second.
CMatrix Multiply(const CMatrix& a, const CMatrix& b)
{
    CMatrix r{};
    for (int col = 0; col < 4; ++col)
    {
        for (int row = 0; row < 4; ++row)
        {
            double sum = 0.0;
            for (int k = 0; k < 4; ++k)
            {
                sum += a.m[k * 4 + row] * b.m[col * 4 + k];
            }
            r.m[col * 4 + row] = sum;
        }
    }
    return r;
}

CMatrix Perspective(double fovyDegrees, double aspect, double zNear, double zFar)
{
    // Dividing by 360 halves the angle and turns it into radians: 45 degrees gives tan(22.5
    // degrees) = 0.414 and f = 2.414.
    double f = 1.0 / std::tan(fovyDegrees * M_PI / 360.0);
    CMatrix r{};
    r.m[0] = f / aspect;
    r.m[5] = f;
    r.m[10] = (zFar + zNear) / (zNear - zFar);
    // Puts -z into w, so a point behind the eye gets a negative w. That is the case the camera
    // inside the head brings about.
    r.m[11] = -1.0;
    r.m[14] = 2.0 * zFar * zNear / (zNear - zFar);
    return r;
}

CMatrix Translation(double x, double y, double z)
{
    CMatrix r = Identity();
    r.m[12] = x;
    r.m[13] = y;
    r.m[14] = z;
    return r;
}

// The axis must have unit length, as it is not normalised here. Ninety degrees about z gives m[1]
// = 1 and m[4] = -1, which turns the x axis onto the y axis.
CMatrix Rotation(double degrees, double x, double y, double z)
{
    double a = degrees * M_PI / 180.0;
    double c = std::cos(a);
    double s = std::sin(a);
    CMatrix r = Identity();
    r.m[0] = x * x * (1 - c) + c;
    r.m[1] = y * x * (1 - c) + z * s;
    r.m[2] = x * z * (1 - c) - y * s;
    r.m[4] = x * y * (1 - c) - z * s;
    r.m[5] = y * y * (1 - c) + c;
    r.m[6] = y * z * (1 - c) + x * s;
    r.m[8] = x * z * (1 - c) + y * s;
    r.m[9] = y * z * (1 - c) - x * s;
    r.m[10] = z * z * (1 - c) + c;
    return r;
}

CMatrix Scale(double s)
{
    CMatrix r = Identity();
    // m[15] stays 1; scaling it too would cancel the scale once x, y and z are divided by w.
    r.m[0] = r.m[5] = r.m[10] = s;
    return r;
}

struct CView
{
    CMatrix modelview;
    CMatrix projection;
    int viewport[4];
};

// The head view's camera (a perspective of 45 degrees, the head some units in front,
// turned), a camera inside the head (corners behind the eye), a view that magnifies far
// past the range of an int, and a singular projection on which gluProject fails.
const std::vector<CView>& Views()
{
    // In the first view the turns are the inner product, so the head is turned about the origin
    // and only then moved 20 units away.
    static const std::vector<CView> views = {
        {Multiply(Translation(0, 0, -20), Multiply(Rotation(30, 1, 0, 0), Rotation(-45, 0, 1, 0))),
         Perspective(45.0, 640.0 / 480.0, 1.0, 1000.0),
         {0, 0, 640, 480}},
        {Identity(), Perspective(60.0, 1.0, 0.01, 100.0), {0, 0, 300, 300}},
        {Scale(1e30), Identity(), {0, 0, 1600, 1200}},
        {Identity(), CMatrix{}, {0, 0, 640, 480}},
    };
    return views;
}

// What CSelWnd::RefreshFaceRects and PickFace read: one rectangle per face from the
// projected rest positions, then a point test and, for faces under the point, the mean
// distance of their corners.
std::string WalkFaceRects(CMesh& mesh)
{
    // The extra entry keeps data() from being null for a mesh without faces.
    std::vector<RECT> rects(static_cast<size_t>(mesh.m_nFaces) + 1);
    for (const CView& view : Views())
    {
        int n =
            mesh.ComputeFaceRects(view.modelview.m, view.projection.m, view.viewport, rects.data());
        // A rectangle is due for every face in all the views, including the one whose projection
        // fails.
        if (n != mesh.m_nFaces)
        {
            return Fault("ComputeFaceRects returned", n, mesh.m_nFaces);
        }
        const POINT points[] = {{view.viewport[2] / 2, view.viewport[3] / 2}, {0, 0}};
        for (const POINT& p : points)
        {
            double sum = 0.0;
            for (int f = 0; f < n; ++f)
            {
                if (!PtInRect(&rects[static_cast<size_t>(f)], p))
                {
                    continue;
                }
                for (int c = 0; c < mesh.m_faceSizes[f]; ++c)
                {
                    CVector3 v = mesh.GetFaceVertex(f, c);
                    // Summed in double, because the square of a large float coordinate, say 1e30,
                    // would overflow a float.
                    sum += std::sqrt(double(v.x) * v.x + double(v.y) * v.y + double(v.z) * v.z);
                }
            }
            (void)sum;
        }
    }
    return "";
}

// theApp.AddBlendShape's registration of target against head, then the drawing's read
// of the deformed position of every corner of every head face. The application's tables
// are emptied again afterwards: each input starts from slot 0.
std::string WalkBlendShape(CMesh& head, CMesh& target)
{
    theApp.m_pHeadMesh = &head;
    BlendShape* shape = new BlendShape;
    shape->m_pTargetMesh = &target;
    shape->m_name = "self";
    int slot = theApp.AddBlendShape(shape);
    std::string fault;
    // The table is empty at this point, so any slot but 0 is a fault, and a negative one means
    // that the shape was refused.
    if (slot != 0)
    {
        fault = slot < 0 ? "AddBlendShape refused a mesh read from the same bytes as the head"
                         : Fault("AddBlendShape of an empty table gave slot", slot);
    }
    // A delta is 0, or NaN where the element itself holds NaN (NaN - NaN).
    auto zero = [](const CVector3& d, const CVector3& e)
    {
        // The element's own value is looked at only for a NaN delta, so a NaN that arises from a
        // finite coordinate still counts as a fault.
        return (d.x == 0.0f || (std::isnan(d.x) && std::isnan(e.x))) &&
               (d.y == 0.0f || (std::isnan(d.y) && std::isnan(e.y))) &&
               (d.z == 0.0f || (std::isnan(d.z) && std::isnan(e.z)));
    };
    // Once a fault is set this loop and the next do nothing, so the deltas of a refused shape are
    // not read.
    for (int i = 0; fault.empty() && i < shape->m_nVertexDeltas; ++i)
    {
        if (!zero(shape->m_vertexDeltas[i], head.GetVertex(i)))
        {
            fault = Fault("blend delta of a mesh against itself is not zero at vertex", i);
        }
    }
    for (int i = 0; fault.empty() && i < shape->m_nNormalDeltas; ++i)
    {
        if (!zero(shape->m_normalDeltas[i], head.GetNormal(i)))
        {
            fault = Fault("blend delta of a mesh against itself is not zero at normal", i);
        }
    }
    if (fault.empty() && slot == 0)
    {
        theApp.m_blendWeights[0] = 0.37f;
        CBlendSlots slots;
        GatherBlendSlots(slots);
        // The values are thrown away because the reads are what is tested: an index outside its
        // array is for the sanitizers to report. Texture and normal lists may be absent for a
        // face, hence the null tests.
        for (int f = 0; f < head.m_nFaces; ++f)
        {
            const int n = head.m_faceSizes[f];
            for (int c = 0; c < n; ++c)
            {
                const int v = head.m_faceVertices[f][c];
                CVector3 moved = DeformVertex(slots, head.GetVertex(v), v);
                (void)moved;
                if (head.m_faceNormals[f])
                {
                    CVector3 normal = head.GetNormal(head.m_faceNormals[f][c]);
                    (void)normal;
                }
                if (head.m_faceTexCoords[f])
                {
                    CVector3 uv = head.m_texCoords[head.m_faceTexCoords[f][c]];
                    (void)uv;
                }
            }
        }
    }
    // Both meshes are borrowed from the caller: hand them back before the model goes.
    shape->m_pTargetMesh = nullptr;
    theApp.m_pHeadMesh = nullptr;
    // A refused shape is not in the table that ResetModel empties, so it is released here.
    if (slot < 0)
    {
        ReleaseBlendShape(shape);
    }
    theApp.ResetModel();
    return fault;
}
// A mesh of the same elements and faces, built as the reader builds one.
CMesh* CopyMesh(const CMesh& mesh)
{
    // The caller owns the copy and deletes it.
    CMesh* copy = new CMesh;
    // Takes normals before texture coordinates, whereas AddFaceWithLists below takes the texture
    // list before the normal list.
    copy->AllocateForAppending(mesh.m_nFaces, mesh.m_nVertices, mesh.m_nNormals, mesh.m_nTexCoords);
    for (int i = 0; i < mesh.m_nVertices; ++i)
    {
        copy->AddVertex(mesh.m_vertices[i].x, mesh.m_vertices[i].y, mesh.m_vertices[i].z);
    }
    for (int i = 0; i < mesh.m_nNormals; ++i)
    {
        copy->AddNormal(mesh.m_normals[i].x, mesh.m_normals[i].y, mesh.m_normals[i].z);
    }
    for (int i = 0; i < mesh.m_nTexCoords; ++i)
    {
        copy->AddTexCoord(mesh.m_texCoords[i].x, mesh.m_texCoords[i].y, mesh.m_texCoords[i].z);
    }
    // The walk's own scratch, kept from input to input.
    static thread_local std::vector<int> lists;
    for (int f = 0; f < mesh.m_nFaces; ++f)
    {
        const int n = mesh.m_faceSizes[f];
        const int* from[3] = {mesh.m_faceVertices[f], mesh.m_faceTexCoords[f],
                              mesh.m_faceNormals[f]};
        // The three lists lie end to end: with n = 4, vertices take entries 0 to 3, texture
        // coordinates 4 to 7 and normals 8 to 11. The part of an absent list keeps old numbers,
        // which do no harm as nullptr is passed for it.
        lists.resize(3 * static_cast<size_t>(n));
        for (int l = 0; l < 3; ++l)
        {
            for (int c = 0; from[l] && c < n; ++c)
            {
                // The mesh stores indices from 0, while the call that adds a face takes them from
                // 1 as an OBJ file writes them; index 0 is passed as 1.
                lists[static_cast<size_t>(l * n + c)] = from[l][c] + 1;
            }
        }
        copy->AddFaceWithLists(n, lists.data(), from[1] ? lists.data() + n : nullptr,
                               from[2] ? lists.data() + 2 * n : nullptr);
    }
    copy->FinishAppending();
    return copy;
}
} // namespace

// Runs over every byte of every input.
uint64_t InputHash(const uint8_t* data, size_t size)
{
    uint64_t hash = 14695981039346656037ull;
    for (size_t i = 0; i < size; ++i)
    {
        // Unsigned multiplication wraps modulo 2^64, as intended. The result depends on nothing
        // but the bytes, which is what lets PieceSize choose the same piece again on a replay.
        hash = (hash ^ data[i]) * 1099511628211ull;
    }
    return hash;
}

// Proves what the other walks take for granted: arrays present, sizes of at least 1 and indices in
// range. It therefore has to pass before CompareReads, Mix or a consumer touches the lists.
std::string CheckReadMesh(const CObjReader& reader, const CMesh& mesh)
{
    if (mesh.m_nVertices != reader.m_nVertexLines || mesh.m_nNormals != reader.m_nNormalLines ||
        mesh.m_nTexCoords != reader.m_nTexCoordLines)
    {
        return "an unchanging file gave fewer elements than it has lines";
    }
    // Fewer faces than face lines is allowed, since a line need not give a face; elements, by
    // contrast, had to match their lines exactly above.
    if (mesh.m_nFaces < 0 || mesh.m_nFaces > reader.m_nFaceLines)
    {
        return Fault("face count outside 0 to the face lines:", mesh.m_nFaces);
    }
    if (mesh.m_faceSizes.GetSize() != mesh.m_nFaces)
    {
        return Fault("m_faceSizes has entries for faces", mesh.m_faceSizes.GetSize(),
                     mesh.m_nFaces);
    }
    // Both sides are truth values, so != reports either mismatch: elements without an array, or an
    // array without elements.
    if ((mesh.m_nVertices > 0) != (mesh.m_vertices != nullptr) ||
        (mesh.m_nNormals > 0) != (mesh.m_normals != nullptr) ||
        (mesh.m_nTexCoords > 0) != (mesh.m_texCoords != nullptr))
    {
        return "an element array is present without elements, or absent with some";
    }
    if (!mesh.m_faceVertices || !mesh.m_faceTexCoords || !mesh.m_faceNormals)
    {
        return "a read that finished left a slot array absent";
    }
    int texLists = 0;
    int normalLists = 0;
    for (int f = 0; f < mesh.m_nFaces; ++f)
    {
        const int n = mesh.m_faceSizes[f];
        const int* lists[3] = {mesh.m_faceVertices[f], mesh.m_faceTexCoords[f],
                               mesh.m_faceNormals[f]};
        const int limits[3] = {mesh.m_nVertices, mesh.m_nTexCoords, mesh.m_nNormals};
        if (n < 1)
        {
            return Fault("face without corners stored:", f);
        }
        if (!lists[0])
        {
            return Fault("face without a vertex list:", f);
        }
        texLists += lists[1] ? 1 : 0;
        normalLists += lists[2] ? 1 : 0;
        for (int l = 0; l < 3; ++l)
        {
            for (int i = 0; lists[l] && i < n; ++i)
            {
                // Stored indices count from 0, so with 5 vertices 4 is the last good one and 5 is
                // a fault.
                if (lists[l][i] < 0 || lists[l][i] >= limits[l])
                {
                    return Fault("index out of range at face and list", f, l);
                }
            }
        }
    }
    if (texLists != mesh.m_nFaceTexCoords || normalLists != mesh.m_nFaceNormals)
    {
        return "list counts do not match the non-null slots";
    }
    // The slot arrays are as long as the number of face lines. With 5 face lines and 3 faces,
    // slots 3 and 4 must be null.
    for (int f = mesh.m_nFaces; f < reader.m_nFaceLines; ++f)
    {
        if (mesh.m_faceVertices[f] || mesh.m_faceTexCoords[f] || mesh.m_faceNormals[f])
        {
            return Fault("slot past the faces is set:", f);
        }
    }
    // One entry beyond kMaxProblems is accepted; two are a fault.
    if (reader.m_problems.size() > static_cast<size_t>(CMeshReader::kMaxProblems) + 1)
    {
        return "more problems kept than the cap";
    }
    return "";
}

// Changes head, which is centred in place, but passes target on as it was read. The deltas between
// the two must come out as 0 all the same.
std::string WalkAsConsumers(CMesh& head, CMesh& target)
{
    CVector3 min(7, 7, 7);
    CVector3 max(7, 7, 7);
    bool hasBox = head.GetBoundingBox(min, max);
    // The box depends on faces, not vertices: three vertices without a face must give false.
    if (hasBox != (head.m_nFaces > 0))
    {
        return "GetBoundingBox disagrees with the face count";
    }
    // The reader keeps NaN as read (and nothing else that is not finite): centring must
    // leave a NaN coordinate NaN and make no other one NaN or infinite.
    static thread_local std::vector<CVector3> before;
    // Copied first because Center overwrites the coordinates. The buffer is kept between calls to
    // save allocations.
    before.assign(head.m_vertices, head.m_vertices + head.m_nVertices);
    head.Center();
    for (int i = 0; i < head.m_nVertices; ++i)
    {
        const float was[3] = {before[static_cast<size_t>(i)].x, before[static_cast<size_t>(i)].y,
                              before[static_cast<size_t>(i)].z};
        const float now[3] = {head.m_vertices[i].x, head.m_vertices[i].y, head.m_vertices[i].z};
        for (int c = 0; c < 3; ++c)
        {
            // A coordinate that was NaN must still be NaN; any other must be finite, so an
            // overflow to infinity is caught too.
            if (std::isnan(was[c]) ? !std::isnan(now[c]) : !std::isfinite(now[c]))
            {
                return Fault("Center made a coordinate that is not finite, or mended a NaN:", i, c);
            }
        }
    }
    std::string fault = WalkFaceRects(head);
    if (fault.empty())
    {
        fault = WalkBlendShape(head, target);
    }
    return fault;
}

// An empty scratchPath reads straight from memory; otherwise the bytes go through a real file,
// which exercises Load. The result is empty when nothing is wrong.
std::string ReadAndWalk(const uint8_t* data, size_t size, const std::string& scratchPath)
{
    const char* bytes = reinterpret_cast<const char*>(data);
    CObjReader first;
    if (scratchPath.empty())
    {
        first.LoadFromMemory(bytes, size);
    }
    else
    {
        if (!WriteFile(scratchPath, data, size))
        {
            return "cannot write the scratch file " + scratchPath;
        }
        first.Load(scratchPath.c_str());
    }
    // Detach hands the mesh over, so it is deleted below, while the reader stays alive for its
    // counts and problems.
    CMesh* head = first.Detach();
    if (!head)
    {
        return "a regular file or bytes in memory gave no mesh: " + first.m_error.str();
    }
    std::string fault;
    if (!first.m_error.IsEmpty())
    {
        fault = "a regular file or bytes in memory reported an error: " + first.m_error.str();
    }
    CPieceSource pieces(bytes, size, PieceSize(data, size));
    CObjReader second;
    second.LoadFromSource(pieces);
    CMesh* target = second.Detach();
    // Setting a fault for a null target also keeps the steps below from dereferencing it.
    if (fault.empty() && !target)
    {
        fault = "bytes read in pieces gave no mesh";
    }
    if (fault.empty())
    {
        fault = CheckReadMesh(first, *head);
    }
    if (fault.empty())
    {
        // Has to run before WalkAsConsumers, which centres head and so would make the two reads
        // differ.
        fault = CompareReads(first, *head, second, *target);
    }
    if (fault.empty())
    {
        fault = WalkAsConsumers(*head, *target);
    }
    delete target;
    delete head;
    return fault;
}

namespace
{
// Eight bytes at a time; the rest in one last word.
uint64_t Mix(uint64_t hash, const void* p, size_t bytes)
{
    const auto* b = static_cast<const unsigned char*>(p);
    for (; bytes >= 8; bytes -= 8, b += 8)
    {
        uint64_t word;
        // Copied rather than read through a cast pointer, since p need not be aligned for a 64-bit
        // word.
        std::memcpy(&word, b, 8);
        hash = (hash ^ word) * 0x9E3779B97F4A7C15ull;
        // A product carries only towards the high bits; this folds them back down so that they
        // reach the low ones as well.
        hash ^= hash >> 29;
    }
    uint64_t last = 0;
    if (bytes > 0)
    {
        std::memcpy(&last, b, bytes);
    }
    // The number of bytes left, 0 to 7, goes into the top byte, so three bytes hash differently
    // from the same three followed by a zero. Eleven bytes make one full word and a rest of 3.
    hash = (hash ^ last ^ (uint64_t(bytes) << 56)) * 0x9E3779B97F4A7C15ull;
    return hash ^ (hash >> 32);
}
} // namespace

// Asking also records: the first call for a mesh returns false and stores its hash, and a repeat
// returns true. Only hashes are kept, so equal hashes are taken for equal meshes.
bool CWalkedMeshes::Seen(const CMesh& mesh)
{
    const int counts[6] = {mesh.m_nVertices, mesh.m_nNormals,       mesh.m_nTexCoords,
                           mesh.m_nFaces,    mesh.m_nFaceTexCoords, mesh.m_nFaceNormals};
    // The counts go in first, so that the same numbers split differently between vertices and
    // normals give another hash.
    uint64_t hash = Mix(14695981039346656037ull, counts, sizeof counts);
    hash = Mix(hash, mesh.m_vertices, sizeof(CVector3) * static_cast<size_t>(mesh.m_nVertices));
    hash = Mix(hash, mesh.m_normals, sizeof(CVector3) * static_cast<size_t>(mesh.m_nNormals));
    hash = Mix(hash, mesh.m_texCoords, sizeof(CVector3) * static_cast<size_t>(mesh.m_nTexCoords));
    for (int f = 0; f < mesh.m_nFaces; ++f)
    {
        const int n = mesh.m_faceSizes[f];
        const int* lists[3] = {mesh.m_faceVertices[f], mesh.m_faceTexCoords[f],
                               mesh.m_faceNormals[f]};
        // One bit for each list: vertices and normals without texture coordinates give 5.
        // Otherwise a texture list and a normal list with the same numbers would look alike.
        const int present = (lists[0] ? 1 : 0) | (lists[1] ? 2 : 0) | (lists[2] ? 4 : 0);
        const int head[2] = {n, present};
        hash = Mix(hash, head, sizeof head);
        for (const int* list : lists)
        {
            if (list)
            {
                hash = Mix(hash, list, sizeof(int) * static_cast<size_t>(n));
            }
        }
    }
    hash |= 1; // an empty entry is 0
    uint64_t& entry = m_hashes[hash % kEntries];
    // A mesh that falls on an occupied entry replaces what was there. The displaced mesh is merely
    // walked once more if it comes back.
    if (entry == hash)
    {
        return true;
    }
    entry = hash;
    return false;
}

// With a null pWalked every mesh that passes the checks is walked.
std::string ReadOnceAndWalk(const uint8_t* data, size_t size, CWalkedMeshes* pWalked)
{
    CObjReader reader;
    reader.LoadFromMemory(reinterpret_cast<const char*>(data), size);
    CMesh* head = reader.Detach();
    if (!head)
    {
        return "bytes in memory gave no mesh: " + reader.m_error.str();
    }
    std::string fault;
    if (!reader.m_error.IsEmpty())
    {
        fault = "bytes in memory reported an error: " + reader.m_error.str();
    }
    if (fault.empty())
    {
        fault = CheckReadMesh(reader, *head);
    }
    CMesh* target = nullptr;
    // Seen is asked before the walk because centring changes the vertices, and the hash has to be
    // that of the mesh as read.
    if (fault.empty() && !(pWalked && pWalked->Seen(*head)))
    {
        // Copied before the walk for the same reason: target must hold the positions as read, as a
        // second read would give them.
        target = CopyMesh(*head);
        fault = WalkAsConsumers(*head, *target);
    }
    // Still null when the walk was skipped or a check failed, which delete accepts.
    delete target;
    delete head;
    return fault;
}

#if defined(__clang__)
#pragma clang attribute pop
#endif
