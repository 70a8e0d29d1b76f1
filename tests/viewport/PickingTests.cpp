// Face rectangles and picking. Most cases use an orthographic view in which window x
// equals object x and window y equals object y over a 100 x 100 viewport (client y is
// 100 - y), and depth grows towards the viewer with z, so the geometry of each case is
// read off its numbers.
#include "GLTestSupport.h"
#include "HeadViewFixture.h"
#include "ViewTestSupport.h"

#include "Cluster.h"
#include "MessageBox.h"
#include "SelWnd.h"

#include <gtest/gtest.h>

#include <GL/glu.h>

#include <climits>
#include <limits>
#include <string>

namespace
{
// A square face from (x0, y0) to (x1, y1) at height z, in object units.
struct CSquare
{
    float x0, y0, x1, y1, z;
};

std::unique_ptr<CMesh> SquaresMesh(const std::vector<CSquare>& squares)
{
    std::vector<CVector3> vertices;
    std::vector<CTestFace> faces;
    for (const CSquare& s : squares)
    {
        int base = static_cast<int>(vertices.size());
        vertices.insert(
            vertices.end(),
            {{s.x0, s.y0, s.z}, {s.x1, s.y0, s.z}, {s.x1, s.y1, s.z}, {s.x0, s.y1, s.z}});
        faces.push_back({{base, base + 1, base + 2, base + 3}, {}});
    }
    return BuildMesh(vertices, faces);
}

// Squares far off to the side, filling indices the case does not care about.
CSquare Elsewhere()
{
    return CSquare{90, 90, 92, 92, 0};
}

class PickingTest : public CHeadViewFixture<>
{
protected:
    PickingTest() : CHeadViewFixture(100, 100) {}
    void SetUp() override
    {
        CHeadViewFixture::SetUp();
        if (HasFatalFailure())
        {
            return;
        }
        theApp.m_pCurrentCluster = &m_cluster;
    }

    // Attaches the mesh as it is (not centred) and computes its rectangles in the
    // orthographic view.
    void Attach(CMesh* mesh)
    {
        m_wnd.m_pMesh = mesh;
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0.0, 100.0, 0.0, 100.0, -10.0, 10.0);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glViewport(0, 0, 100, 100);
        m_wnd.RefreshFaceRects();
    }
    // Picks at object (x, y).
    int PickAt(int x, int y) { return m_wnd.PickFace(x, 100 - y); }
    std::vector<int> Faces() const
    {
        std::vector<int> out;
        for (int i = 0; i < m_cluster.m_faces.GetSize(); ++i)
        {
            out.push_back(m_cluster.m_faces.GetAt(i));
        }
        return out;
    }

    Cluster m_cluster;
};
} // namespace

TEST_F(PickingTest, RectanglesBoundTheProjectedCorners)
{
    auto mesh = BuildMesh({{10.2f, 20.6f, 0},
                           {30.7f, 20.6f, 0},
                           {30.7f, 40.9f, 0},
                           {5.2f, 50, 0},
                           {5.7f, 50, 0},
                           {5.5f, 60, 0}},
                          {{{0, 1, 2}, {}}, {{3, 4, 5}, {}}, {{}, {}}});
    Attach(mesh.get());
    ASSERT_EQ(m_wnd.m_nFaceRects, 3);
    // Client y = 100 - y, truncated toward zero.
    const RECT& r = m_wnd.m_faceRects[0];
    EXPECT_EQ(r.left, 10);
    EXPECT_EQ(r.right, 30);
    EXPECT_EQ(r.top, 59);
    EXPECT_EQ(r.bottom, 79);
    // Less than one pixel column wide after truncation: empty, never picked.
    EXPECT_EQ(m_wnd.m_faceRects[1].left, 5);
    EXPECT_EQ(m_wnd.m_faceRects[1].right, 5);
    // A face without corners keeps the starting extremes.
    const RECT& none = m_wnd.m_faceRects[2];
    EXPECT_EQ(none.left, 10240);
    EXPECT_EQ(none.top, 10240);
    EXPECT_EQ(none.right, -1);
    EXPECT_EQ(none.bottom, -1);
    for (int x = 0; x < 10; ++x)
    {
        for (int y = 45; y < 65; ++y)
        {
            EXPECT_EQ(PickAt(x, y), -1) << x << "," << y;
        }
    }
    EXPECT_TRUE(Faces().empty());

    // Right and bottom edges are outside: x 30 is not in face 0, x 29 is.
    EXPECT_EQ(m_wnd.PickFace(30, 70), -1);
    EXPECT_GE(m_wnd.PickFace(29, 70), 0);
    EXPECT_EQ(Faces(), std::vector<int>{0});
}

