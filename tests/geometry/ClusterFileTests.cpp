// The cluster file: its fingerprint, what Write makes of clusters, the round trip, and
// every file that Parse, Load or Fits refuses, with the reason given.
#include "CMesh.h"
#include "CClusterFile.h"
#include "MemoryLimit.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace
{
// A triangle and a quad over five vertices, or a head given by its faces' 1-based lists.
std::unique_ptr<CMesh> Mesh(const std::vector<std::vector<int>>& faces, int nVertices = 5)
{
    // Room is asked for with the final face and vertex counts, then vertices go in, then the faces
    // that refer to them. An empty list gives a head with vertices but no faces. All vertices lie
    // on the x axis, which is enough here because only the topology matters.
    auto mesh = std::make_unique<CMesh>();
    mesh->Allocate(static_cast<int>(faces.size()), nVertices, 0, 0);
    for (int v = 0; v < nVertices; ++v)
    {
        mesh->AddVertex(static_cast<float>(v), 0.0f, 0.0f);
    }
    for (const std::vector<int>& face : faces)
    {
        mesh->AddFace(static_cast<int>(face.size()), face.data());
    }
    return mesh;
}

// Counted from 0, the triangle is 0, 1, 2 and the quad 1, 3, 4, 2. They share the vertices 1 and
// 2, so both faces together touch five distinct vertices and the quad alone touches four; the
// expected vertex lists rest on this.
std::unique_ptr<CMesh> TriangleAndQuad()
{
    return Mesh({{1, 2, 3}, {2, 4, 5, 3}});
}

// FNV-1a 64 written out byte by byte, as a reader of the README would.
std::uint64_t Fnv(const std::vector<std::int32_t>& values)
{
    // The published FNV-1a 64-bit start value. It is also the hash of no input at all, so even a
    // head without faces must feed in its count of 0.
    std::uint64_t hash = 0xcbf29ce484222325ull;
    for (std::int32_t value : values)
    {
        // Made unsigned first, so that the shifts below bring in zeros and not copies of a sign
        // bit.
        const auto u = static_cast<std::uint32_t>(value);
        // Low byte first, whatever the machine's own byte order: 2 goes in as 02 00 00 00.
        const unsigned char bytes[4] = {
            static_cast<unsigned char>(u), static_cast<unsigned char>(u >> 8),
            static_cast<unsigned char>(u >> 16), static_cast<unsigned char>(u >> 24)};
        for (unsigned char b : bytes)
        {
            // The xor comes before the multiplication; the other order is FNV-1, which gives other
            // values. The product wraps modulo 2^64, which is well defined for an unsigned type.
            hash ^= b;
            hash *= 0x100000001b3ull;
        }
    }
    return hash;
}

// The clusters argument is pasted as raw JSON between the brackets of the list, so a caller can
// pass a broken entry, several entries split by commas, or nothing for an empty list. Counts and
// fingerprint come from the given head, so the file is at odds with the tested head only when it
// is built from another one.
std::string FileFor(const CMesh& head, const std::string& clusters)
{
    char counts[128];
    // The fixed text takes 23 characters and two ints at most 11 each, so 128 bytes hold it with
    // room to spare.
    std::snprintf(counts, sizeof counts, "\"vertices\": %d, \"faces\": %d", head.m_nVertices,
                  head.m_nFaces);
    return "{\"format\": \"velmora-clusters\", \"version\": 1, \"head\": {\"path\": \"h.obj\", " +
           std::string(counts) + ", \"fingerprint\": \"" +
           FormatFingerprint(TopologyFingerprint(head)).str() + "\"}, \"clusters\": [" + clusters +
           "]}";
}
} // namespace

