/*
 * Checks a head generator through the OBJ files it writes, the meshes it holds in memory and its
 * command line. The fixture generates the default head and writes its files once, and its tests
 * then only read that shared result. They compare the text with the bundled assets, the topology
 * of the files with each other, and the geometry of the shapes with the neutral head. The
 * command-line tests run apart from the fixture, each in a folder of its own.
 */
#include "CMesh.h"
#include "CObjReader.h"
#include "HeadGenerator.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <sstream>
#include <utility>

namespace
{
// head.obj has to stay first: BundledAssetsRegisterWithoutOffset takes the first file it reads as
// the head that the others are compared with.
const char* const kFileNames[] = {"head.obj", "jaw_open.obj", "smile.obj", "brow_raise.obj"};

// Generating the default head takes seconds; every test shares one run.
class HeadgenTest : public ::testing::Test
{
protected:
    // The outcome is stored rather than asserted here, so tests that need the written files can
    // assert s_bWritten and print s_error, while tests that use only the meshes in memory still
    // run.
    static void SetUpTestSuite()
    {
        s_pDir = std::make_unique<TempDir>();
        s_pGen = std::make_unique<CHeadGenerator>();
        s_bWritten = WriteHeadFiles(*s_pGen, s_pDir->path(), s_error);
    }
    // The statics would otherwise live until the program exits; resetting them here frees the head
    // and deletes the folder once the suite's last test is done.
    static void TearDownTestSuite()
    {
        s_pGen.reset();
        s_pDir.reset();
    }

    static std::unique_ptr<TempDir> s_pDir;
    static std::unique_ptr<CHeadGenerator> s_pGen;
    static bool s_bWritten;
    static std::string s_error;
};
std::unique_ptr<TempDir> HeadgenTest::s_pDir;
std::unique_ptr<CHeadGenerator> HeadgenTest::s_pGen;
bool HeadgenTest::s_bWritten = false;
std::string HeadgenTest::s_error;

// Lines of the file whose first token is the keyword.
std::vector<std::string> LinesOf(const std::string& text, const std::string& keyword)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
    {
        // The space compared along with the keyword keeps "v" from matching "vt" and "vn" lines. A
        // line shorter than that compares unequal, since compare clips the length to the line.
        if (line.compare(0, keyword.size() + 1, keyword + " ") == 0)
        {
            lines.push_back(line);
        }
    }
    return lines;
}

