/*
 * Exercises CVector3 and CMesh directly, without a reader in between. The mesh tests mostly
 * reserve room with Allocate, append elements and faces with one-based indices, then inspect the
 * public arrays, which hold zero-based ones. Capacity and count are separate throughout: Allocate
 * sets the first, and only the Add calls raise the second. DumpMesh and CheckMesh stand in for
 * long runs of single comparisons where the whole mesh matters.
 */
#include "CMesh.h"
#include "MeshDump.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{
// Compares exactly, without a tolerance, so the inputs are chosen to have exact or known rounded
// results. NaN is unequal even to itself and needs std::isnan instead.
void ExpectVector(const CVector3& v, float x, float y, float z)
{
    EXPECT_EQ(v.x, x);
    EXPECT_EQ(v.y, y);
    EXPECT_EQ(v.z, z);
}
} // namespace

TEST(Vector3Test, ArithmeticIsComponentWise)
{
    CVector3 a(1.0f, 2.0f, 3.0f);
    CVector3 b(0.5f, -4.0f, 8.0f);
    ExpectVector(CVector3(), 0, 0, 0);
    ExpectVector(a + b, 1.5f, -2.0f, 11.0f);
    ExpectVector(a - b, 0.5f, 6.0f, -5.0f);
    ExpectVector(b / 2.0f, 0.25f, -2.0f, 4.0f);
    ExpectVector(-a, -1.0f, -2.0f, -3.0f);
    // From here on a holds the sum, so the checks that need its first value have to stand above.
    // The address comparison shows that += returns its left operand and not a copy.
    CVector3& sum = (a += b);
    EXPECT_EQ(&sum, &a);
    ExpectVector(a, 1.5f, -2.0f, 11.0f);
    // Single precision throughout: 16777216 + 1 is not representable.
    ExpectVector(CVector3(16777216.0f, 0, 0) + CVector3(1.0f, 0, 0), 16777216.0f, 0, 0);
}

TEST(MeshTest, NewMeshIsEmptyAndDestroysWithoutAllocate)
{
    CMesh* mesh = new CMesh;
    EXPECT_EQ(mesh->m_faceVertices, nullptr);
    EXPECT_EQ(mesh->m_faceTexCoords, nullptr);
    EXPECT_EQ(mesh->m_faceNormals, nullptr);
    EXPECT_EQ(mesh->m_vertices, nullptr);
    EXPECT_EQ(mesh->m_texCoords, nullptr);
    EXPECT_EQ(mesh->m_normals, nullptr);
    EXPECT_EQ(mesh->m_faceSizes.GetSize(), 0);
    // None of the counts should be negative, so one sum of 0 stands for six separate checks.
    EXPECT_EQ(mesh->m_nVertices + mesh->m_nTexCoords + mesh->m_nNormals + mesh->m_nFaces +
                  mesh->m_nFaceTexCoords + mesh->m_nFaceNormals,
              0);
    ExpectVector(mesh->m_bboxMin, 0, 0, 0);
    ExpectVector(mesh->m_bboxMax, 0, 0, 0);
    // Part of the test: the destructor has to cope with arrays that were never allocated.
    delete mesh;
}

TEST(MeshTest, AllocateCreatesOnlyWhatIsCounted)
{
    CMesh mesh;
    // The arguments are the capacities for faces, vertices, normals and texture coordinates, in
    // that order. The three slot arrays all follow the face count, so they exist even though no
    // normals or texture coordinates are reserved.
    mesh.Allocate(2, 3, 0, 0);
    ASSERT_NE(mesh.m_faceVertices, nullptr);
    ASSERT_NE(mesh.m_faceTexCoords, nullptr);
    ASSERT_NE(mesh.m_faceNormals, nullptr);
    for (int f = 0; f < 2; ++f)
    {
        EXPECT_EQ(mesh.m_faceVertices[f], nullptr);
        EXPECT_EQ(mesh.m_faceTexCoords[f], nullptr);
        EXPECT_EQ(mesh.m_faceNormals[f], nullptr);
    }
    ASSERT_NE(mesh.m_vertices, nullptr);
    for (int i = 0; i < 3; ++i)
    {
        ExpectVector(mesh.m_vertices[i], 0, 0, 0);
    }
    EXPECT_EQ(mesh.m_normals, nullptr);
    EXPECT_EQ(mesh.m_texCoords, nullptr);
    // Three zeroed vertices are reserved, but none counts until AddVertex is called.
    EXPECT_EQ(mesh.m_nVertices, 0);

    CMesh other;
    other.Allocate(0, 0, 4, 5);
    EXPECT_EQ(other.m_vertices, nullptr);
    EXPECT_NE(other.m_normals, nullptr);
    EXPECT_NE(other.m_texCoords, nullptr);
}

