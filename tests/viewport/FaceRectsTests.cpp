// The face rectangles and the pick against the plain way of computing them: a gluProject
// call per corner, and a scan of every rectangle per pick. Both must agree exactly, on
// the sample head and on random meshes, at ordinary and at extreme cameras.
#include "HeadViewFixture.h"
#include "ViewTestSupport.h"

#include "CObjReader.h"
#include "Cluster.h"
#include "FaceGrid.h"
#include "FaceRects.h"
#include "MessageBox.h"
#include "SelWnd.h"

#include <gtest/gtest.h>

#include <GL/glu.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>

namespace
{
// ComputeFaceRects as a gluProject call per corner.
int TruncateToInt(double value)
{
    // Converting a double outside the range of int is undefined in C++, so both ends are clamped
    // first: 3e9 becomes 2147483647. Values in range lose their fraction towards zero, so -0.7
    // becomes 0 and not -1. A NaN would pass both tests and reach the cast, so callers must filter
    // it out.
    if (value >= static_cast<double>(std::numeric_limits<int>::max()))
    {
        return std::numeric_limits<int>::max();
    }
    if (value <= static_cast<double>(std::numeric_limits<int>::min()))
    {
        return std::numeric_limits<int>::min();
    }
    return static_cast<int>(value);
}

// Gives one rectangle per face, in face order, each the bounds of the face's projected corners in
// window coordinates with y downwards. Corners that cannot be used are left out one by one; the
// others still count.
std::vector<RECT> GluFaceRects(const CMesh& mesh, const double* modelview, const double* projection,
                               const int* viewport)
{
    std::vector<RECT> rects(static_cast<size_t>(mesh.m_nFaces));
    for (int f = 0; f < mesh.m_nFaces; ++f)
    {
        // The box starts inside out, so a face without a usable corner stays {10240, 10240, -1,
        // -1} and contains no point. The start values are limits too: a face wholly to the right
        // of 10240 keeps minX at 10240, and one wholly to the left of -1 keeps maxX at -1.
        int minX = 10240, minY = 10240, maxX = -1, maxY = -1;
        const int* V = mesh.m_faceVertices[f];
        for (int c = 0; V && c < mesh.m_faceSizes.GetAt(f); ++c)
        {
            // A corner index that names no vertex is skipped before it can be used to read the
            // vertex array; RandomMesh makes such corners on purpose.
            if (V[c] < 0 || V[c] >= mesh.m_nVertices)
            {
                continue;
            }
            const CVector3& v = mesh.m_vertices[V[c]];
            double wx, wy, wz;
            if (gluProject(v.x, v.y, v.z, modelview, projection, viewport, &wx, &wy, &wz) !=
                    GL_TRUE ||
                std::isnan(wx) || std::isnan(wy))
            {
                continue;
            }
            // gluProject measures y upwards and the rectangles measure it downwards: with a height
            // of 600, a corner at wy = 450 gets y = 150. Only the height enters here, so an offset
            // of the viewport stays in the result.
            const double y = viewport[3] - wy;
            // The bound already cut to an int is compared with the uncut double. After 10.7 has
            // set minX to 10, a corner at 10.2 changes nothing. On the other side, maxX = -1 is
            // below -0.5 and becomes 0. Cutting before comparing would mean a different rule at
            // such values.
            if (minX > wx)
                minX = TruncateToInt(wx);
            if (minY > y)
                minY = TruncateToInt(y);
            if (maxX < wx)
                maxX = TruncateToInt(wx);
            if (maxY < y)
                maxY = TruncateToInt(y);
        }
        rects[static_cast<size_t>(f)] = RECT{minX, minY, maxX, maxY};
    }
    return rects;
}

// PickFace as a scan of every rectangle: the face it appends, or -1.
int ScanPick(CSelWnd& wnd, const Cluster& cluster, int x, int y)
{
    // The rectangles may have been computed for another number of faces than the mesh has now; the
    // smaller count keeps both arrays in range.
    const int nRects = std::min(wnd.m_nFaceRects, wnd.m_pMesh->m_nFaces);
    const POINT point{x, y};
    std::vector<int> under;
    for (int i = 0; i < nRects; ++i)
    {
        // PtInRect counts the left and top edges as inside and the right and bottom edges as
        // outside, so a rectangle without width or height is never picked.
        if (!PtInRect(&wnd.m_faceRects[i], point))
        {
            continue;
        }
        // One face under the cursor that the cluster already holds refuses the whole pick, even
        // when other faces under the cursor are not in the cluster. With faces 4 and 9 under it
        // and 9 in the cluster, the answer is -1 and not 4.
        for (int j = 0; j < cluster.m_faces.GetSize(); ++j)
        {
            if (cluster.m_faces.GetAt(j) == static_cast<DWORD>(i))
            {
                return -1;
            }
        }
        under.push_back(i);
    }
    // A single candidate wins without its distance being looked at, so it is picked even when that
    // distance is NaN or beyond the limit used below.
    if (under.size() <= 1)
    {
        return under.empty() ? -1 : under[0];
    }
    double px, py, pz;
    // Depth 0 is the near plane, so distances are measured from the cursor's point there, with y
    // turned upwards again for OpenGL. Matrices that cannot be inverted give no such point, and
    // the first candidate is taken.
    if (gluUnProject(x, wnd.m_viewport[3] - y, 0.0, wnd.m_modelview, wnd.m_projection,
                     wnd.m_viewport, &px, &py, &pz) != GL_TRUE)
    {
        return under[0];
    }
    // The rule of a pick over every candidate, as if there were no limit on how many: a
    // candidate wins when strictly nearer than 1,000,000 and than every one before it (a
    // NaN distance never is); when none is, the first candidate.
    float best = 1000000.0f;
    int chosen = under[0];
    for (int face : under)
    {
        // Only a strictly smaller distance replaces the choice, so a tie goes to the lower face
        // index: distances 5, 3, 3 choose the second candidate.
        const float d = wnd.MeanDistance(px, py, pz, face);
        if (best > d)
        {
            best = d;
            chosen = face;
        }
    }
    return chosen;
}

// Returns a number from 0 to n - 1; n must be positive, since the remainder by 0 is undefined. The
// sequence of mt19937 is fixed by the C++ standard, so a given seed draws the same numbers here on
// every run.
int Below(std::mt19937& random, int n)
{
    return static_cast<int>(random() % static_cast<unsigned>(n));
}

// The mesh detached from the reader belongs to the returned pointer. It can be null when nothing
// was loaded, which is why the tests assert on it before using it.
std::unique_ptr<CMesh> SampleHead()
{
    CObjReader reader;
    reader.Load(CString(std::string(VELMORA_SOURCE_DIR) + "/assets/head.obj"));
    std::unique_ptr<CMesh> mesh(reader.Detach());
    if (mesh)
    {
        mesh->Center();
    }
    return mesh;
}

// Random faces of 0 to 7 corners over random vertices, a few of them of no use on screen
// (NaN, infinite, huge) and a few corners naming no vertex.
std::unique_ptr<CMesh> RandomMesh(unsigned seed, int nVertices, int nFaces, float extent)
{
    // Everything is drawn from this one generator, so the same arguments give the same mesh again,
    // and adding or removing a draw changes everything after it.
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> coordinate(-extent, extent);
    std::vector<CVector3> vertices;
    for (int i = 0; i < nVertices; ++i)
    {
        vertices.emplace_back(coordinate(random), coordinate(random), coordinate(random));
    }
    const float odd[] = {std::numeric_limits<float>::quiet_NaN(),
                         std::numeric_limits<float>::infinity(),
                         -1e30f,
                         1e30f,
                         0.0f,
                         1e-30f};
    // One draw for every 50 vertices: 60 for a mesh of 3000, none below 50. The same vertex may be
    // drawn twice, so fewer than 60 may end up odd.
    for (int i = 0; i < nVertices / 50; ++i)
    {
        // The nested choice names the coordinate to overwrite, each with a chance of one in three:
        // x first, then y or z with even odds. The other two coordinates stay ordinary.
        CVector3& v = vertices[static_cast<size_t>(Below(random, nVertices))];
        (Below(random, 3) == 0 ? v.x : Below(random, 2) ? v.y : v.z) = odd[Below(random, 6)];
    }
    std::vector<CTestFace> faces;
    for (int f = 0; f < nFaces; ++f)
    {
        CTestFace face;
        // Seven faces in ten are triangles or quads. The rest have 0 to 7 corners, which brings in
        // empty faces, single points and edges.
        const int n = Below(random, 10) < 7 ? 3 + Below(random, 2) : Below(random, 8);
        // Corners near one another, as in a mesh, with now and then a stray one.
        const int base = Below(random, nVertices);
        for (int c = 0; c < n; ++c)
        {
            // Seven corners in eight lie within 16 vertices of the base, wrapping round at the
            // end: with 3000 vertices, base 2995 and a draw of 9 give vertex 4.
            int v = Below(random, 8) == 0 ? Below(random, nVertices)
                                          : (base + Below(random, 16)) % nVertices;
            // About one corner in 200 gets an index from nVertices to nVertices + 2, just past the
            // last vertex, so the bounds check on corners is put to work.
            if (Below(random, 200) == 0)
            {
                v = nVertices + Below(random, 3);
            }
            face.m_vertices.push_back(v);
        }
        faces.push_back(face);
    }
    return BuildMesh(vertices, faces);
}

// A named camera in the form gluProject takes: two matrices of 16 entries stored column by column,
// and a viewport as x, y, width and height.
struct CCamera
{
    std::string m_name;
    double m_modelview[16];
    double m_projection[16];
    int m_viewport[4];
};

// Sets up the OpenGL matrices with setUp and keeps what it made.
template <typename TSetUp>
CCamera Capture(const std::string& name, const int (&viewport)[4], TSetUp setUp)
{
    // Needs a current OpenGL context. The set-up code starts with both matrices at identity and
    // the modelview selected. The matrices are read back by name, so it does not matter which one
    // it leaves selected.
    CCamera camera{name, {}, {}, {viewport[0], viewport[1], viewport[2], viewport[3]}};
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    setUp();
    glGetDoublev(GL_MODELVIEW_MATRIX, camera.m_modelview);
    glGetDoublev(GL_PROJECTION_MATRIX, camera.m_projection);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    return camera;
}

// The head view's camera and its extremes for a mesh of the given height; nearZ is the z
// of one of its vertices.
std::vector<CCamera> Cameras(float height, float nearZ)
{
    const int view[4] = {0, 0, 800, 600};
    auto perspective = [](double fov)
    {
        // The perspective is multiplied onto the projection, and the modelview is selected again
        // afterwards; without that, the translations and rotations that follow would land in the
        // projection.
        glMatrixMode(GL_PROJECTION);
        gluPerspective(fov, 800.0 / 600.0, 1.0, 2000.0);
        glMatrixMode(GL_MODELVIEW);
    };
    auto headView = [&](float tx, float ty, float tz, float rx, float ry, double fov = 10.0)
    {
        // Capture runs this lambda after headView has returned, so it must hold copies of the
        // arguments and not references to them.
        return [=]
        {
            perspective(fov);
            glTranslatef(tx, ty, tz);
            glRotatef(rx, 1.0f, 0.0f, 0.0f);
            glRotatef(ry, 0.0f, 1.0f, 0.0f);
        };
    };
    // The camera looks down the negative z axis, so a negative distance puts the mesh in front of
    // it. A mesh 20 high sits at z = -150, where a 10 degree view is about 26 units high, so it
    // fills roughly three quarters of the window.
    const float distance = -7.5f * height;
    std::vector<CCamera> cameras = {
        Capture("front", view, headView(0, 0, distance, 0, 0)),
        Capture("turned and panned", view, headView(1.25f, -0.7f, distance, 33.5f, -71.25f)),
        Capture("upside down from far", view, headView(0, 0, distance * 20, 180, 10)),
        Capture("behind the camera", view, headView(0, 0, -distance, 15, 30)),
        Capture("eye inside the mesh", view, headView(0, 0, 0, 5, 5)),
        // One vertex in the plane of the eye: its w is exactly 0.
        Capture("a vertex at w = 0", view, headView(0, 0, -nearZ, 0, 0)),
        Capture("nearly at w = 0", view, headView(0, 0, -nearZ * (1 + 1e-6f), 0, 0)),
        Capture("huge zoom", view, headView(0, 0, distance, 3, 4, 1e-4)),
        Capture("wide angle, close", view, headView(0, 0, distance / 50, 10, 20, 170)),
        Capture("orthographic, offset viewport", {37, 11, 640, 480},
                [&]
                {
                    glMatrixMode(GL_PROJECTION);
                    glOrtho(-height, height, -height, height, -10 * height, 10 * height);
                    glMatrixMode(GL_MODELVIEW);
                    glRotatef(20, 1, 1, 0);
                }),
        Capture("off-centre frustum", {-5, 7, 333, 999},
                [&]
                {
                    glMatrixMode(GL_PROJECTION);
                    // Left and right, and bottom and top, are not symmetric, so the projection has
                    // entries in its third column that gluPerspective leaves at zero. Code that
                    // took those for zero would differ from gluProject here.
                    glFrustum(-0.2, 0.5, -0.1, 0.3, 1.0, 100.0);
                    glMatrixMode(GL_MODELVIEW);
                    glTranslatef(0.3f, 0.1f, distance);
                }),
        Capture("projective modelview", view,
                [&]
                {
                    perspective(10.0);
                    // Stored column by column, 0.01 and 0.002 fall in the bottom row, so w after
                    // the modelview is 0.01x + 0.002y + 1: a vertex at x = 10, y = 5 gets 1.11.
                    // Projection code that took this w to be 1 would fail here.
                    const double m[16] = {1, 0, 0, 0.01, 0, 1, 0,        0.002,
                                          0, 0, 1, 0,    0, 0, distance, 1};
                    glMultMatrixd(m);
                }),
        Capture("one-pixel viewport", {0, 0, 1, 1}, headView(0, 0, distance, 0, 0)),
        Capture("empty viewport", {0, 0, 0, 0}, headView(0, 0, distance, 0, 0)),
        Capture("singular projection", view,
                [&]
                {
                    glMatrixMode(GL_PROJECTION);
                    // Scaling by 0 leaves only the w entry, so each finite vertex lands at the
                    // centre of the view, (400, 300). The rectangles have no size and contain no
                    // point, and the matrix has no inverse.
                    glScalef(0, 0, 0);
                    glMatrixMode(GL_MODELVIEW);
                }),
        Capture("scaled past the float range", view,
                [&]
                {
                    perspective(10.0);
                    glTranslatef(0, 0, distance);
                    // A vertex coordinate of 1e30, as RandomMesh makes, becomes 1e60 here. That
                    // fits a double but not a float, whose limit is about 3.4e38, so
                    // single-precision steps would overflow to infinity.
                    glScalef(1e30f, 1e30f, 1e30f);
                }),
    };
    return cameras;
}

class FaceRectsTest : public CHeadViewFixture<>
{
protected:
    FaceRectsTest() : CHeadViewFixture(100, 100) {}
    void SetUp() override
    {
        CHeadViewFixture::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so it has to be asked
        // for here before the window is used.
        if (HasFatalFailure())
        {
            return;
        }
        ASSERT_NE(m_wnd.m_hRC, nullptr);
    }

