// The settings file as people write it by hand, and in bad shape: damaged, unreadable,
// unwritable. Reads give what can be read, a write changes one value and nothing else, a
// write that cannot be made says why, and nothing stored in the file is ever lost.
#include "AsOtherUser.h"
#include "Profile.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// Points the static CProfile at a fresh folder before a test and away from it afterwards, so that
// tests see neither each other's settings nor those of the user who runs them. Test bodies put a
// file in place through m_dir, act through Read and Write, and compare the bytes found at m_ini.
class SettingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Another user needs search permission on the folder to reach the file in it; the test
        // that gives up root depends on this.
        ASSERT_EQ(::chmod(m_dir.path().c_str(), 0755), 0);
        CProfile::SetFolder(m_dir.path().c_str());
        CProfile::SetApplicationName("velmora");
        // Asked for only now, because the path is made from the folder and the name set just
        // above.
        m_ini = CProfile::GetFilePath().GetString();
    }
    void TearDown() override
    {
        // Folder and name are static and would otherwise go on naming this test's folder after
        // m_dir has been destroyed.
        CProfile::SetFolder("");
        CProfile::SetApplicationName("");
    }
    std::string Read()
    {
        return CProfile::GetProfileString("System", "FaceShapeName", "<none>").str();
    }
    // A null value asks for the entry to be removed.
    bool Write(const char* value)
    {
        return CProfile::WriteProfileString("System", "FaceShapeName", value) != FALSE;
    }

    TempDir m_dir;
    std::string m_ini;
};
} // namespace

