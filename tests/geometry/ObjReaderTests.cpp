#include "CMesh.h"
#include "CObjReader.h"
#include "MeshDump.h"
#include "ReaderCases.h"
#include "StdioFile.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <random>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{
std::vector<std::string> Messages(const CObjReader& reader)
{
    std::vector<std::string> list;
    for (const CMeshProblem& p : reader.m_problems)
    {
        list.push_back(p.m_message.str());
    }
    return list;
}

// Lines and their tokens as the reader sees them: delimiters are space, tab, carriage
// return and NUL; a byte-order mark before the first line is not part of it.
std::vector<std::vector<std::string>> SplitLines(std::string text)
{
    if (text.rfind("\xEF\xBB\xBF", 0) == 0)
    {
        text.erase(0, 3);
    }
    std::vector<std::vector<std::string>> lines(1);
    std::string token;
    for (char c : text + "\n")
    {
        if (c == ' ' || c == '\t' || c == '\r' || c == '\0' || c == '\n')
        {
            if (!token.empty())
            {
                lines.back().push_back(token);
                token.clear();
            }
            if (c == '\n')
            {
                lines.emplace_back();
            }
        }
        else
        {
            token += c;
        }
    }
    return lines;
}

// The two passes as their steps: CountLine with each line's first token, Allocate, then
// ParseLine with each line's token table.
void ReadThroughTokenTables(const std::string& obj, CObjReader& steps)
{
    std::vector<std::vector<std::string>> lines = SplitLines(obj);
    for (const std::vector<std::string>& tokens : lines)
    {
        if (!tokens.empty())
        {
            steps.CountLine(tokens[0].c_str());
        }
    }
    steps.m_pMesh = new CMesh;
    steps.m_pMesh->Allocate(steps.m_nFaceLines, steps.m_nVertexLines, steps.m_nNormalLines,
                            steps.m_nTexCoordLines);
    for (std::vector<std::string>& tokens : lines)
    {
        std::vector<char*> table;
        for (std::string& token : tokens)
        {
            table.push_back(token.data());
        }
        table.push_back(nullptr);
        if (!tokens.empty())
        {
            steps.ParseLine(static_cast<int>(tokens.size()), table.data());
        }
    }
}

class CChangingSource : public CObjSource
{
public:
    CChangingSource(std::string first, std::string second, size_t chunk = 1 << 20)
        : m_first(std::move(first)), m_second(std::move(second)), m_nChunk(chunk)
    {
    }
    size_t Read(char* buffer, size_t count) override
    {
        const std::string& text = m_nPass == 0 ? m_first : m_second;
        if (m_nFailAt >= 0 && m_nPass == m_nFailPass && m_nPos >= static_cast<size_t>(m_nFailAt))
        {
            throw CFileException(CFileException::hardIO, EIO, "head.obj");
        }
        size_t n = std::min({count, m_nChunk, text.size() - m_nPos});
        text.copy(buffer, n, m_nPos);
        m_nPos += n;
        return n;
    }
    void Rewind() override
    {
        ++m_nPass;
        m_nPos = 0;
    }
    void FailAt(int pass, int position)
    {
        m_nFailPass = pass;
        m_nFailAt = position;
    }

private:
    std::string m_first;
    std::string m_second;
    size_t m_nChunk;
    size_t m_nPos = 0;
    int m_nPass = 0;
    int m_nFailPass = 0;
    int m_nFailAt = -1;
};
} // namespace

