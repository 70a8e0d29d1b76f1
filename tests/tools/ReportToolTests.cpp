// velmora-inspect as a user runs it: the built executable on small fixtures; and its
// JSON writer on its own.
#include "CMesh.h"
#include "CObjReader.h"
#include "CClusterFile.h"
#include "Json.h"
#include "SampleTargets.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <random>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace
{
// A status of -1 means there was no exit code: the pipe could not be made, or the program was
// ended by a signal.
struct CRun
{
    int status = -1;
    std::string out;
    std::string err;
};

// Reads until every write end of the pipe is closed, then closes fd, which the caller must not use
// again.
std::string Drain(int fd)
{
    std::string text;
    char buffer[4096];
    ssize_t n;
    while ((n = read(fd, buffer, sizeof buffer)) > 0)
    {
        text.append(buffer, static_cast<size_t>(n));
    }
    close(fd);
    return text;
}

// Forks and executes the built program with args. Its standard output comes through a pipe and its
// standard error goes to a file, so the parent has just one stream to drain and cannot block on
// one while the child waits on the other.
CRun Inspect(const std::vector<std::string>& args)
{
    TempDir dir;
    std::string errPath = dir.File("stderr");
    int out[2];
    if (pipe(out) != 0)
    {
        return {};
    }
    pid_t pid = fork();
    if (pid == 0)
    {
        dup2(out[1], 1);
        int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(err, 2);
        close(out[0]);
        // execv wants pointers to non-const characters but does not change them. The first entry
        // is the program's own path, and the list must end with a null pointer.
        std::vector<char*> argv{const_cast<char*>(VELMORA_INSPECT)};
        for (const std::string& a : args)
        {
            argv.push_back(const_cast<char*>(a.c_str()));
        }
        argv.push_back(nullptr);
        execv(VELMORA_INSPECT, argv.data());
        // Reached only when execv fails. 127 differs from the 0, 1 and 2 the tests expect, and
        // _exit keeps the child from running the test program's exit handlers.
        _exit(127);
    }
    // While the parent held its own write end open, Drain would never see the end of the output.
    close(out[1]);
    CRun run;
    // Drained before waitpid: a child with more output than the pipe holds would otherwise block
    // for good, and the parent with it.
    run.out = Drain(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    // Has to be read before dir goes out of scope and takes the file with it.
    run.err = ReadWholeFile(errPath);
    return run;
}

const char kTriangle[] = "v 1 2 3\nv 4 5 6\nv 7 8 9\nvn 0 0 1\nf 1//1 2//1 3//1\n";
const char kUsage[] =
    "usage: velmora-inspect [--head HEAD] FILE... | --clusters FILE --head HEAD | --version";
} // namespace

TEST(InspectTest, DescribesAMeshOnOneLine)
{
    TempDir dir;
    std::string path =
        dir.Write("head.obj", std::string(kTriangle) + "vt 0.5 0.5\nf 1/1 2/1 3/1 1/1\nv 1\n");
    CRun run = Inspect({path});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "{\"file\":\"" + path +
                           "\",\"vertices\":4,\"normals\":1,\"texCoords\":1,\"faces\":2,"
                           "\"faceTexCoordLists\":1,\"faceNormalLists\":1,"
                           "\"corners\":{\"3\":1,\"4\":1},\"bboxMin\":[1,0,0],"
                           "\"bboxMax\":[7,8,9],\"problems\":[{\"line\":8,\"message\":"
                           "\"v has 1 of 3 numbers; the missing ones are 0\"}]}\n");
    EXPECT_EQ(run.err, "");
}

// One file that cannot be read makes the exit status 1, yet every argument still gets its line, in
// the order given. The box is null for a mesh without faces, even though it has a vertex.
TEST(InspectTest, MeshWithoutFacesAndFilesThatCannotBeRead)
{
    TempDir dir;
    std::string points = dir.Write("points.obj", "v 1 2 3\n");
    std::string missing = dir.File("missing.obj");
    CRun run = Inspect({points, missing, dir.path()});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "{\"file\":\"" + points +
                           "\",\"vertices\":1,\"normals\":0,\"texCoords\":0,\"faces\":0,"
                           "\"faceTexCoordLists\":0,\"faceNormalLists\":0,\"corners\":{},"
                           "\"bboxMin\":null,\"bboxMax\":null,\"problems\":[]}\n"
                           "{\"file\":\"" +
                           missing + "\",\"error\":\"" + missing +
                           ": the file does not exist\"}\n"
                           "{\"file\":\"" +
                           dir.path() + "\",\"error\":\"" + dir.path() +
                           ": it is a directory\"}\n");
}

