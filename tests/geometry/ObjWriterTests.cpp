// CObjWriter: what it writes reads back to the mesh it wrote, for every case of the
// reader's table, and the text itself: corner forms, numbers, comments, any locale.
#include "CMesh.h"
#include "CObjReader.h"
#include "Locales.h"
#include "MeshDump.h"
#include "CObjWriter.h"
#include "ReaderCases.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace
{
// The mesh is handed out without Detach, so the caller keeps the reader in scope for as long as it
// uses the pointer. Null means the load gave no mesh.
CMesh* Read(const std::string& text, CObjReader& reader)
{
    reader.LoadFromMemory(text.data(), text.size());
    return reader.m_pMesh;
}

// Element arrays equal bit for bit; NaN equals any NaN (its payload is not kept).
std::string SameElements(const CVector3* a, const CVector3* b, int n, const char* what)
{
    // n must not pass the end of either array. With n of 0 neither pointer is read, so null
    // element arrays compare equal.
    for (int i = 0; i < n; ++i)
    {
        const float pa[3] = {a[i].x, a[i].y, a[i].z};
        const float pb[3] = {b[i].x, b[i].y, b[i].z};
        for (int k = 0; k < 3; ++k)
        {
            // memcmp tells -0 from 0, which == would not. NaN needs its own test, and a NaN on one
            // side only is a difference whichever side it is on.
            const bool same = std::isnan(pa[k]) ? std::isnan(pb[k])
                                                : std::memcmp(&pa[k], &pb[k], sizeof(float)) == 0;
            if (!same)
            {
                return std::string(what) + " " + std::to_string(i) + " differs";
            }
        }
    }
    return "";
}
} // namespace

TEST(ObjWriterTest, EveryReaderCaseWrittenReadsBackToTheSameMesh)
{
    for (const ReaderCase& c : ReaderCases())
    {
        SCOPED_TRACE(c.name);
        CObjReader first;
        CMesh* mesh = Read(c.obj, first);
        ASSERT_NE(mesh, nullptr);
        const std::string text = CObjWriter(*mesh).ToString();
        CObjReader second;
        CMesh* again = Read(text, second);
        ASSERT_NE(again, nullptr);
        EXPECT_EQ(DumpMesh(*again), DumpMesh(*mesh));
        EXPECT_EQ(SameElements(again->m_vertices, mesh->m_vertices, mesh->m_nVertices, "vertex"),
                  "");
        EXPECT_EQ(SameElements(again->m_normals, mesh->m_normals, mesh->m_nNormals, "normal"), "");
        EXPECT_EQ(SameElements(again->m_texCoords, mesh->m_texCoords, mesh->m_nTexCoords,
                               "texture coordinate"),
                  "");
        // The only problems left are the NaN the mesh holds, which the reader reports.
        for (const std::string& problem : Problems(second))
        {
            // Mistakes reported by the first read must be gone from the written text: "v 1 2" is
            // held as 1 2 0 and written so, and the second read finds nothing missing.
            EXPECT_NE(problem.find("NaN"), std::string::npos) << problem;
        }
    }
}

