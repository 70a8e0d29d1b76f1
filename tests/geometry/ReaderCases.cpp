/*
 * Builds the table of OBJ texts with the mesh dump and the problem messages each must give, and
 * turns a reader's problems into the form the table uses. Strings too long or too regular to write
 * out are assembled first, and the rows then join them with short endings of their own. Face
 * indices count from 1 in the OBJ texts and from 0 in the dumps. Messages quote line numbers of
 * the joined text, so adding a line to a shared prefix shifts the numbers expected by the rows
 * that use it.
 */
#include "ReaderCases.h"

#include "CObjReader.h"

using namespace std::string_literals;

// Gives text count times over, and an empty string for a count of 0. The count must not be
// negative: converted to size_t it would ask reserve for an enormous size.
std::string Repeat(const std::string& text, int count)
{
    std::string all;
    // One allocation up front serves the megabyte rows, where Repeat(" 4", 1 << 19) appends 2
    // bytes 524288 times, 1048576 in all.
    all.reserve(text.size() * static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
    {
        all += text;
    }
    return all;
}

// Keeps the order in which the reader holds its problems, so a test can compare the whole list
// with a row's and catch a missing, an extra or a misplaced message. The strings are built anew,
// and the list may outlive the reader.
std::vector<std::string> Problems(const CObjReader& reader)
{
    std::vector<std::string> list;
    for (const CMeshProblem& p : reader.m_problems)
    {
        list.push_back(std::to_string(p.m_nLine) + ": " + p.m_message.str());
    }
    return list;
}

const std::string kTriangle = "v 1 2 3\nv 4 5 6\nv 7 8 9\n";
// Equal to the file text only because these are whole numbers with three to a line. A dump lists
// vertices, texture coordinates, normals and then faces, whatever their order in the file.
const std::string kTriangleDump = "v 1 2 3\nv 4 5 6\nv 7 8 9\n";

// A dump ends with "counts" and three numbers: the faces, those that kept a texture-coordinate
// list and those that kept a normal list. Thus "counts 4 1 2" means four faces, one with texture
// coordinates and two with normals. A "null" line then names the element arrays the mesh does not
// have, and is left out when it has all three. A face prints its vertex list first, then "| t" and
// "| n" for the lists it kept. An empty last field in a row means that the reader must report
// nothing.
std::vector<ReaderCase> ReaderCases()
{
    std::string nine = Repeat("v 0 0 0\n", 6) +
                       "vt 0 0\nvt 0 0\nvt 0 0\nvt 0.5 0 0\nvt 0.25 0 0\n"
                       "vt 0.125 0 0\nvn 0 0 1\nvn 0 0 1\nvn 0 0 1\nvn 0 0 1\nvn 0 0 1\n"
                       "vn 0 0 1\nvn 1 0 0\nvn 2 0 0\nvn 3 0 0\n";
    // Texture coordinates are dumped with three numbers although two are read, the third being 0.
    std::string nineDump = Repeat("v 0 0 0\n", 6) +
                           "vt 0 0 0\nvt 0 0 0\nvt 0 0 0\nvt 0.5 0 0\n"
                           "vt 0.25 0 0\nvt 0.125 0 0\n" +
                           Repeat("vn 0 0 1\n", 6) + "vn 1 0 0\nvn 2 0 0\nvn 3 0 0\n";
    // 1 << 20 is 1048576 bytes without a line feed, so the comment row that uses it has one line
    // longer than a megabyte.
    const std::string megabyte(1 << 20, 'x');
    const std::string kElements = kTriangle + "vt 0 0\nvt 1 0\nvt 0 1\nvn 0 0 1\nvn 0 1 0\n";
    const std::string kElementsDump =
        kTriangleDump + "vt 0 0 0\nvt 1 0 0\nvt 0 1 0\nvn 0 0 1\nvn 0 1 0\n";
    // Corner i of 1000 is k/k/(i % 2 + 1) with k = i % 3 + 1.
    std::string face1000 = "f";
    // lists[0] serves for both vertices and texture coordinates, as each corner uses the same k
    // for the two; lists[2] holds the normals.
    std::string lists[3];
    // The file text and its dump grow together, corner by corner. For i = 4, k is 2 and the corner
    // is "2/2/1", while the dump lists get 1 and 0, each one less than in the file.
    for (int i = 0; i < 1000; ++i)
    {
        std::string k = std::to_string(i % 3 + 1);
        face1000 += " ";
        // The normal index alternates between 1 and 2, the two normals of kElements, so that it
        // cannot be mistaken for k, which runs through 1, 2 and 3.
        face1000 += k + "/" + k + "/" + std::to_string(i % 2 + 1);
        lists[0] += " ";
        lists[0] += std::to_string(i % 3);
        lists[2] += " ";
        lists[2] += std::to_string(i % 2);
    }
    face1000 += "\n";
    // No index is out of range and 1000 corners are below the limit of 65535, so the face must
    // keep all three lists.
    std::string face1000Dump =
        "f" + lists[0] + " | t" + lists[0] + " | n" + lists[2] + "\ncounts 1 1 1";
    // 300 corners are more than one byte can count. This face has no normals, and its row adds the
    // three texture coordinates it refers to.
    std::string longFace = "f";
    std::string longFaceDump = "f";
    for (int i = 0; i < 300; ++i)
    {
        longFace += " ";
        longFace += std::to_string(i % 3 + 1) + "/" + std::to_string(i % 3 + 1);
        longFaceDump += " ";
        longFaceDump += std::to_string(i % 3);
    }
    // The dump writes one whole list after the other, not corner by corner, so the texture indices
    // need a second pass over the same 300 corners.
    longFaceDump += " | t";
    for (int i = 0; i < 300; ++i)
    {
        longFaceDump += " ";
        longFaceDump += std::to_string(i % 3);
    }
    // In the NUL row the s suffix keeps the bytes after the first NUL, and the literal is split
    // before each digit because "\0" followed by 2 would be read as one octal escape. Index
    // 99999999999 is expected as 1215752191, its low 32 bits: 99999999999 - 23 * 4294967296. The
    // face line of a megabyte has 1 << 19 = 524288 corners, over the limit of 65535, and must be
    // skipped without harm to the face after it. A bad vertex index costs the whole face, a bad
    // texture or normal index only that list.
    return {
        {"triangle",
         kTriangle + "f 1 2 3\n",
         kTriangleDump + "f 0 1 2\ncounts 1 0 0\nnull vt vn",
         {}},
        {"all three indices",
         nine + "f 1/4/7 2/5/8 3/6/9\n",
         nineDump + "f 0 1 2 | t 3 4 5 | n 6 7 8\ncounts 1 1 1",
         {}},
        {"vertex and texture coordinate",
         nine + "f 1/4 2/5 3/6\n",
         nineDump + "f 0 1 2 | t 3 4 5\ncounts 1 1 0",
         {}},
        {"vertex and normal",
         nine + "f 1//7 2//8 3//9\n",
         nineDump + "f 0 1 2 | n 6 7 8\ncounts 1 0 1",
         {}},
        {"texture coordinate drops w",
         "vt 0.5 0.25 0.75\n",
         "vt 0.5 0.25 0\ncounts 0 0 0\nnull v vn",
         {}},
        {"vertex ignores a fourth number", "v 1 2 3 4\n", "v 1 2 3\ncounts 0 0 0\nnull vt vn", {}},
        {"pentagon is not triangulated",
         Repeat("v 0 0 0\n", 5) + "f 1 2 3 4 5\n",
         Repeat("v 0 0 0\n", 5) + "f 0 1 2 3 4\ncounts 1 0 0\nnull vt vn",
         {}},
        {"comments are not counted",
         "# head\n# v 1 2 3\n#v 1 2 3\n  # f 1 2 3\n#\n",
         "counts 0 0 0\nnull v vt vn",
         {}},
        {"other keywords are ignored",
         "V 1 2 3\no head\ng jaw\nusemtl skin\ns 1\nvp 1 2\nfo 1\nvv 1\n",
         "counts 0 0 0\nnull v vt vn",
         {}},
        {"blanks, tabs and carriage returns",
         "\n  \t\r\n\tv\t1  2\t\t3 \r\n   v 4 5 6\r\nv 7 8 9\r\n\r\nf  1\t2 3  \r\n",
         kTriangleDump + "f 0 1 2\ncounts 1 0 0\nnull vt vn",
         {}},
        {"last line without a line feed",
         kTriangle + "f 3 2 1",
         kTriangleDump + "f 2 1 0\ncounts 1 0 0\nnull vt vn",
         {}},
        {"a last line cut inside a corner",
         kTriangle + "f 1 2 3/",
         kTriangleDump + "f 0 1 2\ncounts 1 0 0\nnull vt vn",
         {}},
        {"CRLF line ends",
         "v 1 2 3\r\nv 4 5 6\r\nv 7 8 9\r\nf 1 2 3\r\n",
         kTriangleDump + "f 0 1 2\ncounts 1 0 0\nnull vt vn",
         {}},
        {"empty file", "", "counts 0 0 0\nnull v vt vn", {}},
        {"vertices without faces", kTriangle, kTriangleDump + "counts 0 0 0\nnull vt vn", {}},
        {"byte-order mark before the first line",
         "\xEF\xBB\xBF" + kTriangle + "f 1 2 3\n",
         kTriangleDump + "f 0 1 2\ncounts 1 0 0\nnull vt vn",
         {}},
        {"a byte-order mark alone", "\xEF\xBB\xBF", "counts 0 0 0\nnull v vt vn", {}},
        {"NUL bytes separate tokens",
         "v 1\0"
         "2 3\nv\0"
         "4 5 6\nv\0"
         "0 0 0\nv 1\0\0"
         "0 0\nv 0 1 0\0\nf 1\0"
         "2 3\n\0\0\0\n"s,
         "v 1 2 3\nv 4 5 6\nv 0 0 0\nv 1 0 0\nv 0 1 0\nf 0 1 2\ncounts 1 0 0\nnull vt vn",
         {}},
        {"faces may come before their vertices",
         "f 1 2 3\n" + kTriangle,
         kTriangleDump + "f 0 1 2\ncounts 1 0 0\nnull vt vn",
         {}},
        {"faces of one and two corners",
         kTriangle + "f 1\nf 2 3\n",
         kTriangleDump + "f 0\nf 1 2\ncounts 2 0 0\nnull vt vn",
         {}},
        {"numbers as atof reads them",
         "v 0x10 1.5abc -.5e1\nv 1e-50 +2 -0\nvn 1e2x 1e 5.\n",
         "v 16 1.5 -5\nv 0 2 -0\nvn 100 1 5\ncounts 0 0 0\nnull vt",
         {}},
        {"a number with a second point ends there, in every token of a line",
         "v 1.5 2.5 3.5.5\nv 1.5.5 2.5 3.5\nvn 0.5 0.25.75 1.5\nvt 0.5 0.25.75\n",
         "v 1.5 2.5 3.5\nv 1.5 2.5 3.5\nvt 0.5 0.25 0\nvn 0.5 0.25 1.5\ncounts 0 0 0",
         {}},
        {"indices as atoi reads them",
         kTriangle + "f 1.9 2abc +3\n",
         kTriangleDump + "f 0 1 2\ncounts 1 0 0\nnull vt vn",
         {}},
        {"a long line is read whole",
         "v 1 2 3" + Repeat(" 9", 2000) + "\n" + "# " + Repeat("x", 5000) + "\nv 4 5 6\n",
         "v 1 2 3\nv 4 5 6\ncounts 0 0 0\nnull vt vn",
         {}},
        {"a face of 300 corners",
         kTriangle + "vt 0 0\nvt 0 0\nvt 0 0\n" + longFace + "\n",
         kTriangleDump + "vt 0 0 0\nvt 0 0 0\nvt 0 0 0\n" + longFaceDump +
             "\ncounts 1 1 0\nnull vn",
         {}},
        {"a trailing comment ends the corners",
         kTriangle + "f 1 2 3 # three\nf 3 2 1 #\n",
         kTriangleDump + "f 0 1 2\nf 2 1 0\ncounts 2 0 0\nnull vt vn",
         {}},
        {"a \"#\" among the numbers is a token that reads as 0",
         "v 1 2 3 # x\nv 1 2 #3\nv 1 # 2 3\nvn # 1 2\nvt 0.5 #\n",
         "v 1 2 3\nv 1 2 0\nv 1 0 2\nvt 0.5 0 0\nvn 0 1 2\ncounts 0 0 0",
         {"2: '#3' is not a number; read as 0", "3: '#' is not a number; read as 0",
          "4: '#' is not a number; read as 0", "5: '#' is not a number; read as 0"}},
        {"missing numbers read as 0",
         "v 1 2\nvn 1\nv\nvt 0.5\nvt\nv 7 8 9\nf 1 2 3 4\n",
         "v 1 2 0\nv 0 0 0\nv 7 8 9\nvt 0.5 0 0\nvt 0 0 0\nvn 1 0 0\ncounts 0 0 0",
         {"1: v has 2 of 3 numbers; the missing ones are 0",
          "2: vn has 1 of 3 numbers; the missing ones are 0",
          "3: v has 0 of 3 numbers; the missing ones are 0",
          "5: vt has 0 of 2 numbers; the missing ones are 0",
          "7: face skipped: corner 4 has vertex index 4 (vertices are numbered 1 to 3)"}},
        {"text that is no number",
         "v abc 1 -\n",
         "v 0 1 0\ncounts 0 0 0\nnull vt vn",
         {"1: 'abc' is not a number; read as 0", "1: '-' is not a number; read as 0"}},
        {"infinite values become 0, NaN is kept",
         "v nan 1 inf\nvn -inf 1e39 -1e39\nvt 1e400 NaN\nv -nan 2 3\n",
         "v nan 1 0\nv -nan 2 3\nvt 0 nan 0\nvn 0 0 0\ncounts 0 0 0",
         {"1: 'nan' reads as NaN; kept as read",
          "1: 'inf' is not a finite single-precision number; stored as 0",
          "2: '-inf' is not a finite single-precision number; stored as 0",
          "2: '1e39' is not a finite single-precision number; stored as 0",
          "2: '-1e39' is not a finite single-precision number; stored as 0",
          "3: '1e400' is not a finite single-precision number; stored as 0",
          "3: 'NaN' reads as NaN; kept as read", "4: '-nan' reads as NaN; kept as read"}},
        {"a face without corners",
         kTriangle + "f\nf # none\nf 1 2 3\n",
         kTriangleDump + "f 0 1 2\ncounts 1 0 0\nnull vt vn",
         {"4: face without corners skipped", "5: face without corners skipped"}},
        {"bad vertex indices skip the face",
         kTriangle + "f 0 1 2\nf -1 -2 -3\nf 1 2 4\nf /1 2 3\nf 1 2 99999999999\nf 3 1 2\n",
         kTriangleDump + "f 2 0 1\ncounts 1 0 0\nnull vt vn",
         {"4: face skipped: corner 1 has vertex index 0 (vertices are numbered 1 to 3)",
          "5: face skipped: corner 1 has vertex index -1 (vertices are numbered 1 to 3)",
          "6: face skipped: corner 3 has vertex index 4 (vertices are numbered 1 to 3)",
          "7: face skipped: corner 1 has vertex index 0 (vertices are numbered 1 to 3)",
          "8: face skipped: corner 3 has vertex index 1215752191 (vertices are numbered 1 to "
          "3)"}},
        {"a face in a file without vertices",
         "f 1 2 3\n",
         "counts 0 0 0\nnull v vt vn",
         {"1: face skipped: corner 1 has vertex index 1 (the file has no vertices)"}},
        {"bad texture or normal indices drop only that list",
         nine + "f 1/4/7 2/0/8 3/6/9\nf 1/4/7 2/5/10 3/6/9\nf 1/x/7 2/5/8 3/6/-1\n"
                "f 1/4/7 2/5/8 3/7/9\n",
         nineDump + "f 0 1 2 | n 6 7 8\nf 0 1 2 | t 3 4 5\nf 0 1 2\nf 0 1 2 | n 6 7 8\n"
                    "counts 4 1 2",
         {"22: texture-coordinate list dropped: corner 2 has index 0 (texture coordinates are "
          "numbered 1 to 6)",
          "23: normal list dropped: corner 2 has index 10 (normals are numbered 1 to 9)",
          "24: texture-coordinate list dropped: corner 1 has index 0 (texture coordinates are "
          "numbered 1 to 6)",
          "24: normal list dropped: corner 3 has index -1 (normals are numbered 1 to 9)",
          "25: texture-coordinate list dropped: corner 3 has index 7 (texture coordinates are "
          "numbered 1 to 6)"}},
        {"corners of different forms in one face",
         nine + "f 1/4/7 2 3/6/9\nf 1/4/7 2//8 3/6/9\nf 1/4 2/5/8 3/6/9\n",
         nineDump + "f 0 1 2\nf 0 1 2 | n 6 7 8\nf 0 1 2 | t 3 4 5\ncounts 3 1 1",
         {"22: texture-coordinate list dropped: 2 of 3 corners have an index",
          "22: normal list dropped: 2 of 3 corners have an index",
          "23: texture-coordinate list dropped: 2 of 3 corners have an index",
          "24: normal list dropped: 2 of 3 corners have an index"}},
        {"nothing after a slash is no index",
         nine + "f 1/ 2/ 3/\nf 1// 2// 3//\nf 1/4/ 2/5/ 3/6/\n",
         nineDump + "f 0 1 2\nf 0 1 2\nf 0 1 2 | t 3 4 5\ncounts 3 1 0",
         {}},
        {"a slash before a space after a face of the form a//c",
         "v 0 0 0\nv 1 0 0\nv 0 1 0\nvn 0 0 1\nvn 0 1 0\nf 1//1 2//1 3//1\nf 1/ 2\n"
         "f 1//2 1/ 1\n",
         "v 0 0 0\nv 1 0 0\nv 0 1 0\nvn 0 0 1\nvn 0 1 0\nf 0 1 2 | n 0 0 0\nf 0 1\nf 0 0 0\n"
         "counts 3 0 1\nnull vt",
         {"8: normal list dropped: 1 of 3 corners has an index"}},
        {"a third slash is ignored",
         nine + "f 1/4/7/1 2/5/8/ 3/6/9//\n",
         nineDump + "f 0 1 2 | t 3 4 5 | n 6 7 8\ncounts 1 1 1",
         {}},
        {"faces of different forms in one file",
         nine + "f 1/4/7 2/5/8 3/6/9\nf 4 5 6\nf 1//9 2//8 3//7\nf 1/6 2/5 3/4\n",
         nineDump + "f 0 1 2 | t 3 4 5 | n 6 7 8\nf 3 4 5\nf 0 1 2 | n 8 7 6\nf 0 1 2 | t 5 4 3\n"
                    "counts 4 2 2",
         {}},
        // Files as a user may name them by mistake or a tool may write them.
        {"a comment line of a megabyte",
         "# " + megabyte + "\n" + kTriangle + "f 1 2 3\n",
         kTriangleDump + "f 0 1 2\ncounts 1 0 0\nnull vt vn",
         {}},
        {"a vertex line of a megabyte",
         "v 1 2 3" + Repeat(" 4", 1 << 19) + "\nv 4 5 6\nv 7 8 9\nf 1 2 3\n",
         kTriangleDump + "f 0 1 2\ncounts 1 0 0\nnull vt vn",
         {}},
        {"a face line of a megabyte",
         kTriangle + "f" + Repeat(" 1", 1 << 19) + "\nf 1 2 3\n",
         kTriangleDump + "f 0 1 2\ncounts 1 0 0\nnull vt vn",
         {"4: face of 524288 corners skipped (at most 65535)"}},
        {"a face of 1000 corners", kElements + face1000, kElementsDump + face1000Dump, {}},
        {"vertex index 0, negative and past the count",
         kTriangle + "f 0 1 2\nf -1 2 3\nf 1 2 4\nf 1 2 3\n",
         kTriangleDump + "f 0 1 2\ncounts 1 0 0\nnull vt vn",
         {"4: face skipped: corner 1 has vertex index 0 (vertices are numbered 1 to 3)",
          "5: face skipped: corner 1 has vertex index -1 (vertices are numbered 1 to 3)",
          "6: face skipped: corner 3 has vertex index 4 (vertices are numbered 1 to 3)"}},
        {"texture and normal indices 0, negative and past the count",
         kElements + "f 1/0/1 2/1/1 3/1/1\nf 1/1/-2 2/1/1 3/1/1\nf 1/4/1 2/1/3 3/1/1\n",
         kElementsDump + "f 0 1 2 | n 0 0 0\nf 0 1 2 | t 0 0 0\nf 0 1 2\ncounts 3 1 1",
         {"9: texture-coordinate list dropped: corner 1 has index 0 (texture coordinates "
          "are numbered 1 to 3)",
          "10: normal list dropped: corner 1 has index -2 (normals are numbered 1 to 2)",
          "11: texture-coordinate list dropped: corner 1 has index 4 (texture coordinates "
          "are numbered 1 to 3)",
          "11: normal list dropped: corner 2 has index 3 (normals are numbered 1 to 2)"}},
        {"indices in a file without the elements",
         "f 1 2 3\nv 0 0 0\nf 1/1 1/1 1/1\nf 1//1 1//1 1//1\n",
         "v 0 0 0\nf 0 0 0\nf 0 0 0\ncounts 2 0 0\nnull vt vn",
         {"1: face skipped: corner 2 has vertex index 2 (the file has 1 vertex)",
          "3: texture-coordinate list dropped: corner 1 has index 1 (the file has no texture "
          "coordinates)",
          "4: normal list dropped: corner 1 has index 1 (the file has no normals)"}},
        {"operands missing",
         "v 1 2\nvn\nvt\nf\n" + kTriangle + "f 2 3 4\n",
         "v 1 2 0\n" + kTriangleDump + "vt 0 0 0\nvn 0 0 0\nf 1 2 3\ncounts 1 0 0",
         {"1: v has 2 of 3 numbers; the missing ones are 0",
          "2: vn has 0 of 3 numbers; the missing ones are 0",
          "3: vt has 0 of 2 numbers; the missing ones are 0", "4: face without corners skipped"}},
        {"operands that are no numbers",
         "v one 2 3\nvn 0 zero -\nvt . u\n" + kTriangle + "f a b c\nf 2 3 4\n",
         "v 0 2 3\n" + kTriangleDump + "vt 0 0 0\nvn 0 0 0\nf 1 2 3\ncounts 1 0 0",
         {"1: 'one' is not a number; read as 0", "2: 'zero' is not a number; read as 0",
          "2: '-' is not a number; read as 0", "3: '.' is not a number; read as 0",
          "3: 'u' is not a number; read as 0",
          "7: face skipped: corner 1 has vertex index 0 (vertices are numbered 1 to 4)"}},
        {"nan, inf and 1e39",
         "v nan inf 1e39\nvn -nan -inf -1e39\nvt NAN INFINITY\n" + kTriangle + "f 1 2 3\n",
         "v nan 0 0\n" + kTriangleDump + "vt nan 0 0\nvn -nan 0 0\nf 0 1 2\ncounts 1 0 0",
         {"1: 'nan' reads as NaN; kept as read",
          "1: 'inf' is not a finite single-precision number; stored as 0",
          "1: '1e39' is not a finite single-precision number; stored as 0",
          "2: '-nan' reads as NaN; kept as read",
          "2: '-inf' is not a finite single-precision number; stored as 0",
          "2: '-1e39' is not a finite single-precision number; stored as 0",
          "3: 'NAN' reads as NaN; kept as read",
          "3: 'INFINITY' is not a finite single-precision number; stored as 0"}},
        {"mixed face forms in one file",
         kElements + "f 1 2 3\nf 1/1 2/2 3/3\nf 1/1/1 2/2/2 3/3/1\nf 1//2 2//1 3//2\n",
         kElementsDump + "f 0 1 2\nf 0 1 2 | t 0 1 2\nf 0 1 2 | t 0 1 2 | n 0 1 0\n"
                         "f 0 1 2 | n 1 0 1\ncounts 4 2 2",
         {}},
        {"mixed corner forms within one face",
         kElements + "f 1/1/1 2 3//2\nf 1/1 2/2/2 3/3\n",
         kElementsDump + "f 0 1 2\nf 0 1 2 | t 0 1 2\ncounts 2 1 0",
         {"9: texture-coordinate list dropped: 1 of 3 corners has an index",
          "9: normal list dropped: 2 of 3 corners have an index",
          "10: normal list dropped: 1 of 3 corners has an index"}},
    };
}
