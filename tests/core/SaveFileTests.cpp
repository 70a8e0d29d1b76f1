// CReplaceFile and AfxSaveFile: a file is replaced whole or not at all. Every failure
// leaves the file that was there as it was, leaves nothing beside it, and names the file
// and the reason.
#include "AsOtherUser.h"
#include "SaveFile.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <dirent.h>
#include <cstdio>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{
// Sorted, because a directory is listed in no particular order. Names that begin with a dot are
// included, so a temporary file left behind under such a name would show in the comparison.
std::vector<std::string> Names(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
    {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Runs the whole sequence of Open, Write and Commit and stops at the first step that fails.
// Returns the error text, or an empty string on success, so one comparison checks both the outcome
// and the message. After a failure the CReplaceFile goes out of scope without a Commit.
std::string Replace(const std::string& path, const std::string& content)
{
    CReplaceFile file;
    CFileException error;
    if (!file.Open(path.c_str(), &error) || !file.Write(content.data(), content.size(), &error) ||
        !file.Commit(&error))
    {
        return error.GetErrorMessage().str();
    }
    return "";
}

// Gives 0 if stat fails, which matches none of the modes expected below.
mode_t Mode(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}
} // namespace

TEST(ReplaceFileTest, ReplacesTheFileWholeAndKeepsItsModeAndLinks)
{
    TempDir dir;
    const std::string path = dir.Write("mix.obj", "old");
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    EXPECT_EQ(Replace(path, "new content"), "");
    EXPECT_EQ(ReadWholeFile(path), "new content");
    EXPECT_EQ(Mode(path), 0640u);

    const std::string fresh = dir.File("fresh.obj");
    // The mask decides the mode of a new file: 0666 without the bits of 022 is 0644. It is fixed
    // here so that the result does not depend on the user's shell, and put back afterwards because
    // it belongs to the whole process.
    const mode_t mask = ::umask(022);
    EXPECT_EQ(Replace(fresh, "x"), "");
    ::umask(mask);
    EXPECT_EQ(Mode(fresh), 0644u) << "a new file gets the usual mode";

    const std::string link = dir.File("link.obj");
    ASSERT_EQ(::symlink(path.c_str(), link.c_str()), 0);
    EXPECT_EQ(Replace(link, "through the link"), "");
    struct stat st;
    ASSERT_EQ(::lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link stays a link";
    EXPECT_EQ(ReadWholeFile(path), "through the link");
    // Three names and no fourth: neither the replaced files nor the link left a temporary file in
    // the folder.
    EXPECT_EQ(Names(dir.path()), (std::vector<std::string>{"fresh.obj", "link.obj", "mix.obj"}));
}

TEST(ReplaceFileTest, AFailureKeepsTheFileThatWasThereAndNamesItsReason)
{
    TempDir dir;
    // A folder below the temporary one, so that its permissions can be taken away later without
    // touching dir itself.
    const std::string folder = dir.path() + "/out";
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    const std::string existing = folder + "/mix.obj";
    {
        FILE* f = std::fopen(existing.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fputs("precious", f);
        std::fclose(f);
    }
    const std::string subfolder = folder + "/shapes";
    ASSERT_EQ(::mkdir(subfolder.c_str(), 0755), 0);

    EXPECT_EQ(Replace(subfolder, "x"), subfolder + ": it is a directory");
    const std::string fifo = folder + "/pipe.obj";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0666), 0);
    EXPECT_EQ(Replace(fifo, "x"), fifo + ": it is not a regular file");
    struct stat st;
    ASSERT_EQ(::stat(fifo.c_str(), &st), 0);
    // A rename would have put a regular file in the place of the pipe.
    EXPECT_TRUE(S_ISFIFO(st.st_mode)) << "the FIFO stays a FIFO";
    EXPECT_EQ(Replace(folder + "/missing/mix.obj", "x"),
              folder + "/missing/mix.obj: the folder does not exist");

    // A write that fails half-way: the file-size limit stops it, as a full disk would.
    {
        struct rlimit before;
        ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
        struct rlimit small = before;
        // Only the soft limit is lowered; the hard one stays, so the process may raise the soft
        // one again without special rights.
        small.rlim_cur = 4096;
        // A write beyond the limit also raises SIGXFSZ, which ends the process by default.
        // Ignored, it leaves the write to fail with EFBIG, the error expected below.
        auto* previous = std::signal(SIGXFSZ, SIG_IGN);
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
        // 100000 bytes against a limit of 4096, so the failure comes while content is being
        // written and not at Open. The report is compared only after the limit is lifted, since it
        // holds for all files the process writes.
        const std::string report = Replace(existing, std::string(100000, 'v'));
        ::setrlimit(RLIMIT_FSIZE, &before);
        std::signal(SIGXFSZ, previous);
        EXPECT_EQ(report, existing + ": File too large");
    }
    // Without Commit nothing is replaced.
    {
        CReplaceFile file;
        ASSERT_TRUE(file.Open(existing.c_str()));
        ASSERT_TRUE(file.Write("abandoned", 9));
        // Proves that a temporary file exists while the object lives; without this the list of
        // names below would say nothing about its removal by the destructor.
        EXPECT_TRUE(std::filesystem::exists(file.GetTempPath().str()));
    }
    EXPECT_EQ(ReadWholeFile(existing), "precious");
    EXPECT_EQ(Names(folder), (std::vector<std::string>{"mix.obj", "pipe.obj", "shapes"}));

    // A folder that takes no new file: only a user other than root is refused.
    ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
    // Everyone may write the file, so a refusal can only come from the folder, where the new file
    // would have to be created.
    ASSERT_EQ(::chmod(existing.c_str(), 0666), 0);
    ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);
    // The folder's mode is put back before the report is looked at, because the skip below leaves
    // the test early and a folder of mode 0555 would keep its owner from deleting what is in it.
    const std::string report = RunWithoutRoot([&existing]() { return Replace(existing, "x"); });
    ::chmod(folder.c_str(), 0755);
    if (report == kCannotDropRoot)
    {
        GTEST_SKIP() << "running as root without the right to become another user";
    }
    EXPECT_EQ(report, existing + ": access is denied");
    EXPECT_EQ(ReadWholeFile(existing), "precious");
    EXPECT_EQ(Names(folder), (std::vector<std::string>{"mix.obj", "pipe.obj", "shapes"}));
}