TEST(MeshTest, AppendsConvertToZeroBasedCopies)
{
    CMesh mesh;
    mesh.Allocate(4, 3, 1, 2);
    mesh.AddVertex(1, 2, 3);
    mesh.AddVertex(4, 5, 6);
    mesh.AddVertex(7, 8, 9);
    mesh.AddNormal(0, 0, 1);
    mesh.AddTexCoord(0.5f, 0.25f, 0);
    mesh.AddTexCoord(1, 1, 0);
    // Indices go in one-based, as an OBJ file writes them, and are stored less one: 1 2 3 becomes
    // 0 1 2.
    int indices[3] = {1, 2, 3};
    mesh.AddFace(3, indices);
    indices[0] = 99; // the mesh keeps its own copy
    EXPECT_EQ(mesh.m_faceVertices[0][0], 0);
    EXPECT_EQ(mesh.m_faceSizes.GetSize(), 1);
    EXPECT_EQ(mesh.m_faceSizes[0], 3);
    EXPECT_EQ(mesh.m_nFaces, 1);

    // Goes to face 0, the last one added so far, and is stored as 1 0 1. It has to come before the
    // next AddFace, or it would belong to that face.
    int tex[3] = {2, 1, 2};
    mesh.AddFaceTexCoords(3, tex);
    int one[1] = {3};
    mesh.AddFace(1, one);
    int two[2] = {2, 3};
    mesh.AddFace(2, two);
    int normals[2] = {1, 1};
    mesh.AddFaceNormals(2, normals);
    // The counts are three faces, one texture-coordinate list and one normal list. There is no
    // "null" line because Allocate reserved room for all three kinds of element.
    EXPECT_EQ(DumpMesh(mesh), "v 1 2 3\nv 4 5 6\nv 7 8 9\nvt 0.5 0.25 0\nvt 1 1 0\nvn 0 0 1\n"
                              "f 0 1 2 | t 1 0 1\nf 2\nf 1 2 | n 0 0\ncounts 3 1 1");
    // 4 is the capacity given to Allocate, one more than the faces added, so the unused slot 3 is
    // checked to be null too.
    EXPECT_EQ(CheckMesh(mesh, 4), "");

    ExpectVector(mesh.GetVertex(1), 4, 5, 6);
    ExpectVector(mesh.GetNormal(0), 0, 0, 1);
    // Takes the face, then the corner: face 2 holds vertices 1 and 2, so its corner 1 is vertex 2.
    ExpectVector(mesh.GetFaceVertex(2, 1), 7, 8, 9);
}

TEST(MeshTest, ListsPairWithTheFaceAddedLast)
{
    CMesh mesh;
    mesh.Allocate(3, 3, 3, 0);
    int list[3] = {1, 2, 3};
    mesh.AddFaceNormals(3, list); // no face yet: nothing to belong to
    EXPECT_EQ(mesh.m_nFaceNormals, 0);
    mesh.AddFace(3, list);
    mesh.AddFace(3, list);
    mesh.AddFaceNormals(3, list);
    // Stored as 2 2 2, so the first entry tells the lists apart: it would be 0 if the earlier list
    // had stayed.
    int again[3] = {3, 3, 3};
    mesh.AddFaceNormals(3, again); // replaces the face's list, counted once
    EXPECT_EQ(mesh.m_faceNormals[0], nullptr);
    ASSERT_NE(mesh.m_faceNormals[1], nullptr);
    EXPECT_EQ(mesh.m_faceNormals[1][0], 2);
    EXPECT_EQ(mesh.m_nFaceNormals, 1);
    EXPECT_EQ(mesh.m_faceNormals[2], nullptr);
}