TEST(ClusterFileTest, FingerprintHashesFaceCountCornerCountsAndIndices)
{
    auto mesh = TriangleAndQuad();
    // Read the list as 2 faces, then 3 corners 0 1 2, then 4 corners 1 3 4 2. The indices count
    // from 0 although the faces were given from 1, and the number of vertices does not go in.
    EXPECT_EQ(TopologyFingerprint(*mesh), Fnv({2, 3, 0, 1, 2, 4, 1, 3, 4, 2}));
    // The five vertices of this faceless head leave no trace in the hash.
    EXPECT_EQ(TopologyFingerprint(*Mesh({})), Fnv({0}));
    // Leading zeros are kept so that the text always has 16 digits, the length the reader insists
    // on.
    EXPECT_EQ(FormatFingerprint(0x00ab0000000000cdull), "00ab0000000000cd");
    // The same index sequence cut into faces otherwise is another topology.
    EXPECT_NE(TopologyFingerprint(*Mesh({{1, 2, 3, 2}, {4, 5, 3}})),
              TopologyFingerprint(*Mesh({{1, 2, 3}, {2, 4, 5, 3}})));
    // Positions do not count.
    auto moved = TriangleAndQuad();
    moved->m_vertices[0].y = 7.0f;
    EXPECT_EQ(TopologyFingerprint(*moved), TopologyFingerprint(*mesh));
}

TEST(ClusterFileTest, WriteListsFacesInOrderAndTheirVerticesSortedOnce)
{
    auto head = TriangleAndQuad();
    std::vector<CClusterFileEntry> clusters(3);
    clusters[0].m_name = "Brow \"left\"";
    // Three different channel values make a swap visible: with red and blue exchanged the text
    // would be #f0ab12. The capitals of 0xAB come out in lower case.
    clusters[0].m_color = RGB(0x12, 0xAB, 0xF0);
    // Out of order and with a duplicate on purpose. The face list must come out as given, 1, 0, 1,
    // while the vertices of those faces (1 3 4 2, 0 1 2, 1 3 4 2) merge into 0 to 4.
    clusters[0].m_faces = {1, 0, 1};
    clusters[1].m_name = "";
    // This cluster gets no faces, which is allowed: both of its lists are written with nothing
    // between their brackets, and its name is an empty string.
    clusters[1].m_color = RGB(0, 0, 0);
    clusters[2].m_name = "Lid";
    clusters[2].m_color = RGB(255, 255, 255);
    clusters[2].m_faces = {1};
    CClusterFile file;
    std::string bytes;
    ASSERT_TRUE(file.Write(head.get(), "/heads/h.obj", clusters, bytes)) << file.m_error;
    // The keys stand in alphabetical order at each level, and the whole text is compared, so any
    // change of indent, order or escaping shows up. Only the fingerprint is computed, by the
    // function that the first test checks against Fnv.
    const std::string expected = "{\n"
                                 "    \"clusters\": [\n"
                                 "        {\n"
                                 "            \"color\": \"#12abf0\",\n"
                                 "            \"faces\": [\n"
                                 "                1,\n"
                                 "                0,\n"
                                 "                1\n"
                                 "            ],\n"
                                 "            \"name\": \"Brow \\\"left\\\"\",\n"
                                 "            \"vertices\": [\n"
                                 "                0,\n"
                                 "                1,\n"
                                 "                2,\n"
                                 "                3,\n"
                                 "                4\n"
                                 "            ]\n"
                                 "        },\n"
                                 "        {\n"
                                 "            \"color\": \"#000000\",\n"
                                 "            \"faces\": [\n"
                                 "            ],\n"
                                 "            \"name\": \"\",\n"
                                 "            \"vertices\": [\n"
                                 "            ]\n"
                                 "        },\n"
                                 "        {\n"
                                 "            \"color\": \"#ffffff\",\n"
                                 "            \"faces\": [\n"
                                 "                1\n"
                                 "            ],\n"
                                 "            \"name\": \"Lid\",\n"
                                 "            \"vertices\": [\n"
                                 "                1,\n"
                                 "                2,\n"
                                 "                3,\n"
                                 "                4\n"
                                 "            ]\n"
                                 "        }\n"
                                 "    ],\n"
                                 "    \"format\": \"velmora-clusters\",\n"
                                 "    \"head\": {\n"
                                 "        \"faces\": 2,\n"
                                 "        \"fingerprint\": \"" +
                                 FormatFingerprint(TopologyFingerprint(*head)).str() +
                                 "\",\n"
                                 "        \"path\": \"/heads/h.obj\",\n"
                                 "        \"vertices\": 5\n"
                                 "    },\n"
                                 "    \"version\": 1\n"
                                 "}\n";
    EXPECT_EQ(bytes, expected);

    // Read back, the clusters are the same, and written again they are the same bytes.
    CClusterFile read;
    // Parse sees just the text, so it cannot tell whether the file belongs to this head. Fits
    // compares what Parse has stored with the head and therefore has to come second.
    ASSERT_TRUE(read.Parse(bytes)) << read.m_error;
    ASSERT_TRUE(read.Fits(head.get())) << read.m_error;
    EXPECT_EQ(read.m_headPath, "/heads/h.obj");
    // An ASSERT, because the loop below indexes the list and must not run on a shorter one.
    ASSERT_EQ(read.m_clusters.size(), 3u);
    for (size_t i = 0; i < clusters.size(); ++i)
    {
        EXPECT_EQ(read.m_clusters[i].m_name, clusters[i].m_name);
        EXPECT_EQ(read.m_clusters[i].m_color, clusters[i].m_color);
        EXPECT_EQ(read.m_clusters[i].m_faces, clusters[i].m_faces);
    }
    // The entries handed to Write never had this count set, so it is checked against plain
    // numbers: five distinct vertices for faces 1, 0, 1 and four for the quad alone.
    EXPECT_EQ(read.m_clusters[0].m_nVertices, 5);
    EXPECT_EQ(read.m_clusters[2].m_nVertices, 4);
    std::string again;
    ASSERT_TRUE(read.Write(head.get(), read.m_headPath, read.m_clusters, again));
    EXPECT_EQ(again, bytes);
}

