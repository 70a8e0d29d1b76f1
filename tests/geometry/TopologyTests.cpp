// The topology check of blend-shape targets: the sample head's table of targets, and the
// edges of the face and position comparisons on small meshes.
#include "CMesh.h"
#include "CObjReader.h"
#include "MeshTopology.h"
#include "SampleTargets.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace
{
// Detach hands the mesh over to the unique_ptr, so it outlives the local reader. The reader's
// problems are lost with it; tests that need them keep a CObjReader of their own.
std::unique_ptr<CMesh> Read(const std::string& text)
{
    CObjReader reader;
    reader.LoadFromMemory(text.data(), text.size());
    return std::unique_ptr<CMesh>(reader.Detach());
}

// The head as the program holds it: centred on its box.
std::unique_ptr<CMesh> Head(const std::string& text)
{
    // The result is used without a null test, so the text must be one that gives a mesh.
    std::unique_ptr<CMesh> head = Read(text);
    head->Center();
    return head;
}
} // namespace

TEST(TopologyTest, SampleTargets)
{
    std::unique_ptr<CMesh> head = Head(SampleAsset("head.obj"));
    // Pins the sample: the expected results are only meaningful against the head they were made
    // for.
    ASSERT_EQ(head->m_nFaces, 14964);
    for (const CSampleTarget& t : SampleTargets())
    {
        SCOPED_TRACE(t.m_name);
        std::unique_ptr<CMesh> target = Read(t.m_text);
        ASSERT_TRUE(target);
        // Targets here differ from the head in faces or vertex order, not in the number of
        // vertices.
        ASSERT_EQ(target->m_nVertices, head->m_nVertices);
        // A copy, not a reference, so that it still holds the old position after the comparison.
        // The target is passed uncentred while the head is centred, and the comparison must deal
        // with the offset without moving the target.
        const CVector3 before = target->m_vertices[0];
        CTopologyComparison c = CompareTopology(*head, *target);
        EXPECT_EQ(c.m_bSameFaces, t.m_bSameFaces);
        EXPECT_EQ(c.m_nFirstDifference, t.m_nFirstDifference);
        EXPECT_EQ(c.m_bPermutedVertices, t.m_bPermutedVertices);
        EXPECT_EQ(target->m_vertices[0].x, before.x) << "the target is not moved";
    }
}