    // The meshes of every case: the sample head, a closed-mesh-like random mesh (more
    // corners than vertices) and a sparse one (fewer).
    struct CCase
    {
        std::string m_name;
        std::unique_ptr<CMesh> m_pMesh;
    };
    static std::vector<CCase> Meshes()
    {
        std::vector<CCase> cases;
        cases.push_back({"sample head", SampleHead()});
        cases.push_back({"random dense mesh", RandomMesh(7, 3000, 6000, 10.0f)});
        cases.push_back({"random sparse mesh", RandomMesh(11, 5000, 300, 10.0f)});
        return cases;
    }

    // Rectangles through the head view's own refresh, from the camera's matrices.
    void Refresh(CMesh* mesh, const CCamera& camera)
    {
        // Mesh, matrices and viewport must all be in place before RefreshFaceRects runs, and the
        // modelview goes back to identity only afterwards. The projection is left as loaded; the
        // next call replaces it.
        m_wnd.m_pMesh = mesh;
        glMatrixMode(GL_PROJECTION);
        glLoadMatrixd(camera.m_projection);
        glMatrixMode(GL_MODELVIEW);
        glLoadMatrixd(camera.m_modelview);
        glViewport(camera.m_viewport[0], camera.m_viewport[1], camera.m_viewport[2],
                   camera.m_viewport[3]);
        m_wnd.RefreshFaceRects();
        glLoadIdentity();
    }

};

// The extent in y over the ordinary vertices. The comparison leaves out NaN, infinite and huge
// values, so -10, 1e30 and 8 give 18. Without that, one odd vertex would push every camera derived
// from the height out of use.
float Height(const CMesh& mesh)
{
    float lo = std::numeric_limits<float>::max(), hi = -lo;
    for (int i = 0; i < mesh.m_nVertices; ++i)
    {
        if (std::fabs(mesh.m_vertices[i].y) < 1e6f)
        {
            lo = std::min(lo, mesh.m_vertices[i].y);
            hi = std::max(hi, mesh.m_vertices[i].y);
        }
    }
    return hi - lo;
}

// The largest ordinary z, which is nearest to a camera looking down the negative z axis. It must
// be the exact value of a vertex: moving the mesh by its negative puts that vertex at z = 0 before
// the eye, and so at w = 0.
float NearestZ(const CMesh& mesh)
{
    float best = -std::numeric_limits<float>::max();
    for (int i = 0; i < mesh.m_nVertices; ++i)
    {
        if (std::isfinite(mesh.m_vertices[i].z) && mesh.m_vertices[i].z < 1e6f)
        {
            best = std::max(best, mesh.m_vertices[i].z);
        }
    }
    return best;
}
} // namespace

