// The application object without windows: head-mesh release, the display-mode
// counter, the model's reset, shut-down, the command line, the recent-file list and the
// document string.
#include "AppTestSupport.h"
#include "BlendShape.h"
#include "CMesh.h"
#include "Cluster.h"
#include "CommandLine.h"
#include "DocTemplate.h"
#include "Profile.h"
#include "TestFiles.h"
#include "VelmoraApp.h"
#include "VelmoraResources.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{
// Checks the application object without opening a window: who releases the model, how arguments,
// the recent-file list and document strings are read, and whether the desktop files agree on one
// name. The fixture serves the tests that change theApp or the profile; it points the profile at a
// temporary folder and starts from clean tables. Afterwards it runs ExitInstance to release what a
// test left, then resets the tables, which ExitInstance does not touch. Tests that need neither
// model nor profile are plain TESTs.
class ModelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CProfile::SetFolder(m_profile.path().c_str());
        ResetModelTables();
    }
    void TearDown() override
    {
        // Runs after each test, including those that have already called it, so ExitInstance must
        // cope with a model that is already empty. The profile folder is still the temporary one
        // at this point.
        theApp.ExitInstance();
        ResetModelTables();
        CProfile::SetFolder("");
    }

    TempDir m_profile;
};
} // namespace

TEST_F(ModelTest, ReleaseHeadMeshReleasesOnceAndThenReportsNothingToRelease)
{
    ASSERT_EQ(theApp.m_pHeadMesh, nullptr);
    // The result says whether there was a mesh to release. The pointer is nulled along with the
    // release, so a second call finds nothing instead of deleting the same mesh twice.
    EXPECT_FALSE(theApp.ReleaseHeadMesh());
    EXPECT_EQ(theApp.m_pHeadMesh, nullptr);

    theApp.m_pHeadMesh = MakeTriangleMesh();
    EXPECT_TRUE(theApp.ReleaseHeadMesh());
    EXPECT_EQ(theApp.m_pHeadMesh, nullptr);
    EXPECT_FALSE(theApp.ReleaseHeadMesh());
}

TEST_F(ModelTest, DisplayModeRunsZeroOneZeroOne)
{
    // What successive Disp commands read before each toggle: wireframe (0), lit (1), ...
    std::vector<int> seen;
    for (int i = 0; i < 5; ++i)
    {
        // The mode is read before the toggle, so the list starts with the initial 0 and the effect
        // of the fifth toggle is not in it.
        seen.push_back(theApp.GetDisplayMode());
        theApp.ToggleDisplayMode();
    }
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 0, 1, 0}));
    theApp.m_displayMode = 1;
    // The toggle returns the new mode, not the one it replaced: from 1 it gives 0.
    EXPECT_EQ(theApp.ToggleDisplayMode(), 0);
}

TEST_F(ModelTest, ExitInstanceReleasesHeadClustersAndBlendShapes)
{
    // The sanitizer build reports anything left behind.
    theApp.m_pHeadMesh = MakeTriangleMesh();
    for (int i = 0; i < 3; ++i)
    {
        // The returned slot equals the number of shapes already added, so the three calls must
        // give 0, 1 and 2.
        ASSERT_EQ(theApp.AddBlendShape(MakeBlendShape("shape", 0.5f * (i + 1))), i);
    }
    theApp.AddCluster(MakeCluster("lips"));
    theApp.AddCluster(MakeCluster("brow"));
    // Added straight to the array as its third entry. The release loop has to step over it, and
    // the array must still end up with size 0.
    theApp.m_clusters.Add(nullptr); // a hole is skipped
    // The current cluster is only a pointer to one of those in m_clusters, so it must not be
    // released a second time through this pointer.
    theApp.SetCurrentCluster(static_cast<Cluster*>(theApp.m_clusters[0]));
    theApp.m_nExitCode = 5;

    EXPECT_EQ(theApp.ExitInstance(), 5);
    EXPECT_EQ(theApp.m_pHeadMesh, nullptr);
    EXPECT_EQ(theApp.m_clusters.GetSize(), 0);
    EXPECT_EQ(theApp.m_blendShapes.GetSize(), 0);
}