TEST(ClusterFileTest, WriteRefusesFacesWithoutAHeadOrOutsideIt)
{
    std::vector<CClusterFileEntry> clusters(1);
    clusters[0].m_name = "Jaw";
    // Face 0 exists, while 2 is the first index past a head whose faces are 0 and 1. The message
    // must name the second entry's value, not the first.
    clusters[0].m_faces = {0, 2};
    CClusterFile file;
    // A marker that both failed calls must leave alone, so a caller never finds half a file in its
    // output string.
    std::string bytes = "untouched";
    EXPECT_FALSE(file.Write(nullptr, "h.obj", clusters, bytes));
    EXPECT_EQ(file.m_error, "there is no head, and the clusters' faces mean nothing without one");
    auto head = TriangleAndQuad();
    EXPECT_FALSE(file.Write(head.get(), "h.obj", clusters, bytes));
    // The cluster is numbered from 1 for the user, but the face keeps its index from 0 as it
    // stands in the list.
    EXPECT_EQ(file.m_error, "cluster 1 (\"Jaw\") holds face 2, which this head of 2 faces does "
                            "not have");
    EXPECT_EQ(bytes, "untouched");
}

// Every refusal, with the reason a user reads after the file's name.
TEST(ClusterFileTest, RefusesFilesThatAreNotSoundClusterFilesOfTheHead)
{
    auto head = TriangleAndQuad();
    const std::string fp = FormatFingerprint(TopologyFingerprint(*head)).str();
    // A sound entry to put before a bad one, which proves that the message counts clusters and
    // does not just say 1.
    const std::string good = "{\"name\": \"A\", \"color\": \"#ffffff\", \"faces\": [0]}";
    struct Case
    {
        const char* what;
        std::string bytes;
        std::string reason;
    };
    // Most rows are sound up to one fault, so the reason shows which check stopped them. Offsets
    // count from 0, lines and columns from 1: in the "not JSON" row two bytes make up the first
    // line and twelve more precede the v, giving offset 14 but column 13. The last two rows are
    // built from other heads with an empty cluster list, so that only the comparison of heads can
    // fail: first the counts, then, with equal counts, the fingerprint.
    const Case cases[] = {
        {"empty", "", "it is not JSON: illegal value at offset 0 (line 1, column 1)"},
        {"not JSON", "{\n  \"format\": velmora\n}",
         "it is not JSON: illegal number at offset 14 (line 2, column 13)"},
        {"cut short", "{\"format\": \"velmora-clusters\"",
         "it is not JSON: unterminated string at offset 29 (line 1, column 30)"},
        {"an OBJ file", "v 1 2 3\n",
         "it is not JSON: illegal value at offset 1 (line 1, column 2)"},
        {"an array", "[1, 2]",
         "it is not a cluster file (it has no \"format\": \"velmora-clusters\")"},
        {"other format", "{\"format\": \"velmora-shapes\", \"version\": 1}",
         "its format is \"velmora-shapes\", not \"velmora-clusters\""},
        {"newer version", "{\"format\": \"velmora-clusters\", \"version\": 2}",
         "it has format version 2, newer than the version 1 this program reads"},
        {"no version", "{\"format\": \"velmora-clusters\"}",
         "its format version is missing or not a whole number from 1 up"},
        {"fractional version", "{\"format\": \"velmora-clusters\", \"version\": 1.5}",
         "its format version is missing or not a whole number from 1 up"},
        {"no head", "{\"format\": \"velmora-clusters\", \"version\": 1, \"clusters\": []}",
         "its head has no vertex and face counts (whole numbers)"},
        {"counts as text",
         "{\"format\": \"velmora-clusters\", \"version\": 1, \"head\": {\"vertices\": \"5\", "
         "\"faces\": 2, \"fingerprint\": \"" +
             fp + "\"}, \"clusters\": []}",
         "its head has no vertex and face counts (whole numbers)"},
        {"short fingerprint",
         "{\"format\": \"velmora-clusters\", \"version\": 1, \"head\": {\"vertices\": 5, "
         "\"faces\": 2, \"fingerprint\": \"abc\"}, \"clusters\": []}",
         "its head has no topology fingerprint (16 hex digits)"},
        {"no clusters",
         "{\"format\": \"velmora-clusters\", \"version\": 1, \"head\": {\"vertices\": 5, "
         "\"faces\": 2, \"fingerprint\": \"" +
             fp + "\"}}",
         "it has no list of clusters"},
        {"no name", FileFor(*head, good + ", {\"color\": \"#ffffff\", \"faces\": []}"),
         "cluster 2 has no name"},
        {"number as name", FileFor(*head, "{\"name\": 7, \"color\": \"#ffffff\", \"faces\": []}"),
         "cluster 1 has no name"},
        {"NUL in name",
         FileFor(*head, "{\"name\": \"a\\u0000b\", \"color\": \"#ffffff\", \"faces\": []}"),
         "cluster 1 has a name with a NUL character"},
        {"no color", FileFor(*head, "{\"name\": \"A\", \"faces\": []}"),
         "cluster 1 (\"A\") has no color, not one of the form \"#rrggbb\""},
        {"named color", FileFor(*head, "{\"name\": \"A\", \"color\": \"red\", \"faces\": []}"),
         "cluster 1 (\"A\") has the color \"red\", not one of the form \"#rrggbb\""},
        {"short color", FileFor(*head, "{\"name\": \"A\", \"color\": \"#fff\", \"faces\": []}"),
         "cluster 1 (\"A\") has the color \"#fff\", not one of the form \"#rrggbb\""},
        {"bad hex", FileFor(*head, "{\"name\": \"A\", \"color\": \"#ffgfff\", \"faces\": []}"),
         "cluster 1 (\"A\") has the color \"#ffgfff\", not one of the form \"#rrggbb\""},
        {"no faces", FileFor(*head, "{\"name\": \"A\", \"color\": \"#ffffff\"}"),
         "cluster 1 (\"A\") has no list of faces"},
        {"fractional face",
         FileFor(*head, "{\"name\": \"A\", \"color\": \"#ffffff\", \"faces\": [0, 0.5]}"),
         "cluster 1 (\"A\"): entry 2 of its faces is not a whole number"},
        {"face as text",
         FileFor(*head, "{\"name\": \"A\", \"color\": \"#ffffff\", \"faces\": [\"1\"]}"),
         "cluster 1 (\"A\"): entry 1 of its faces is not a whole number"},
        {"face past the head",
         FileFor(*head, good + ", {\"name\": \"B\", \"color\": \"#ffffff\", \"faces\": [1, 2]}"),
         "cluster 2 (\"B\"): entry 2 of its faces, 2, is not one of the 2 faces of its head"},
        {"negative face",
         FileFor(*head, "{\"name\": \"A\", \"color\": \"#ffffff\", \"faces\": [-1]}"),
         "cluster 1 (\"A\"): entry 1 of its faces, -1, is not one of the 2 faces of its head"},
        {"huge face",
         FileFor(*head, "{\"name\": \"A\", \"color\": \"#ffffff\", \"faces\": [1e300]}"),
         "cluster 1 (\"A\"): entry 1 of its faces, 1e+300, is not one of the 2 faces of its head"},
        {"other counts", FileFor(*Mesh({{1, 2, 3}}, 3), ""),
         "it was made for a head of 3 vertices and 1 face; this head has 5 vertices and 2 faces"},
        {"other faces", FileFor(*Mesh({{1, 2, 3}, {2, 3, 5, 4}}), ""),
         "its head's topology fingerprint is " +
             FormatFingerprint(TopologyFingerprint(*Mesh({{1, 2, 3}, {2, 3, 5, 4}}))).str() +
             "; this head's is " + fp + " (the same counts, but the faces join other vertices)"},
    };
    for (const Case& c : cases)
    {
        // A new object for each row, so no error or cluster from the row before can pass for this
        // one's result.
        CClusterFile file;
        std::string reason;
        if (!file.Parse(c.bytes))
        {
            reason = file.m_error.str();
            // A sound cluster may come before the bad one, and it must not stay behind as a
            // half-read list.
            EXPECT_TRUE(file.m_clusters.empty()) << c.what;
        }
        else if (!file.Fits(head.get()))
        {
            reason = file.m_error.str();
        }
        // If both calls accept the file, the reason is still empty and matches no row, so a file
        // wrongly let through fails here too.
        EXPECT_EQ(reason, c.reason) << c.what;
    }

    // The well-formed file the table varies, and what no head makes of it.
    CClusterFile file;
    ASSERT_TRUE(file.Parse(FileFor(*head, good))) << file.m_error;
    EXPECT_TRUE(file.Fits(head.get())) << file.m_error;
    // The match just made does not carry over: without a head the answer is false with a reason,
    // not a crash.
    EXPECT_FALSE(file.Fits(nullptr));
    EXPECT_EQ(file.m_error, "there is no head to match its clusters with");
    // Upper-case hex reads as well; "vertices" is optional.
    ASSERT_TRUE(
        file.Parse(FileFor(*head, "{\"name\": \"A\", \"color\": \"#FFA0b0\", \"faces\": []}")));
    // The same object held a white cluster from the Parse above. Finding the new color at index 0
    // shows that a second Parse replaces the list and does not append to it.
    EXPECT_EQ(file.m_clusters[0].m_color, RGB(0xFF, 0xA0, 0xB0));
    EXPECT_EQ(file.m_clusters[0].m_nVertices, 0);
}

