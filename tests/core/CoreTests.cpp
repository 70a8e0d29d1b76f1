/*
 * Checks four building blocks through their public calls: the string class, the growable arrays,
 * the file reader and the JSON parser and writer. The tests share no objects, and the file test
 * works in a temporary folder of its own. Results are compared exactly, so a changed index base,
 * byte count or blank in the written JSON fails here.
 */
#include "Arrays.h"
#include "String.h"
#include "JsonValue.h"
#include "StdioFile.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

TEST(CStringTest, SlicesAndFormat)
{
    CString s("Hello, world");
    EXPECT_EQ(s.GetLength(), 12);
    EXPECT_EQ(s.Left(5), "Hello");
    EXPECT_EQ(s.Mid(7), "world");
    // A count past the end is cut to what is there: from index 7 on, 5 characters are left of the
    // 100 asked for.
    EXPECT_EQ(s.Mid(7, 100), "world");
    EXPECT_EQ(s.Right(5), "world");
    EXPECT_EQ(s.Left(-3), "");
    EXPECT_EQ(s.Find(','), 5);
    EXPECT_EQ(s.Find("xyz"), -1);
    EXPECT_EQ(s.ReverseFind('o'), 8);
    CString f;
    f.Format("%d faces in %s", 42, "head");
    EXPECT_EQ(f, "42 faces in head");
    CString n(nullptr);
    EXPECT_TRUE(n.IsEmpty());
}

// Texts on both sides of the length that is formatted in one pass, and a text formatted
// from its own old value.
TEST(CStringTest, FormatAtEveryLength)
{
    for (int length : {0, 1, 254, 255, 256, 257, 4000})
    {
        const std::string text(static_cast<size_t>(length), 'x');
        CString f("old");
        f.Format("%s", text.c_str());
        EXPECT_EQ(f.str(), text) << length;
        // The argument points into the buffer of f itself, so Format must have read it to the end
        // before it overwrites or frees the old text.
        f.Format("<%s>", f.GetString());
        EXPECT_EQ(f.str(), "<" + text + ">") << length;
    }
}

TEST(ArraysTest, GrowAndEmpty)
{
    CWordArray words;
    // Add returns the index of the new element, not the new size, so the first call gives 0.
    EXPECT_EQ(words.Add(7), 0);
    EXPECT_EQ(words.Add(65535), 1);
    EXPECT_EQ(words[1], 65535);
    words.SetSize(0, -1);
    EXPECT_EQ(words.GetSize(), 0);

    // 32-bit entries keep what 16 bits would truncate.
    CDWordArray dwords;
    // 65536 is 0x10000; its low 16 bits alone would read back as 0.
    EXPECT_EQ(dwords.Add(65536), 0);
    EXPECT_EQ(dwords.Add(0xFFFFFFFFu), 1);
    EXPECT_EQ(dwords[0], 65536u);
    EXPECT_EQ(dwords.GetAt(1), 0xFFFFFFFFu);

    CPtrArray ptrs;
    int a = 0;
    ptrs.Add(&a);
    // A null pointer is an element like any other and counts towards the size.
    ptrs.Add(nullptr);
    EXPECT_EQ(ptrs.GetSize(), 2);
    EXPECT_EQ(ptrs[0], &a);
}

TEST(StdioFileTest, ReadsBytesAndRefusesWhatIsNotAFile)
{
    TempDir dir;
    std::string path = dir.Write("a.txt", "one\ntwo\r\nlast");
    CStdioFile file;
    ASSERT_TRUE(file.Open(path.c_str(), CStdioFile::modeRead | CStdioFile::typeText));
    char buffer[32];
    ASSERT_EQ(file.Read(buffer, 4), 4u);
    EXPECT_EQ(std::string(buffer, 4), "one\n");
    // The file has 13 bytes and 4 are read, so a request for 32 returns the 9 that are left;
    // typeText drops no carriage return.
    ASSERT_EQ(file.Read(buffer, sizeof buffer), 9u) << "bytes as they are, CR included";
    EXPECT_EQ(std::string(buffer, 9), "two\r\nlast");
    EXPECT_EQ(file.Read(buffer, sizeof buffer), 0u);
    file.SeekToBegin();
    ASSERT_EQ(file.Read(buffer, 3), 3u);
    EXPECT_EQ(std::string(buffer, 3), "one");
    file.Close();

    CFileException error;
    EXPECT_FALSE(file.Open(dir.File("missing.txt").c_str(), CStdioFile::modeRead, &error));
    EXPECT_EQ(error.m_cause, CFileException::fileNotFound);
    // POSIX lets a directory be opened for reading, so Open has to find out what it got and report
    // EISDIR itself.
    EXPECT_FALSE(file.Open(dir.path().c_str(), CStdioFile::modeRead, &error));
    EXPECT_EQ(error.m_lOsError, EISDIR);

    std::string fifo = dir.File("pipe");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    ASSERT_TRUE(file.Open(fifo.c_str(), CStdioFile::modeRead)); // must not wait for a writer
    EXPECT_FALSE(file.IsRegularFile());
}

TEST(JsonValueTest, ParsesWritesAndTellsWhereItStopped)
{
    CJsonValue value;
    CJsonError error;
    ASSERT_TRUE(JsonParse("{\"b\": [1, 2.5, true, null, \"\\u00e9\"], \"a\": {}}", value, error));
    ASSERT_TRUE(value.IsObject());
    const CJsonValue* b = value.Find("b");
    ASSERT_TRUE(b && b->IsArray());
    ASSERT_EQ(b->GetCount(), 5);
    EXPECT_EQ(b->GetAt(1).GetNumber(), 2.5);
    EXPECT_TRUE(b->GetAt(2).GetBool());
    EXPECT_EQ(b->GetAt(3).GetType(), CJsonValue::typeNull);
    EXPECT_EQ(b->GetAt(4).GetText(), "\xc3\xa9");
    EXPECT_EQ(value.Find("c"), nullptr);
    // Members written sorted, four spaces an indent; integers without a fraction.
    EXPECT_EQ(JsonWrite(value), "{\n    \"a\": {\n    },\n    \"b\": [\n        1,\n        2.5,\n"
                                "        true,\n        null,\n        \"\xc3\xa9\"\n    ]\n}\n");

    // Offsets count bytes from zero: the stray 2 in "[1] 2" is at 4 and the byte that is not UTF-8
    // at 7. After the trailing comma the offset is 9, the length of the text, one past the closing
    // brace.
    const struct
    {
        const char* text;
        long long offset;
    } bad[] = {{"{\"a\": 1,}", 9}, {"[1] 2", 4}, {"{\"a\": \"\xff\"}", 7}};
    for (const auto& c : bad)
    {
        EXPECT_FALSE(JsonParse(c.text, value, error)) << c.text;
        EXPECT_EQ(error.m_nOffset, c.offset) << c.text << ": " << error.m_message.GetString();
        EXPECT_FALSE(error.m_message.IsEmpty());
    }
}