// The number of rectangles that differ, the first few reported.
int CountWrong(const std::vector<RECT>& expected, const RECT* rects)
{
    // The second array must hold at least as many rectangles as the first. All differences are
    // counted, but only five are printed, so a broad failure stays readable.
    int wrong = 0;
    for (size_t f = 0; f < expected.size(); ++f)
    {
        const RECT& e = expected[f];
        const RECT& r = rects[f];
        if (r.left != e.left || r.top != e.top || r.right != e.right || r.bottom != e.bottom)
        {
            if (++wrong <= 5)
            {
                ADD_FAILURE() << "face " << f << ": (" << r.left << ", " << r.top << ", " << r.right
                              << ", " << r.bottom << ") instead of (" << e.left << ", " << e.top
                              << ", " << e.right << ", " << e.bottom << ")";
            }
        }
    }
    return wrong;
}

// Runs the same vertices through gluProject and ProjectToWindow for every camera. The two must
// agree on whether a vertex projects at all and, when it does, on every bit of x and y.
TEST_F(FaceRectsTest, TheProjectionIsGluProjectBitForBit)
{
    // The head view's cameras, then random matrices: dense ones, and ones with the zeros
    // of a turned and moved camera and a perspective, whatever their other entries.
    std::vector<CCamera> cameras = Cameras(20.0f, 3.0f);
    std::mt19937 random(3);
    auto entry = [&]
    {
        // A number between -1 and 1 scaled by a power of two from -10 to 9, so entries of one
        // matrix differ widely in size and rounding shows.
        return std::ldexp(std::uniform_real_distribution<double>(-1.0, 1.0)(random),
                          Below(random, 20) - 10);
    };
    for (int k = 0; k < 40; ++k)
    {
        CCamera camera{"random",
                       {},
                       {},
                       {Below(random, 50) - 25, Below(random, 50) - 25, Below(random, 2000),
                        Below(random, 2000)}};
        for (int i = 0; i < 16; ++i)
        {
            camera.m_modelview[i] = entry();
            camera.m_projection[i] = entry();
        }
        // Even cameras get the zeros. The modelview's bottom row becomes 0 0 0 1, as in any move
        // or turn. The projection's zeros are positive for k = 0, 4, 8 and negative for k = 2, 6,
        // 10: the two compare equal, yet they can give a zero result a different sign, which the
        // comparison of bits sees.
        if (k % 2 == 0)
        {
            for (int i : {3, 7, 11})
            {
                camera.m_modelview[i] = 0.0;
            }
            camera.m_modelview[15] = 1.0;
            for (int i : {1, 3, 4, 7, 8, 9, 12, 13, 15})
            {
                camera.m_projection[i] = k % 4 == 0 ? 0.0 : -0.0;
            }
        }
        cameras.push_back(camera);
    }
    std::vector<CVector3> vertices;
    for (int i = 0; i < 4000; ++i)
    {
        auto coordinate = [&]
        {
            return static_cast<float>(std::ldexp(
                std::uniform_real_distribution<double>(-1.0, 1.0)(random), Below(random, 24) - 8));
        };
        vertices.emplace_back(coordinate(), coordinate(), coordinate());
    }
    const float odd[] = {std::numeric_limits<float>::quiet_NaN(),
                         std::numeric_limits<float>::infinity(),
                         -std::numeric_limits<float>::infinity(),
                         std::numeric_limits<float>::max(),
                         0.0f,
                         -0.0f,
                         std::numeric_limits<float>::denorm_min()};
    // Each odd value takes a turn as x, y and z beside ordinary coordinates, which adds 21
    // vertices to the 4000 random ones.
    for (float a : odd)
    {
        vertices.emplace_back(a, 1.0f, -2.0f);
        vertices.emplace_back(1.0f, a, 3.0f);
        vertices.emplace_back(0.5f, -1.0f, a);
    }

    for (const CCamera& camera : cameras)
    {
        SCOPED_TRACE(camera.m_name);
        int differ = 0;
        int projected = 0;
        for (const CVector3& v : vertices)
        {
            double gx, gy, gz, wx = 0.0, wy = 0.0;
            // A NaN result counts as no projection, the same rule by which GluFaceRects skips a
            // corner.
            const bool glu = gluProject(v.x, v.y, v.z, camera.m_modelview, camera.m_projection,
                                        camera.m_viewport, &gx, &gy, &gz) == GL_TRUE &&
                             !std::isnan(gx) && !std::isnan(gy);
            const bool ours = ProjectToWindow(camera.m_modelview, camera.m_projection,
                                              camera.m_viewport, v, wx, wy);
            projected += ours;
            // Comparing bits is stricter than comparing values: it tells 0.0 from -0.0 and catches
            // a difference in the last place. Coordinates are compared only when both sides
            // projected the vertex.
            if (glu != ours ||
                (glu && (std::bit_cast<std::uint64_t>(gx) != std::bit_cast<std::uint64_t>(wx) ||
                         std::bit_cast<std::uint64_t>(gy) != std::bit_cast<std::uint64_t>(wy))))
            {
                if (++differ <= 3)
                {
                    ADD_FAILURE() << "(" << v.x << ", " << v.y << ", " << v.z
                                  << "): " << (ours ? "" : "none ") << wx << ", " << wy
                                  << " instead of " << (glu ? "" : "none ") << gx << ", " << gy;
                }
            }
        }
        EXPECT_EQ(differ, 0);
        // Two functions that refused every vertex would agree perfectly, so at least one vertex
        // must project for the comparison to mean anything.
        if (camera.m_name != "singular projection")
        {
            EXPECT_GT(projected, 0);
        }
    }
}