TEST_F(PickingTest, CornersThatCannotBeProjectedAddNothingAndHugeOnesStayDefined)
{
    // Perspective view from the origin: a corner in the plane of the eye (z = 0) has no
    // projection.
    auto mesh = BuildMesh(
        {{-1, -1, -10}, {1, -1, -10}, {0, 1, 0}, {1e12f, 0, -10}, {0, 0, -10}, {0, 1, -10}},
        {{{0, 1, 2}, {}}, {{3, 4, 5}, {}}});
    m_wnd.m_pMesh = mesh.get();
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(90.0, 1.0, 1.0, 100.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glViewport(0, 0, 100, 100);
    m_wnd.RefreshFaceRects();
    double wx0, wy0, wz0, wx1, wy1, wz1;
    gluProject(-1, -1, -10, m_wnd.m_modelview, m_wnd.m_projection, m_wnd.m_viewport, &wx0, &wy0,
               &wz0);
    gluProject(1, -1, -10, m_wnd.m_modelview, m_wnd.m_projection, m_wnd.m_viewport, &wx1, &wy1,
               &wz1);
    const RECT& r = m_wnd.m_faceRects[0];
    EXPECT_EQ(r.left, static_cast<int>(wx0));
    EXPECT_EQ(r.right, static_cast<int>(wx1));
    EXPECT_EQ(r.top, static_cast<int>(100 - wy0));
    EXPECT_EQ(r.bottom, static_cast<int>(100 - wy0));
    // Far beyond the int range: the extreme is clamped, not undefined.
    EXPECT_EQ(m_wnd.m_faceRects[1].right, INT_MAX);
}

TEST_F(PickingTest, NothingIsPickedWithoutACurrentClusterOrAMesh)
{
    auto mesh = SquaresMesh({{10, 10, 30, 30, 0}});
    Attach(mesh.get());
    theApp.m_pCurrentCluster = nullptr;
    EXPECT_EQ(PickAt(20, 20), -1);
    EXPECT_TRUE(Faces().empty());
    theApp.m_pCurrentCluster = &m_cluster;
    m_wnd.m_pMesh = nullptr;
    EXPECT_EQ(PickAt(20, 20), -1);
    EXPECT_TRUE(Faces().empty());
    m_wnd.m_pMesh = mesh.get();
    EXPECT_EQ(PickAt(50, 50), -1) << "no rectangle under the cursor";
    EXPECT_TRUE(Faces().empty());
}

TEST_F(PickingTest, OneFaceUnderTheCursorIsAppendedWithoutADistance)
{
    auto mesh = SquaresMesh({Elsewhere(), {10, 10, 30, 30, 0}});
    Attach(mesh.get());
    g_pickDistances[0] = -7.0f;
    EXPECT_GE(PickAt(20, 20), 0);
    EXPECT_EQ(Faces(), std::vector<int>{1});
    EXPECT_EQ(g_pickDistances[0], -7.0f);
}

TEST_F(PickingTest, OverlappingFacesGoToTheNearerAndTiesToTheLowerIndex)
{
    struct Row
    {
        const char* name;
        float z7, z12;
        std::vector<int> inCluster;
        std::vector<int> expected;
    };
    const Row rows[] = {
        {"12 nearer", 0.0f, 5.0f, {}, {12}},
        {"7 nearer", 5.0f, 0.0f, {}, {7}},
        {"equal distance", 2.0f, 2.0f, {}, {7}},
        {"12 already in the cluster", 0.0f, 5.0f, {12}, {12}},
        {"7 already in the cluster, 12 nearer", 0.0f, 5.0f, {7}, {7}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        std::vector<CSquare> squares(13, Elsewhere());
        squares[7] = {10, 10, 40, 40, row.z7};
        squares[12] = {10, 10, 40, 40, row.z12};
        auto mesh = SquaresMesh(squares);
        Attach(mesh.get());
        m_cluster.m_faces.RemoveAll();
        for (int f : row.inCluster)
        {
            m_cluster.m_faces.Add(static_cast<DWORD>(f));
        }
        int result = PickAt(30, 30);
        EXPECT_EQ(result >= 0, row.inCluster.empty());
        EXPECT_EQ(Faces(), row.expected);
        m_wnd.m_pMesh = nullptr;
    }
}

TEST_F(PickingTest, SweepingAppendsOneFacePerMoveAndNothingOverPickedFaces)
{
    auto mesh = SquaresMesh({{0, 0, 10, 10, 0}, {10, 0, 20, 10, 0}, {20, 0, 30, 10, 0}});
    Attach(mesh.get());
    // Shift moves with and without a button pick alike.
    m_wnd.OnMouseMove(MK_SHIFT, CPoint(5, 95));
    m_wnd.OnMouseMove(MK_SHIFT | MK_LBUTTON, CPoint(6, 95));
    m_wnd.OnMouseMove(MK_SHIFT | MK_RBUTTON, CPoint(15, 95));
    m_wnd.OnMouseMove(MK_SHIFT, CPoint(25, 95));
    m_wnd.OnMouseMove(MK_SHIFT, CPoint(15, 95));
    m_wnd.OnMouseMove(MK_SHIFT, CPoint(5, 95));
    m_wnd.OnMouseMove(0, CPoint(35, 95));
    EXPECT_EQ(Faces(), (std::vector<int>{0, 1, 2}));
}

TEST_F(PickingTest, PickingTestsRestPositionsAndTheRectanglesOfThePreviousFrame)
{
    auto mesh = SquaresMesh({{10, 10, 20, 20, 0}});
    CVector3 deltas[4] = {{50, 50, 0}, {50, 50, 0}, {50, 50, 0}, {50, 50, 0}};
    theApp.m_blendVertexDeltas[0] = deltas;
    theApp.m_blendVertexCounts[0] = 4;
    theApp.m_blendWeights[0] = 1.0f;
    Attach(mesh.get());
    EXPECT_EQ(PickAt(65, 65), -1);
    EXPECT_GE(PickAt(15, 15), 0);

    // Ctrl and Shift: the camera moves, and the pick still uses the last rectangles.
    m_cluster.m_faces.RemoveAll();
    RECT before = m_wnd.m_faceRects[0];
    g_lastMouseX = 0;
    g_lastMouseY = 0;
    m_wnd.OnMouseMove(MK_CONTROL | MK_SHIFT | MK_RBUTTON, CPoint(15, 85));
    EXPECT_NE(g_dragTranslation.x, 0.0f);
    EXPECT_TRUE(g_viewChanged);
    EXPECT_EQ(m_wnd.m_faceRects[0].left, before.left);
    EXPECT_EQ(Faces(), std::vector<int>{0});
}

TEST_F(PickingTest, RectanglesFollowTheFaceCountOfTheMesh)
{
    auto three = SquaresMesh({{0, 0, 10, 10, 0}, {10, 0, 20, 10, 0}, {20, 0, 30, 10, 0}});
    auto five = SquaresMesh(std::vector<CSquare>(5, CSquare{40, 40, 60, 60, 0}));
    auto fiveMore = SquaresMesh(std::vector<CSquare>(5, CSquare{0, 0, 10, 10, 0}));
    Attach(three.get());
    EXPECT_EQ(m_wnd.m_nFaceRects, 3);
    Attach(five.get());
    EXPECT_EQ(m_wnd.m_nFaceRects, 5);
    RECT* kept = m_wnd.m_faceRects;
    Attach(fiveMore.get());
    EXPECT_EQ(m_wnd.m_faceRects, kept) << "same count: the array is kept";
    EXPECT_EQ(m_wnd.m_faceRects[4].left, 0) << "and recomputed";

    // Through the head view's own path: a new mesh, the next frame reallocates.
    m_wnd.SetMesh(three.get());
    m_wnd.Render();
    EXPECT_EQ(m_wnd.m_nFaceRects, 3);

    // Before that frame, rectangles of a larger mesh never name faces the new one lacks.
    auto larger = SquaresMesh({{0, 0, 10, 10, 0}, {40, 40, 60, 60, 0}, {40, 40, 60, 60, 0}});
    Attach(larger.get());
    auto one = SquaresMesh({{0, 0, 1, 1, 0}});
    m_wnd.m_pMesh = one.get();
    EXPECT_EQ(PickAt(50, 50), -1);
    EXPECT_TRUE(Faces().empty());
}

TEST_F(PickingTest, MoreThanSixtyFourFacesUnderTheCursorPickTheNearest)
{
    constexpr int kFarAway = -2;
    struct Row
    {
        const char* name;
        int nearest; // -1: all at the same distance; kFarAway: all 1,000,000 or more away
        int inCluster;
        int expected;
    };
    const Row rows[] = {
        {"nearest among the first 64", 30, -1, 30},
        {"nearest beyond the first 64", 90, -1, 90},
        {"all at equal distance", -1, -1, 0},
        {"a face beyond the first 64 is in the cluster", 90, 95, -1},
        // Every face 1,000,000 or more away, the first the farthest of all: no distance
        // is below the rule's 1,000,000, so the first candidate, though the 64 nearest
        // leave it out.
        {"every distance 1,000,000 or more", kFarAway, -1, 0},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        std::vector<CSquare> squares;
        for (int i = 0; i < 100; ++i)
        {
            float z = row.nearest < 0 ? 1.0f : 0.01f * static_cast<float>(i % 50);
            if (i == row.nearest)
            {
                z = 5.0f;
            }
            if (row.nearest == kFarAway)
            {
                z = i == 0 ? -3.0e6f : -1.0e6f - 1000.0f * static_cast<float>(i);
            }
            squares.push_back({10, 10, 40, 40, z});
        }
        auto mesh = SquaresMesh(squares);
        Attach(mesh.get());
        m_cluster.m_faces.RemoveAll();
        if (row.inCluster >= 0)
        {
            m_cluster.m_faces.Add(static_cast<DWORD>(row.inCluster));
        }
        int result = PickAt(25, 25);
        if (row.expected < 0)
        {
            EXPECT_EQ(result, -1);
            EXPECT_EQ(m_cluster.m_faces.GetSize(), 1);
        }
        else
        {
            EXPECT_GE(result, 0);
            EXPECT_EQ(Faces(), std::vector<int>{row.expected});
            // The buffers hold 64 candidates in increasing face order.
            for (int s = 1; s < kPickCandidates; ++s)
            {
                EXPECT_LT(g_pickCandidates[s - 1], g_pickCandidates[s]);
            }
        }
        m_wnd.m_pMesh = nullptr;
    }
}

TEST_F(PickingTest, ASweepOverADenseHeadHoldsFacesPastSixtyFiveThousand)
{
    // 256 x 320 unit cells, 81,920 faces: the top 64 rows are faces 65,536 and up. The
    // camera looks at them from close enough that each cell spans several pixels.
    const int columns = 256;
    const int rows = 320;
    std::vector<CVector3> vertices;
    std::vector<CTestFace> faces;
    for (int j = 0; j <= rows; ++j)
    {
        for (int i = 0; i <= columns; ++i)
        {
            vertices.emplace_back(static_cast<float>(i), static_cast<float>(j), 0.0f);
        }
    }
    for (int j = 0; j < rows; ++j)
    {
        for (int i = 0; i < columns; ++i)
        {
            const int a = j * (columns + 1) + i;
            faces.push_back({{a, a + 1, a + columns + 2, a + columns + 1}, {}});
        }
    }
    auto mesh = BuildMesh(vertices, faces);
    m_wnd.SetMesh(mesh.get()); // centred: y -160..160, the dense rows from y 96 up
    m_wnd.OnSize(SIZE_RESTORED, 100, 100);
    g_translation = CVector3(0.0f, -130.0f, -200.0f);
    m_wnd.Render();
    ASSERT_EQ(m_wnd.m_nFaceRects, columns * rows);

    std::vector<int> swept;
    for (int x = 5; x < 95; x += 7)
    {
        m_wnd.OnMouseMove(MK_SHIFT | MK_LBUTTON, CPoint(x, 50));
        ASSERT_EQ(m_cluster.m_faces.GetSize(), static_cast<int>(swept.size()) + 1) << "at " << x;
        const int face = static_cast<int>(m_cluster.m_faces.GetAt(m_cluster.m_faces.GetSize() - 1));
        EXPECT_GT(face, 65535);
        const POINT p{x, 50};
        EXPECT_TRUE(PtInRect(&m_wnd.m_faceRects[face], p)) << "face " << face << " at " << x;
        swept.push_back(face);
    }
    // Moving back over them adds nothing, and nothing was ever refused or reported.
    for (int x = 5; x < 95; x += 7)
    {
        m_wnd.OnMouseMove(MK_SHIFT, CPoint(x, 50));
    }
    EXPECT_EQ(Faces(), swept);
    EXPECT_TRUE(CMessageBoxSeam::Take().empty());
}

TEST_F(PickingTest, NaNCoordinatesHaveNoPlaceInRectanglesOrDistances)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Face 0: a square with one NaN corner; face 1: NaN only; face 2: a square behind
    // face 0's left half; face 3: a triangle whose NaN is one coordinate of one corner.
    auto mesh =
        BuildMesh({{10.5f, 10.5f, 0},
                   {30.5f, 10.5f, 0},
                   {30.5f, 30.5f, 0},
                   {nan, nan, nan},
                   {nan, 50, 0},
                   {5.5f, 12.5f, -5},
                   {20.5f, 12.5f, -5},
                   {20.5f, 28.5f, -5},
                   {5.5f, 28.5f, -5},
                   {60.5f, 60.5f, 0},
                   {80.5f, 60.5f, nan},
                   {80.5f, 80.5f, 0}},
                  {{{0, 1, 2, 3}, {}}, {{3, 4, 3}, {}}, {{5, 6, 7, 8}, {}}, {{9, 10, 11}, {}}});
    Attach(mesh.get());
    const RECT& r = m_wnd.m_faceRects[0];
    EXPECT_EQ(r.left, 10);
    EXPECT_EQ(r.right, 30);
    EXPECT_EQ(r.top, 69);
    EXPECT_EQ(r.bottom, 89);
    const RECT& none = m_wnd.m_faceRects[1];
    EXPECT_EQ(none.left, 10240);
    EXPECT_EQ(none.right, -1);
    EXPECT_EQ(m_wnd.m_faceRects[3].left, 60) << "the corner with a NaN z adds nothing";
    EXPECT_EQ(m_wnd.m_faceRects[3].right, 80);

    // Only face 0 under the cursor: picked without a distance.
    EXPECT_GE(PickAt(25, 20), 0);
    EXPECT_EQ(Faces(), std::vector<int>{0});
    // Faces 0 and 2: face 0 has no mean distance, so the farther face 2 wins.
    m_cluster.m_faces.RemoveAll();
    EXPECT_GE(PickAt(15, 20), 0);
    EXPECT_EQ(Faces(), std::vector<int>{2});
    // Nowhere on the view is the NaN-only face picked.
    for (int y = 0; y < 100; y += 2)
    {
        for (int x = 0; x < 100; x += 2)
        {
            m_cluster.m_faces.RemoveAll();
            PickAt(x, y);
            for (int face : Faces())
            {
                EXPECT_NE(face, 1) << x << "," << y;
            }
        }
    }
}

TEST_F(PickingTest, ASingularViewTakesTheLowestCandidate)
{
    auto mesh = SquaresMesh({Elsewhere(), {10, 10, 30, 30, 0}, {10, 10, 30, 30, 5}});
    Attach(mesh.get());
    for (double& m : m_wnd.m_projection)
    {
        m = 0.0;
    }
    EXPECT_GE(PickAt(20, 20), 0);
    EXPECT_EQ(Faces(), std::vector<int>{1});
}

TEST_F(PickingTest, AHeadSeenThroughTheCameraPicksTheFrontFace)
{
    // Two squares one behind the other, as the front and back of a head.
    auto mesh = SquaresMesh({{-1, -1, 1, 1, -1}, {-1, -1, 1, 1, 1}});
    m_wnd.SetMesh(mesh.get());
    m_wnd.OnSize(SIZE_RESTORED, 100, 100);
    m_wnd.Render();
    EXPECT_GE(m_wnd.PickFace(50, 50), 0);
    EXPECT_EQ(Faces(), std::vector<int>{1});
}