TEST(ObjReaderTest, EachCaseGivesItsMeshOnEveryReadPath)
{
    TempDir dir;
    for (const ReaderCase& c : ReaderCases())
    {
        SCOPED_TRACE(c.name);
        CObjReader reader;
        reader.LoadFromMemory(c.obj.data(), c.obj.size());
        ASSERT_NE(reader.m_pMesh, nullptr);
        EXPECT_EQ(DumpMesh(*reader.m_pMesh), c.mesh);
        EXPECT_EQ(CheckMesh(*reader.m_pMesh, reader.m_nFaceLines), "");
        EXPECT_EQ(Problems(reader), c.problems);
        EXPECT_EQ(reader.m_error, "");

        // The same bytes fed one at a time: every line crosses a buffer boundary.
        CChangingSource trickle(c.obj, c.obj, 1);
        CObjReader slow;
        slow.LoadFromSource(trickle);
        EXPECT_EQ(DumpMesh(*slow.m_pMesh), c.mesh);
        EXPECT_EQ(Problems(slow), c.problems);

        // The same lines split into token tables and handed to CountLine and ParseLine.
        CObjReader steps;
        ReadThroughTokenTables(c.obj, steps);
        EXPECT_EQ(DumpMesh(*steps.m_pMesh), c.mesh);
        EXPECT_EQ(Messages(steps), Messages(reader));

        // The same bytes from a file, as Load reads them.
        CObjReader fromFile;
        fromFile.Load(dir.Write("case.obj", c.obj).c_str());
        ASSERT_NE(fromFile.m_pMesh, nullptr);
        EXPECT_EQ(fromFile.m_error, "");
        EXPECT_EQ(DumpMesh(*fromFile.m_pMesh), c.mesh);
        EXPECT_EQ(Problems(fromFile), c.problems);
    }
}

TEST(ObjReaderTest, CommonLineShapesReadAsTheTokenTablesReadThem)
{
    // Lines at the edges of the reader's fast paths: digit counts on both sides of the
    // point, signs, integers and exponents among the coordinates, every corner form, mixed
    // forms, indices with leading zeros or out of range, lines around 64 and 128 bytes,
    // doubled spaces, tabs, NUL bytes and carriage returns. Read in place, in 7-byte reads and
    // through ParseLine's token tables, they must all give the same mesh and the same problems.
    std::mt19937 random(20261222);
    auto digits = [&](int n)
    {
        std::string text;
        for (int i = 0; i < n; ++i)
        {
            text += static_cast<char>('0' + random() % 10);
        }
        return text;
    };
    auto separator = [&]() -> std::string
    {
        unsigned r = random() % 40;
        return r == 0 ? "  " : r == 1 ? "\t" : r == 2 ? std::string(1, '\0') : " ";
    };
    auto number = [&]()
    {
        std::string text = random() % 2 ? "-" : "";
        unsigned shape = random() % 24;
        if (shape == 0)
        {
            return text + digits(1 + random() % 10);
        }
        text +=
            digits(static_cast<int>(random() % 10)) + "." + digits(static_cast<int>(random() % 10));
        return shape == 1 ? text + "e" + std::to_string(random() % 3) : text;
    };
    auto index = [&]()
    {
        unsigned r = random() % 30;
        if (r == 0)
        {
            return std::string(random() % 2 ? "0" : "-1");
        }
        std::string text = r == 1 ? "000" : "";
        return text + std::to_string(1 + random() % (r == 2 ? 45 : 40));
    };
    // The four forms and the corners with a "/" and nothing after it, which must not
    // read as the next corner's fields.
    const char* forms[] = {"a", "a/b", "a//c", "a/b/c", "a/", "a//", "a/b/"};
    constexpr int nForms = sizeof forms / sizeof forms[0];
    auto corner = [&](const std::string& form)
    {
        std::string written;
        for (char c : form)
        {
            written += c == '/' ? std::string("/") : index();
        }
        return written;
    };
    auto lineEnd = [&]() -> std::string
    {
        unsigned end = random() % 12;
        return end == 0 ? "\r\n" : end == 1 ? " \n" : end == 2 ? std::string("\0\n", 2) : "\n";
    };
    // The fast path tries the last face's form first: every form after every other, and
    // faces whose first corner has another form than the rest, each before a space and
    // at the line end. One file for each last form (so that each stays below the cap
    // on listed problems) after eight files of random lines.
    std::vector<std::string> everyForm(nForms);
    for (int last = 0; last < nForms; ++last)
    {
        for (int first = 0; first < nForms; ++first)
        {
            for (int second = 0; second < nForms; ++second)
            {
                std::string& obj = everyForm[static_cast<size_t>(last)];
                obj += "f " + corner(forms[last]) + " " + corner(forms[last]) + " " +
                       corner(forms[last]) + lineEnd();
                obj += "f ";
                obj += corner(forms[first]) + " " + corner(forms[second]) + lineEnd();
                obj += "f " + corner(forms[first]) + " " + corner(forms[second]) + " " +
                       corner(forms[first]) + lineEnd();
            }
        }
    }
    for (int file = 0; file < 8 + nForms; ++file)
    {
        SCOPED_TRACE(file);
        std::string obj = Repeat("v 1 2 3\nvt 0.5 0.25\nvn 0 0 1\n", 40);
        if (file >= 8)
        {
            obj += everyForm[static_cast<size_t>(file - 8)];
        }
        for (int line = 0; line < (file >= 8 ? 0 : 800); ++line)
        {
            unsigned kind = random() % 4;
            std::string text;
            if (kind < 3)
            {
                text = kind == 0 ? "v" : kind == 1 ? "vn" : "vt";
                int count = static_cast<int>((kind == 2 ? 2 : 3) + random() % 4) - 1;
                for (int i = 0; i < count; ++i)
                {
                    text += separator() + number();
                }
            }
            else
            {
                std::string form = forms[random() % nForms];
                text = "f";
                int corners = 1 + static_cast<int>(random() % (random() % 4 ? 5 : 30));
                for (int i = 0; i < corners; ++i)
                {
                    text += separator() + corner(random() % 40 ? form : forms[random() % nForms]);
                }
            }
            obj += text + lineEnd();
        }

        CObjReader reader;
        reader.LoadFromMemory(obj.data(), obj.size());
        ASSERT_NE(reader.m_pMesh, nullptr);
        std::string dump = DumpMesh(*reader.m_pMesh);
        EXPECT_EQ(CheckMesh(*reader.m_pMesh, reader.m_nFaceLines), "");
        ASSERT_LT(reader.m_nProblems, CMeshReader::kMaxProblems);

        CChangingSource trickle(obj, obj, 7);
        CObjReader slow;
        slow.LoadFromSource(trickle);
        EXPECT_EQ(DumpMesh(*slow.m_pMesh), dump);
        EXPECT_EQ(Problems(slow), Problems(reader));

        CObjReader steps;
        ReadThroughTokenTables(obj, steps);
        EXPECT_EQ(DumpMesh(*steps.m_pMesh), dump);
        EXPECT_EQ(Messages(steps), Messages(reader));
    }
}