TEST_F(SettingsTest, HandWrittenFilesReadAsThePlatformReadsThem)
{
    struct Case
    {
        const char* name;
        // A std::string and not a pointer, because one case begins with a zero byte, where a C
        // string would end.
        std::string content;
        const char* read; // FaceShapeName as read
    };
    // The rules behind the cases: a line is split at its first "=", so "/a=b.obj" stays whole;
    // blanks around the value go first, then one pair of quotes, so blanks inside the quotes
    // survive. Names match in any case. The search takes the first match and goes on into a later
    // section of the same name: with entries in both, /1.obj is read, and with none in the first,
    // /2.obj.
    const Case cases[] = {
        {"a comment", "; written by hand\n[System]\nFaceShapeName=/a/head.obj\n", "/a/head.obj"},
        {"a comma is no list", "[System]\nFaceShapeName=/heads/a,b.obj\n", "/heads/a,b.obj"},
        {"a backslash is no escape", "[System]\nFaceShapeName=C:\\heads\\n.obj\n",
         "C:\\heads\\n.obj"},
        {"an = in the value", "[System]\nFaceShapeName=/a=b.obj\n", "/a=b.obj"},
        {"names in another case", "[SYSTEM]\nfaceshapename=/a/head.obj\n", "/a/head.obj"},
        {"blanks around names and value", "  [ System ]  \n\tFaceShapeName =  /a b/head.obj \t\n",
         "/a b/head.obj"},
        {"quotes keep blanks", "[System]\nFaceShapeName=\" /a/head.obj \"\n", " /a/head.obj "},
        {"an empty value", "[System]\nFaceShapeName=\n", ""},
        {"CRLF line ends", "[System]\r\nFaceShapeName=/a/head.obj\r\n", "/a/head.obj"},
        {"CRLF and no line end at the end", "[System]\r\nFaceShapeName=/a/head.obj\r",
         "/a/head.obj"},
        {"a byte-order mark", "\xEF\xBB\xBF[System]\nFaceShapeName=/a/head.obj\n", "/a/head.obj"},
        {"a commented-out entry", "[System]\n;FaceShapeName=/old.obj\n", "<none>"},
        {"the entry in another section", "[Other]\nFaceShapeName=/a/head.obj\n", "<none>"},
        {"an entry before any section", "FaceShapeName=/a/head.obj\n[System]\n", "<none>"},
        {"damaged lines around it",
         "half a line\n[System\n=x\n[System]\nno equals\nFaceShapeName=/a/head.obj\n\xff\xfe\n",
         "/a/head.obj"},
        {"the first of two", "[System]\nFaceShapeName=/1.obj\n[system]\nFaceShapeName=/2.obj\n",
         "/1.obj"},
        {"in the second occurrence of the section",
         "[System]\nOther=1\n[Recent File List]\n[System]\nFaceShapeName=/2.obj\n", "/2.obj"},
        {"binary garbage", std::string("\x00\xff[System\n=\x01\x7f", 13), "<none>"},
        {"an empty file", "", "<none>"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_dir.Write("velmora.ini", c.content);
        EXPECT_EQ(Read(), c.read);
        EXPECT_FALSE(CProfile::LastReadFailed());
        // The same bytes in memory read alike.
        EXPECT_EQ(
            CProfile::GetProfileStringFrom(c.content, "System", "FaceShapeName", "<none>").str(),
            c.read);
    }
    ::unlink(m_ini.c_str());
    // A missing file counts as a store without entries, not as a failed read.
    EXPECT_EQ(Read(), "<none>") << "no file";
    EXPECT_FALSE(CProfile::LastReadFailed());
}

TEST_F(SettingsTest, AWriteChangesOneValueAndKeepsEveryOtherByte)
{
    struct Case
    {
        const char* name;
        const char* before; // null: no file
        // Used when before is null, for content with a zero byte in it. If this is empty as well,
        // the case starts without a file.
        std::string beforeBytes;
        const char* value; // null: the entry is removed
        std::string after;
    };
    // What a write may touch: in "  faceShapeName = /old.obj  " the indent, the spelling and the
    // blanks around "=" stay, while the blanks after the old value go with it. A new entry follows
    // the last entry of its section, ahead of the empty line and the comment that lead to the next
    // one. Added lines take the file's own line end, and a last line cut off after its carriage
    // return is completed first: "Other=1\r" becomes "Other=1\r\n" before the entry is added.
    const Case cases[] = {
        {"a comment is kept",
         "; written by hand\n[System]\nFaceShapeName=/old.obj\nOther=1\n",
         {},
         "/new.obj",
         "; written by hand\n[System]\nFaceShapeName=/new.obj\nOther=1\n"},
        {"the line keeps its spelling and blanks",
         "[system]\n  faceShapeName = /old.obj  \n",
         {},
         "/new.obj",
         "[system]\n  faceShapeName = /new.obj\n"},
        {"a new entry ends its section",
         "[System]\nOther=1\n\n; the recent files\n[Recent File List]\nFile1=/a.doc\n",
         {},
         "/new.obj",
         "[System]\nOther=1\nFaceShapeName=/new.obj\n\n; the recent files\n[Recent File "
         "List]\nFile1=/a.doc\n"},
        {"a missing section is appended",
         "[Recent File List]\nFile1=/a.doc",
         {},
         "/new.obj",
         "[Recent File List]\nFile1=/a.doc\n[System]\nFaceShapeName=/new.obj\n"},
        {"a section header ends the file",
         "[System]",
         {},
         "/new.obj",
         "[System]\nFaceShapeName=/new.obj\n"},
        {"damaged lines are kept",
         "half a line\n[System\n=x\n[System]\nFaceShapeName=/old.obj\n\xff\xfe junk\n",
         {},
         "/new.obj",
         "half a line\n[System\n=x\n[System]\nFaceShapeName=/new.obj\n\xff\xfe junk\n"},
        {"binary garbage is kept", nullptr, std::string("\x00\xff[System\n=\x01\x7f", 13),
         "/new.obj",
         std::string("\x00\xff[System\n=\x01\x7f", 13) + "\n[System]\nFaceShapeName=/new.obj\n"},
        {"CRLF, replaced",
         "[System]\r\nFaceShapeName=/old.obj\r\n",
         {},
         "/new.obj",
         "[System]\r\nFaceShapeName=/new.obj\r\n"},
        {"CRLF, added",
         "\xEF\xBB\xBF[System]\r\nOther=1\r\n",
         {},
         "/new.obj",
         "\xEF\xBB\xBF[System]\r\nOther=1\r\nFaceShapeName=/new.obj\r\n"},
        {"the first of two",
         "[System]\nFaceShapeName=/1.obj\n[System]\nFaceShapeName=/2.obj\n",
         {},
         "/new.obj",
         "[System]\nFaceShapeName=/new.obj\n[System]\nFaceShapeName=/2.obj\n"},
        {"a value with , = and \\",
         "[System]\nFaceShapeName=/old.obj\n",
         {},
         "/heads/a,b=c\\d.obj",
         "[System]\nFaceShapeName=/heads/a,b=c\\d.obj\n"},
        {"a value with blanks at its ends",
         "[System]\nFaceShapeName=/old.obj\n",
         {},
         " /new.obj ",
         "[System]\nFaceShapeName=\" /new.obj \"\n"},
        {"a value in quotes", "", {}, "\"q\"", "[System]\nFaceShapeName=\"\"q\"\"\n"},
        {"an empty value",
         "[System]\nFaceShapeName=/old.obj\n",
         {},
         "",
         "[System]\nFaceShapeName=\n"},
        {"an empty file", "", {}, "/new.obj", "[System]\nFaceShapeName=/new.obj\n"},
        {"no file", nullptr, {}, "/new.obj", "[System]\nFaceShapeName=/new.obj\n"},
        {"a carriage return ends the file, the entry added",
         "[System]\r\nOther=1\r",
         {},
         "/new.obj",
         "[System]\r\nOther=1\r\nFaceShapeName=/new.obj\r\n"},
        {"a carriage return ends the file, the section added",
         "[Recent File List]\r\nFile1=/a.doc\r",
         {},
         "/new.obj",
         "[Recent File List]\r\nFile1=/a.doc\r\n[System]\r\nFaceShapeName=/new.obj\r\n"},
        {"a header and a carriage return",
         "[System]\r",
         {},
         "/new.obj",
         "[System]\r\nFaceShapeName=/new.obj\r\n"},
        {"removed, every occurrence",
         "[System]\nFaceShapeName=/1.obj\nOther=1\n[system]\nfaceshapename=/2.obj",
         {},
         nullptr,
         "[System]\nOther=1\n[system]\n"},
    };
    // A value with quotes or blanks at its ends is written inside one more pair of quotes, because
    // a read strips one pair: "q" is stored as ""q"" and comes back as "q". Replacing changes the
    // first occurrence only, the one a read finds. Removing has to take out all of them, or the
    // next one, /2.obj in the last case, would come to light.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ::unlink(m_ini.c_str());
        // The file of the case before is gone by now, so a case that writes nothing here really
        // starts without one. The pointer is tested, not the length of the text.
        if (c.before || !c.beforeBytes.empty())
        {
            m_dir.Write("velmora.ini", c.before ? std::string(c.before) : c.beforeBytes);
        }
        ASSERT_TRUE(Write(c.value)) << CProfile::LastError().GetString();
        EXPECT_FALSE(CProfile::LastWriteFailed());
        EXPECT_EQ(ReadWholeFile(m_ini), c.after);
        // Reading back goes through the parser, so this also proves that the quoting added by the
        // write is undone by the read.
        EXPECT_EQ(Read(), c.value ? c.value : "<none>");
        // The same write on the bytes in memory (no file reads as no bytes).
        std::string bytes = c.before ? std::string(c.before) : c.beforeBytes;
        // Starts again from the old bytes and edits the string in place; the file and the memory
        // route must end in the same bytes.
        ASSERT_TRUE(CProfile::WriteProfileStringTo(bytes, "System", "FaceShapeName", c.value));
        // LastError serves both routes, and a write that succeeds leaves it empty.
        EXPECT_TRUE(CProfile::LastError().IsEmpty());
        EXPECT_EQ(bytes, c.after);
    }
}