TEST(InspectTest, EscapesPathsAsJson)
{
    TempDir dir;
    // Holds a quote, a backslash, a control byte, a tab, a byte that is not valid UTF-8 and a
    // valid two-byte character. The file is never created; the error line that results still has
    // to name it.
    std::string name = std::string("a\"b\\c\x01\td\xff\xc3\xa9.obj");
    std::string path = dir.File(name);
    CRun run = Inspect({path});
    EXPECT_EQ(run.status, 1);
    // The invalid byte \xff turns into U+FFFD, written as EF BF BD, while the valid pair C3 A9
    // passes through unchanged.
    std::string escaped = dir.path() + "/a\\\"b\\\\c\\u0001\\td\xEF\xBF\xBD\xc3\xa9.obj";
    EXPECT_EQ(run.out.substr(0, run.out.find(",\"error\"")), "{\"file\":\"" + escaped + "\"");
}

TEST(InspectTest, ChecksBlendShapesAgainstAHead)
{
    TempDir dir;
    std::string head = dir.Write("head.obj", kTriangle);
    // The third vertex is 1 higher; centred on its taller box, every vertex of the shape
    // lies 0.5 from the centred head's.
    std::string smile =
        dir.Write("smile.obj", "v 1 2 3\nv 4 5 6\nv 7 9 9\nvn 0 0 1\nf 1//1 2//1 3//1\n");
    std::string fewer = dir.Write("fewer.obj", "v 1 2 3\nv 4 5 6\nf 1 2 1\n");
    // In numbers: the head's heights 2, 5, 8 are centred on 5 and the shape's 2, 5, 9 on 5.5. The
    // offsets -3, 0, 3 become -3.5, -0.5, 3.5, each 0.5 away.
    CRun run = Inspect({"--head", head, smile});
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.out.find("\"compatible\":true,\"maxDelta\":0.5,\"sameFaces\":true,"
                           "\"permutedVertices\":false}\n"),
              std::string::npos)
        << run.out;

    // The same option written with "=". The second shape has two vertices instead of three, and
    // its only face ends in vertex 1 where the head's ends in 3, so the first difference is face
    // 1. That single misfit sets the status although smile.obj fits.
    run = Inspect({"--head=" + head, smile, fewer});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.out.find("\"compatible\":false,\"maxDelta\":null,\"sameFaces\":false,"
                           "\"firstFaceDifference\":1,\"permutedVertices\":false}\n"),
              std::string::npos)
        << run.out;

    // With an unreadable head the first line carries the head's error and the shape is still
    // reported after it. Its sameFaces is null, not false: nothing could be compared.
    run = Inspect({"--head", dir.File("nohead.obj"), smile});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out.substr(0, run.out.find('\n')),
              "{\"head\":\"" + dir.File("nohead.obj") + "\",\"error\":\"" + dir.File("nohead.obj") +
                  ": the file does not exist\"}");
    EXPECT_NE(run.out.find("\"compatible\":false,\"maxDelta\":null,\"sameFaces\":null,"
                           "\"permutedVertices\":null}\n"),
              std::string::npos)
        << run.out;
}

// Every target is expected to be "compatible", so what tells them apart is the topology at the end
// of each line. The run over all of them exits with 1 because the table includes targets that do
// not match the head.
TEST(InspectTest, ComparesTheFacesOfSampleTargetsWithTheHead)
{
    TempDir dir;
    const std::string head = SampleAssetPath("head.obj");
    std::vector<std::string> args{"--head", head};
    const std::vector<CSampleTarget> targets = SampleTargets();
    for (size_t i = 0; i < targets.size(); ++i)
    {
        args.push_back(dir.Write("target" + std::to_string(i) + ".obj", targets[i].m_text));
    }
    CRun all = Inspect(args);
    EXPECT_EQ(all.status, 1);
    std::vector<std::string> lines;
    // Splits the output at its newlines. A last piece without a newline would not be counted, and
    // the size check below would then fail.
    for (size_t at = 0, end; (end = all.out.find('\n', at)) != std::string::npos; at = end + 1)
    {
        lines.push_back(all.out.substr(at, end - at));
    }
    ASSERT_EQ(lines.size(), targets.size()) << all.out;
    for (size_t i = 0; i < targets.size(); ++i)
    {
        const CSampleTarget& t = targets[i];
        SCOPED_TRACE(t.m_name);
        const std::string& line = lines[i];
        std::string topology = std::string("\"sameFaces\":") + (t.m_bSameFaces ? "true" : "false");
        if (!t.m_bSameFaces)
        {
            // The table counts faces from 0 and the program prints them from 1, so a difference at
            // face 0 is printed as 1.
            topology += ",\"firstFaceDifference\":" + std::to_string(t.m_nFirstDifference + 1);
        }
        topology += std::string(",\"permutedVertices\":") +
                    (t.m_bPermutedVertices ? "true" : "false") + "}";
        EXPECT_NE(line.find("\"compatible\":true,\"maxDelta\":"), std::string::npos) << line;
        // Compares the end of the line. The min keeps the unsigned subtraction from wrapping when
        // the line is shorter than the expected text.
        EXPECT_EQ(line.substr(line.size() - std::min(line.size(), topology.size())), topology);
        // Alone, a target fits the head (exit 0) only with the head's faces in order.
        CRun one = Inspect({"--head", head, args[2 + i]});
        // The first two entries of args are "--head" and its path, so target i stands at 2 + i.
        // Equal faces are not enough for status 0: permuted vertices also give 1.
        EXPECT_EQ(one.status, t.m_bSameFaces && !t.m_bPermutedVertices ? 0 : 1);
    }
}

