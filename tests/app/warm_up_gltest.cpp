// The start-up warm-up, run as users run the program on the test show: the
// frames after it prepare nothing (no heap allocations in the counted
// stages on any frame), and it leaves every picture as it is without it.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "support/run_process.h"
#include "support/test_files.h"

namespace {

const std::string kTestShowFile = std::string(OSTREL_GEN_DIR) + "/test-show.bin";

bool benchSays(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

ProcessResult runOnTestShow(std::vector<std::string> args) {
    args.insert(args.begin(), {OSTREL_PROGRAM, "--archive", kTestShowFile});
    return runProcess(args);
}

struct AllocationFreeRun {
    const char* name;
    std::vector<std::string> args;
    const char* met;
};
class WarmUpRun : public testing::TestWithParam<AllocationFreeRun> {};

// The test show at every half second meets each of its scenes and effects
// for the first time; the demo's range starts the screens' video clip.
TEST_P(WarmUpRun, NoFrameAllocatesInTheSequencerAnimationOrDrawing) {
    std::vector<std::string> args = GetParam().args;
    args.insert(args.begin(), OSTREL_PROGRAM);
    const ProcessResult r = runProcess(args);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(benchSays(r.out, GetParam().met)) << r.out;
    EXPECT_FALSE(benchSays(r.out, "frames that allocated")) << r.out;
}

INSTANTIATE_TEST_SUITE_P(
    WarmUp, WarmUpRun,
    testing::Values(AllocationFreeRun{"TestShow",
                                      {"--archive", kTestShowFile, "--bench", "--fps", "2", "--to", "27400"},
                                      "in 0 of 55 frames (target: 0) met"},
                    AllocationFreeRun{"DemoClipStart",
                                      {"--bench", "--fps", "2", "--from", "74000", "--to", "77000"},
                                      "in 0 of 6 frames (target: 0) met"}),
    [](const auto& info) { return std::string(info.param.name); });

// Without it the first frame of each scene and effect prepares GL programs,
// which the counted stages see.
TEST(WarmUp, WithoutItTheFirstFramesOfScenesAllocate) {
    const ProcessResult r = runOnTestShow({"--bench", "--no-warm-up", "--fps", "2", "--to", "27400"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(benchSays(r.out, "(target: 0) NOT MET")) << r.out;
}

class WarmUpPictures : public testing::Test {
protected:
    TestFiles files;
};

// The trails, the layer table, the device and GL state the warm-up draws
// with would show in the frames after it; the pictures are the same to the
// byte with and without it.
TEST_F(WarmUpPictures, CaptureIsTheSameByteForByte) {
    constexpr int kFrames = 28;  // 0 .. 27 s at 1 fps
    std::vector<std::string> frames;  // with, then without
    for (const char* run : {"with", "without"}) {
        std::vector<std::string> args = {"--capture", files.base() + run + "-%02d.png", "--fps", "1", "--to", "27400"};
        if (std::string(run) == "without") args.push_back("--no-warm-up");
        for (int n = 0; n < kFrames; ++n) {
            char name[32];
            std::snprintf(name, sizeof name, "%s-%02d.png", run, n);
            frames.push_back(files.path(name));
        }
        const ProcessResult r = runOnTestShow(args);
        ASSERT_EQ(r.exitCode, 0) << run << ": " << r.err;
    }
    for (int n = 0; n < kFrames; ++n) {
        const std::vector<uint8_t> with = TestFiles::bytes(frames[n]);
        const std::vector<uint8_t> without = TestFiles::bytes(frames[kFrames + n]);
        ASSERT_FALSE(with.empty()) << frames[n];
        EXPECT_TRUE(with == without) << "frame " << n;
    }
}

// A screenshot is preceded by a second of run-up frames after the warm-up.
TEST_F(WarmUpPictures, ScreenshotIsTheSameByteForByte) {
    const std::string with = files.path("with.png"), without = files.path("without.png");
    ASSERT_EQ(runOnTestShow({"--screenshot", "20600", with}).exitCode, 0);
    ASSERT_EQ(runOnTestShow({"--screenshot", "20600", without, "--no-warm-up"}).exitCode, 0);
    const std::vector<uint8_t> withBytes = TestFiles::bytes(with);
    ASSERT_FALSE(withBytes.empty());
    EXPECT_TRUE(withBytes == TestFiles::bytes(without));
}

}  // namespace
