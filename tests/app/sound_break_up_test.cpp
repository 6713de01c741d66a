#include "app/sound_break_up.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr double kQueueMs = 185.75;  // a binary fraction: sums of gaps hit it exactly
constexpr double kPatienceMs = 2000.0;

struct FrameRun {
    const char* name;
    double firstMs;                // when the first frame starts
    std::vector<double> gapsMs;    // between consecutive frames
    int toldAtFrame;               // the frame at which the watch says so, -1: never
};

// The frames the watch says so at, over the whole run.
std::vector<int> framesTelling(const FrameRun& run) {
    SoundBreakUpWatch watch(kQueueMs, kPatienceMs);
    std::vector<int> told;
    double now = run.firstMs;
    if (watch.frameStarts(now)) told.push_back(0);
    for (size_t k = 0; k < run.gapsMs.size(); ++k) {
        now += run.gapsMs[k];
        if (watch.frameStarts(now)) told.push_back(static_cast<int>(k + 1));
    }
    return told;
}

std::vector<double> repeated(double gapMs, int count, std::vector<double> after = {}) {
    std::vector<double> gaps(static_cast<size_t>(count), gapMs);
    gaps.insert(gaps.end(), after.begin(), after.end());
    return gaps;
}

class SoundBreakUp : public testing::TestWithParam<FrameRun> {};

// Told once at most, at the frame that ends two seconds of frames each
// further apart than the queue plays.
TEST_P(SoundBreakUp, IsToldOnceWhenFramesStaySlowerThanTheQueue) {
    const FrameRun& run = GetParam();
    const std::vector<int> expected = run.toldAtFrame < 0 ? std::vector<int>{} : std::vector<int>{run.toldAtFrame};
    EXPECT_EQ(framesTelling(run), expected);
}

std::vector<double> slowThenQuickThenSlow() {
    std::vector<double> gaps = repeated(300.0, 6);  // 1800 ms slow
    gaps.push_back(20.0);                           // one frame in time: the run starts again
    const std::vector<double> again = repeated(300.0, 6);
    gaps.insert(gaps.end(), again.begin(), again.end());
    return gaps;
}

INSTANTIATE_TEST_SUITE_P(
    Runs, SoundBreakUp,
    testing::Values(
        FrameRun{"QuickFramesForAMinute", 5000.0, repeated(16.7, 3600), -1},
        // 300 ms frames: the 7th gap ends 2100 ms after the first frame.
        FrameRun{"SlowFromTheStart", 5000.0, repeated(300.0, 40), 7},
        // Ten quick frames, then slow ones: counted from the last quick frame.
        FrameRun{"SlowAfterQuick", 0.0, repeated(16.0, 10, repeated(500.0, 10)), 14},
        FrameRun{"SlowRunsBrokenByAQuickFrame", 0.0, slowThenQuickThenSlow(), -1},
        // Frames exactly as far apart as the queue plays keep it from running dry.
        FrameRun{"AsFarApartAsTheQueue", 0.0, repeated(kQueueMs, 40), -1},
        // Ten gaps of 200 ms make exactly the two seconds.
        FrameRun{"JustSlowerForExactlyTwoSeconds", 0.0, repeated(200.0, 30), 10},
        // One long stall (a window being moved) is slow long enough on its own.
        FrameRun{"OneStallOfTwoSeconds", 0.0, repeated(16.0, 5, {2500.0, 16.0, 2500.0}), 6},
        FrameRun{"OneStallJustShort", 0.0, repeated(16.0, 5, {1999.0, 16.0, 1999.0}), -1}),
    [](const testing::TestParamInfo<FrameRun>& info) { return info.param.name; });

// The line names the scale that draws faster than the one in use.
TEST(SoundBreakUpWarning, NamesTheNextPreviewScale) {
    struct Case {
        uint32_t scale;
        const char* named;
        const char* notNamed;
    };
    const Case cases[] = {
        {1, "--preview-scale 2", "--preview-scale 4"},
        {2, "--preview-scale 4", "--preview-scale 2"},
        {4, "even at --preview-scale 4", "--preview-scale 2"},
    };
    for (const Case& c : cases) {
        const std::string line = soundBreakUpWarning(c.scale);
        EXPECT_NE(line.find("sound breaks up"), std::string::npos) << line;
        EXPECT_NE(line.find(c.named), std::string::npos) << line;
        EXPECT_EQ(line.find(c.notNamed), std::string::npos) << line;
    }
}

}  // namespace
