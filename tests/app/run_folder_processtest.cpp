// The run's temporary folder seen from outside: where the program puts its
// clip files and what it leaves behind.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "byte_writer.h"
#include "support/run_process.h"
#include "support/sample_archive.h"
#include "support/test_files.h"

namespace {

namespace fs = std::filesystem;

// The clip files the debug output names ("<path>" on the line before
// "Video loaded").
std::vector<fs::path> loadedClips(const std::string& errorText) {
    std::vector<fs::path> paths;
    std::istringstream in(errorText);
    std::string previous, line;
    while (std::getline(in, line)) {
        if (line == "Video loaded") paths.emplace_back(previous);
        previous = line;
    }
    return paths;
}

std::string listing(const fs::path& directory) {
    std::string names;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(directory)) {
        names += entry.path().string() + "\n";
    }
    return names;
}

// Two runs at once with the same TMPDIR write the program's two clips each
// to a folder of their own in it, and both leave it as they found it.
TEST(RunFolder, TwoRunsAtOnceShareNoFileAndLeaveNothing) {
    TestFiles files;
    ArchiveSpec spec = sampleArchive(false);
    spec.videoClipPlaceholders = {0, 0};
    const std::string archive = files.path("clips.bin");
    ASSERT_TRUE(writeFile(archive, writeArchive(spec)));
    const fs::path tmpdir = files.base() + "tmpdir";
    fs::remove_all(tmpdir);
    ASSERT_TRUE(fs::create_directory(tmpdir));
    const std::string pictures[2] = {files.path("0.png"), files.path("1.png")};

    ProcessResult runs[2];
    auto run = [&](int i) {
        runs[i] = runProcess({OSTREL_PROGRAM, "--archive", archive, "--no-warm-up", "--screenshot", "0", pictures[i]},
                             {"TMPDIR=" + tmpdir.string(), "OSTREL_DEBUG_OUTPUT=1"});
    };
    std::thread first(run, 0), second(run, 1);
    first.join();
    second.join();

    fs::path folders[2];
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE("run " + std::to_string(i));
        EXPECT_EQ(runs[i].exitCode, 0) << runs[i].err;
        const std::vector<fs::path> clips = loadedClips(runs[i].err);
        ASSERT_EQ(clips.size(), 2u) << runs[i].err;
        EXPECT_EQ(clips[0].filename(), "QUORBEL0.m1v");
        EXPECT_EQ(clips[1].filename(), "QUORBEL1.m1v");
        folders[i] = clips[0].parent_path();
        EXPECT_EQ(clips[1].parent_path(), folders[i]);
        EXPECT_EQ(folders[i].parent_path(), tmpdir);
    }
    EXPECT_NE(folders[0], folders[1]);
    EXPECT_TRUE(fs::is_empty(tmpdir)) << listing(tmpdir);
    fs::remove_all(tmpdir);
}

}  // namespace