TEST(InspectTest, ChecksAClusterFileAgainstAHead)
{
    TempDir dir;
    std::string head = dir.Write("head.obj", "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nv 2 0 0\n"
                                             "f 1 2 3 4\nf 2 5 3\n");
    // Same counts, the quad's corners joined otherwise.
    std::string other = dir.Write("other.obj", "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nv 2 0 0\n"
                                               "f 1 2 4 3\nf 2 5 3\n");
    // Detach hands the mesh over to the caller, and the unique_ptr deletes it. The result of Load
    // is not looked at here; the assertion on both pointers below catches a missing mesh.
    auto read = [](const std::string& path)
    {
        CObjReader reader;
        reader.Load(path.c_str());
        return std::unique_ptr<CMesh>(reader.Detach());
    };
    std::unique_ptr<CMesh> mesh = read(head);
    std::unique_ptr<CMesh> otherMesh = read(other);
    ASSERT_TRUE(mesh && otherMesh);
    std::vector<CClusterFileEntry> clusters(2);
    clusters[0].m_name = "Brow";
    // Face 0 is listed twice on purpose. The listing counts entries, so it says 3 faces, but each
    // vertex once: four from the quad and one more from the triangle make 5.
    clusters[0].m_faces = {0, 1, 0};
    clusters[1].m_name = "Empty";
    CClusterFile file;
    std::string bytes;
    ASSERT_TRUE(file.Write(mesh.get(), head.c_str(), clusters, bytes));
    std::string path = dir.Write("clusters.json", bytes);

    const std::string listed = ",\"clusters\":[{\"faces\":3,\"name\":\"Brow\",\"vertices\":5},"
                               "{\"faces\":0,\"name\":\"Empty\",\"vertices\":0}]}\n";
    CRun run = Inspect({"--clusters", path, "--head", head});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out,
              "{\"file\":\"" + path + "\",\"head\":\"" + head + "\",\"compatible\":true" + listed);

    // Both heads have 5 vertices and 2 faces, so counts alone would not tell them apart; the
    // fingerprint does, because the quad joins its corners in another order. The clusters are
    // listed all the same, since the cluster file itself could be read.
    run = Inspect({"--head=" + other, "--clusters=" + path});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out,
              "{\"file\":\"" + path + "\",\"head\":\"" + other +
                  "\",\"compatible\":false,\"reason\":\"its head's topology fingerprint is " +
                  FormatFingerprint(TopologyFingerprint(*mesh)).str() + "; this head's is " +
                  FormatFingerprint(TopologyFingerprint(*otherMesh)).str() +
                  " (the same counts, but the faces join other vertices)\"" + listed);

    // An OBJ file given as the cluster file. Nothing could be parsed, so the line ends after the
    // reason and has no cluster list. The column is one more than the offset, as columns count
    // from 1.
    run = Inspect({"--clusters", head, "--head", head});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "{\"file\":\"" + head + "\",\"head\":\"" + head +
                           "\",\"compatible\":false,\"reason\":\"it is not JSON: illegal value at "
                           "offset 1 (line 1, column 2)\"}\n");

    // Here it is the head that is missing. The cluster file does not depend on it to be read, so
    // its clusters still appear.
    run = Inspect({"--clusters", path, "--head", dir.File("none.obj")});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "{\"file\":\"" + path + "\",\"head\":\"" + dir.File("none.obj") +
                           "\",\"compatible\":false,\"reason\":\"the head cannot be read: " +
                           dir.File("none.obj") + ": the file does not exist\"" + listed);
}

