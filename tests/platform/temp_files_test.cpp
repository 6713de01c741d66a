#include "platform/temp_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/process.h"
#include "support/scoped_environment.h"

namespace {

namespace fs = std::filesystem;
using platform::removeRunFolder;
using platform::runFolderFile;

struct DirectoryCase {
    const char* tmpdir;
    const char* temp;
    const char* tmp;
    const char* expected;
};

class TemporaryDirectory : public testing::TestWithParam<DirectoryCase> {};

TEST_P(TemporaryDirectory, TmpdirThenTempThenTmpThenTheFallback) {
    const DirectoryCase& c = GetParam();
    const ScopedEnvironment tmpdir("TMPDIR", c.tmpdir), temp("TEMP", c.temp), tmp("TMP", c.tmp);
    EXPECT_EQ(platform::temporaryDirectory(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Variables, TemporaryDirectory,
                         testing::Values(DirectoryCase{"/a", "/b", "/c", "/a"},
                                         DirectoryCase{nullptr, "/b", "/c", "/b"},
                                         DirectoryCase{"", "", "/c/", "/c/"},  // empty counts as unset
                                         DirectoryCase{nullptr, nullptr, nullptr, "/tmp"}));

// A TMPDIR of the test's own; whatever is made in it is removed after.
class RunFolder : public testing::Test {
protected:
    void SetUp() override {
        // A folder an earlier test made elsewhere is not this test's.
        removeRunFolder();
        fs::create_directories(directory_);
    }
    void TearDown() override {
        removeRunFolder();
        fs::remove_all(directory_);
    }
    // Makes the file at path as the clip writer does.
    static bool make(const std::string& path) {
        const platform::FileHandle file = platform::CreateTemporaryFile(path.c_str());
        return file != platform::INVALID_HANDLE_VALUE && platform::CloseHandle(file);
    }

    const fs::path directory_ =
        fs::temp_directory_path() / ("ostrel-run-folder-" + std::to_string(getpid()) + "-" +
                                     testing::UnitTest::GetInstance()->current_test_info()->name());
    const ScopedEnvironment tmpdir_{"TMPDIR", directory_.c_str()};
};

TEST_F(RunFolder, OneFolderOfTheOwnerOnlyHoldsEveryName) {
    const fs::path first = runFolderFile("QUORBEL0.m1v");
    const fs::path folder = first.parent_path();
    EXPECT_EQ(folder.parent_path(), directory_);
    EXPECT_EQ(folder.filename().string().rfind("ostrel-", 0), 0u) << folder;
    struct stat status {};
    ASSERT_EQ(lstat(folder.c_str(), &status), 0);
    EXPECT_TRUE(S_ISDIR(status.st_mode));
    EXPECT_EQ(status.st_mode & 0777, 0700u);
    EXPECT_EQ(status.st_uid, geteuid());
    EXPECT_EQ(first.filename(), "QUORBEL0.m1v");
    EXPECT_EQ(fs::path(runFolderFile("QUORBEL1.m1v")).parent_path(), folder);
    EXPECT_EQ(fs::path(runFolderFile("QUORBEL0.m1v")), first);
}

TEST_F(RunFolder, TrailingSeparatorOfTmpdirIsNotDoubled) {
    const ScopedEnvironment slash("TMPDIR", (directory_.string() + "/").c_str());
    const std::string path = runFolderFile("QUORBEL0.m1v");
    EXPECT_EQ(path.rfind(directory_.string() + "/ostrel-", 0), 0u) << path;
    EXPECT_EQ(path.find("//"), std::string::npos) << path;
}

TEST_F(RunFolder, RemovalTakesTheFilesAndTheFolderOnce) {
    const std::string first = runFolderFile("QUORBEL0.m1v"), second = runFolderFile("QUORBEL1.m1v");
    ASSERT_TRUE(make(first));
    ASSERT_TRUE(make(second));
    const fs::path folder = fs::path(first).parent_path();
    removeRunFolder();
    EXPECT_TRUE(fs::is_empty(directory_));
    // What is at the path now is another's: a second call leaves it alone.
    fs::create_directory(folder);
    removeRunFolder();
    EXPECT_TRUE(fs::is_directory(folder));
    fs::remove(folder);
    // The next file makes a folder again.
    EXPECT_TRUE(make(runFolderFile("QUORBEL0.m1v")));
    EXPECT_FALSE(fs::is_empty(directory_));
}

TEST_F(RunFolder, NoFolderWhereTmpdirDoesNotExist) {
    const ScopedEnvironment missing("TMPDIR", (directory_ / "missing").c_str());
    EXPECT_EQ(runFolderFile("QUORBEL0.m1v"), "");
}

// A forked child ends through exit too; the folder is its parent's.
TEST_F(RunFolder, ForkedChildLeavesTheParentsFolder) {
    const std::string path = runFolderFile("QUORBEL0.m1v");
    ASSERT_TRUE(make(path));
    const pid_t child = fork();
    if (child == 0) {
        removeRunFolder();
        _exit(0);
    }
    ASSERT_GT(child, 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(fs::exists(path));
}

TEST_F(RunFolder, AbortProcessRemovesIt) {
    EXPECT_EXIT(
        {
            // Exit code 4 when the folder could not be made, so that an empty
            // TMPDIR afterwards means removed.
            if (!make(runFolderFile("QUORBEL0.m1v"))) std::_Exit(4);
            platform::abortProcess();
        },
        testing::ExitedWithCode(3), "abnormal program termination");
    EXPECT_TRUE(fs::is_empty(directory_));
}

}  // namespace