TEST(ObjWriterTest, WritesEachFaceInItsOwnFormAndNumbersInTheirShortestFormInAnyLocale)
{
    const std::string obj = "v 0.1 -0 1e+20\n"
                            "v 3.4028235e+38 1.401298e-45 -2.5\n"
                            "v 1 2 3\n"
                            "vt 0.5 0.25 0.75\n"
                            "vn 0 0 1\n"
                            "f 1 2 3\n"
                            "f 1/1 2/1 3/1\n"
                            "f 1//1 2//1 3//1\n"
                            "f 1/1/1 2/1/1 3/1/1\n"
                            "f 3 1\n"
                            "f 1/1/9 2/1/9 3/1/9\n"; // the normal index is out of range
    // This differs from the input in three places: 1.401298e-45 becomes 1e-45, which reads back to
    // the same smallest float; the third texture number is gone; and the last face, whose normal
    // list was dropped for index 9 of 1, is written with a/b corners.
    const std::string expected = "# made by a test\n"
                                 "# two lines\n"
                                 "v 0.1 -0 1e+20\n"
                                 "v 3.4028235e+38 1e-45 -2.5\n"
                                 "v 1 2 3\n"
                                 "vt 0.5 0.25\n"
                                 "vn 0 0 1\n"
                                 "f 1 2 3\n"
                                 "f 1/1 2/1 3/1\n"
                                 "f 1//1 2//1 3//1\n"
                                 "f 1/1/1 2/1/1 3/1/1\n"
                                 "f 3 1\n"
                                 "f 1/1 2/1 3/1\n";
    CObjReader reader;
    CMesh* mesh = Read(obj, reader);
    ASSERT_NE(mesh, nullptr);
    CObjWriter writer(*mesh);
    writer.AddComment("made by a test");
    // The line feed must give two lines, each with its own "#"; otherwise "lines" would stand in
    // the file as a keyword.
    writer.AddComment("two\nlines");
    EXPECT_EQ(writer.ToString(), expected);

    // Formatting that follows the locale would write 0.1 as 0,1 here. The same writer is asked
    // twice, so the first call must not use up its comments.
    CDecimalCommaLocale comma;
    // Without such a locale the second comparison would prove nothing, so its absence fails the
    // test.
    ASSERT_FALSE(comma.Name().empty()) << "no locale with a decimal comma could be had";
    EXPECT_EQ(writer.ToString(), expected) << "in " << comma.Name();
}

TEST(ObjWriterTest, GivenPositionsReplaceTheVerticesAndNothingElse)
{
    CObjReader reader;
    CMesh* mesh = Read("v 1 1 1\nv 2 2 2\nvn 0 1 0\nf 1//1 2//1 1//1\n", reader);
    ASSERT_NE(mesh, nullptr);
    // One entry for each of the two vertices, as the array is passed without a count.
    const CVector3 moved[2] = {CVector3(0.37f, -1.0f, 0.0f), CVector3(5.0f, 6.0f, 7.5f)};
    EXPECT_EQ(CObjWriter(*mesh, moved).ToString(),
              "v 0.37 -1 0\nv 5 6 7.5\nvn 0 1 0\nf 1//1 2//1 1//1\n");
    EXPECT_EQ(mesh->m_vertices[0].x, 1.0f) << "the mesh is not changed";
}

// CObjWriter::WriteFile replaces the file whole (CReplaceFile), or leaves it as it was.
TEST(ReplaceFileTest, AnObjWrittenToAFileReadsBackAndAFailedOneLeavesTheOldFile)
{
    TempDir dir;
    CObjReader reader;
    // Already in the writer's own form, so the file must equal it byte for byte.
    const std::string obj = "v 0.5 1 2\nv 3 4 5\nv 6 7 8\nf 1 2 3\n";
    reader.LoadFromMemory(obj.data(), obj.size());
    ASSERT_NE(reader.m_pMesh, nullptr);
    // The old text makes the write a replacement; any of it left behind would fail the comparison
    // with obj.
    const std::string path = dir.Write("out.obj", "precious");
    CObjWriter writer(*reader.m_pMesh);
    CFileException error;
    ASSERT_TRUE(writer.WriteFile(path.c_str(), &error)) << error.GetErrorMessage().str();
    EXPECT_EQ(ReadWholeFile(path), obj);

    const std::string blocked = dir.path() + "/blocked.obj";
    ASSERT_EQ(::mkdir(blocked.c_str(), 0755), 0);
    // error was already passed to the write that succeeded, and must now carry this failure's
    // message.
    EXPECT_FALSE(writer.WriteFile(blocked.c_str(), &error));
    EXPECT_EQ(error.GetErrorMessage().str(), blocked + ": it is a directory");
    EXPECT_EQ(ReadWholeFile(path), obj);
}