TEST_F(FaceRectsTest, EveryRectangleIsTheOneGluProjectGives)
{
    for (CCase& c : Meshes())
    {
        ASSERT_NE(c.m_pMesh, nullptr) << c.m_name;
        CMesh& mesh = *c.m_pMesh;
        for (const CCamera& camera : Cameras(Height(mesh), NearestZ(mesh)))
        {
            SCOPED_TRACE(c.m_name + ", " + camera.m_name);
            // Through the head view, with the matrices OpenGL holds.
            Refresh(&mesh, camera);
            // Asserted, not just expected, because CountWrong reads as many rectangles from the
            // head view as the mesh has faces.
            ASSERT_EQ(m_wnd.m_nFaceRects, mesh.m_nFaces);
            // The expected rectangles use the matrices the head view kept, not the camera's own,
            // so any rounding on the way through OpenGL is the same on both sides.
            const std::vector<RECT> expected =
                GluFaceRects(mesh, m_wnd.m_modelview, m_wnd.m_projection, m_wnd.m_viewport);
            EXPECT_EQ(CountWrong(expected, m_wnd.m_faceRects), 0);
            int shown = 0; // rectangles that contain a point, so that the case tests something
            for (const RECT& e : expected)
            {
                shown += e.left < e.right && e.top < e.bottom;
            }
            // Only these two cameras are required to show something; others, such as the one with
            // an empty viewport, may rightly give no rectangle with an inside.
            if (camera.m_name == "front" || camera.m_name == "huge zoom")
            {
                EXPECT_GT(shown, 0);
            }

            // Directly, with entries no single-precision matrix holds.
            double modelview[16], projection[16];
            for (int i = 0; i < 16; ++i)
            {
                // A change of one part in 2 to the 40th is lost in a float, which has 24
                // significant bits, but kept in a double. If ComputeFaceRects narrowed the
                // matrices, its results could drift from gluProject's. Zero entries stay zero.
                modelview[i] = camera.m_modelview[i] * (1.0 + std::ldexp(1.0, -40));
                projection[i] = camera.m_projection[i] * (1.0 - std::ldexp(1.0, -41));
            }
            std::vector<RECT> rects(static_cast<size_t>(mesh.m_nFaces));
            EXPECT_EQ(mesh.ComputeFaceRects(modelview, projection, camera.m_viewport, rects.data()),
                      mesh.m_nFaces);
            EXPECT_EQ(CountWrong(GluFaceRects(mesh, modelview, projection, camera.m_viewport),
                                 rects.data()),
                      0);
        }
    }
}