TEST(ClusterFileTest, LoadNamesTheFileAndTheSystemsReason)
{
    TempDir dir;
    CClusterFile file;
    EXPECT_FALSE(file.Load(dir.File("missing.json").c_str()));
    // GetErrorMessage puts the path and a colon before the reason, whereas m_error holds the
    // reason alone.
    EXPECT_EQ(file.GetErrorMessage(), dir.File("missing.json") + ": the file does not exist");
    EXPECT_FALSE(file.Load(dir.path().c_str()));
    EXPECT_EQ(file.GetErrorMessage(), dir.path() + ": it is a directory");
    // This device never reaches an end, so it has to be turned away before any attempt to read it
    // whole.
    EXPECT_FALSE(file.Load("/dev/zero"));
    EXPECT_EQ(file.GetErrorMessage(), "/dev/zero: it is not a regular file");
    // Here the file can be read and its content is at fault; the path must still stand before the
    // reason. The missing head goes unmentioned because the version is checked first.
    std::string text = dir.Write("text.json", "{\"format\": \"velmora-clusters\", \"version\": 9}");
    EXPECT_FALSE(file.Load(text.c_str()));
    EXPECT_EQ(file.GetErrorMessage(),
              text + ": it has format version 9, newer than the version 1 this program reads");

    // A file bigger than one read buffer arrives whole.
    auto head = TriangleAndQuad();
    std::vector<CClusterFileEntry> clusters(1);
    clusters[0].m_name = std::string(100000, 'n');
    // Repeating face 1 is a cheap way to a long list. Indented, each entry takes 19 bytes (16
    // spaces, the digit, a comma and a line end), so the list comes to about 380,000 bytes on top
    // of the 100,000 of the name.
    clusters[0].m_faces.assign(20000, 1);
    std::string bytes;
    ASSERT_TRUE(file.Write(head.get(), "h.obj", clusters, bytes));
    ASSERT_GT(bytes.size(), 200000u);
    std::string big = dir.Write("big.json", bytes);
    // The object has failed four loads by now, and none of that may hinder a good one.
    ASSERT_TRUE(file.Load(big.c_str())) << file.m_error;
    ASSERT_TRUE(file.Fits(head.get()));
    EXPECT_EQ(file.m_clusters[0].m_faces.size(), 20000u);
    EXPECT_EQ(file.m_clusters[0].m_name.GetLength(), 100000);
}