TEST_F(SettingsTest, AWriteReplacesTheFileAtOnceAndKeepsItsPermissions)
{
    m_dir.Write("velmora.ini", "[System]\nFaceShapeName=/old.obj\n");
    // Not the mode a newly created file usually gets, so the check below fails if the replacement
    // does not take over the old one's permissions.
    ASSERT_EQ(::chmod(m_ini.c_str(), 0640), 0);
    // A second name for the old file: written beside it and renamed over it, the new file
    // is another file, and the old one is whole until the rename.
    const std::string old = m_dir.File("old.ini");
    ASSERT_EQ(::link(m_ini.c_str(), old.c_str()), 0);
    ASSERT_TRUE(Write("/new.obj"));
    // Writing into the old file would show under both names, since a hard link is the same file. A
    // rename only gives m_ini a new file and leaves old.ini with the former content.
    EXPECT_EQ(ReadWholeFile(old), "[System]\nFaceShapeName=/old.obj\n");
    EXPECT_EQ(ReadWholeFile(m_ini), "[System]\nFaceShapeName=/new.obj\n");
    struct stat st;
    ASSERT_EQ(::stat(m_ini.c_str(), &st), 0);
    // The mask removes the file type from st_mode and leaves the permission bits with set-user-ID,
    // set-group-ID and sticky.
    EXPECT_EQ(st.st_mode & 07777, 0640u);

    // A link to the settings file stays a link; the file it names is replaced.
    const std::string target = m_dir.Write("elsewhere.ini", "[System]\nFaceShapeName=/a.obj\n");
    // symlink fails on a name that is taken, so the settings file has to go first.
    ASSERT_EQ(::unlink(m_ini.c_str()), 0);
    ASSERT_EQ(::symlink(target.c_str(), m_ini.c_str()), 0);
    EXPECT_EQ(Read(), "/a.obj");
    ASSERT_TRUE(Write("/b.obj")) << CProfile::LastError().GetString();
    // lstat looks at the link itself; stat would follow it and describe elsewhere.ini, for which
    // S_ISLNK is never true.
    ASSERT_EQ(::lstat(m_ini.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(ReadWholeFile(target), "[System]\nFaceShapeName=/b.obj\n");
}

// An entry is one line. Stored as it is, "/a\nb.obj" would read back as "/a" and leave "b.obj"
// behind as a damaged line, so the write is refused before a byte changes, in the file as in
// memory.
TEST_F(SettingsTest, AValueWithALineBreakIsRefusedAndTheFileKept)
{
    const std::string content = "[System]\nFaceShapeName=/old.obj\n";
    m_dir.Write("velmora.ini", content);
    for (const char* value : {"/a\nb.obj", "/a\rb.obj"})
    {
        EXPECT_FALSE(Write(value));
        EXPECT_TRUE(CProfile::LastWriteFailed());
        EXPECT_NE(CProfile::LastError().Find("line break"), -1)
            << CProfile::LastError().GetString();
        EXPECT_EQ(ReadWholeFile(m_ini), content);
        std::string bytes = content;
        EXPECT_FALSE(CProfile::WriteProfileStringTo(bytes, "System", "FaceShapeName", value));
        EXPECT_NE(CProfile::LastError().Find("line break"), -1);
        EXPECT_EQ(bytes, content);
    }
}

TEST_F(SettingsTest, ANameThatWouldNotReadBackIsRefusedAndTheFileKept)
{
    const std::string content = "[System]\nFaceShapeName=/old.obj\n";
    m_dir.Write("velmora.ini", content);
    // Each name would be read as something else. "Face=Shape" would split at its own "=" and
    // become the entry Face with the value "Shape=/new.obj"; a leading ";" makes the line a
    // comment and a leading "[" makes it look like a section header. A "]" would close the
    // section's name early, blanks at the ends are trimmed by a read, and a line break starts
    // another line.
    const std::pair<const char*, const char*> names[] = {
        {" System", "FaceShapeName"},  {"System\t", "FaceShapeName"}, {"Sys]tem", "FaceShapeName"},
        {"Sys\ntem", "FaceShapeName"}, {"System", "Face=Shape"},      {"System", ";FaceShapeName"},
        {"System", "[FaceShapeName]"}, {"System", "FaceShapeName "},  {"System", "Face\r\nX=1"},
        {"System", "Face\rX"},
    };
    for (const auto& [section, entry] : names)
    {
        SCOPED_TRACE(std::string(section) + " / " + entry);
        EXPECT_FALSE(CProfile::WriteProfileString(section, entry, "/new.obj"));
        EXPECT_TRUE(CProfile::LastWriteFailed());
        // Names have an error text of their own, even where the reason is a line break, so a
        // message about the value would not pass here.
        EXPECT_NE(CProfile::LastError().Find("name cannot"), -1)
            << CProfile::LastError().GetString();
        EXPECT_EQ(ReadWholeFile(m_ini), content);
        std::string bytes = content;
        EXPECT_FALSE(CProfile::WriteProfileStringTo(bytes, section, entry, "/new.obj"));
        EXPECT_NE(CProfile::LastError().Find("name cannot"), -1);
        EXPECT_EQ(bytes, content);
    }
    // Blanks inside a name, a "[" inside a section's and a "]" in an entry's are bytes like any
    // other.
    EXPECT_TRUE(CProfile::WriteProfileString("Recent [1 List", "File 1]", "/a.doc"));
    // The value is found again under the very names it was written with, the property that the
    // names above lack.
    EXPECT_EQ(CProfile::GetProfileString("Recent [1 List", "File 1]").str(), "/a.doc");
}

TEST_F(SettingsTest, AReadOnlyFileOrAPipeIsNotReplaced)
{
    const std::string content = "[System]\nFaceShapeName=/old.obj\n";
    m_dir.Write("velmora.ini", content);
    // A rename needs write permission on the folder, not on the file, so the system alone would
    // let a read-only file be replaced; the store has to respect the mode itself. The test is not
    // skipped for root, so the refusal must hold there too, where the kernel does not enforce the
    // mode.
    ASSERT_EQ(::chmod(m_ini.c_str(), 0444), 0);
    EXPECT_EQ(Read(), "/old.obj");
    EXPECT_FALSE(Write("/new.obj"));
    // The message has to name the file, so that a user learns which one to make writable.
    EXPECT_NE(CProfile::LastError().Find(m_ini.c_str()), -1) << CProfile::LastError().GetString();
    EXPECT_EQ(ReadWholeFile(m_ini), content);
    // The store compares before it writes: the value is /old.obj already, so the call succeeds
    // although the file is read-only.
    EXPECT_TRUE(Write("/old.obj")) << "the value it holds needs no write";

    ASSERT_EQ(::unlink(m_ini.c_str()), 0);
    // A plain open for reading blocks on a FIFO until some process opens it for writing. There is
    // none here, so a store that waited would hang the test.
    ASSERT_EQ(::mkfifo(m_ini.c_str(), 0644), 0);
    EXPECT_EQ(Read(), "<none>") << "read without waiting for a writer";
    // This flag is what separates a store that could not be read from one that has no such entry;
    // the text returned is the same for both.
    EXPECT_TRUE(CProfile::LastReadFailed());
    EXPECT_FALSE(Write("/new.obj"));
    EXPECT_NE(CProfile::LastError().Find("not a regular file"), -1)
        << CProfile::LastError().GetString();
    struct stat st;
    ASSERT_EQ(::stat(m_ini.c_str(), &st), 0);
    // A rename over the pipe would have left a regular file under this name.
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

TEST_F(SettingsTest, AFileThatIsADirectoryIsNeitherReadNorReplaced)
{
    // A directory takes the very path of the settings file, which fails the read and the write for
    // root as well.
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
    // A regular file stands where a parent folder is needed, so no folder can be made below it.
    // Unlike a missing permission, this stops root too, and the test needs no change of user.
    std::string blocker = m_dir.Write("not-a-folder", "x");
    CProfile::SetFolder((blocker + "/profile").c_str());
    EXPECT_EQ(Read(), "<none>");
    EXPECT_FALSE(Write("/new/head.obj"));
    EXPECT_NE(CProfile::LastError().Find("cannot be created"), -1)
        << CProfile::LastError().GetString();
    // The file in the way must not be removed or replaced to make room for the folder.
    EXPECT_EQ(ReadWholeFile(blocker), "x");
}

TEST_F(SettingsTest, UnreadableAndUnwritableFiles)
{
    const std::string content = "[System]\nFaceShapeName=/a/head.obj\n[Recent File List]\n"
                                "File1=/x.doc\n";
    m_dir.Write("velmora.ini", content);
    // Readable, not writable: the folder and the file belong to root.
    ASSERT_EQ(::chmod(m_ini.c_str(), 0644), 0);
    // The callback does the work as another user and hands back one string, so whatever is checked
    // later, the text of LastError included, has to be packed into it there.
    std::string report = RunWithoutRoot(
        [this]()
        {
            std::string read = Read();
            bool written = Write("/new/head.obj");
            return read + "|" + (written ? "written" : "refused: " + CProfile::LastError().str());
        });
    // The helper reports with this special text that it could not change the user. Under root's
    // own rights the refusals below would prove nothing.
    if (report == kCannotDropRoot)
    {
        GTEST_SKIP() << "running as root without the right to become another user";
    }
    // The reason after the first ": " is cut off before the comparison: "/a/head.obj|refused: ..."
    // becomes "/a/head.obj|refused". Had the write gone through, there would be no ": " and the
    // whole text, ending in "written", would fail to match.
    EXPECT_EQ(report.substr(0, report.find(": ")), "/a/head.obj|refused");
    EXPECT_NE(report.find(m_ini), std::string::npos) << report;
    EXPECT_EQ(ReadWholeFile(m_ini), content);

    // Neither readable nor writable.
    ASSERT_EQ(::chmod(m_ini.c_str(), 0), 0);
    report = RunWithoutRoot(
        [this]()
        {
            std::string read = Read();
            // Taken between Read and Write, so that it tells about this read alone.
            bool failed = CProfile::LastReadFailed() != FALSE;
            bool written = Write("/new/head.obj");
            return read + "|" + (failed ? "read failed" : "read") + "|" +
                   (written ? "written" : "refused");
        });
    EXPECT_EQ(report, "<none>|read failed|refused");
    // With mode 0 the owner could not open the file either, so the permission comes back before
    // the content is compared.
    ASSERT_EQ(::chmod(m_ini.c_str(), 0644), 0);
    EXPECT_EQ(ReadWholeFile(m_ini), content);
}

// Works without the fixture and sets folder and name itself. It looks at the file under the
// application's name plus ".ini", so a value that was only kept in memory would not pass.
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

// The application names the store's file and the variable that names its folder; without
// either the store keeps to the configuration folder.
TEST(ProfileTest, TheProgramsNameAndFolderVariableComeFromTheApplication)
{
    TempDir dir;
    CProfile::SetApplicationName(""); // an explicit name or folder would come first
    CProfile::SetFolder("");
    CProfile::SetProgramDefaults("velmora-test-program", "VELMORA_TEST_PROFILE_FOLDER");
    // Set after the defaults were given: the store looks the variable up when the path is asked
    // for, not when it is told the variable's name.
    ASSERT_EQ(::setenv("VELMORA_TEST_PROFILE_FOLDER", dir.path().c_str(), 1), 0);
    EXPECT_EQ(CProfile::GetFilePath().str(), dir.File("velmora-test-program.ini"));
    EXPECT_TRUE(CProfile::WriteProfileString("System", "FaceShapeName", "/tmp/head.obj"));
    EXPECT_NE(ReadWholeFile(dir.File("velmora-test-program.ini")).find("FaceShapeName="),
              std::string::npos);

    ASSERT_EQ(::setenv("VELMORA_TEST_PROFILE_FOLDER", "", 1), 0);
    // rfind with position 0 can match at the very start only, so it gives 0 for a path inside dir
    // and npos for another one. Not 0 therefore means that the path lies elsewhere.
    EXPECT_NE(CProfile::GetFilePath().str().rfind(dir.path(), 0), 0u) << "an empty value is none";
    // The variable holds a usable folder again, so the next check can only pass because the store
    // no longer knows the variable's name.
    ASSERT_EQ(::setenv("VELMORA_TEST_PROFILE_FOLDER", dir.path().c_str(), 1), 0);
    CProfile::SetProgramDefaults("velmora-test-program", "");
    EXPECT_NE(CProfile::GetFilePath().str().rfind(dir.path(), 0), 0u) << "no variable named";
    ::unsetenv("VELMORA_TEST_PROFILE_FOLDER");
    // These defaults are static like the folder and the name, and must not reach the tests that
    // run later in the same process.
    CProfile::SetProgramDefaults("", "");
}