TEST(TopologyTest, FirstDifferenceOfFacesAndCornerCounts)
{
    const std::string v = "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\n";
    std::unique_ptr<CMesh> head = Head(v + "f 1 2 3\nf 1 3 4\n");
    struct Case
    {
        const char* name;
        const char* faces;
        int first;
    };
    // first is the index from 0 of the first face that differs, or -1 for none. Corners are
    // compared in order, so 3 4 1 differs from 1 3 4 although it is the same triangle turned. When
    // one mesh has fewer faces and the shared ones agree, the result is the smaller count: 1 for a
    // face fewer, 2 for a face more, 0 for no faces.
    const Case cases[] = {
        {"same", "f 1 2 3\nf 1 3 4\n", -1},
        {"other corner form, same vertices", "f 1/1 2/1 3/1\nf 1//1 3//1 4//1\n", -1},
        {"second face rotated", "f 1 2 3\nf 3 4 1\n", 1},
        {"only the last corner of the first face differs", "f 1 2 4\nf 1 3 4\n", 0},
        {"only the last corner of the second face differs", "f 1 2 3\nf 1 3 2\n", 1},
        {"first face has a fourth corner", "f 1 2 3 4\nf 1 3 4\n", 0},
        {"a face fewer", "f 1 2 3\n", 1},
        {"a face more", "f 1 2 3\nf 1 3 4\nf 2 3 4\n", 2},
        {"no faces", "", 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The added texture coordinate and normal bring the indices of the "other corner form" row
        // into range, so that its faces really carry lists the comparison has to ignore.
        std::unique_ptr<CMesh> target = Read(v + "vt 0 0\nvn 0 0 1\n" + c.faces);
        CTopologyComparison result = CompareTopology(*head, *target);
        EXPECT_EQ(result.m_nFirstDifference, c.first);
        EXPECT_EQ(result.m_bSameFaces, c.first < 0);
        // The vertices are the head's in the head's order, which must not count as permuted even
        // where the faces differ.
        EXPECT_FALSE(result.m_bPermutedVertices);
    }
}

TEST(TopologyTest, PermutedOnlyWhenExactlyTheHeadsPositions)
{
    // Centred on its box, the head's vertices are (-1, -1, 0), (1, -1, 0), (1, 1, 0),
    // (-1, 1, 0) and (0, 0, 0).
    std::unique_ptr<CMesh> head =
        Head("v 0 0 0\nv 2 0 0\nv 2 2 0\nv 0 2 0\nv 1 1 0\nf 1 2 3\nf 1 3 4\n");
    // The same faces for each target, so that the vertices alone decide the result.
    const char* faces = "f 1 2 3\nf 1 3 4\n";
    struct Case
    {
        const char* name;
        const char* vertices;
        bool permuted;
    };
    // The row 10 units away has its box centre at (11, 1, 5), so its first vertex (12, 2, 5)
    // becomes (1, 1, 0), the head's third. The row with a corner twice uses only positions the
    // head has, but not each as often. In the last row -0 has other bits than 0 and must still
    // match.
    const Case cases[] = {
        {"the head's positions in another order", "v 2 2 0\nv 0 0 0\nv 1 1 0\nv 2 0 0\nv 0 2 0\n",
         true},
        {"another order, 10 units away", "v 12 2 5\nv 10 0 5\nv 11 1 5\nv 12 0 5\nv 10 2 5\n",
         true},
        {"the same order", "v 0 0 0\nv 2 0 0\nv 2 2 0\nv 0 2 0\nv 1 1 0\n", false},
        {"another order, one vertex moved", "v 2 2 0\nv 0 0 0\nv 1 1 0.5\nv 2 0 0\nv 0 2 0\n",
         false},
        {"a corner twice, the middle missing", "v 2 2 0\nv 0 0 0\nv 0 0 0\nv 2 0 0\nv 0 2 0\n",
         false},
        {"another order with a NaN", "v 2 2 0\nv 0 0 0\nv nan 1 0\nv 2 0 0\nv 0 2 0\n", false},
        {"-0 for 0, another order", "v 2 2 -0\nv -0 0 0\nv 1 1 0\nv 2 0 0\nv 0 2 0\n", true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::unique_ptr<CMesh> target = Read(std::string(c.vertices) + faces);
        EXPECT_EQ(CompareTopology(*head, *target).m_bPermutedVertices, c.permuted);
    }
    // Duplicated positions in the head: a target must have each as often.
    std::unique_ptr<CMesh> twice = Head("v 0 0 0\nv 0 0 0\nv 2 2 0\nv 2 0 0\nf 1 3 4\n");
    // The same three distinct positions as twice, but (2, 2, 0) is the doubled one instead of (0,
    // 0, 0). A comparison of the positions as mere sets would accept it.
    std::unique_ptr<CMesh> once = Read("v 2 2 0\nv 0 0 0\nv 2 2 0\nv 2 0 0\nf 1 3 4\n");
    std::unique_ptr<CMesh> swapped = Read("v 2 2 0\nv 0 0 0\nv 0 0 0\nv 2 0 0\nf 1 3 4\n");
    EXPECT_FALSE(CompareTopology(*twice, *once).m_bPermutedVertices);
    EXPECT_TRUE(CompareTopology(*twice, *swapped).m_bPermutedVertices);
}

TEST(TopologyTest, FaceVertexTextNumbersAsTheFileDoes)
{
    std::string text = "v 0 0 0\n";
    std::string big = "f";
    for (int i = 1; i <= 12; ++i)
    {
        big += " ";
        big += std::to_string(i);
        // Vertex 1 is already in text. The loop adds 2 to 12, so that each index in the long face
        // exists and the face is not skipped.
        if (i > 1)
        {
            text += "v ";
            text += std::to_string(i) + " 0 0\n";
        }
    }
    std::unique_ptr<CMesh> mesh = Read(text + "f 3/1 1/1 2/1\n" + big + "\n");
    // Vertex numbers only, counted from 1 and without the part after the slash.
    EXPECT_EQ(FaceVertexText(*mesh, 0).str(), "3 1 2");
    // Without a third argument the text stops after eight corners and gives the total; the next
    // call raises that limit to 12 and gets them all.
    EXPECT_EQ(FaceVertexText(*mesh, 1).str(), "1 2 3 4 5 6 7 8 ... (12 corners)");
    EXPECT_EQ(FaceVertexText(*mesh, 1, 12).str(), "1 2 3 4 5 6 7 8 9 10 11 12");
    // The mesh has faces 0 and 1, so index 2 is the first one past the end.
    EXPECT_EQ(FaceVertexText(*mesh, 2).str(), "no face");
}

// A read that matches its faces with the head's (the blend-shape set's first read) is
// taken only when it is clean: no problem, every count the head's. Then it must have read
// exactly what a whole read reads, and its first differing face be CompareTopology's;
// any other read is read again whole, so it need only not pass as clean.
TEST(TopologyTest, AReadMatchingFacesIsCleanOnlyWhenItReadWhatAWholeReadReads)
{
    const std::string elements = "v 0 0 0\nv 2 0 0\nv 2 2 0\nv 0 2 0\nv 1 1 0\n"
                                 "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\n"
                                 "vn 0 0 1\nvn 0 0 1\nvn 0 0 1\nvn 0 0 1\nvn 0 0 1\n";
    const std::string faces = "f 1/1/1 2/2/2 5/3/5\nf 2/2/2 3/3/3 5/3/5\nf 3/3/3 4/4/4 5/3/5\n";
    std::unique_ptr<CMesh> head = Head(elements + faces);
    const std::string moved = "v 0 0 1\nv 2 0 0.5\nv 2 2 0\nv 0 2 0\nv 1 1.25 0.125\n"
                              "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\n"
                              "vn 0 0 1\nvn 0.6 0 0.8\nvn 0 0 1\nvn 0 0 1\nvn 0 0 1\n";
    struct Case
    {
        const char* name;
        std::string text;
        bool clean;
    };
    // clean says whether the matching read may be used, not whether the faces agree: a different
    // second face and a quad are both clean. In the row with "vt abc 0", a good line of 7
    // characters is cut out to keep the count at four, so that only the reported problem gives it
    // away. Likewise "v 1" takes the place of the first vertex line, which is 8 characters long.
    const Case cases[] = {
        {"the head itself", elements + faces, true},
        {"positions and normals moved", moved + faces, true},
        {"faces without lists", moved + "f 1 2 5\nf 2 3 5\nf 3 4 5\n", true},
        {"a byte-order mark, CRLF lines",
         "\xEF\xBB\xBF" + std::string("v 0 0 1\r\nv 2 0 0\r\nv 2 2 0\r\nv 0 2 0\r\nv 1 1 0\r\n"
                                      "vt 0 0\r\nvt 1 0\r\nvt 1 1\r\nvt 0 1\r\n"
                                      "vn 0 0 1\r\nvn 0 0 1\r\nvn 0 0 1\r\nvn 0 0 1\r\nvn 0 0 1\r\n"
                                      "f 1 2 5\r\nf 2 3 5\r\nf 3 4 5\r\n"),
         true},
        {"the second face another", moved + "f 1 2 5\nf 3 2 5\nf 3 4 5\n", true},
        {"a quad for a triangle", moved + "f 1 2 5\nf 2 3 4 5\nf 3 4 5\n", true},
        {"the head renumbered",
         "v 2 2 0\nv 0 0 0\nv 1 1 0\nv 2 0 0\nv 0 2 0\n" + elements.substr(elements.find("vt")) +
             "f 2 4 3\nf 4 1 3\nf 1 5 3\n",
         true},
        {"a face fewer", moved + "f 1 2 5\nf 2 3 5\n", false},
        {"a face more", moved + faces + "f 1 2 3\n", false},
        {"a vertex more", "v 0 0 0\n" + moved + faces, false},
        {"a normal fewer", elements.substr(0, elements.rfind("vn")) + faces, false},
        {"a texture coordinate more", "vt 0.5 0.5\n" + moved + faces, false},
        {"a texture coordinate that is no number",
         "vt abc 0\n" + elements.substr(0, elements.rfind("vt 0 1\n")) +
             elements.substr(elements.rfind("vt 0 1\n") + 7) + faces,
         false},
        {"a normal index out of range", moved + "f 1/1/1 2/2/9 5/3/5\nf 2 3 5\nf 3 4 5\n", false},
        {"lone carriage returns", "v 0 0 0\rv 2 0 0\n" + elements.substr(8) + faces, false},
        {"a vertex with one number", "v 1\n" + elements.substr(8) + faces, false},
        {"a face out of range", moved + "f 1 2 5\nf 2 3 6\nf 3 4 5\n", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CObjReader whole;
        whole.LoadFromMemory(c.text.data(), c.text.size());
        CObjReader matching;
        // Set before the load, as the faces are matched while they are read. The reader gets a
        // bare pointer, and head outlives it.
        matching.m_pFacesToMatch = head.get();
        matching.LoadFromMemory(c.text.data(), c.text.size());
        const CMesh* w = whole.m_pMesh;
        const CMesh* m = matching.m_pMesh;
        ASSERT_TRUE(w && m);
        // The face count is held against the file's own face lines, not the head's, so a face
        // fewer or more has to show as a problem, an error or a mismatch here. The same goes for
        // an extra texture coordinate.
        const bool clean =
            matching.m_nProblems == 0 && matching.m_error.IsEmpty() &&
            m->m_nVertices == matching.m_nVertexLines && m->m_nNormals == matching.m_nNormalLines &&
            m->m_nTexCoords == matching.m_nTexCoordLines && m->m_nFaces == matching.m_nFaceLines &&
            m->m_nVertices == head->m_nVertices && m->m_nNormals == head->m_nNormals;
        EXPECT_EQ(clean, c.clean);
        // Holds for unclean reads too: the mesh must say what kind of read it came from, whatever
        // the outcome.
        EXPECT_TRUE(m->IsMatchingFaces());
        if (!clean)
        {
            continue;
        }
        EXPECT_EQ(whole.m_nProblems, 0);
        // These two stop the test on a mismatch because the loops below index both meshes by one
        // count.
        ASSERT_EQ(w->m_nVertices, m->m_nVertices);
        ASSERT_EQ(w->m_nNormals, m->m_nNormals);
        EXPECT_EQ(w->m_nTexCoords, m->m_nTexCoords);
        EXPECT_EQ(w->m_nFaces, m->m_nFaces);
        for (int i = 0; i < m->m_nVertices; ++i)
        {
            // Compares x, y and z in one go, which relies on the three floats lying next to each
            // other in CVector3. Bits are compared, so -0 for 0 would fail.
            EXPECT_EQ(std::memcmp(&w->m_vertices[i].x, &m->m_vertices[i].x, 3 * sizeof(float)), 0);
        }
        for (int i = 0; i < m->m_nNormals; ++i)
        {
            EXPECT_EQ(std::memcmp(&w->m_normals[i].x, &m->m_normals[i].x, 3 * sizeof(float)), 0);
        }
        // The index found while reading must be the one found afterwards from two whole meshes: 1
        // for the row whose second face is 3 2 5 instead of 2 3 5, and 0 for the renumbered head.
        EXPECT_EQ(m->GetFirstFaceDifference(), CompareTopology(*head, *w).m_nFirstDifference);
    }
}