TEST(MeshTest, ManyFacesAndAnEmptyFaceKeepTheirLists)
{
    CMesh mesh;
    const int faces = 5000;
    mesh.Allocate(faces + 1, 600, 0, 0);
    for (int i = 0; i < 600; ++i)
    {
        mesh.AddVertex(static_cast<float>(i), 0, 0);
    }
    std::vector<int> big(600);
    for (int f = 0; f < faces; ++f)
    {
        // One face in a hundred has 600 corners and the others 3 to 6, so long and short lists
        // alternate in the mesh's index storage.
        int n = f % 100 == 0 ? 600 : 3 + f % 4;
        for (int i = 0; i < n; ++i)
        {
            // Each face starts one vertex further on, so neighbouring lists differ and a mix-up
            // shows. For face 599 and corner 2 this gives 601 % 600 + 1 = 2, which is stored as 1.
            big[static_cast<size_t>(i)] = (f + i) % 600 + 1;
        }
        mesh.AddFace(n, big.data());
    }
    // A face without corners still needs a non-null list, since CheckMesh takes a null one for a
    // missing face.
    mesh.AddFace(0, big.data());
    EXPECT_NE(mesh.m_faceVertices[faces], nullptr);
    EXPECT_EQ(CheckMesh(mesh, faces + 1), "");
    // Compared only after every face is in, so that a later AddFace writing over an earlier list
    // is noticed.
    for (int f = 0; f < faces; ++f)
    {
        int n = mesh.m_faceSizes[f];
        ASSERT_EQ(n, f % 100 == 0 ? 600 : 3 + f % 4);
        for (int i = 0; i < n; ++i)
        {
            ASSERT_EQ(mesh.m_faceVertices[f][i], (f + i) % 600) << f << " " << i;
        }
    }
}

TEST(MeshTest, BoundingBoxNeedsAFace)
{
    CMesh mesh;
    mesh.Allocate(1, 2, 0, 0);
    mesh.AddVertex(1, 2, 3);
    mesh.AddVertex(3, 6, 9);
    // Values that no box of this mesh could give, to show that a refused call leaves both
    // arguments as they were.
    CVector3 min(7, 7, 7);
    CVector3 max(8, 8, 8);
    EXPECT_FALSE(mesh.GetBoundingBox(min, max));
    ExpectVector(min, 7, 7, 7);
    ExpectVector(max, 8, 8, 8);
    mesh.Center(); // no face: not moved
    ExpectVector(mesh.m_vertices[0], 1, 2, 3);

    // Never allocated, so there is no vertex array at all; both calls have to return without
    // reading one.
    CMesh empty;
    EXPECT_FALSE(empty.GetBoundingBox(min, max));
    empty.Center();
}

TEST(MeshTest, CenterMovesTheBoxAndKeepsTheOldOne)
{
    CMesh mesh;
    mesh.Allocate(1, 2, 0, 0);
    mesh.AddVertex(1, 2, 3);
    mesh.AddVertex(3, 6, 9);
    int face[2] = {1, 2};
    mesh.AddFace(2, face);
    CVector3 min;
    CVector3 max;
    ASSERT_TRUE(mesh.GetBoundingBox(min, max));
    ExpectVector(min, 1, 2, 3);
    ExpectVector(max, 3, 6, 9);
    // The box runs from 1 2 3 to 3 6 9, so its centre 2 4 6 is taken from each vertex. The stored
    // box keeps the coordinates from before the move.
    mesh.Center();
    ExpectVector(mesh.m_vertices[0], -1, -2, -3);
    ExpectVector(mesh.m_vertices[1], 1, 2, 3);
    ExpectVector(mesh.m_bboxMin, 1, 2, 3);
    ExpectVector(mesh.m_bboxMax, 3, 6, 9);

    // Translate leaves the stored box alone as well, so after a move it no longer encloses the
    // vertices.
    mesh.Translate(CVector3(0.5f, 0, -1));
    ExpectVector(mesh.m_vertices[0], -0.5f, -2, -4);
    ExpectVector(mesh.m_bboxMin, 1, 2, 3);
}