// Makes 1000 picks for each mesh and camera and compares the face PickFace appends to the current
// cluster with the one ScanPick names.
TEST_F(FaceRectsTest, PicksAreThoseOfAScanOfEveryRectangle)
{
    Cluster cluster;
    theApp.m_pCurrentCluster = &cluster;
    std::mt19937 random(5);
    // Large faces over many cells and the budget of the grid, and more than 64 faces
    // under the cursor: quads of 40 to 120 pixels over a small part of the view.
    std::vector<CVector3> vertices;
    std::vector<CTestFace> faces;
    std::uniform_real_distribution<float> place(-3.0f, 3.0f), size(0.5f, 1.5f);
    for (int f = 0; f < 3000; ++f)
    {
        const float x = place(random), y = place(random), z = place(random), s = size(random);
        // Taken before the insertion, so it is the index of the first of the four new vertices.
        // Squares share no vertices.
        const int base = static_cast<int>(vertices.size());
        vertices.insert(vertices.end(),
                        {{x, y, z}, {x + s, y, z}, {x + s, y + s, z}, {x, y + s, z}});
        faces.push_back({{base, base + 1, base + 2, base + 3}, {}});
    }
    std::vector<CCase> cases = Meshes();
    cases.push_back({"crowded squares", BuildMesh(vertices, faces)});

    for (CCase& c : cases)
    {
        const CMesh& mesh = *c.m_pMesh;
        std::vector<CCamera> cameras = Cameras(Height(mesh), NearestZ(mesh));
        for (const CCamera& camera : cameras)
        {
            SCOPED_TRACE(c.m_name + ", " + camera.m_name);
            Refresh(c.m_pMesh.get(), camera);
            // The x offset of the viewport is part of the rectangles, so it widens the range: 37 +
            // 640 gives 677, and picks run from -20 to 697. The minimum of 8 keeps a usable range
            // for the empty viewport.
            const int width = std::max(camera.m_viewport[0] + camera.m_viewport[2], 8);
            const int height = std::max(camera.m_viewport[3], 8);
            std::uniform_int_distribution<int> px(-20, width + 20), py(-20, height + 20);
            int appended = 0;
            int refused = 0;
            for (int pick = 0; pick < 1000; ++pick)
            {
                // A cluster now empty, now holding faces of the mesh, now also one of the
                // faces under the cursor.
                const int x = px(random), y = py(random);
                cluster.m_faces.RemoveAll();
                // The cluster gets 0, 40, 80 or 120 random faces, possibly with repeats, so picks
                // meet both empty and filled clusters.
                const int held = Below(random, 4) * 40;
                for (int k = 0; k < held; ++k)
                {
                    cluster.m_faces.Add(static_cast<DWORD>(Below(random, mesh.m_nFaces)));
                }
                // Random faces seldom lie under the cursor, so in one pick out of four a face from
                // there is added on purpose to bring about a refusal.
                if (Below(random, 4) == 0)
                {
                    std::vector<int> under;
                    for (int f = 0; f < m_wnd.m_nFaceRects; ++f)
                    {
                        if (PtInRect(&m_wnd.m_faceRects[f], POINT{x, y}))
                        {
                            under.push_back(f);
                        }
                    }
                    if (!under.empty())
                    {
                        cluster.m_faces.Add(static_cast<DWORD>(under[static_cast<size_t>(
                            Below(random, static_cast<int>(under.size())))]));
                    }
                }
                // Must come before PickFace, which appends to this same cluster: asked afterwards,
                // ScanPick would find the new face there and answer -1.
                const int expected = ScanPick(m_wnd, cluster, x, y);
                const int before = cluster.m_faces.GetSize();
                const int result = m_wnd.PickFace(x, y);
                if (expected < 0)
                {
                    // Covers both reasons for a refusal, nothing under the cursor and a face
                    // already held; in either case the cluster must keep its size.
                    ASSERT_EQ(result, -1) << x << "," << y;
                    ASSERT_EQ(cluster.m_faces.GetSize(), before) << x << "," << y;
                    ++refused;
                    continue;
                }
                ASSERT_GE(result, 0) << x << "," << y;
                ASSERT_EQ(cluster.m_faces.GetSize(), before + 1);
                ASSERT_EQ(cluster.m_faces.GetAt(before), static_cast<DWORD>(expected))
                    << x << "," << y;
                ++appended;
            }
            if (camera.m_name == "front")
            {
                EXPECT_GT(appended, 0);
            }
        }
    }
}