TEST(ObjReaderTest, CountersCountKeywordLines)
{
    std::string obj = "v 1 2 3\nv 1 2 3\nvn 0 0 1\nvt 0 0\nvt 0 0\nvt 0 0\nf 1 2 1\n"
                      "# v 1 2 3\nV 1 2 3\nvp 1\nf\n";
    CObjReader reader;
    EXPECT_EQ(reader.m_nFaceLines + reader.m_nVertexLines + reader.m_nNormalLines +
                  reader.m_nTexCoordLines,
              0);
    EXPECT_EQ(reader.LoadFromMemory(obj.data(), obj.size()), 0);
    EXPECT_EQ(reader.m_nFaceLines, 2);
    EXPECT_EQ(reader.m_nVertexLines, 2);
    EXPECT_EQ(reader.m_nNormalLines, 1);
    EXPECT_EQ(reader.m_nTexCoordLines, 3);
    reader.LoadFromMemory("v 0 0 0\n", 8);
    EXPECT_EQ(reader.m_nFaceLines, 0);
    EXPECT_EQ(reader.m_nVertexLines, 1);

    // CountLine and ParseLine are the two passes' steps.
    CObjReader steps;
    steps.CountLine("v");
    steps.CountLine("vn");
    steps.CountLine("vt");
    steps.CountLine("f");
    steps.CountLine("#v");
    steps.CountLine("vx");
    EXPECT_EQ(steps.m_nVertexLines + steps.m_nNormalLines + steps.m_nTexCoordLines +
                  steps.m_nFaceLines,
              4);
}

