// Every input the fuzzer ever failed on, replayed through the fuzzer's own read and
// consumer walk, on each of its paths: through a file, from memory twice, and once.
#include "CMesh.h"
#include "CObjReader.h"
#include "ConsumerWalk.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
std::vector<std::filesystem::path> Inputs(const char* folder)
{
    std::vector<std::filesystem::path> inputs;
    for (const auto& entry : std::filesystem::directory_iterator(
             std::filesystem::path(VELMORA_SOURCE_DIR) / "tests/reliability" / folder))
    {
        if (entry.is_regular_file())
        {
            inputs.push_back(entry.path());
        }
    }
    return inputs;
}

void Replay(const char* folder)
{
    TempDir dir;
    std::vector<std::filesystem::path> inputs = Inputs(folder);
    ASSERT_FALSE(inputs.empty());
    for (const auto& input : inputs)
    {
        SCOPED_TRACE(input.filename().string());
        std::string bytes = ReadWholeFile(input.string());
        const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
        EXPECT_EQ(ReadAndWalk(data, bytes.size(), dir.File("replay.obj")), "");
        EXPECT_EQ(ReadAndWalk(data, bytes.size(), ""), "");
        EXPECT_EQ(ReadOnceAndWalk(data, bytes.size()), "");
    }
}
} // namespace

TEST(FuzzRegressionTest, InputsThatOnceFailedReadAndWalkCleanly)
{
    Replay("fuzz-regressions");
}

TEST(FuzzRegressionTest, IndicesOfManyDigitsAreWhatAtoiMakesOfThem)
{
    std::string obj = "v 0 0 0\nf 1 1 99999999999999999999\nf 1 1 1/123456789012345678901\n";
    CObjReader reader;
    reader.LoadFromMemory(obj.data(), obj.size());
    ASSERT_EQ(reader.m_problems.size(), 2u);
    CString expected;
    expected.Format("face skipped: corner 3 has vertex index %d (the file has 1 vertex)",
                    std::atoi("99999999999999999999"));
    EXPECT_EQ(reader.m_problems[0].m_message, expected);
    EXPECT_EQ(reader.m_problems[1].m_message,
              "texture-coordinate list dropped: 1 of 3 corners has an index");
}

// CMesh::Center took the extent in single precision, which overflowed to infinity for a
// box wider than the float range and left every vertex infinite or NaN.
TEST(FuzzRegressionTest, ACentredBoxWiderThanTheFloatRangeStaysFinite)
{
    // Centred, the corners of this box stay where they were.
    std::string obj = "v 3.4e38 3.4e38 3.4e38\nv -3.4e38 -3.4e38 -3.4e38\nv 0 1 0\nf 1 2 3\n";
    CObjReader reader;
    reader.LoadFromMemory(obj.data(), obj.size());
    reader.m_pMesh->Center();
    EXPECT_EQ(reader.m_pMesh->m_vertices[0].x, 3.4e38f);
    EXPECT_EQ(reader.m_pMesh->m_vertices[1].y, -3.4e38f);
}

// The fuzzer walks a mesh only when no equal mesh was walked before: any difference that
// the walk reads makes a mesh new, and what the walk never reads (a comment, a refused
// line, the problems) does not.
TEST(FuzzRegressionTest, AMeshIsWalkedAgainOnlyWhenSomethingTheWalkReadsDiffers)
{
    const std::string base = "v 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0\nvn 0 0 1\nf 1/1/1 2/1/1 3/1/1\n";
    struct Case
    {
        const char* name;
        std::string obj;
        bool seen;
    };
    const Case cases[] = {
        {"the first mesh", base, false},
        {"the same bytes", base, true},
        {"a comment and a refused line more", "# a\n" + base + "q 1 2\n", true},
        {"one bit of a vertex",
         "v 0 0 0\nv 1.0000001 0 0\nv 0 1 0\nvt 0 0\nvn 0 0 1\n"
         "f 1/1/1 2/1/1 3/1/1\n",
         false},
        {"a normal", "v 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0\nvn 0 0 -1\nf 1/1/1 2/1/1 3/1/1\n", false},
        {"a texture coordinate",
         "v 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 1\nvn 0 0 1\nf 1/1/1 2/1/1 3/1/1\n", false},
        {"corners in another order",
         "v 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0\nvn 0 0 1\nf 2/1/1 1/1/1 3/1/1\n", false},
        {"no texture list", "v 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0\nvn 0 0 1\nf 1//1 2//1 3//1\n",
         false},
        {"no normal list", "v 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0\nvn 0 0 1\nf 1/1 2/1 3/1\n", false},
        {"a face more", base + "f 1 2 3\n", false},
        {"an unused vertex more", base + "v 5 5 5\n", false},
        {"the first mesh once more", base, true},
    };
    CWalkedMeshes walked;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CObjReader reader;
        reader.LoadFromMemory(c.obj.data(), c.obj.size());
        ASSERT_NE(reader.m_pMesh, nullptr);
        EXPECT_EQ(walked.Seen(*reader.m_pMesh), c.seen);
        const auto* data = reinterpret_cast<const uint8_t*>(c.obj.data());
        EXPECT_EQ(ReadOnceAndWalk(data, c.obj.size(), &walked), "");
    }
}
