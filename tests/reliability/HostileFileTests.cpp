// The reader's case table (tests/geometry/ReaderCases.h) read the way the program reads
// a head: written to disk, Load, Detach, then walked as every consumer walks a mesh, and
// run through velmora-inspect; paths that are no readable file; files that change
// between the passes or never end a line. The sanitizer run proves that no case reads
// outside an array.
#include "AsOtherUser.h"
#include "CMesh.h"
#include "CObjReader.h"
#include "ConsumerWalk.h"
#include "MeshDump.h"
#include "ReaderCases.h"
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

namespace
{
// Element and list counts of a mesh: vertices, texture coordinates, normals, faces,
// texture-coordinate lists, normal lists.
std::string Counts(const CMesh& mesh)
{
    return std::to_string(mesh.m_nVertices) + " " + std::to_string(mesh.m_nTexCoords) + " " +
           std::to_string(mesh.m_nNormals) + " " + std::to_string(mesh.m_nFaces) + " " +
           std::to_string(mesh.m_nFaceTexCoords) + " " + std::to_string(mesh.m_nFaceNormals);
}
} // namespace

TEST(HostileFileTest, EachCaseGivesItsMeshFromDiskAndHoldsForEveryConsumer)
{
    // The reader's table read as the program reads a head: written to disk, Load, Detach,
    // then walked as every consumer walks a mesh.
    TempDir dir;
    for (const ReaderCase& c : ReaderCases())
    {
        SCOPED_TRACE(c.name);
        CObjReader reader;
        reader.Load(dir.Write("case.obj", c.obj).c_str());
        CMesh* mesh = reader.Detach();
        ASSERT_NE(mesh, nullptr);
        EXPECT_EQ(reader.m_error, "");
        EXPECT_EQ(DumpMesh(*mesh), c.mesh);
        EXPECT_EQ(Problems(reader), c.problems);
        EXPECT_EQ(CheckReadMesh(reader, *mesh), "");

        CObjReader again;
        again.LoadFromMemory(c.obj.data(), c.obj.size());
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
        json += i ? ",{\"line\":" : "{\"line\":";
        json += problems[i].substr(0, colon) + ",\"message\":\"" + problems[i].substr(colon + 2) +
                "\"}";
    }
    return json + "]";
}
} // namespace