// Checks what a user of the grid relies on: Find accepts just the points inside the given width
// and height, and the cursor then leads to every rectangle containing the point, in rising order.
TEST(FaceGridTest, EveryPointFindsExactlyTheRectanglesThatContainIt)
{
    std::mt19937 random(9);
    auto rectangles = [&](int n, int lo, int hi, int width, int height)
    {
        std::vector<RECT> rects;
        for (int i = 0; i < n; ++i)
        {
            // Corners start up to 20 pixels outside the area on each side, so some rectangles
            // cross its edges. With lo = 0 some have no width or height and contain nothing.
            const int x = Below(random, width + 40) - 20, y = Below(random, height + 40) - 20;
            rects.push_back(RECT{x, y, x + lo + Below(random, hi - lo + 1),
                                 y + lo + Below(random, hi - lo + 1)});
        }
        return rects;
    };
    struct CGridCase
    {
        const char* name;
        int width, height;
        std::vector<RECT> rects;
    };
    std::vector<CGridCase> cases;
    cases.push_back({"small faces", 800, 600, rectangles(20000, 0, 12, 800, 600)});
    // So many cells filled that the grid lists only the smaller faces in its cells.
    std::vector<RECT> mixed = rectangles(3000, 1, 6, 800, 600);
    for (const RECT& r : rectangles(3000, 40, 120, 800, 600))
    {
        // Large rectangles go in at random places, so size says nothing about index. A grid that
        // keeps large and small ones apart must still hand them out in order of index.
        mixed.insert(mixed.begin() + Below(random, static_cast<int>(mixed.size())), r);
    }
    cases.push_back({"small and large faces past the budget", 800, 600, mixed});
    std::vector<RECT> odd = rectangles(500, 0, 300, 640, 480);
    const int lo = std::numeric_limits<int>::min(), hi = std::numeric_limits<int>::max();
    // The first has a width that does not fit in an int. The next is the box of a face without
    // usable corners, and {5, 5, 5, 9} has no width. {-50, -50, 0, 0} stops just short of pixel 0,
    // while {639, 479, 640, 480} holds only the last pixel of the 640 x 480 area.
    odd.insert(odd.end(), {RECT{lo, lo, hi, hi}, RECT{10240, 10240, -1, -1}, RECT{5, 5, 5, 9},
                           RECT{-50, -50, 0, 0}, RECT{639, 479, 640, 480}, RECT{640, 0, 700, 10},
                           RECT{lo, 3, 1, 4}, RECT{600, 470, hi, hi}});
    cases.push_back({"extremes", 640, 480, odd});
    cases.push_back({"one pixel", 1, 1, odd});
    cases.push_back({"tall and narrow", 37, 3000, rectangles(3000, 0, 40, 37, 3000)});
    cases.push_back(
        {"wider than the cells allowed", 200000, 3, rectangles(3000, 0, 5000, 200000, 3)});

    for (const CGridCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        CFaceGrid grid;
        const int n = static_cast<int>(c.rects.size());
        grid.Build(c.rects.data(), n, c.width, c.height);
        // Random points, the corners and edges of the grid, and points just outside.
        std::vector<POINT> points;
        for (int i = 0; i < 3000; ++i)
        {
            points.push_back(POINT{Below(random, c.width), Below(random, c.height)});
        }
        // Sixteen points: -1 and the full width or height must be refused, while 0 and the last
        // pixel must be accepted.
        for (int x : {-1, 0, c.width - 1, c.width})
        {
            for (int y : {-1, 0, c.height - 1, c.height})
            {
                points.push_back(POINT{x, y});
            }
        }
        int found = 0;
        for (const POINT& p : points)
        {
            const bool inside = p.x >= 0 && p.y >= 0 && p.x < c.width && p.y < c.height;
            CFaceGrid::CCursor cursor;
            ASSERT_EQ(grid.Find(c.rects.data(), n, p.x, p.y, cursor), inside) << p.x << "," << p.y;
            if (!inside)
            {
                continue;
            }
            std::vector<int> expected, listed;
            for (int f = 0; f < n; ++f)
            {
                if (PtInRect(&c.rects[static_cast<size_t>(f)], p))
                {
                    expected.push_back(f);
                }
            }
            int last = -1;
            // The cursor may offer rectangles that do not contain the point, so they are filtered
            // here as a caller must do. Each index must be higher than the last, which rules out
            // repeats and lets a pick settle ties in favour of the lower face. A negative value
            // ends the list.
            for (int f = cursor.Next(); f >= 0; f = cursor.Next())
            {
                ASSERT_GT(f, last) << p.x << "," << p.y;
                ASSERT_LT(f, n);
                last = f;
                if (PtInRect(&c.rects[static_cast<size_t>(f)], p))
                {
                    listed.push_back(f);
                }
            }
            ASSERT_EQ(listed, expected) << p.x << "," << p.y;
            found += static_cast<int>(listed.size());
        }
        EXPECT_GT(found, 0);
        // Other rectangles than those it was built from: the caller must scan them.
        std::vector<RECT> copy = c.rects;
        CFaceGrid::CCursor cursor;
        // The copy has equal contents at another address and is refused, as is the right array
        // with another count; a false result must not be read as an empty spot.
        EXPECT_FALSE(grid.Find(copy.data(), n, 0, 0, cursor));
        EXPECT_FALSE(grid.Find(c.rects.data(), n - 1, 0, 0, cursor));
    }
    CFaceGrid empty;
    CFaceGrid::CCursor cursor;
    // A grid built from no rectangles answers false even for a point inside its 800 x 600 area.
    empty.Build(nullptr, 0, 800, 600);
    EXPECT_FALSE(empty.Find(nullptr, 0, 10, 10, cursor));
}