TEST(InspectTest, UsageErrorsAndHelp)
{
    struct Case
    {
        std::vector<std::string> args;
        std::string err;
    };
    // Wrong usage has a status of its own, 2, and leaves standard output empty, so that a script
    // reading JSON from there gets nothing to misread. The message and the usage text share one
    // line on standard error.
    const Case cases[] = {
        {{}, "velmora-inspect: no file to inspect"},
        {{"--head"}, "velmora-inspect: --head needs a file"},
        {{"--frobnicate", "a.obj"}, "velmora-inspect: unknown option --frobnicate"},
        {{"--head", "h.obj"}, "velmora-inspect: no file to inspect"},
        {{"--clusters"}, "velmora-inspect: --clusters needs a file"},
        {{"--clusters", "c.json"}, "velmora-inspect: --clusters needs --head HEAD"},
        {{"--clusters", "c.json", "--head", "h.obj", "a.obj"},
         "velmora-inspect: --clusters checks one cluster file and takes no other FILE"},
    };
    for (const Case& c : cases)
    {
        CRun run = Inspect(c.args);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, c.err + " (" + kUsage + ")\n");
    }
    CRun help = Inspect({"--help"});
    EXPECT_EQ(help.status, 0);
    // rfind with position 0 can match only at the start, so this asks whether the output begins
    // with the usage line; more help may follow it.
    EXPECT_EQ(help.out.rfind(std::string(kUsage) + "\n", 0), 0u);
    EXPECT_EQ(help.err, "");
    // What manual-page tools read: one line, the program and the project's version.
    CRun version = Inspect({"--version"});
    EXPECT_EQ(version.status, 0);
    // The literals are joined at compile time, so VELMORA_PROJECT_VERSION must be defined as a
    // quoted string.
    EXPECT_EQ(version.out, "velmora-inspect " VELMORA_PROJECT_VERSION "\n");
    EXPECT_EQ(version.err, "");

    // After "--", a name that starts with a dash is a file.
    CRun dashed = Inspect({"--", "--help"});
    // No such file exists, so the error and the status 1 show that the name was taken as a file;
    // read as the option it would have given 0.
    EXPECT_EQ(dashed.status, 1);
    EXPECT_NE(dashed.out.find("\"file\":\"--help\",\"error\""), std::string::npos);
}

TEST(InspectJsonTest, MembersKeepTheirOrderAndNumbersReadBackExactly)
{
    CJsonValue corners = CJsonValue::Object();
    // Added as "3" and then "10". Sorted as text, "10" would come first, so the expected output
    // shows that members stay in the order they were added.
    corners.AddMember("3", JsonCount(2)).AddMember("10", JsonCount(1));
    CJsonValue line = CJsonValue::Object();
    line.AddMember("file", JsonText("a\"\n\xff.obj"))
        .AddMember("corners", corners)
        .AddMember("empty", CJsonValue::Object());
    EXPECT_EQ(
        JsonWrite(line, jsonOneLine),
        "{\"file\":\"a\\\"\\n\xEF\xBF\xBD.obj\",\"corners\":{\"3\":2,\"10\":1},\"empty\":{}}");

    struct Case
    {
        float value;
        const char* json;
    };
    // A float is written with as few digits as identify it: 0.1f is "0.1", not the longer digits
    // of its value as a double. The largest float and the smallest positive one mark the ends of
    // the range. JSON has no infinity or NaN, so these become null.
    const Case cases[] = {
        {0.1f, "0.1"},
        {1.0f, "1"},
        {-2.5f, "-2.5"},
        {3.4028235e38f, "3.4028235e+38"},
        {1e-45f, "1e-45"},
        {std::numeric_limits<float>::infinity(), "null"},
        {-std::numeric_limits<float>::infinity(), "null"},
        {std::numeric_limits<float>::quiet_NaN(), "null"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(JsonWrite(CJsonValue::Object().AddMember("n", JsonFloat(c.value)), jsonOneLine),
                  std::string("{\"n\":") + c.json + "}");
    }
    // Every float comes back as itself when the text is read as a float.
    std::mt19937 random(7);
    // The fixed seed gives the same bit patterns on every run, so a failure can be repeated.
    // Random bits, unlike random values, reach every exponent, very small numbers included.
    for (int i = 0; i < 10000; ++i)
    {
        uint32_t bits = random();
        float value;
        std::memcpy(&value, &bits, sizeof value);
        // Infinities and NaNs are written as null and cannot come back as numbers.
        if (!std::isfinite(value))
        {
            continue;
        }
        const std::string text = JsonWrite(JsonFloat(value), jsonOneLine);
        float back = std::strtof(text.c_str(), nullptr);
        // Compares bits, so a neighbouring float does not pass. Zero is the one exception: -0 may
        // come back as 0, which has other bits but compares equal.
        ASSERT_EQ(std::memcmp(&back, &value, sizeof value) == 0 || (value == 0.0f && back == 0.0f),
                  true)
            << text;
    }
}