TEST(HostileFileTest, InspectListsWhatEachCaseSkipped)
{
    TempDir dir;
    std::vector<ReaderCase> cases = ReaderCases();
    std::vector<std::string> files;
    for (size_t i = 0; i < cases.size(); ++i)
    {
        files.push_back(dir.Write("case" + std::to_string(i) + ".obj", cases[i].obj));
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
    reader.Load(dir.Write("cr.obj", "v 1 2 3\rv 4 5 6\rv 7 8 9\rf 1 2 3\r").c_str());
    ASSERT_NE(reader.m_pMesh, nullptr);
    EXPECT_EQ(Counts(*reader.m_pMesh), "1 0 0 0 0 0");
    EXPECT_EQ(reader.m_pMesh->m_vertices[0].z, 3.0f);
    ASSERT_EQ(reader.m_problems.size(), 1u);
    EXPECT_EQ(reader.m_problems[0].m_nLine, 0);
    EXPECT_NE(reader.m_problems[0].m_message.Find("carriage returns without line feeds"), -1);

    // CRLF line ends are line feeds with a carriage return before them: no problem.
    CObjReader crlf;
    crlf.Load(dir.Write("crlf.obj", "v 1 2 3\r\nv 4 5 6\r\nv 7 8 9\r\nf 1 2 3\r\n").c_str());
    EXPECT_EQ(Counts(*crlf.m_pMesh), "3 0 0 1 0 0");
    EXPECT_TRUE(crlf.m_problems.empty());
}

TEST(HostileFileTest, PathsThatAreNoReadableFileGiveNoMesh)
{
    TempDir dir;
    std::string file = dir.Write("head.obj", kTriangle);
    std::string link = dir.File("to-dir.obj");
    ASSERT_EQ(::symlink(dir.path().c_str(), link.c_str()), 0);
    // Two pipes: one nobody writes to, one with a writer that never writes. Reading
    // either would wait forever.
    std::string pipe = dir.File("pipe.obj");
    std::string written = dir.File("written.obj");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo(written.c_str(), 0600), 0);
    int writer = ::open(written.c_str(), O_RDWR | O_NONBLOCK);
    ASSERT_GE(writer, 0);
    struct Case
    {
        std::string path;
        std::string error;
    };
    const Case cases[] = {
        {dir.File("missing.obj"), dir.File("missing.obj") + ": the file does not exist"},
        {"", ": the file does not exist"},
        {dir.path(), dir.path() + ": it is a directory"},
        {link, link + ": it is a directory"},
        {file + "/inner.obj", file + "/inner.obj: a part of the path is not a folder"},
        {pipe, pipe + ": it is not a regular file"},
        {written, written + ": it is not a regular file"},
        {"/dev/null", "/dev/null: it is not a regular file"},
        {"/dev/zero", "/dev/zero: it is not a regular file"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        auto read = std::async(std::launch::async,
                               [&c]()
                               {
                                   CObjReader reader;
                                   int result = reader.Load(c.path.c_str());
                                   return std::to_string(result) + "|" +
                                          (reader.Detach() ? "mesh" : "no mesh") + "|" +
                                          reader.m_error.str();
                               });
        if (read.wait_for(std::chrono::seconds(10)) != std::future_status::ready)
        {
            // Release the stuck read so that the test can end, then fail.
            for (const std::string& fifo : {pipe, written})
            {
                int unblock = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
                if (unblock >= 0)
                {
                    ::close(unblock);
                }
            }
            ::close(writer);
            read.wait();
            FAIL() << "reading the path waited";
        }
        EXPECT_EQ(read.get(), "0|no mesh|" + c.error);
    }
    ::close(writer);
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
    const std::string kElements = kTriangle + "vt 0 0\nvt 1 0\nvt 0 1\nvn 0 0 1\nvn 0 1 0\n";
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

// Every way a save or an open can fail names the system's own reason: a name in /proc
// is not "a file that does not exist", it is a folder that takes no new files.
TEST(HostileFileTest, EachFileErrorNamesItsRealReason)
{
    TempDir dir;
    ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
    const std::string plain = dir.Write("plain.doc", "x");
    const std::string locked = dir.path() + "/locked";
    ASSERT_EQ(::mkdir(locked.c_str(), 0555), 0);
    constexpr UINT kSave = CStdioFile::modeCreate | CStdioFile::modeWrite | CStdioFile::typeBinary;
    constexpr UINT kOpen = CStdioFile::modeRead | CStdioFile::typeBinary;
    struct Case
    {
        std::string path;
        UINT flags;
        const char* reason;
    } cases[] = {
        {dir.File("missing.doc"), kOpen, "the file does not exist"},
        {dir.File("no-folder/a.doc"), kSave, "the folder does not exist"},
        {dir.File("no-folder/a.doc"), kOpen, "the file does not exist"},
        {"/proc/velmora-test.doc", kSave, "no file can be created in this folder"},
        {dir.path(), kSave, "it is a directory"},
        {dir.path(), kOpen, "it is a directory"},
        {plain + "/a.doc", kSave, "a part of the path is not a folder"},
        {dir.File(std::string(300, 'n')), kSave, "the name is too long"},
    };
    for (const Case& c : cases)
    {
        CStdioFile file;
        CFileException error;
        EXPECT_FALSE(file.Open(c.path.c_str(), c.flags, &error)) << c.path;
        EXPECT_EQ(std::string(error.GetErrorMessage().GetString()), c.path + ": " + c.reason);
    }

    // Permissions hold only for a user other than root.
    std::string report = RunWithoutRoot(
        [&locked]()
        {
            CStdioFile file;
            CFileException error;
            file.Open((locked + "/a.doc").c_str(), kSave, &error);
            return std::string(error.GetErrorMessage().GetString());
        });
    if (report != kCannotDropRoot)
    {
        EXPECT_EQ(report, locked + "/a.doc: access is denied");
    }

    // Errors no test folder can provoke cheaply, as the system reports them.
    const std::pair<int, const char*> numbers[] = {
        {EROFS, "the file system is read-only"},
        {ENOSPC, "the disk is full"},
        {EDQUOT, "the disk quota is used up"},
        {EMFILE, "too many files are open"},
        {ETXTBSY, "Text file busy"},
    };
    for (const auto& [number, reason] : numbers)
    {
        CFileException error(CFileException::CauseFromErrno(number), number, "/m/a.doc");
        EXPECT_EQ(std::string(error.GetErrorMessage().GetString()),
                  std::string("/m/a.doc: ") + reason);
    }
}