TEST(ObjReaderTest, LongLinesAndFacesBeyondTheCornerCount)
{
    // A line longer than the read buffer, and a face whose corners do not fit 16 bits.
    std::string obj = "v 1 2 3" + std::string(700000, ' ') + "7\nv 4 5 6\nv 7 8 9\nf" +
                      Repeat(" 1", 65535) + "\nf" + Repeat(" 2", 65536) + "\n";
    CObjReader reader;
    reader.LoadFromMemory(obj.data(), obj.size());
    const CMesh& mesh = *reader.m_pMesh;
    EXPECT_EQ(mesh.m_nVertices, 3);
    EXPECT_EQ(mesh.m_vertices[1].x, 4.0f);
    ASSERT_EQ(mesh.m_nFaces, 1);
    EXPECT_EQ(mesh.m_faceSizes[0], 65535);
    EXPECT_EQ(Problems(reader),
              std::vector<std::string>{"5: face of 65536 corners skipped (at most 65535)"});
    EXPECT_EQ(CheckMesh(mesh, reader.m_nFaceLines), "");
}

TEST(ObjReaderTest, ReadsOnSeveralThreadsAtOnceGiveTheirOwnMeshes)
{
    // Faces of ever more corners make each read grow its scratch for the face being parsed
    // while the others are in the middle of theirs.
    std::vector<std::string> objs;
    for (int t = 0; t < 4; ++t)
    {
        std::string obj;
        for (int v = 0; v < 3000; ++v)
        {
            obj += "v ";
            obj += std::to_string(v) + " " + std::to_string(t) + " 0\n";
        }
        for (int k = 3; k < 3000; k += 7 + t)
        {
            obj += "f";
            for (int c = 0; c < k; ++c)
            {
                obj += " ";
                obj += std::to_string(1 + (c * (t + 1) + k) % 3000);
            }
            obj += "\n";
        }
        objs.push_back(obj);
    }
    std::vector<std::string> expected;
    for (const std::string& obj : objs)
    {
        CObjReader reader;
        reader.LoadFromMemory(obj.data(), obj.size());
        expected.push_back(DumpMesh(*reader.m_pMesh));
    }
    std::vector<std::string> got(objs.size());
    std::vector<std::thread> threads;
    for (size_t t = 0; t < objs.size(); ++t)
    {
        threads.emplace_back(
            [&, t]
            {
                for (int round = 0; round < 5; ++round)
                {
                    CObjReader reader;
                    reader.LoadFromMemory(objs[t].data(), objs[t].size());
                    std::string dump = DumpMesh(*reader.m_pMesh);
                    if (round == 0 || dump != expected[t])
                    {
                        got[t] = dump;
                    }
                }
            });
    }
    for (std::thread& thread : threads)
    {
        thread.join();
    }
    for (size_t t = 0; t < objs.size(); ++t)
    {
        EXPECT_EQ(got[t], expected[t]) << "thread " << t;
    }
}

TEST(ObjReaderTest, ProblemsAreCappedWithASummary)
{
    for (const auto& [further, summary] :
         {std::pair<int, std::string>{5, "5 further problems are not listed"},
          {1, "1 further problem is not listed"}})
    {
        std::string obj = Repeat("v 1 2\n", CMeshReader::kMaxProblems + further);
        CObjReader reader;
        reader.LoadFromMemory(obj.data(), obj.size());
        EXPECT_EQ(reader.m_pMesh->m_nVertices, CMeshReader::kMaxProblems + further);
        EXPECT_EQ(reader.m_nProblems, CMeshReader::kMaxProblems + further);
        ASSERT_EQ(reader.m_problems.size(), static_cast<size_t>(CMeshReader::kMaxProblems + 1));
        EXPECT_EQ(reader.m_problems[999].m_nLine, 1000);
        EXPECT_EQ(reader.m_problems.back().m_nLine, 0);
        EXPECT_EQ(reader.m_problems.back().m_message, summary);
    }
}

TEST(ObjReaderTest, FileThatGrowsBetweenThePasses)
{
    CChangingSource source(kTriangle + "f 1 2 3\n",
                           kTriangle + "v 10 11 12\nf 1 2 3\nf 3 2 1\nvn 0 0 1\n");
    CObjReader reader;
    reader.LoadFromSource(source);
    const CMesh& mesh = *reader.m_pMesh;
    EXPECT_EQ(DumpMesh(mesh), kTriangleDump + "f 0 1 2\ncounts 1 0 0\nnull vt vn");
    EXPECT_EQ(CheckMesh(mesh, reader.m_nFaceLines), "");
    EXPECT_EQ(Problems(reader),
              std::vector<std::string>{"4: the file changed while it was read: lines beyond "
                                       "those first counted are skipped"});
}