// Turns the head six times and checks, as soon as Render returns, that the rectangles match the
// matrices of that same frame and that picks agree with the full scan.
TEST_F(FaceRectsTest, RenderComputesTheRectanglesBesideTheDrawingAndHasThemWhenItReturns)
{
    std::unique_ptr<CMesh> head = SampleHead();
    ASSERT_NE(head, nullptr);
    Cluster cluster;
    theApp.m_pCurrentCluster = &cluster;
    m_wnd.SetMesh(head.get());
    m_wnd.OnSize(SIZE_RESTORED, 400, 300);
    std::mt19937 random(13);
    for (int frame = 0; frame < 6; ++frame)
    {
        SCOPED_TRACE(frame);
        // A Ctrl-drag's camera change, then the frame that follows it.
        g_dragRotation = CVector3(static_cast<float>(Below(random, 360)),
                                  static_cast<float>(Below(random, 360)), 0.0f);
        // Marks the camera as changed for the next frame; Render must have cleared the mark by the
        // time it returns.
        g_viewChanged = true;
        m_wnd.Render();
        EXPECT_FALSE(g_viewChanged);
        EXPECT_EQ(
            CountWrong(GluFaceRects(*head, m_wnd.m_modelview, m_wnd.m_projection, m_wnd.m_viewport),
                       m_wnd.m_faceRects),
            0);
        for (int pick = 0; pick < 200; ++pick)
        {
            // With the cluster emptied before each pick, no face can be refused as already held,
            // so a scan result of -1 means that nothing lies under the cursor.
            cluster.m_faces.RemoveAll();
            const int x = Below(random, 400), y = Below(random, 300);
            const int expected = ScanPick(m_wnd, cluster, x, y);
            m_wnd.PickFace(x, y);
            ASSERT_EQ(cluster.m_faces.GetSize(), expected < 0 ? 0 : 1) << x << "," << y;
            if (expected >= 0)
            {
                EXPECT_EQ(cluster.m_faces.GetAt(0), static_cast<DWORD>(expected));
            }
        }
    }
}