CHeadVector Sub(const CHeadVector& a, const CHeadVector& b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
double Dot(const CHeadVector& a, const CHeadVector& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
CHeadVector Cross(const CHeadVector& a, const CHeadVector& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// The box starts from the first vertex, so the mesh must have at least one.
void BoundingBox(const CHeadMesh& mesh, CHeadVector& lo, CHeadVector& hi)
{
    lo = hi = mesh.m_vertices.front();
    for (const CHeadVector& v : mesh.m_vertices)
    {
        lo = {std::min(lo.x, v.x), std::min(lo.y, v.y), std::min(lo.z, v.z)};
        hi = {std::max(hi.x, v.x), std::max(hi.y, v.y), std::max(hi.z, v.z)};
    }
}

// Scans all vertices by squared distance, which orders them as the distance would. The comparison
// is strict, so the lowest index wins a tie.
int NearestVertex(const CHeadMesh& mesh, const CHeadVector& p)
{
    int best = 0;
    for (size_t i = 0; i < mesh.m_vertices.size(); ++i)
    {
        const CHeadVector d = Sub(mesh.m_vertices[i], p);
        const CHeadVector e = Sub(mesh.m_vertices[best], p);
        if (Dot(d, d) < Dot(e, e))
        {
            best = static_cast<int>(i);
        }
    }
    return best;
}
} // namespace

TEST_F(HeadgenTest, BundledAssetsAreWhatTheGeneratorWrites)
{
    // Also the check that the output is the same on every machine: the assets were made on
    // another one.
    ASSERT_TRUE(s_bWritten) << s_error;
    for (const char* name : kFileNames)
    {
        const std::string bundled =
            ReadWholeFile(std::string(VELMORA_SOURCE_DIR) + "/assets/" + name);
        const std::string made = ReadWholeFile(s_pDir->File(name));
        // An unreadable file reads as an empty string, so without this check two missing files
        // would count as equal.
        ASSERT_FALSE(made.empty()) << name;
        // Compared as a bool so that a mismatch prints the message and not two whole OBJ files.
        EXPECT_TRUE(bundled == made) << name << " differs from the generator's output; re-create "
                                     << "the assets with velmora-headgen assets";
    }
}

TEST_F(HeadgenTest, FilesShareOneTopologyWithANormalPerVertex)
{
    ASSERT_TRUE(s_bWritten) << s_error;
    const std::string head = ReadWholeFile(s_pDir->File("head.obj"));
    const auto faces = LinesOf(head, "f");
    const auto texCoords = LinesOf(head, "vt");
    const size_t nVertices = LinesOf(head, "v").size();
    EXPECT_GE(faces.size(), 10000u);
    EXPECT_LE(faces.size(), 30000u);
    EXPECT_EQ(LinesOf(head, "vn").size(), nVertices);
    size_t nQuads = 0;
    for (const std::string& f : faces)
    {
        std::istringstream in(f.substr(2));
        std::string corner;
        size_t n = 0;
        while (in >> corner)
        {
            ++n;
            // Every corner is v/vt/vn with the normal index equal to the vertex index.
            const size_t a = corner.find('/');
            // Without any slash, a is npos and a + 1 wraps to 0; this search then finds nothing
            // either, so the assertion on b covers that case too.
            const size_t b = corner.find('/', a + 1);
            ASSERT_NE(b, std::string::npos) << f;
            // Refuses an empty texture index: in "5//5" a is 1 and b is 2, which is not above a +
            // 1.
            ASSERT_GT(b, a + 1) << f;
            ASSERT_EQ(corner.substr(0, a), corner.substr(b + 1)) << f;
        }
        ASSERT_TRUE(n == 3 || n == 4) << f;
        nQuads += n == 4;
    }
    // Integer arithmetic: for 14964 faces the bound is 134676 / 10 = 13467, so at least 13468 of
    // them must be quads.
    EXPECT_GT(nQuads, faces.size() * 9 / 10);

    // Texture coordinates and faces must agree line by line, so the same faces in another order
    // would fail. Positions and normals differ between shapes, hence only their counts are
    // compared.
    for (const char* name : kFileNames)
    {
        const std::string text = ReadWholeFile(s_pDir->File(name));
        EXPECT_EQ(LinesOf(text, "v").size(), nVertices) << name;
        EXPECT_EQ(LinesOf(text, "vn").size(), nVertices) << name;
        EXPECT_TRUE(LinesOf(text, "vt") == texCoords) << name;
        EXPECT_TRUE(LinesOf(text, "f") == faces) << name;
    }
}

TEST_F(HeadgenTest, EveryShapeIsClosedWoundOutwardsWithMatchingNormals)
{
    std::vector<std::pair<const char*, CHeadMesh>> meshes;
    meshes.emplace_back("head", s_pGen->Head());
    for (const CHeadShapeFile& file : g_headShapeFiles)
    {
        meshes.emplace_back(file.m_fileName, s_pGen->MakeShape(file.m_shape));
    }
    for (const auto& [name, mesh] : meshes)
    {
        SCOPED_TRACE(name);
        // Closed and consistently wound: each directed edge once, its reverse once.
        std::map<std::pair<int, int>, int> edges;
        // Six times the signed volume. Each triangle spans a tetrahedron with the origin, whose
        // volume is p0 . (p1 x p2) / 6; over a closed surface the parts outside cancel, so the sum
        // does not depend on where the origin lies.
        double volume6 = 0.0;
        int nAgainst = 0;
        for (const auto& face : mesh.m_faces)
        {
            CHeadVector area;
            CHeadVector normals;
            for (size_t c = 0; c < face.size(); ++c)
            {
                const int a = face[c].m_nVertex;
                const int b = face[(c + 1) % face.size()].m_nVertex;
                ++edges[{a, b}];
                const CHeadVector cr = Cross(mesh.m_vertices[a], mesh.m_vertices[b]);
                // Cross products of consecutive corners add up to twice the face's area vector,
                // for triangles and quads alike, and its direction follows the winding. A dot
                // product with the summed corner normals that is zero or less therefore marks a
                // face turned against its normals.
                area = {area.x + cr.x, area.y + cr.y, area.z + cr.z};
                const CHeadVector& n = mesh.m_normals[a];
                normals = {normals.x + n.x, normals.y + n.y, normals.z + n.z};
            }
            const CHeadVector& p0 = mesh.m_vertices[face[0].m_nVertex];
            // Fans the face out from corner 0: a quad gives 0-1-2 and 0-2-3, a triangle only
            // 0-1-2.
            for (size_t c = 1; c + 1 < face.size(); ++c)
            {
                volume6 += Dot(p0, Cross(mesh.m_vertices[face[c].m_nVertex],
                                         mesh.m_vertices[face[c + 1].m_nVertex]));
            }
            nAgainst += Dot(area, normals) <= 0.0;
        }
        int nBadEdges = 0;
        for (const auto& [edge, count] : edges)
        {
            // With a face running 3 to 7, exactly one other must run 7 to 3. No reverse means an
            // open border; a count above 1 means neighbours wound differently or an edge shared by
            // too many faces.
            const auto reverse = edges.find({edge.second, edge.first});
            nBadEdges += count != 1 || reverse == edges.end() || reverse->second != 1;
        }
        EXPECT_EQ(nBadEdges, 0);
        // Counter-clockwise seen from outside gives a positive volume: a head of roughly
        // 5 x 10 x 6.5 units, neck included.
        EXPECT_GT(volume6 / 6.0, 60.0);
        EXPECT_LT(volume6 / 6.0, 200.0);
        EXPECT_EQ(nAgainst, 0);
        for (const CHeadVector& n : mesh.m_normals)
        {
            // This is the squared length, so it is 1 exactly when the normal has unit length.
            ASSERT_NEAR(Dot(n, n), 1.0, 1e-9);
        }
    }
}

TEST_F(HeadgenTest, HeadFacesPlusZWithYUp)
{
    const CHeadMesh& head = s_pGen->Head();
    CHeadVector lo, hi;
    BoundingBox(head, lo, hi);
    EXPECT_NEAR(lo.y, -5.0, 0.05);
    EXPECT_NEAR(hi.y, 4.9, 0.05);
    EXPECT_NEAR(lo.x, -hi.x, 1e-9);
    // The frontmost point is the tip of the nose, on the middle line between eyes and mouth.
    const int tip = NearestVertex(head, {0.0, 0.0, 100.0});
    // The probe lies so far out in front that a vertex's sideways offset hardly counts: at a
    // distance of 100, an offset of 1 adds only about 0.005. The nearest vertex is thus in effect
    // the one with the largest z.
    EXPECT_NEAR(head.m_vertices[tip].x, 0.0, 0.1);
    EXPECT_GT(head.m_vertices[tip].y, -1.0);
    EXPECT_LT(head.m_vertices[tip].y, 1.0);
    // -lo.z is how far the back of the head reaches behind the origin; the nose has to reach
    // farther in front. A head turned to face -z would fail here.
    EXPECT_GT(head.m_vertices[tip].z, -lo.z);
    EXPECT_GT(head.m_normals[tip].z, 0.9);
}

TEST_F(HeadgenTest, ShapesMoveTheirRegionAndKeepTheBox)
{
    struct Row
    {
        EHeadShape shape;
        CHeadVector probe; // a point of the region the shape moves
        CHeadVector dir;   // the way it should mostly go
        // The least distance along dir, in mesh units. Each dir in the table has length 1, so the
        // dot product below is that distance directly.
        double minMove;
    };
    const Row rows[] = {
        {EHeadShape::JawOpen, {0.0, -2.3, 2.4}, {0.0, -1.0, 0.0}, 0.4},   // chin down
        {EHeadShape::JawOpen, {0.0, -1.3, 2.7}, {0.0, -1.0, 0.0}, 0.4},   // lower lip down
        {EHeadShape::Smile, {0.7, -1.05, 2.4}, {0.0, 1.0, 0.0}, 0.15},    // mouth corner up
        {EHeadShape::Smile, {-0.7, -1.05, 2.4}, {0.0, 1.0, 0.0}, 0.15},   // and the other one
        {EHeadShape::Smile, {1.25, 0.2, 2.3}, {0.0, 1.0, 0.0}, 0.08},     // cheek up
        {EHeadShape::BrowRaise, {0.8, 2.0, 2.6}, {0.0, 1.0, 0.0}, 0.25},  // brow up
        {EHeadShape::BrowRaise, {-0.8, 2.0, 2.6}, {0.0, 1.0, 0.0}, 0.25}, // both brows
    };
    const CHeadMesh& head = s_pGen->Head();
    CHeadVector lo, hi;
    BoundingBox(head, lo, hi);
    for (const Row& row : rows)
    {
        const CHeadMesh shape = s_pGen->MakeShape(row.shape);
        // The index is looked up on the neutral head and used in the shape as well, which relies
        // on both keeping the same vertex order.
        const int i = NearestVertex(head, row.probe);
        const CHeadVector move = Sub(shape.m_vertices[i], head.m_vertices[i]);
        SCOPED_TRACE(testing::Message() << "shape " << static_cast<int>(row.shape) << " probe "
                                        << row.probe.x << "," << row.probe.y << "," << row.probe.z);
        // For the chin, dir is -y: a vertex going from y = -2.3 to -2.8 gives 0.5, which passes
        // the 0.4 limit. Movement in other directions adds nothing.
        EXPECT_GT(Dot(move, row.dir), row.minMove);

        // Registration centres each shape on its own box: the box must not move.
        CHeadVector slo, shi;
        BoundingBox(shape, slo, shi);
        EXPECT_NEAR(slo.x, lo.x, 1e-3);
        EXPECT_NEAR(slo.y, lo.y, 1e-3);
        EXPECT_NEAR(slo.z, lo.z, 1e-3);
        EXPECT_NEAR(shi.x, hi.x, 1e-3);
        EXPECT_NEAR(shi.y, hi.y, 1e-3);
        EXPECT_NEAR(shi.z, hi.z, 1e-3);

        // Crown, back of the head and neck stay where they are.
        for (size_t v = 0; v < head.m_vertices.size(); ++v)
        {
            const CHeadVector& p = head.m_vertices[v];
            // The head spans about -5 to 4.9 in y, so these limits take the top 0.9 and the bottom
            // 1.5 units, plus everything behind z = -1.5.
            if (p.y > 4.0 || p.z < -1.5 || p.y < -3.5)
            {
                // The squared length must be exactly 0: these vertices have to keep the very same
                // doubles, not merely land close by.
                ASSERT_EQ(Dot(Sub(shape.m_vertices[v], p), Sub(shape.m_vertices[v], p)), 0.0)
                    << "vertex " << v;
            }
        }
    }
}

TEST_F(HeadgenTest, BundledAssetsRegisterWithoutOffset)
{
    // Read as the application reads them, then centred each on its own box as blend-shape
    // registration does: the parts no shape moves must get a zero delta.
    const CHeadMesh& expected = s_pGen->Head();
    std::unique_ptr<CMesh> pHead;
    for (const char* name : kFileNames)
    {
        SCOPED_TRACE(name);
        CObjReader reader;
        reader.Load(CString(std::string(VELMORA_SOURCE_DIR) + "/assets/" + name));
        std::unique_ptr<CMesh> pMesh(reader.Detach());
        ASSERT_TRUE(pMesh != nullptr);
        EXPECT_TRUE(reader.m_error.IsEmpty());
        EXPECT_EQ(reader.m_nProblems, 0);
        EXPECT_EQ(pMesh->m_nVertices, static_cast<int>(expected.m_vertices.size()));
        EXPECT_EQ(pMesh->m_nNormals, pMesh->m_nVertices);
        EXPECT_EQ(pMesh->m_nTexCoords, static_cast<int>(expected.m_texCoords.size()));
        EXPECT_EQ(pMesh->m_nFaces, static_cast<int>(expected.m_faces.size()));
        EXPECT_EQ(pMesh->m_nFaceTexCoords, pMesh->m_nFaces);
        EXPECT_EQ(pMesh->m_nFaceNormals, pMesh->m_nFaces);
        pMesh->Center();
        // The first pass only keeps the centred head; each later pass measures its shape against
        // it.
        if (!pHead)
        {
            pHead = std::move(pMesh);
            continue;
        }
        int nChecked = 0;
        for (int i = 0; i < pHead->m_nVertices; ++i)
        {
            // The region limits are meant for positions before centring, so they are tested on the
            // generator's mesh and not on the centred one. This needs the file's vertices in the
            // generator's order.
            const CHeadVector& p = expected.m_vertices[i];
            if (p.y > 4.0 || p.z < -1.5 || p.y < -3.5)
            {
                const CVector3 d = pMesh->GetVertex(i) - pHead->GetVertex(i);
                // Compared with exactly zero, since a shape with a slightly different box centre
                // would shift even the vertices it never moved.
                ASSERT_EQ(d.x, 0.0f) << "vertex " << i;
                ASSERT_EQ(d.y, 0.0f) << "vertex " << i;
                ASSERT_EQ(d.z, 0.0f) << "vertex " << i;
                ++nChecked;
            }
        }
        // Keeps the loop from passing on an empty selection: more than a third of the vertices
        // must have been compared.
        EXPECT_GT(nChecked, pHead->m_nVertices / 3);
    }
}

TEST(HeadgenCommandLine, WritesTheFourFilesWithTheFaceCountAsked)
{
    TempDir dir;
    // Neither "new" nor "folder" exists yet, so the first run has to create both levels.
    const std::string outDir = dir.File("new/folder");
    // The second pass writes into the folder of the first, so its files must replace the existing
    // ones for the face counts to match.
    for (const int n : {1000, 5000})
    {
        const std::string count = std::to_string(n);
        const char* argv[] = {"velmora-headgen", outDir.c_str(), "--faces", count.c_str()};
        std::ostringstream out, err;
        ASSERT_EQ(RunHeadgen(4, argv, out, err), 0) << err.str();
        EXPECT_EQ(err.str(), "");
        const CHeadGenerator gen(n);
        // Three percent either way: 970 to 1030 faces for 1000, and 4850 to 5150 for 5000.
        EXPECT_NEAR(static_cast<double>(gen.Head().m_faces.size()), n, n * 0.03);
        const std::string head = ReadWholeFile(dir.File("new/folder/head.obj"));
        EXPECT_EQ(LinesOf(head, "f").size(), gen.Head().m_faces.size());
        EXPECT_TRUE(head == FormatObj(gen.Head(), "Velmora sample head"));
        for (const char* name : kFileNames)
        {
            EXPECT_EQ(
                LinesOf(ReadWholeFile(dir.File(std::string("new/folder/") + name)), "f").size(),
                gen.Head().m_faces.size())
                << name;
        }
        EXPECT_NE(out.str().find(std::to_string(gen.Head().m_faces.size()) + " faces"),
                  std::string::npos)
            << out.str();
    }
}

TEST(HeadgenCommandLine, BadArgumentsAreRefusedWithAMessage)
{
    TempDir dir;
    // A plain file, so that a folder below it cannot be created; this gives the one row with exit
    // code 1.
    const std::string file = dir.Write("plain.txt", "not a folder");
    struct Row
    {
        std::vector<std::string> args;
        int exitCode;
        const char* message;
    };
    // 999 and 200001 are the closest numbers outside the accepted range. "12k" starts with a
    // number and must still be refused as a whole.
    const Row rows[] = {
        {{}, 2, "no output folder"},
        {{dir.path(), "--faces"}, 2, "--faces needs a number"},
        {{dir.path(), "--faces", "many"}, 2, "whole number from 1000 to 200000, not \"many\""},
        {{dir.path(), "--faces", "12k"}, 2, "not \"12k\""},
        {{dir.path(), "--faces", "999"}, 2, "not \"999\""},
        {{dir.path(), "--faces", "200001"}, 2, "not \"200001\""},
        {{dir.path(), "--fast"}, 2, "unknown option --fast"},
        {{dir.path(), dir.path()}, 2, "more than one output folder"},
        {{file + "/sub", "--faces", "1000"}, 1, "cannot create folder"},
    };
    for (const Row& row : rows)
    {
        std::vector<const char*> argv = {"velmora-headgen"};
        for (const std::string& a : row.args)
        {
            // Only the pointer is stored; the strings belong to the row, which outlives the call.
            argv.push_back(a.c_str());
        }
        std::ostringstream out, err;
        EXPECT_EQ(RunHeadgen(static_cast<int>(argv.size()), argv.data(), out, err), row.exitCode)
            << err.str();
        EXPECT_NE(err.str().find(row.message), std::string::npos) << err.str();
    }
    // Nothing was written into the folder by the refused runs.
    EXPECT_EQ(ReadWholeFile(dir.File("head.obj")), "");
}