TEST_F(ModelTest, ResetModelReleasesEverythingAndPutsTheTablesBackAsAtStart)
{
    theApp.m_pHeadMesh = MakeTriangleMesh();
    for (int i = 0; i < 2; ++i)
    {
        ASSERT_EQ(theApp.AddBlendShape(MakeBlendShape("shape", 0.5f * (i + 1))), i);
        theApp.m_blendWeights[i] = 0.5f;
    }
    // Bypasses AddBlendShape, so the array has three entries while only slots 0 and 1 are in use.
    theApp.m_blendShapes.Add(nullptr); // a hole is skipped
    theApp.AddCluster(MakeCluster("lips"));
    theApp.SetCurrentCluster(static_cast<Cluster*>(theApp.m_clusters[0]));
    // Moves the mode to 1, so that the 0 expected after the reset is a real change.
    theApp.ToggleDisplayMode();

    theApp.ResetModel();
    EXPECT_EQ(theApp.m_pHeadMesh, nullptr);
    EXPECT_EQ(theApp.m_blendShapes.GetSize(), 0);
    EXPECT_EQ(theApp.m_clusters.GetSize(), 0);
    EXPECT_EQ(theApp.m_pCurrentCluster, nullptr);
    EXPECT_EQ(theApp.GetDisplayMode(), 0);
    // Goes through all the slots, not just the two that were filled: weights back to zero, delta
    // tables null and vertex counts zero.
    for (int k = 0; k < kBlendSlots; ++k)
    {
        EXPECT_EQ(theApp.m_blendWeights[k], 0.0f) << k;
        EXPECT_EQ(theApp.m_blendVertexDeltas[k], nullptr) << k;
        EXPECT_EQ(theApp.m_blendNormalDeltas[k], nullptr) << k;
        EXPECT_EQ(theApp.m_blendVertexCounts[k], 0) << k;
    }
    // A null shape is accepted and nothing happens, which is what lets holes in the array be
    // passed over.
    ReleaseBlendShape(nullptr);
}

TEST_F(ModelTest, ExitInstanceWithAnEmptyModelReturnsTheLoopsExitCode)
{
    theApp.m_nExitCode = 0;
    EXPECT_EQ(theApp.ExitInstance(), 0);
    // A second call in the same test: the code is read anew each time and not kept from the first
    // exit.
    theApp.m_nExitCode = 3;
    EXPECT_EQ(theApp.ExitInstance(), 3);
    EXPECT_EQ(theApp.m_pHeadMesh, nullptr);
}

TEST(CommandLineTest, ArgumentsBecomeTheShellCommand)
{
    struct Case
    {
        const char* name;
        std::vector<CString> args;
        int command;
        const char* file;
    };
    // A leading dash marks a flag, with two exceptions: a lone "-" is a file name, and after "--"
    // everything is, so "--" followed by "-odd" opens "-odd". The first file name wins. The
    // arguments do not include the program's own name.
    const std::vector<Case> cases = {
        {"no arguments", {}, CCommandLineInfo::FileNew, ""},
        {"a file", {"head.doc"}, CCommandLineInfo::FileOpen, "head.doc"},
        {"flags are not files", {"-x", "--verbose"}, CCommandLineInfo::FileNew, ""},
        {"a flag and a file", {"-x", "/tmp/a b.doc"}, CCommandLineInfo::FileOpen, "/tmp/a b.doc"},
        {"-- ends the flags", {"--", "-odd"}, CCommandLineInfo::FileOpen, "-odd"},
        {"a second file is ignored", {"one", "two"}, CCommandLineInfo::FileOpen, "one"},
        {"a lone dash is a file", {"-"}, CCommandLineInfo::FileOpen, "-"},
    };
    for (const Case& c : cases)
    {
        CCommandLineInfo info;
        AfxParseCommandLine(info, c.args);
        EXPECT_EQ(info.m_nShellCommand, c.command) << c.name;
        EXPECT_EQ(info.m_strFileName, CString(c.file)) << c.name;
    }
}

TEST_F(ModelTest, RecentFileListKeepsFourMostRecentInTheProfile)
{
    TempDir files;
    std::vector<std::string> paths;
    for (int i = 0; i < 5; ++i)
    {
        paths.push_back(files.Write("doc" + std::to_string(i), ""));
    }
    theApp.LoadStdProfileSettings(4);
    CRecentFileList* list = theApp.GetRecentFileList();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->GetCount(), 0);
    for (const std::string& p : paths)
    {
        theApp.AddToRecentFileList(p.c_str());
    }
    // After five additions the list of four reads doc4, doc3, doc2, doc1, and doc0 has dropped
    // out. Adding doc2 again moves it up, giving doc2, doc4, doc3, doc1 as checked below.
    theApp.AddToRecentFileList(paths[2].c_str()); // again: to the front, once

    const char* section = "Recent File List";
    EXPECT_EQ(CProfile::GetProfileString(section, "File1", ""), CString(paths[2]));
    EXPECT_EQ(CProfile::GetProfileString(section, "File2", ""), CString(paths[4]));
    EXPECT_EQ(CProfile::GetProfileString(section, "File3", ""), CString(paths[3]));
    EXPECT_EQ(CProfile::GetProfileString(section, "File4", ""), CString(paths[1]));
    // With a limit of four no fifth key is written, so the default comes back.
    EXPECT_EQ(CProfile::GetProfileString(section, "File5", "none"), CString("none"));

    // The next start reads the same list back.
    theApp.LoadStdProfileSettings(4);
    // Fetched again after the reload, so the checks do not depend on the earlier list object still
    // being there.
    list = theApp.GetRecentFileList();
    ASSERT_EQ(list->GetCount(), 4);
    EXPECT_EQ((*list)[0], CString(paths[2]));
    EXPECT_EQ((*list)[3], CString(paths[1]));
    // Display names count from 1, with the ampersand marking the digit as the menu's access key.
    EXPECT_EQ(list->GetDisplayName(0).Left(3), CString("&1 "));

    // The later entries move up and the profile is rewritten at once: doc4 becomes File1, and
    // File4 disappears, so its default "gone" is returned.
    list->Remove(0);
    EXPECT_EQ(CProfile::GetProfileString(section, "File1", ""), CString(paths[4]));
    EXPECT_EQ(CProfile::GetProfileString(section, "File4", "gone"), CString("gone"));
}

