// Hostile OBJ files read the way the program reads a head: written to disk, Load, Detach,
// then walked as every consumer walks a mesh. Each case states the mesh and the problems
// the reader's decision table promises for it; the sanitizer run proves that no case
// reads outside an array.
#include "AsOtherUser.h"
#include "CMesh.h"
#include "CObjReader.h"
#include "ConsumerWalk.h"
#include "StdioFile.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <future>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace std::string_literals;

namespace
{
std::string Repeat(const std::string& text, int count)
{
    std::string all;
    all.reserve(text.size() * static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
    {
        all += text;
    }
    return all;
}

std::vector<std::string> Problems(const CObjReader& reader)
{
    std::vector<std::string> list;
    for (const CMeshProblem& p : reader.m_problems)
    {
        list.push_back(std::to_string(p.m_nLine) + ": " + p.m_message.str());
    }
    return list;
}

// Element and list counts of a mesh: vertices, texture coordinates, normals, faces,
// texture-coordinate lists, normal lists.
std::string Counts(const CMesh& mesh)
{
    return std::to_string(mesh.m_nVertices) + " " + std::to_string(mesh.m_nTexCoords) + " " +
           std::to_string(mesh.m_nNormals) + " " + std::to_string(mesh.m_nFaces) + " " +
           std::to_string(mesh.m_nFaceTexCoords) + " " + std::to_string(mesh.m_nFaceNormals);
}

struct HostileCase
{
    const char* name;
    std::string bytes;
    const char* counts; // as Counts gives them
    std::vector<std::string> problems;
};

const std::string kTriangle = "v 0 0 0\nv 1 0 0\nv 0 1 0\n";
const std::string kElements = kTriangle + "vt 0 0\nvt 1 0\nvt 0 1\nvn 0 0 1\nvn 0 1 0\n";

std::string FaceOf(int corners)
{
    std::string face = "f";
    for (int i = 0; i < corners; ++i)
    {
        std::string k = std::to_string(i % 3 + 1);
        face += " " + k + "/" + k + "/" + std::to_string(i % 2 + 1);
    }
    return face + "\n";
}

std::vector<HostileCase> Cases()
{
    const std::string megabyte(1 << 20, 'x');
    return {
        {"empty file", "", "0 0 0 0 0 0", {}},
        {"only comments", "# head\n#v 1 2 3\n   # f 1 2 3\n#\n", "0 0 0 0 0 0", {}},
        {"a comment line of a megabyte",
         "# " + megabyte + "\n" + kTriangle + "f 1 2 3\n",
         "3 0 0 1 0 0",
         {}},
        {"a vertex line of a megabyte",
         "v 1 2 3" + Repeat(" 4", 1 << 19) + "\nv 1 0 0\nv 0 1 0\nf 1 2 3\n",
         "3 0 0 1 0 0",
         {}},
        {"a face line of a megabyte",
         kTriangle + "f" + Repeat(" 1", 1 << 19) + "\nf 1 2 3\n",
         "3 0 0 1 0 0",
         {"4: face of 524288 corners skipped (at most 65535)"}},
        {"a face of 1000 corners", kElements + FaceOf(1000), "3 3 2 1 1 1", {}},
        {"vertex index 0, negative and past the count",
         kTriangle + "f 0 1 2\nf -1 2 3\nf 1 2 4\nf 1 2 3\n",
         "3 0 0 1 0 0",
         {"4: face skipped: corner 1 has vertex index 0 (vertices are numbered 1 to 3)",
          "5: face skipped: corner 1 has vertex index -1 (vertices are numbered 1 to 3)",
          "6: face skipped: corner 3 has vertex index 4 (vertices are numbered 1 to 3)"}},
        {"texture and normal indices 0, negative and past the count",
         kElements + "f 1/0/1 2/1/1 3/1/1\nf 1/1/-2 2/1/1 3/1/1\nf 1/4/1 2/1/3 3/1/1\n",
         "3 3 2 3 1 1",
         {"9: texture-coordinate list dropped: corner 1 has index 0 (texture coordinates "
          "are numbered 1 to 3)",
          "10: normal list dropped: corner 1 has index -2 (normals are numbered 1 to 2)",
          "11: texture-coordinate list dropped: corner 1 has index 4 (texture coordinates "
          "are numbered 1 to 3)",
          "11: normal list dropped: corner 2 has index 3 (normals are numbered 1 to 2)"}},
        {"indices in a file without the elements",
         "f 1 2 3\nv 0 0 0\nf 1/1 1/1 1/1\nf 1//1 1//1 1//1\n",
         "1 0 0 2 0 0",
         {"1: face skipped: corner 2 has vertex index 2 (vertices are numbered 1 to 1)",
          "3: texture-coordinate list dropped: corner 1 has index 1 (the file has no texture "
          "coordinates)",
          "4: normal list dropped: corner 1 has index 1 (the file has no normals)"}},
        {"operands missing",
         "v 1 2\nvn\nvt\nf\n" + kTriangle + "f 2 3 4\n",
         "4 1 1 1 0 0",
         {"1: v has 2 of 3 numbers; the missing ones are 0",
          "2: vn has 0 of 3 numbers; the missing ones are 0",
          "3: vt has 0 of 2 numbers; the missing ones are 0", "4: face without corners skipped"}},
        {"operands that are no numbers",
         "v one 2 3\nvn 0 zero -\nvt . u\n" + kTriangle + "f a b c\nf 2 3 4\n",
         "4 1 1 1 0 0",
         {"1: 'one' is not a number; read as 0", "2: 'zero' is not a number; read as 0",
          "2: '-' is not a number; read as 0", "3: '.' is not a number; read as 0",
          "3: 'u' is not a number; read as 0",
          "7: face skipped: corner 1 has vertex index 0 (vertices are numbered 1 to 4)"}},
        {"nan, inf and 1e39",
         "v nan inf 1e39\nvn -nan -inf -1e39\nvt NAN INFINITY\n" + kTriangle + "f 1 2 3\n",
         "4 1 1 1 0 0",
         {"1: 'nan' reads as NaN; kept as read",
          "1: 'inf' is not a finite single-precision number; stored as 0",
          "1: '1e39' is not a finite single-precision number; stored as 0",
          "2: '-nan' reads as NaN; kept as read",
          "2: '-inf' is not a finite single-precision number; stored as 0",
          "2: '-1e39' is not a finite single-precision number; stored as 0",
          "3: 'NAN' reads as NaN; kept as read",
          "3: 'INFINITY' is not a finite single-precision number; stored as 0"}},
        {"NUL bytes separate tokens",
         "v\0"
         "0 0 0\nv 1\0\0"
         "0 0\nv 0 1 0\0\nf 1\0"
         "2 3\n\0\0\0\n"s,
         "3 0 0 1 0 0",
         {}},
        {"CRLF line ends", "v 0 0 0\r\nv 1 0 0\r\nv 0 1 0\r\nf 1 2 3\r\n", "3 0 0 1 0 0", {}},
        {"a byte-order mark before the first line",
         "\xEF\xBB\xBF" + kTriangle + "f 1 2 3\n",
         "3 0 0 1 0 0",
         {}},
        {"a byte-order mark alone", "\xEF\xBB\xBF", "0 0 0 0 0 0", {}},
        {"a last line without a line end", kTriangle + "f 1 2 3", "3 0 0 1 0 0", {}},
        {"a last line cut inside a corner", kTriangle + "f 1 2 3/", "3 0 0 1 0 0", {}},
        {"mixed face forms in one file",
         kElements + "f 1 2 3\nf 1/1 2/2 3/3\nf 1/1/1 2/2/2 3/3/1\nf 1//2 2//1 3//2\n",
         "3 3 2 4 2 2",
         {}},
        {"mixed corner forms within one face",
         kElements + "f 1/1/1 2 3//2\nf 1/1 2/2/2 3/3\n",
         "3 3 2 2 1 0",
         {"9: texture-coordinate list dropped: 1 of 3 corners have an index",
          "9: normal list dropped: 2 of 3 corners have an index",
          "10: normal list dropped: 1 of 3 corners have an index"}},
    };
}

// Reads the bytes from a file as the program reads a head and walks the result; returns
// the reader for the caller's checks.
void ReadFromDisk(const TempDir& dir, const std::string& bytes, CObjReader& reader)
{
    reader.Load(dir.Write("hostile.obj", bytes).c_str());
}
} // namespace

TEST(HostileFileTest, EachCaseGivesItsDocumentedMesh)
{
    TempDir dir;
    for (const HostileCase& c : Cases())
    {
        SCOPED_TRACE(c.name);
        CObjReader reader;
        ReadFromDisk(dir, c.bytes, reader);
        CMesh* mesh = reader.Detach();
        ASSERT_NE(mesh, nullptr);
        EXPECT_EQ(reader.m_error, "");
        EXPECT_EQ(Counts(*mesh), c.counts);
        EXPECT_EQ(Problems(reader), c.problems);
        EXPECT_EQ(CheckReadMesh(reader, *mesh), "");

        CObjReader again;
        again.LoadFromMemory(c.bytes.data(), c.bytes.size());
        EXPECT_EQ(WalkAsConsumers(*mesh, *again.m_pMesh), "");
        delete mesh;
    }
}

namespace
{
// Runs the built velmora-inspect on the files and returns its output lines and status.
std::vector<std::string> Inspect(const std::vector<std::string>& files, int& status)
{
    std::string command = VELMORA_INSPECT;
    for (const std::string& f : files)
    {
        command += " '" + f + "'";
    }
    command += " 2>&1";
    std::vector<std::string> lines;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
    {
        status = -1;
        return lines;
    }
    std::string line;
    int ch;
    while ((ch = std::fgetc(pipe)) != EOF)
    {
        if (ch == '\n')
        {
            lines.push_back(line);
            line.clear();
        }
        else
        {
            line += static_cast<char>(ch);
        }
    }
    int raw = ::pclose(pipe);
    status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return lines;
}

std::string ProblemsJson(const std::vector<std::string>& problems)
{
    std::string json = "\"problems\":[";
    for (size_t i = 0; i < problems.size(); ++i)
    {
        size_t colon = problems[i].find(": ");
        json += (i ? "," : "") + std::string("{\"line\":") + problems[i].substr(0, colon) +
                ",\"message\":\"" + problems[i].substr(colon + 2) + "\"}";
    }
    return json + "]";
}
} // namespace

TEST(HostileFileTest, InspectListsWhatEachCaseSkipped)
{
    TempDir dir;
    std::vector<HostileCase> cases = Cases();
    std::vector<std::string> files;
    for (size_t i = 0; i < cases.size(); ++i)
    {
        files.push_back(dir.Write("case" + std::to_string(i) + ".obj", cases[i].bytes));
    }
    files.push_back(dir.path());
    int status = 0;
    std::vector<std::string> lines = Inspect(files, status);
    ASSERT_EQ(lines.size(), files.size());
    for (size_t i = 0; i < cases.size(); ++i)
    {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(lines[i].rfind("{\"file\":\"" + files[i] + "\"", 0), 0u) << lines[i];
        EXPECT_NE(lines[i].find(ProblemsJson(cases[i].problems)), std::string::npos) << lines[i];
        EXPECT_EQ(lines[i].find("\"error\""), std::string::npos) << lines[i];
    }
    EXPECT_NE(lines.back().find("\"error\":\"" + dir.path() + ": it is a directory\""),
              std::string::npos)
        << lines.back();
    // The directory was not read, so not every file was.
    EXPECT_EQ(status, 1);
}

TEST(HostileFileTest, CarriageReturnsAloneDoNotEndLines)
{
    // Lines end at line feeds only: a file whose lines end in bare carriage returns is
    // one line, whose keyword takes three numbers and ignores the rest; the reader says so.
    TempDir dir;
    CObjReader reader;
    ReadFromDisk(dir, "v 1 2 3\rv 4 5 6\rv 7 8 9\rf 1 2 3\r", reader);
    ASSERT_NE(reader.m_pMesh, nullptr);
    EXPECT_EQ(Counts(*reader.m_pMesh), "1 0 0 0 0 0");
    EXPECT_EQ(reader.m_pMesh->m_vertices[0].z, 3.0f);
    ASSERT_EQ(reader.m_problems.size(), 1u);
    EXPECT_EQ(reader.m_problems[0].m_nLine, 0);
    EXPECT_NE(reader.m_problems[0].m_message.Find("carriage returns without line feeds"), -1);

    // CRLF line ends are line feeds with a carriage return before them: no problem.
    CObjReader crlf;
    ReadFromDisk(dir, "v 1 2 3\r\nv 4 5 6\r\nv 7 8 9\r\nf 1 2 3\r\n", crlf);
    EXPECT_EQ(Counts(*crlf.m_pMesh), "3 0 0 1 0 0");
    EXPECT_TRUE(crlf.m_problems.empty());
}

TEST(HostileFileTest, PathsThatAreNoReadableFileGiveNoMesh)
{
    TempDir dir;
    std::string file = dir.Write("head.obj", kTriangle);
    std::string link = dir.File("to-dir.obj");
    ASSERT_EQ(::symlink(dir.path().c_str(), link.c_str()), 0);
    struct Case
    {
        std::string path;
        std::string error;
    };
    const Case cases[] = {
        {dir.path(), dir.path() + ": it is a directory"},
        {link, link + ": it is a directory"},
        {file + "/inner.obj", file + "/inner.obj: the path is not valid"},
        {"/dev/zero", "/dev/zero: it is not a regular file"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        CObjReader reader;
        reader.Load(c.path.c_str());
        EXPECT_EQ(reader.Detach(), nullptr);
        EXPECT_EQ(reader.m_error, c.error.c_str());
    }
}

TEST(HostileFileTest, FileWithoutReadPermissionGivesNoMesh)
{
    TempDir dir;
    ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
    std::string path = dir.Write("secret.obj", kTriangle + "f 1 2 3\n");
    ASSERT_EQ(::chmod(path.c_str(), 0), 0);
    std::string report = RunWithoutRoot(
        [&path]()
        {
            CObjReader reader;
            reader.Load(path.c_str());
            return std::string(reader.Detach() ? "mesh" : "no mesh") + "|" + reader.m_error.str();
        });
    if (report == kCannotDropRoot)
    {
        GTEST_SKIP() << "running as root without the right to become another user";
    }
    EXPECT_EQ(report, "no mesh|" + path + ": access is denied");
}

TEST(HostileFileTest, NamedPipeIsRefusedWithoutWaiting)
{
    TempDir dir;
    std::string fifo = dir.File("pipe.obj");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Two pipes: one nobody writes to, one with a writer that never writes. Reading
    // either would wait forever.
    for (bool withWriter : {false, true})
    {
        SCOPED_TRACE(withWriter ? "a silent writer" : "no writer");
        int writer = withWriter ? ::open(fifo.c_str(), O_RDWR | O_NONBLOCK) : -1;
        auto read = std::async(std::launch::async,
                               [&fifo]()
                               {
                                   CObjReader reader;
                                   reader.Load(fifo.c_str());
                                   return std::string(reader.Detach() ? "mesh" : "no mesh") + "|" +
                                          reader.m_error.str();
                               });
        if (read.wait_for(std::chrono::seconds(10)) != std::future_status::ready)
        {
            // Release the stuck read so that the test can end, then fail.
            int unblock = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
            if (unblock >= 0)
            {
                ::close(unblock);
            }
            if (writer >= 0)
            {
                ::close(writer);
            }
            read.wait();
            FAIL() << "reading a named pipe waited";
        }
        EXPECT_EQ(read.get(), "no mesh|" + fifo + ": it is not a regular file");
        if (writer >= 0)
        {
            ::close(writer);
        }
    }
}

namespace
{
// A real file read through CStdioFile, rewritten on disk (same inode) when the reader
// rewinds for its second pass.
class CRewrittenFileSource : public CObjSource
{
public:
    CRewrittenFileSource(std::string path, std::string second)
        : m_path(std::move(path)), m_second(std::move(second))
    {
        m_bOpen = m_file.Open(m_path.c_str(), CStdioFile::modeRead | CStdioFile::typeText);
    }
    size_t Read(char* buffer, size_t count) override
    {
        return m_file.Read(buffer, static_cast<UINT>(count));
    }
    void Rewind() override
    {
        int fd = ::open(m_path.c_str(), O_WRONLY | O_TRUNC);
        if (fd >= 0)
        {
            m_bRewritten = ::write(fd, m_second.data(), m_second.size()) ==
                           static_cast<ssize_t>(m_second.size());
            ::close(fd);
        }
        m_file.SeekToBegin();
    }

    bool m_bOpen = false;
    bool m_bRewritten = false;

private:
    std::string m_path;
    std::string m_second;
    CStdioFile m_file;
};

// Bytes that change between the passes, without a file.
class CChangingSource : public CObjSource
{
public:
    CChangingSource(std::string first, std::string second)
        : m_text{std::move(first), std::move(second)}
    {
    }
    size_t Read(char* buffer, size_t count) override
    {
        const std::string& text = m_text[m_nPass];
        size_t n = std::min(count, text.size() - m_nPos);
        text.copy(buffer, n, m_nPos);
        m_nPos += n;
        return n;
    }
    void Rewind() override
    {
        m_nPass = 1;
        m_nPos = 0;
    }

private:
    std::string m_text[2];
    int m_nPass = 0;
    size_t m_nPos = 0;
};

struct ChangeCase
{
    const char* name;
    std::string first;
    std::string second;
    const char* counts;
    std::vector<std::string> problems;
};

const char* const kGrew =
    "the file changed while it was read: lines beyond those first counted are skipped";
const char* const kShrank =
    "0: the file changed while it was read: it has fewer elements than first counted";

std::vector<ChangeCase> ChangeCases()
{
    const std::string head = kElements + "f 1/1/1 2/2/2 3/3/2\nf 3 2 1\n";
    return {
        {"truncated to nothing", head, "", "0 0 0 0 0 0", {kShrank}},
        {"truncated inside the faces",
         head,
         kElements + "f 1/1/1 2/2/2 3/",
         "3 3 2 1 0 0",
         {"9: texture-coordinate list dropped: 2 of 3 corners have an index",
          "9: normal list dropped: 2 of 3 corners have an index"}},
        {"truncated inside the vertices",
         head,
         "v 0 0 0\nv 1 0",
         "2 0 0 0 0 0",
         {"2: v has 2 of 3 numbers; the missing ones are 0", kShrank}},
        {"grown by more of everything",
         head,
         head + kElements + "f 4 5 6\n",
         "3 3 2 2 1 1",
         {std::string("11: ") + kGrew}},
        {"rewritten with other keywords",
         head,
         Repeat("vn 0 0 1\n", 20) + Repeat("f 1 2 3\n", 5),
         "0 0 2 0 0 0",
         {std::string("3: ") + kGrew, "0: 2 faces and 0 index lists referring to elements "
                                      "that were not read were dropped"}},
    };
}
} // namespace

TEST(HostileFileTest, FileThatChangesBetweenThePasses)
{
    TempDir dir;
    for (const ChangeCase& c : ChangeCases())
    {
        SCOPED_TRACE(c.name);
        std::string path = dir.Write("changing.obj", c.first);
        CRewrittenFileSource file(path, c.second);
        ASSERT_TRUE(file.m_bOpen);
        CObjReader fromFile;
        fromFile.LoadFromSource(file);
        EXPECT_TRUE(file.m_bRewritten);
        ASSERT_NE(fromFile.m_pMesh, nullptr);
        EXPECT_EQ(fromFile.m_error, "");
        EXPECT_EQ(Counts(*fromFile.m_pMesh), c.counts);
        EXPECT_EQ(Problems(fromFile), c.problems);

        CChangingSource memory(c.first, c.second);
        CObjReader fromMemory;
        fromMemory.LoadFromSource(memory);
        EXPECT_EQ(Counts(*fromMemory.m_pMesh), c.counts);
        EXPECT_EQ(Problems(fromMemory), c.problems);

        // Whatever remains must hold together for every consumer.
        CMesh& mesh = *fromFile.m_pMesh;
        for (int f = 0; f < mesh.m_nFaces; ++f)
        {
            for (int i = 0; i < mesh.m_faceSizes[f]; ++i)
            {
                EXPECT_LT(mesh.m_faceVertices[f][i], mesh.m_nVertices);
                EXPECT_TRUE(!mesh.m_faceTexCoords[f] ||
                            mesh.m_faceTexCoords[f][i] < mesh.m_nTexCoords);
                EXPECT_TRUE(!mesh.m_faceNormals[f] || mesh.m_faceNormals[f][i] < mesh.m_nNormals);
            }
        }
        EXPECT_EQ(WalkAsConsumers(mesh, *fromMemory.m_pMesh), "");
    }
}

namespace
{
// nBytes of 'x' without a line feed, then one vertex.
class CEndlessLineSource : public CObjSource
{
public:
    explicit CEndlessLineSource(size_t nBytes) : m_nBytes(nBytes) {}
    size_t Read(char* buffer, size_t count) override
    {
        static const char kTail[] = "\nv 1 2 3\n";
        size_t n = 0;
        while (n < count && m_nPos < m_nBytes + sizeof kTail - 1)
        {
            if (m_nPos < m_nBytes)
            {
                size_t run = std::min(count - n, m_nBytes - m_nPos);
                std::memset(buffer + n, 'x', run);
                n += run;
                m_nPos += run;
            }
            else
            {
                buffer[n++] = kTail[m_nPos++ - m_nBytes];
            }
        }
        return n;
    }
    void Rewind() override { m_nPos = 0; }

private:
    size_t m_nBytes;
    size_t m_nPos = 0;
};
} // namespace

// A line was read whole however long it was, so a file of gigabytes without a line feed
// (a disk image or a sparse file named by mistake, possibly as the stored head) grew the
// line buffer until memory ran out. Lines beyond 64 MiB are now skipped with a problem.
TEST(HostileFileTest, ALineOfAGigabyteDoesNotGrowTheBufferWithoutBound)
{
    CEndlessLineSource source(size_t(1) << 30);
    CObjReader reader;
    reader.LoadFromSource(source);
    ASSERT_NE(reader.m_pMesh, nullptr);
    EXPECT_EQ(reader.m_error, "");
    EXPECT_EQ(reader.m_pMesh->m_nVertices, 1);
    EXPECT_EQ(reader.m_pMesh->m_vertices[0].z, 3.0f);
    ASSERT_EQ(reader.m_problems.size(), 1u);
    EXPECT_EQ(reader.m_problems[0].m_nLine, 1);
    EXPECT_EQ(reader.m_problems[0].m_message, "line longer than 64 MiB skipped");
}
