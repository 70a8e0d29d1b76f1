// Files whose sizes do not fit in the memory a process has left: the reader's error and
// no mesh, a blend shape that is not registered, velmora-inspect's error line and exit
// status 1, and afterwards everything works as before. The memory is limited with
// CMemoryLimit (tests/support/MemoryLimit.h) to kMemoryMargin more than the process has.
#include "AppTestSupport.h"
#include "BlendShape.h"
#include "CMesh.h"
#include "CObjReader.h"
#include "MemoryLimit.h"
#include "TestFiles.h"
#include "VelmoraApp.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <sys/wait.h>

namespace
{
std::string Quoted(const std::string& s)
{
    return "'" + s + "'";
}

// Mesh of n vertices (0, i, 0) and one face, whose vertices lie far from their centre.
CMesh* MakeLineMesh(int n)
{
    auto* mesh = new CMesh;
    mesh->Allocate(1, n, 0, 0);
    for (int i = 0; i < n; ++i)
    {
        mesh->AddVertex(0.0f, static_cast<float>(i), 0.0f);
    }
    const int corners[3] = {1, 2, 3};
    mesh->AddFace(3, corners);
    return mesh;
}
} // namespace

TEST(MemoryTest, AMeshTooBigForMemoryIsTheReadersErrorAndNoMesh)
{
    // Each file is small, its mesh larger than the margin: 24 bytes a "v", 26 and more
    // an "f".
    struct CCase
    {
        const char* name;
        const char* head;
        const char* line;
        size_t count;
        const char* counts;
    };
    const CCase cases[] = {
        {"vertices.obj", "", "v 0 0 0\n", 6000000, "6000000 vertices, 0 faces need about 0.14 GB"},
        // Index lists are estimated at four corners a face when the mesh cannot even be
        // sized.
        {"faces.obj", "v 0 0 0\n", "f 1\n", 8000000, "1 vertex, 8000000 faces need about 0.34 GB"},
    };
    TempDir dir;
    for (const CCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string path = dir.File(c.name);
        WriteRepeatedLines(path, c.head, c.line, c.count);
        CObjReader reader;
        {
            CMemoryLimit limit(kMemoryMargin);
            ASSERT_TRUE(limit.IsSet());
            reader.Load(path.c_str());
        }
        EXPECT_EQ(reader.m_pMesh, nullptr);
        EXPECT_EQ(reader.Detach(), nullptr);
        EXPECT_TRUE(reader.m_bOutOfMemory);
        EXPECT_EQ(reader.m_error.str(), "not enough memory to read " + path + ": " + c.counts);
        EXPECT_TRUE(reader.m_problems.empty());

        // With the memory back, the same reader reads the same file.
        reader.Load(path.c_str());
        ASSERT_NE(reader.m_pMesh, nullptr);
        EXPECT_FALSE(reader.m_bOutOfMemory);
        EXPECT_EQ(reader.m_error.str(), "");
        EXPECT_EQ(static_cast<size_t>(reader.m_pMesh->m_nVertices + reader.m_pMesh->m_nFaces),
                  c.count + 1 - (*c.head ? 0 : 1));
    }
}

TEST(MemoryTest, AFaceOfMillionsOfCornersIsSkippedWithoutTheirIndicesInMemory)
{
    // 10 million corners: their indices would take 120 MB and more while the face is read,
    // only to be dropped with the face.
    TempDir dir;
    const std::string path = dir.File("corners.obj");
    const size_t corners = 10000000;
    WriteRepeatedLines(path, "v 0 0 0\nv 1 0 0\nv 0 1 0\nf", " 1", corners);
    {
        FILE* out = std::fopen(path.c_str(), "ab");
        ASSERT_NE(out, nullptr);
        std::fputs("\nf 1 2 3\n", out);
        std::fclose(out);
    }
    CObjReader reader;
    {
        CMemoryLimit limit(kMemoryMargin);
        ASSERT_TRUE(limit.IsSet());
        reader.Load(path.c_str());
    }
    ASSERT_NE(reader.m_pMesh, nullptr);
    EXPECT_EQ(reader.m_error.str(), "");
    EXPECT_EQ(reader.m_pMesh->m_nFaces, 1);
    ASSERT_EQ(reader.m_problems.size(), 1u);
    EXPECT_EQ(reader.m_problems[0].m_nLine, 4);
    EXPECT_EQ(reader.m_problems[0].m_message.str(),
              "face of 10000000 corners skipped (at most 65535)");
}

TEST(MemoryTest, InspectPrintsTheReadersErrorAndExitsWithOne)
{
    TempDir dir;
    const std::string big = dir.File("big.obj");
    // 0.6 GB of mesh: more than velmora-inspect has under the limit, whatever its own
    // libraries take.
    WriteRepeatedLines(big, "v 0 0 0\n", "f 1\n", 20000000);
    const std::string small = dir.Write("small.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
    std::string output;
    int status = -1;
    {
        CMemoryLimit limit(kMemoryMargin);
        ASSERT_TRUE(limit.IsSet());
        const std::string command =
            std::string(VELMORA_INSPECT) + " " + Quoted(big) + " " + Quoted(small) + " 2>&1";
        FILE* pipe = ::popen(command.c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        char buffer[4096];
        size_t got = 0;
        while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        {
            output.append(buffer, got);
        }
        const int raw = ::pclose(pipe);
        status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    }
    EXPECT_EQ(status, 1);
    const std::string error = "{\"file\":\"" + big + "\",\"error\":\"not enough memory to read " +
                              big + ": 1 vertex, 20000000 faces need about 0.84 GB\"}\n";
    EXPECT_EQ(output.substr(0, error.size()), error) << output;
    // The next file is read as ever.
    EXPECT_NE(output.find("{\"file\":\"" + small + "\""), std::string::npos) << output;
    EXPECT_NE(output.find("\"faces\":1,"), std::string::npos) << output;
}

TEST(MemoryTest, BlendShapeDeltasThatDoNotFitRegisterNothing)
{
    ResetModelTables();
    // 144 MB of deltas for each of the two meshes, made before the limit.
    const int n = 6000000;
    theApp.m_pHeadMesh = MakeLineMesh(n);
    auto* shape = new BlendShape;
    shape->m_name = "tall";
    shape->m_pTargetMesh = MakeLineMesh(n);
    int slot = 0;
    {
        CMemoryLimit limit(kMemoryMargin);
        ASSERT_TRUE(limit.IsSet());
        slot = theApp.AddBlendShape(shape);
    }
    EXPECT_EQ(slot, kBlendShapeOutOfMemory);
    EXPECT_EQ(theApp.m_blendShapes.GetSize(), 0);
    EXPECT_EQ(theApp.m_blendVertexDeltas[0], nullptr);
    EXPECT_EQ(shape->m_vertexDeltas, nullptr);
    EXPECT_EQ(shape->m_nVertexDeltas, 0);
    // Not centred either: the target is as it was read.
    EXPECT_EQ(shape->m_pTargetMesh->m_vertices[0].y, 0.0f);

    // With the memory back, the same record registers in slot 0.
    EXPECT_EQ(theApp.AddBlendShape(shape), 0);
    EXPECT_EQ(theApp.m_blendVertexDeltas[0], shape->m_vertexDeltas);
    EXPECT_EQ(theApp.m_blendVertexCounts[0], n);
    ResetModelTables();
}