TEST(ObjReaderTest, FileThatShrinksBetweenThePasses)
{
    std::string before = kTriangle + "v 0 0 1\nvt 0 0\nvt 1 1\nvn 0 0 1\n"
                                     "f 1/1/1 2/2/1 3/1/1\nf 1/2 2/2 4/2\nf 4 3 2\n";
    std::string after = kTriangle + "vt 0 0\nvn 0 0 1\n"
                                    "f 1/1/1 2/2/1 3/1/1\nf 1/2 2/2 4/2\nf 3 2 1\n";
    CChangingSource source(before, after);
    CObjReader reader;
    reader.LoadFromSource(source);
    const CMesh& mesh = *reader.m_pMesh;
    EXPECT_EQ(DumpMesh(mesh), kTriangleDump + "vt 0 0 0\nvn 0 0 1\nf 0 1 2 | n 0 0 0\n"
                                              "f 2 1 0\ncounts 2 0 1");
    EXPECT_EQ(CheckMesh(mesh, reader.m_nFaceLines), "");
    EXPECT_EQ(Problems(reader),
              (std::vector<std::string>{
                  "0: the file changed while it was read: it has fewer elements than first "
                  "counted",
                  "0: 1 face and 1 index list referring to elements that were not read were "
                  "dropped"}));
}

TEST(ObjReaderTest, ReadFailuresKeepWhatWasRead)
{
    std::string obj = kTriangle + "f 1 2 3\nf 3 2 1\n";
    {
        CChangingSource source(obj, obj, 4);
        source.FailAt(0, 8);
        CObjReader reader;
        reader.LoadFromSource(source);
        ASSERT_NE(reader.m_pMesh, nullptr);
        // Failed while counting: an empty mesh with no arrays.
        EXPECT_EQ(DumpMesh(*reader.m_pMesh), "counts 0 0 0\nnull v vt vn");
        EXPECT_EQ(reader.m_pMesh->m_faceVertices, nullptr);
        EXPECT_EQ(reader.m_error, "head.obj: Input/output error");
        EXPECT_TRUE(reader.m_problems.empty());
    }
    {
        CChangingSource source(obj, obj, 4);
        source.FailAt(1, 16);
        CObjReader reader;
        reader.LoadFromSource(source);
        // Failed while parsing, after two vertices: faces on the third are dropped.
        EXPECT_EQ(DumpMesh(*reader.m_pMesh), "v 1 2 3\nv 4 5 6\ncounts 0 0 0\nnull vt vn");
        EXPECT_EQ(reader.m_error, "head.obj: Input/output error");
        EXPECT_EQ(CheckMesh(*reader.m_pMesh, reader.m_nFaceLines), "");
    }
}

TEST(ObjReaderTest, FileAndMemoryGiveTheSameMesh)
{
    TempDir dir;
    std::string obj = "# head\r\n" + kTriangle + "vn 0 0 1\nf 1//1 2//1 3//1\n";
    CObjReader fromFile;
    EXPECT_EQ(fromFile.Load(dir.Write("head.obj", obj).c_str()), 0);
    EXPECT_EQ(fromFile.m_path, dir.File("head.obj").c_str());
    CObjReader fromMemory;
    fromMemory.LoadFromMemory(obj.data(), obj.size());
    ASSERT_NE(fromFile.m_pMesh, nullptr);
    EXPECT_EQ(DumpMesh(*fromFile.m_pMesh), DumpMesh(*fromMemory.m_pMesh));
    EXPECT_EQ(DumpMesh(*fromFile.m_pMesh), kTriangleDump + "vn 0 0 1\nf 0 1 2 | n 0 0 0\n"
                                                           "counts 1 0 1\nnull vt");
    EXPECT_EQ(fromFile.m_error, "");
}