TEST(MeshTest, BoundingBoxStartsFromAMillionAndCoversOnlyAddedVertices)
{
    struct Case
    {
        const char* name;
        std::vector<CVector3> vertices;
        // Vertex slots to reserve; never fewer than the vertices listed.
        int capacity;
        CVector3 min;
        CVector3 max;
    };
    // The minimum starts at 1e6 and the maximum at -1e6, and a coordinate only replaces them if it
    // lies beyond. With x of 2e6 and 3e6 nothing is below the start, so the minimum stays at 1e6
    // although no vertex is there; the second case mirrors this for the maximum.
    const Case cases[] = {
        {"all x above a million", {{2e6f, 1, 1}, {3e6f, 2, 2}}, 2, {1e6f, 1, 1}, {3e6f, 2, 2}},
        {"all x below minus a million",
         {{-2e6f, 1, 1}, {-3e6f, 2, 2}},
         2,
         {-3e6f, 1, 1},
         {-1e6f, 2, 2}},
        // Two more zeroed slots than vertices: the zeros are not part of the box.
        {"fewer vertices than slots", {{5, 6, 7}, {8, 9, 10}}, 4, {5, 6, 7}, {8, 9, 10}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CMesh mesh;
        mesh.Allocate(3, c.capacity, 0, 0);
        for (const CVector3& v : c.vertices)
        {
            mesh.AddVertex(v.x, v.y, v.z);
        }
        int face[3] = {1, 2, 1};
        // Three faces over two vertices: a box computed over the face count would read past the
        // added vertices.
        for (int f = 0; f < 3; ++f)
        {
            mesh.AddFace(3, face); // more faces than vertices
        }
        CVector3 min;
        CVector3 max;
        ASSERT_TRUE(mesh.GetBoundingBox(min, max));
        ExpectVector(min, c.min.x, c.min.y, c.min.z);
        ExpectVector(max, c.max.x, c.max.y, c.max.z);
        ExpectVector(mesh.m_bboxMin, c.min.x, c.min.y, c.min.z);
        ExpectVector(mesh.m_bboxMax, c.max.x, c.max.y, c.max.z);
    }
}

TEST(MeshTest, ANaNCoordinateIsLeftOutOfTheBoxAndMovesOnlyItsOwnVertex)
{
    // The box's comparisons with NaN are false, so it is the box of the other values;
    // centring moves every vertex by that box and leaves NaN where it was.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    CMesh mesh;
    mesh.Allocate(1, 3, 0, 0);
    mesh.AddVertex(1, 2, 3);
    // Its y is an ordinary number and still widens the box: the maximum y is 100, so the centre is
    // 2 51 6 and this y ends at 100 - 51 = 49.
    mesh.AddVertex(nan, 100, -nan);
    mesh.AddVertex(3, 6, 9);
    int face[3] = {1, 2, 3};
    mesh.AddFace(3, face);
    CVector3 min;
    CVector3 max;
    ASSERT_TRUE(mesh.GetBoundingBox(min, max));
    ExpectVector(min, 1, 2, 3);
    ExpectVector(max, 3, 100, 9);
    mesh.Center();
    ExpectVector(mesh.m_vertices[0], -1, -49, -3);
    ExpectVector(mesh.m_vertices[2], 1, -45, 3);
    EXPECT_TRUE(std::isnan(mesh.m_vertices[1].x));
    EXPECT_EQ(mesh.m_vertices[1].y, 49.0f);
    EXPECT_TRUE(std::isnan(mesh.m_vertices[1].z));
}

TEST(MeshTest, CenterComputesFromTheMinimumInSinglePrecision)
{
    // min + (max - min) / 2 in float is 8388609 here; (min + max) / 2 would be 8388610.
    CMesh mesh;
    mesh.Allocate(1, 2, 0, 0);
    mesh.AddVertex(1.0f, -1, 0);
    // The width 16777217 is not representable and rounds to 16777216; half of it plus the minimum
    // is 8388609. Summing first would round 16777219 to 16777220, and both expected x values would
    // be off by one.
    mesh.AddVertex(16777218.0f, 1, 0);
    int face[2] = {1, 2};
    mesh.AddFace(2, face);
    mesh.Center();
    ExpectVector(mesh.m_vertices[0], -8388608.0f, -1, 0);
    ExpectVector(mesh.m_vertices[1], 8388609.0f, 1, 0);
}

#if defined(__SANITIZE_ADDRESS__)
#define VELMORA_MESH_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VELMORA_MESH_SANITIZED 1
#endif
#endif
#ifdef VELMORA_MESH_SANITIZED
#include <sanitizer/asan_interface.h>
#endif

// A small mesh's arrays and first index block share one allocation: every part holds what
// it held as an allocation of its own (the slots null, the vectors zero), no two parts
// overlap, and under AddressSanitizer the byte after any part may not be touched, as after an
// allocation.
TEST(MeshTest, TheArraysOfASmallMeshAreApartAndBounded)
{
    CMesh mesh;
    mesh.Allocate(2, 3, 1, 2);
    const int face[3] = {1, 2, 3};
    mesh.AddFace(3, face);
    struct Part
    {
        const char* name;
        const char* begin;
        size_t bytes;
    };
    // Sizes follow the capacities given to Allocate, not the counts: no vertex has been added
    // here.
    const Part parts[] = {
        {"vertex slots", reinterpret_cast<const char*>(mesh.m_faceVertices), 2 * sizeof(int*)},
        {"texture slots", reinterpret_cast<const char*>(mesh.m_faceTexCoords), 2 * sizeof(int*)},
        {"normal slots", reinterpret_cast<const char*>(mesh.m_faceNormals), 2 * sizeof(int*)},
        {"vertices", reinterpret_cast<const char*>(mesh.m_vertices), 3 * sizeof(CVector3)},
        {"normals", reinterpret_cast<const char*>(mesh.m_normals), 1 * sizeof(CVector3)},
        {"texture coordinates", reinterpret_cast<const char*>(mesh.m_texCoords),
         2 * sizeof(CVector3)},
        // The first index block: 64 indices for a mesh of up to five faces.
        {"index block", reinterpret_cast<const char*>(mesh.m_faceVertices[0]), 64 * sizeof(int)},
    };
    // Read after AddFace, so these checks also show that handing out the first index list wrote
    // nothing into the neighbouring parts.
    EXPECT_EQ(mesh.m_faceVertices[1], nullptr);
    EXPECT_EQ(mesh.m_faceTexCoords[0], nullptr);
    EXPECT_EQ(mesh.m_faceNormals[1], nullptr);
    ExpectVector(mesh.m_vertices[2], 0, 0, 0);
    ExpectVector(mesh.m_normals[0], 0, 0, 0);
    ExpectVector(mesh.m_texCoords[1], 0, 0, 0);
    for (const Part& a : parts)
    {
        for (const Part& b : parts)
        {
            if (&a != &b)
            {
                // Ranges that merely touch pass here; that a gap lies between them is left to the
                // sanitizer check below.
                EXPECT_TRUE(a.begin + a.bytes <= b.begin || b.begin + b.bytes <= a.begin)
                    << a.name << " and " << b.name;
            }
        }
    }
#ifdef VELMORA_MESH_SANITIZED
    for (const Part& part : parts)
    {
        // The last byte of a part must be usable and the one after it poisoned, which pins the
        // boundary to the exact byte.
        EXPECT_FALSE(__asan_address_is_poisoned(part.begin + part.bytes - 1)) << part.name;
        EXPECT_TRUE(__asan_address_is_poisoned(part.begin + part.bytes)) << part.name;
    }
#endif
}
