// --screenshot and --capture, run as users run them, on writer-built
// archives whose tracks draw fades without scenes.
#include <gtest/gtest.h>

#include <bit>
#include <cstdio>
#include <string>
#include <vector>

#include "archive_spec.h"
#include "byte_writer.h"
#include "scene/track.h"
#include "support/png_picture.h"
#include "support/run_process.h"

namespace {

uint32_t floatWord(float value) { return std::bit_cast<uint32_t>(value); }

// Layer 1 is not visible but fades its rectangle (100, 50, 200 x 100) to
// orange from 0 ms on; layer 3 fades the whole screen with blue at 50 %
// from 2000 ms on.
ArchiveSpec fadeArchive() {
    ArchiveSpec spec;
    spec.tracks.push_back({1, 1, 1, kViewportTrack, {{0, {100, 50, 200, 100}}}});
    spec.tracks.push_back({1, 2, 1, kFadeTrack, {{0, {0x00FF8000u, floatWord(1.0f)}}}});
    spec.tracks.push_back({1, 3, 3, kFadeTrack, {{0, {0x000000FFu, floatWord(0.5f)}}}});
    spec.timeline = {timelineEntry(0, 1, 1), timelineEntry(0, 1, 2), timelineEntry(2000, 1, 3)};
    return spec;
}

class Screenshot : public testing::Test {
protected:
    ~Screenshot() override {
        std::remove(archivePath.c_str());
        for (const std::string& file : written) std::remove(file.c_str());
    }

    ProcessResult run(std::vector<std::string> args) {
        EXPECT_TRUE(writeFile(archivePath, writeArchive(fadeArchive())));
        args.insert(args.begin(), {OSTREL_PROGRAM, "--archive", archivePath});
        return runProcess(args);
    }
    std::string file(const std::string& name) {
        written.push_back(base + name);
        return base + name;
    }

    const std::string base =
        testing::TempDir() + "ostrel-" + testing::UnitTest::GetInstance()->current_test_info()->name() + "-";
    const std::string archivePath = base + "archive.bin";
    std::vector<std::string> written;
};

TEST_F(Screenshot, FadeOfAnInvisibleLayerCoversOnlyItsRectangle) {
    const std::string path = file("shot.png");
    const ProcessResult r = run({"--screenshot", "1000", path});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const Picture picture = readPng(path);
    ASSERT_EQ(picture.width, 1024u);
    ASSERT_EQ(picture.height, 768u);
    EXPECT_EQ(picture.at(100, 50), (Rgb{255, 128, 0}));
    EXPECT_EQ(picture.at(299, 149), (Rgb{255, 128, 0}));
    EXPECT_EQ(picture.at(99, 50), (Rgb{0, 0, 0}));
    EXPECT_EQ(picture.at(300, 100), (Rgb{0, 0, 0}));
    EXPECT_EQ(picture.at(200, 150), (Rgb{0, 0, 0}));
    EXPECT_EQ(picture.at(1023, 767), (Rgb{0, 0, 0}));
}

// The later layer's half-transparent fade lies over the earlier one.
TEST_F(Screenshot, FadesOfLaterLayersLieOverEarlierOnes) {
    const std::string path = file("shot.png");
    ASSERT_EQ(run({"--screenshot", "2500", path}).exitCode, 0);
    const Picture picture = readPng(path);
    ASSERT_EQ(picture.width, 1024u);
    const Rgb over = picture.at(150, 100);
    EXPECT_NEAR(over.r, 128, 2);
    EXPECT_NEAR(over.g, 64, 2);
    EXPECT_NEAR(over.b, 128, 2);
    const Rgb alone = picture.at(600, 600);
    EXPECT_EQ(alone.r, 0);
    EXPECT_NEAR(alone.b, 128, 2);
}

TEST_F(Screenshot, BeforeAnyTrackIsOnTheFrameIsBlack) {
    const std::string path = file("shot.png");
    ASSERT_EQ(run({"--screenshot", "0", path}).exitCode, 0);
    const Picture picture = readPng(path);
    ASSERT_EQ(picture.width, 1024u);
    EXPECT_EQ(picture.at(150, 100), (Rgb{0, 0, 0}));
}

// Frame n at from + n x 1000 / fps: 1900 and 2150 ms, then the range ends.
TEST_F(Screenshot, CaptureWritesOneNumberedPngPerFrameOfTheRange) {
    const std::string pattern = base + "frame%03d.png";
    const std::string first = file("frame000.png"), second = file("frame001.png"), third = file("frame002.png");
    const ProcessResult r = run({"--capture", pattern, "--fps", "4", "--from", "1900", "--to", "2400"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const Picture before = readPng(first);
    const Picture after = readPng(second);
    ASSERT_EQ(before.width, 1024u);
    ASSERT_EQ(after.width, 1024u);
    EXPECT_EQ(before.at(600, 600), (Rgb{0, 0, 0}));
    EXPECT_NEAR(after.at(600, 600).b, 128, 2);
    EXPECT_EQ(readPng(third).width, 0u);  // not written
}

TEST_F(Screenshot, UnwritableFileIsReported) {
    const ProcessResult r = run({"--screenshot", "10", "/nonexistent/dir/shot.png"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("ostrel: cannot write '/nonexistent/dir/shot.png'"), std::string::npos) << r.err;
}

}  // namespace