// A lone carriage return anywhere in the first 64 KB is reported, however few bytes the
// source gives at a time and whether or not its line ends in a line feed.
TEST(ObjReaderTest, LoneCarriageReturnsInTheFirst64KBAreReportedOnEveryReadPath)
{
    const std::string lone = "0: carriage returns without line feeds: lines end only at line "
                             "feeds, so what follows a lone carriage return on a line was ignored";
    const std::string far = kTriangle + std::string(70000, '\n') + "v 1\r2 3\n";
    TempDir dir;
    for (const auto& [obj, reported] :
         {std::pair<std::string, bool>{kTriangle + "v 4\r5 6\n", true},
          {kTriangle + "v 4\r5 6", true},
          {"\r", true},
          {kTriangle + "f 1 2 3\r\n", false},
          {far, false}})
    {
        SCOPED_TRACE(obj.substr(0, 40));
        const std::vector<std::string> expected =
            reported ? std::vector<std::string>{lone} : std::vector<std::string>{};
        for (size_t piece : {size_t(1), size_t(5), size_t(1) << 20})
        {
            CChangingSource source(obj, obj, piece);
            CObjReader reader;
            reader.LoadFromSource(source);
            EXPECT_EQ(Problems(reader), expected) << piece << "-byte reads";
        }
        CObjReader fromFile;
        fromFile.Load(dir.Write("cr.obj", obj).c_str());
        EXPECT_EQ(Problems(fromFile), expected);
    }
}

// Bytes in memory are read through a buffer sized to them: sizes on both sides of the
// file buffer's, each ending in a long line without a line feed, read as from disk.
TEST(ObjReaderTest, MemoryOfEverySizeReadsAsTheFile)
{
    TempDir dir;
    const size_t k = ObjChunks::kBufferSize;
    for (size_t size : {size_t(0), size_t(1), size_t(7), k - 1, k, k + 1, 2 * k + 3})
    {
        SCOPED_TRACE(size);
        std::string obj = kTriangle + "f 1 2 3\nv 7 8 9";
        obj = size < obj.size() ? std::string("v 1 2 3", size)
                                : obj + std::string(size - obj.size(), ' ');
        CObjReader fromFile;
        fromFile.Load(dir.Write("sized.obj", obj).c_str());
        CObjReader fromMemory;
        fromMemory.LoadFromMemory(obj.data(), obj.size());
        ASSERT_NE(fromFile.m_pMesh, nullptr);
        EXPECT_EQ(DumpMesh(*fromMemory.m_pMesh), DumpMesh(*fromFile.m_pMesh));
        EXPECT_EQ(Problems(fromMemory), Problems(fromFile));
        EXPECT_EQ(fromMemory.m_pMesh->m_nVertices, size == 0 ? 0 : size < 8 ? 1 : 4);
    }
}

TEST(ObjReaderTest, DetachHandsOverAndASecondLoadStartsAfresh)
{
    TempDir dir;
    std::string first = dir.Write("a.obj", kTriangle + "f 1 2 3\n");
    std::string second = dir.Write("b.obj", "v 0 0 0\n");

    CObjReader reader;
    EXPECT_EQ(reader.Detach(), nullptr); // nothing read yet
    reader.Load(first.c_str());
    CMesh* detached = reader.Detach();
    ASSERT_NE(detached, nullptr);
    EXPECT_TRUE(reader.m_bDetached);
    EXPECT_EQ(reader.m_pMesh, detached);

    reader.Load(second.c_str());
    ASSERT_NE(reader.m_pMesh, nullptr);
    EXPECT_NE(reader.m_pMesh, detached);
    EXPECT_FALSE(reader.m_bDetached);
    EXPECT_EQ(reader.m_pMesh->m_nVertices, 1);
    EXPECT_EQ(detached->m_nVertices, 3); // untouched
    EXPECT_EQ(detached->m_nFaces, 1);

    // A reload over an owned mesh replaces it; a failed one keeps it.
    reader.Load(first.c_str());
    EXPECT_EQ(reader.m_pMesh->m_nVertices, 3);
    reader.Load(dir.File("missing.obj").c_str());
    ASSERT_NE(reader.m_pMesh, nullptr);
    EXPECT_FALSE(reader.m_error.IsEmpty());
    CMesh* second_detached = reader.Detach();

    // A failed read after Detach never hands the same mesh out twice.
    reader.Load(dir.File("missing.obj").c_str());
    EXPECT_EQ(reader.Detach(), nullptr);
    delete second_detached;
    delete detached;
}
