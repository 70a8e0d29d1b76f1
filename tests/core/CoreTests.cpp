#include "Arrays.h"
#include "CString.h"
#include "Profile.h"
#include "StdioFile.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <sys/stat.h>

TEST(CStringTest, SlicesAndFormat)
{
    CString s("Hello, world");
    EXPECT_EQ(s.GetLength(), 12);
    EXPECT_EQ(s.Left(5), "Hello");
    EXPECT_EQ(s.Mid(7), "world");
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

TEST(ArraysTest, GrowAndEmpty)
{
    CWordArray words;
    EXPECT_EQ(words.Add(7), 0);
    EXPECT_EQ(words.Add(65535), 1);
    EXPECT_EQ(words[1], 65535);
    words.SetSize(0, -1);
    EXPECT_EQ(words.GetSize(), 0);

    // 32-bit entries keep what 16 bits would truncate.
    CDWordArray dwords;
    EXPECT_EQ(dwords.Add(65536), 0);
    EXPECT_EQ(dwords.Add(0xFFFFFFFFu), 1);
    EXPECT_EQ(dwords[0], 65536u);
    EXPECT_EQ(dwords.GetAt(1), 0xFFFFFFFFu);

    CPtrArray ptrs;
    int a = 0;
    ptrs.Add(&a);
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
    EXPECT_FALSE(file.Open(dir.path().c_str(), CStdioFile::modeRead, &error));
    EXPECT_EQ(error.m_lOsError, EISDIR);

    std::string fifo = dir.File("pipe");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    ASSERT_TRUE(file.Open(fifo.c_str(), CStdioFile::modeRead)); // must not wait for a writer
    EXPECT_FALSE(file.IsRegularFile());
}

TEST(ProfileTest, AbsentValueIsEmptyAndWritesPersist)
{
    TempDir dir;
    CProfile::SetFolder(dir.path().c_str());
    CProfile::SetApplicationName("velmora-test");
    EXPECT_EQ(CProfile::GetProfileString("System", "FaceShapeName", ""), "");
    EXPECT_TRUE(CProfile::WriteProfileString("System", "FaceShapeName", "/tmp/head.obj"));
    EXPECT_EQ(CProfile::GetProfileString("System", "FaceShapeName", ""), "/tmp/head.obj");
    std::string ini = ReadWholeFile(dir.File("velmora-test.ini"));
    EXPECT_NE(ini.find("[System]"), std::string::npos);
    EXPECT_NE(ini.find("FaceShapeName=/tmp/head.obj"), std::string::npos);
    CProfile::SetFolder("");
}
