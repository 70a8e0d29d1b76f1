// The settings file in bad shape: damaged, unreadable, unwritable. Reads give what can be
// read, a write that cannot be made says why, and nothing else stored in the file is lost.
#include "AsOtherUser.h"
#include "Profile.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// CProfile is used through static calls, so its folder and application name are shared by the
// whole process. The fixture sets both before each test and clears them afterwards, so that no
// test leaves its scratch folder behind as the place where settings are kept.
class SettingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Others need search permission on the folder: a child running as user 65534 could not
        // reach the file through a closed one, and would fail for the wrong reason. Writing stays
        // with the owner.
        ASSERT_EQ(::chmod(m_dir.path().c_str(), 0755), 0);
        CProfile::SetFolder(m_dir.path().c_str());
        CProfile::SetApplicationName("velmora");
        // Asked for only once folder and name are set, since the path depends on them. The tests
        // write "velmora.ini" into m_dir and rely on this being the same file.
        m_ini = CProfile::GetFilePath().GetString();
    }
    void TearDown() override
    {
        CProfile::SetFolder("");
        CProfile::SetApplicationName("");
    }
    std::string Read()
    {
        // The default is a text that no test stores, so a value that could not be read cannot be
        // mistaken for a stored one.
        return CProfile::GetProfileString("System", "FaceShapeName", "<none>").str();
    }
    bool Write(const char* value)
    {
        return CProfile::WriteProfileString("System", "FaceShapeName", value) != FALSE;
    }

    // Destroyed after TearDown has run, so CProfile has already let go of the folder when it is
    // removed.
    TempDir m_dir;
    std::string m_ini;
};
} // namespace

TEST_F(SettingsTest, AWriteKeepsEveryOtherEntry)
{
    // Other shares the section of the changed entry, while the remaining ones lie in sections
    // after it. The blanks in "Recent File List" and "b c.doc" must survive the rewrite too.
    m_dir.Write("velmora.ini", "[System]\nFaceShapeName=/old/head.obj\nOther=1\n"
                               "[Recent File List]\nFile1=/work/a.doc\nFile2=/work/b c.doc\n"
                               "[Elsewhere]\nKey=value\n");
    EXPECT_EQ(Read(), "/old/head.obj");
    ASSERT_TRUE(Write("/new/head.obj"));
    EXPECT_EQ(Read(), "/new/head.obj");
    EXPECT_EQ(CProfile::GetProfileString("System", "Other", ""), "1");
    EXPECT_EQ(CProfile::GetProfileString("Recent File List", "File1", ""), "/work/a.doc");
    EXPECT_EQ(CProfile::GetProfileString("Recent File List", "File2", ""), "/work/b c.doc");
    EXPECT_EQ(CProfile::GetProfileString("Elsewhere", "Key", ""), "value");
}

TEST_F(SettingsTest, ADamagedFileIsReadAsFarAsItGoesAndNeverRewritten)
{
    struct Case
    {
        const char* name;
        // A std::string, because the last case begins with a zero byte: built from a plain literal
        // it would end up empty, hence the explicit length of 13.
        std::string content;
        const char* read; // FaceShapeName as read
        const char* error;
    };
    const Case cases[] = {
        {"a line that is no entry",
         "[System]\nFaceShapeName=/a/head.obj\n[Recent File List]\nFile1=/x.doc\nhalf a line\n",
         "/a/head.obj", "line 5 of the settings file is not a setting"},
        {"a comment", "; written by hand\n[System]\nFaceShapeName=/a/head.obj\n", "/a/head.obj",
         "line 1 of the settings file is not a setting"},
        {"bytes that are no UTF-8", "[System]\nFaceShapeName=/a/head.obj\n\xff\xfe=1\n",
         "/a/head.obj", "the settings file is not text"},
        {"binary garbage", std::string("\x00\xff[System\n=\x01\x7f", 13), "<none>",
         "the settings file is not text"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_dir.Write("velmora.ini", c.content);
        // In the comment case the entry comes after the bad line, so reading has to go on past it.
        EXPECT_EQ(Read(), c.read);
        EXPECT_FALSE(Write("/new/head.obj"));
        EXPECT_NE(CProfile::LastError().Find(m_ini.c_str()), -1)
            << CProfile::LastError().GetString();
        EXPECT_NE(CProfile::LastError().Find(c.error), -1) << CProfile::LastError().GetString();
        EXPECT_EQ(ReadWholeFile(m_ini), c.content);
    }
}

TEST_F(SettingsTest, AFileThatIsADirectoryIsNeitherReadNorReplaced)
{
    // Permissions do not matter here: a directory cannot be read as a file even by root.
    ASSERT_EQ(::mkdir(m_ini.c_str(), 0755), 0);
    EXPECT_EQ(Read(), "<none>");
    EXPECT_TRUE(CProfile::LastReadFailed());
    EXPECT_FALSE(Write("/new/head.obj"));
    EXPECT_NE(CProfile::LastError().Find(m_ini.c_str()), -1);
    struct stat st;
    ASSERT_EQ(::stat(m_ini.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
}

TEST_F(SettingsTest, AFolderThatCannotBeMadeFailsTheWrite)
{
    // A plain file as the parent makes creating the folder fail for root too.
    std::string blocker = m_dir.Write("not-a-folder", "x");
    CProfile::SetFolder((blocker + "/profile").c_str());
    EXPECT_EQ(Read(), "<none>");
    EXPECT_FALSE(Write("/new/head.obj"));
    EXPECT_NE(CProfile::LastError().Find("cannot be created"), -1)
        << CProfile::LastError().GetString();
    EXPECT_EQ(ReadWholeFile(blocker), "x");
}

TEST_F(SettingsTest, UnreadableAndUnwritableFiles)
{
    const std::string content = "[System]\nFaceShapeName=/a/head.obj\n[Recent File List]\n"
                                "File1=/x.doc\n";
    m_dir.Write("velmora.ini", content);
    // Readable, not writable: the folder and the file belong to root.
    ASSERT_EQ(::chmod(m_ini.c_str(), 0644), 0);
    // After the fork the child has its own copy of CProfile's state, and its LastError never
    // reaches the parent. Everything to be checked therefore travels in the returned text.
    std::string report = RunWithoutRoot(
        [this]()
        {
            std::string read = Read();
            bool written = Write("/new/head.obj");
            return read + "|" + (written ? "written" : "refused: " + CProfile::LastError().str());
        });
    if (report == kCannotDropRoot)
    {
        GTEST_SKIP() << "running as root without the right to become another user";
    }
    // Cuts at the first ": ", which leaves "/a/head.obj|refused" and drops the message. A report
    // without that separator is compared whole.
    EXPECT_EQ(report.substr(0, report.find(": ")), "/a/head.obj|refused");
    EXPECT_NE(report.find(m_ini), std::string::npos) << report;
    EXPECT_EQ(ReadWholeFile(m_ini), content);

    // Neither readable nor writable.
    ASSERT_EQ(::chmod(m_ini.c_str(), 0), 0);
    report = RunWithoutRoot(
        [this]()
        {
            std::string read = Read();
            // Taken before the write, so that it speaks of the read alone.
            bool failed = CProfile::LastReadFailed() != FALSE;
            bool written = Write("/new/head.obj");
            return read + "|" + (failed ? "read failed" : "read") + "|" +
                   (written ? "written" : "refused");
        });
    EXPECT_EQ(report, "<none>|read failed|refused");
    ASSERT_EQ(::chmod(m_ini.c_str(), 0644), 0);
    EXPECT_EQ(ReadWholeFile(m_ini), content);
}
