// The run's temporary folder seen from outside: where the program puts its
// clip files and what it leaves behind.
#include <gtest/gtest.h>

#include <csignal>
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

// The clip archive (the sample archive listing the program's two clips) and
// a TMPDIR of the test's own, empty at the start.
class ProgramRunFolder : public testing::Test {
protected:
    void SetUp() override {
        ArchiveSpec spec = sampleArchive(false);
        spec.videoClipPlaceholders = {0, 0};
        ASSERT_TRUE(writeFile(archive_, writeArchive(spec)));
        fs::remove_all(tmpdir_);
        ASSERT_TRUE(fs::create_directory(tmpdir_));
    }
    void TearDown() override { fs::remove_all(tmpdir_); }

    // The environment of a run: the test's TMPDIR, and the debug output that
    // names the clip files.
    std::vector<std::string> environment() const { return {"TMPDIR=" + tmpdir_.string(), "OSTREL_DEBUG_OUTPUT=1"}; }
    // The folder both clip files of a run are in, checked to be in TMPDIR.
    fs::path clipFolder(const ProcessResult& run) const {
        const std::vector<fs::path> clips = loadedClips(run.err);
        EXPECT_EQ(clips.size(), 2u) << run.err;
        if (clips.size() != 2) return {};
        EXPECT_EQ(clips[0].filename(), "QUORBEL0.m1v");
        EXPECT_EQ(clips[1].filename(), "QUORBEL1.m1v");
        EXPECT_EQ(clips[1].parent_path(), clips[0].parent_path());
        EXPECT_EQ(clips[0].parent_path().parent_path(), tmpdir_);
        return clips[0].parent_path();
    }

    TestFiles files_;
    const std::string archive_ = files_.path("clips.bin");
    const fs::path tmpdir_ = files_.base() + "tmpdir";
};

// Two runs at once with the same TMPDIR write their clips each to a folder
// of their own in it, and both leave it as they found it.
TEST_F(ProgramRunFolder, TwoRunsAtOnceShareNoFileAndLeaveNothing) {
    const std::string pictures[2] = {files_.path("0.png"), files_.path("1.png")};
    ProcessResult runs[2];
    auto run = [&](int i) {
        runs[i] = runProcess({OSTREL_PROGRAM, "--archive", archive_, "--no-warm-up", "--screenshot", "0", pictures[i]},
                             environment());
    };
    std::thread first(run, 0), second(run, 1);
    first.join();
    second.join();

    for (const ProcessResult& r : runs) EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(clipFolder(runs[0]), clipFolder(runs[1]));
    EXPECT_TRUE(fs::is_empty(tmpdir_)) << listing(tmpdir_);
}

// A film stopped by a signal ends through the normal exit, one stopped by a
// second signal from the signal handler: the folder goes either way.
TEST_F(ProgramRunFolder, SignalsLeaveNothing) {
    for (const std::vector<int>& signals : {std::vector<int>{SIGINT}, std::vector<int>{SIGINT, SIGINT}}) {
        SCOPED_TRACE(std::to_string(signals.size()) + " signals");
        const ProcessResult r = runProcessWithSignals(
            {OSTREL_PROGRAM, "--archive", archive_, "--capture", files_.path("film.mp4"), "--to", "60000"},
            {"frame 2 of", signals, 0, 30}, environment());
        EXPECT_EQ(r.signal, signals.size() == 2 ? SIGINT : 0) << r.err;
        EXPECT_FALSE(clipFolder(r).empty());
        EXPECT_TRUE(fs::is_empty(tmpdir_)) << listing(tmpdir_);
    }
}

}  // namespace