#if defined(__SANITIZE_ADDRESS__)
// GCC announces the address sanitizer with a macro of its own, Clang through __has_feature. The
// latter is tested in a nested #if, since a preprocessor that lacks it could not parse the call
// even behind a defined() on the same line.
#define VELMORA_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VELMORA_SANITIZED 1
#endif
#endif

#ifndef VELMORA_SANITIZED
// A file too big for the memory left: the reason, not a crash. In a child whose address
// space is capped a little above what it uses (the sanitizers reserve too much to cap).
TEST(ClusterFileTest, AFileTooBigForMemoryIsRefusedWithAReason)
{
    auto head = TriangleAndQuad();
    std::string cluster = "{\"name\": \"A\", \"color\": \"#ffffff\", \"faces\": [";
    // Each "1, " is 3 bytes, so this sets aside 60,000,000 for the loop and a few for the closing
    // "1]}". The text is then built without growing the buffer again and again.
    cluster.reserve(cluster.size() + 3 * 20000000 + 8);
    for (int i = 0; i < 20000000; ++i)
    {
        // Face 1 exists in this head, so nothing but the lack of memory can make Parse refuse the
        // file.
        cluster += "1, ";
    }
    cluster += "1]}";
    const std::string bytes = FileFor(*head, cluster);
    cluster = std::string();
    // What the child has mapped now, and 64 MB more.
    const std::string reason = RunUnderMemoryLimit(64u << 20, [&]() -> std::string {
        // The text was built before the limit applies, so the 64 MB are left for what Parse itself
        // needs. Even at four bytes a face, 20,000,001 faces take over 80,000,000 bytes, more than
        // the 67,108,864 allowed.
        CClusterFile file;
        return file.Parse(bytes) ? "read" : file.m_error.str();
    });
    // A Parse that succeeded would have given "read", so the exact text proves both that it failed
    // and that it lived to say why.
    EXPECT_EQ(reason, "there is not enough memory to read it");
}
#endif