TEST_F(ModelTest, RecentFileListSkipsEmptyAndRepeatedEntriesOfAHandEditedProfile)
{
    const char* section = "Recent File List";
    // File1 is dropped as empty and File3 as a repeat of File2, which leaves File2 and File4. The
    // entries close up, so File4 lands at index 1.
    CProfile::WriteProfileString(section, "File1", "");
    CProfile::WriteProfileString(section, "File2", "/tmp/x.doc");
    CProfile::WriteProfileString(section, "File3", "/tmp/x.doc");
    CProfile::WriteProfileString(section, "File4", "relative.doc");
    theApp.LoadStdProfileSettings(4);
    CRecentFileList* list = theApp.GetRecentFileList();
    ASSERT_EQ(list->GetCount(), 2);
    EXPECT_EQ((*list)[0], CString("/tmp/x.doc"));
    // The relative name comes back with a folder in front. Only the last 13 characters, the length
    // of "/relative.doc", are compared, so the test does not depend on which folder that is.
    EXPECT_EQ((*list)[1].Right(13), CString("/relative.doc"));
}

TEST(DocStringTest, TemplateOneTwentyEightNamesTitleAndNewDocument)
{
    // The strings must be registered before the template is asked for them. The three null classes
    // do no harm here, since no document, frame or view is created.
    VelmoraRegisterResources();
    CSingleDocTemplate docTemplate(128, nullptr, nullptr, nullptr);
    struct Field
    {
        CDocTemplate::DocStringIndex index;
        const char* text;
    };
    const Field fields[] = {
        {CDocTemplate::windowTitle, "Velmora"},
        {CDocTemplate::docName, ""},
        {CDocTemplate::fileNewName, "Velmor"},
        {CDocTemplate::filterName, ""},
        {CDocTemplate::filterExt, ""},
        {CDocTemplate::regFileTypeId, "Velmora.Document"},
        {CDocTemplate::regFileTypeName, "Velmor Document"},
    };
    // Fields without text must come back as empty strings and not shift the ones after them:
    // regFileTypeId is still found behind two empty fields.
    for (const Field& f : fields)
    {
        CString text;
        docTemplate.GetDocString(text, f.index);
        EXPECT_EQ(text, CString(f.text)) << f.index;
    }
}

// The name the program gives the desktop is the installed entry's, and the entry, its
// icon and the metainfo all go by it: a desktop matches the windows with the entry (and
// a software centre the entry with the metainfo) only by that name.
TEST(DesktopEntryTest, TheProgramTheEntryTheIconAndTheMetainfoShareOneName)
{
    const std::string name = theApp.m_desktopFileName.GetString();
    ASSERT_FALSE(name.empty());
    // A file that cannot be opened yields an empty string, which the ASSERT_FALSE checks below
    // report together with the path.
    auto read = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    // Reads the files in the source tree, so nothing has to be installed for this test.
    const std::string resources = std::string(VELMORA_SOURCE_DIR) + "/resources/";
    const std::string entry = read(resources + name + ".desktop");
    ASSERT_FALSE(entry.empty()) << resources + name + ".desktop";
    // The line breaks on both sides demand the whole line; an icon name that merely begins with
    // the program's name would not match.
    EXPECT_NE(entry.find("\nIcon=" + name + "\n"), std::string::npos);
    const std::string metainfo = read(resources + name + ".metainfo.xml");
    ASSERT_FALSE(metainfo.empty()) << resources + name + ".metainfo.xml";
    EXPECT_NE(metainfo.find("<id>" + name + "</id>"), std::string::npos);
    // The launchable carries the entry's full file name with its .desktop suffix, while the id and
    // icon elements hold the bare name.
    EXPECT_NE(metainfo.find("<launchable type=\"desktop-id\">" + name + ".desktop</launchable>"),
              std::string::npos);
    EXPECT_NE(metainfo.find("<icon type=\"stock\">" + name + "</icon>"), std::string::npos);
}