TEST(SaveFileTest, ReplacesWholeOrNotAtAll)
{
    TempDir dir;
    const std::string path = dir.File("out.json");
    ASSERT_TRUE(AfxSaveFile(path.c_str(), "first"));
    EXPECT_EQ(ReadWholeFile(path), "first");
    struct stat info
    {
    };
    chmod(path.c_str(), 0640);
    // Seven bytes with a zero in the middle: the content is taken by its length and does not end
    // at the zero, which would leave "sec".
    ASSERT_TRUE(AfxSaveFile(path.c_str(), std::string("sec\0ond", 7)));
    EXPECT_EQ(ReadWholeFile(path), std::string("sec\0ond", 7));
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);

    // Through a link, the file it points to is replaced and the link stays.
    const std::string link = dir.File("link.json");
    ASSERT_EQ(symlink(path.c_str(), link.c_str()), 0);
    ASSERT_TRUE(AfxSaveFile(link.c_str(), "third"));
    EXPECT_EQ(ReadWholeFile(path), "third");
    // lstat describes the link and not the file it leads to, which stat did above.
    ASSERT_EQ(lstat(link.c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode));

    struct Case
    {
        std::string path;
        std::string message;
    };
    const std::string readOnly = dir.Write("readonly.json", "kept");
    // The folder still allows a rename over this file, so the refusal has to come from a check of
    // the file's own mode.
    chmod(readOnly.c_str(), 0444);
    const Case refused[] = {
        {readOnly, readOnly + ": access is denied"},
        {dir.File("missing/out.json"),
         dir.File("missing/out.json") + ": the folder does not exist"},
        {dir.path(), dir.path() + ": it is a directory"},
        {"", ": the file does not exist"},
    };
    // One table for the refusals: the call must return false, and the message must be the path as
    // it was given, a colon and the reason.
    for (const Case& c : refused)
    {
        CFileException error;
        EXPECT_FALSE(AfxSaveFile(c.path.c_str(), "new", &error)) << c.path;
        EXPECT_EQ(std::string(error.GetErrorMessage().GetString()), c.message);
    }
    EXPECT_EQ(ReadWholeFile(readOnly), "kept");
    // Nothing is left beside the files.
    int entries = 0;
    if (DIR* folder = opendir(dir.path().c_str()))
    {
        while (dirent* entry = readdir(folder))
        {
            // Adds 1 for a name that does not begin with a dot, which leaves out the entries "."
            // and "..".
            entries += entry->d_name[0] != '.';
        }
        closedir(folder);
    }
    EXPECT_EQ(entries, 3); // out.json, link.json, readonly.json
}
