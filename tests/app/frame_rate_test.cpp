#include "app/frame_rate.h"

#include <gtest/gtest.h>

namespace {

// `count` frames every `every` ms after the one at `last`; the time of the
// last of them.
double drawFrames(FrameRateMeter& meter, double last, double every, int count) {
    for (int k = 1; k <= count; ++k) meter.frameAt(last + k * every);
    return last + count * every;
}

TEST(FrameRate, PublishedOncePerWindow) {
    FrameRateMeter meter;
    meter.frameAt(1000.0);
    double t = drawFrames(meter, 1000.0, 16.0, 31);  // 496 ms: no window yet
    EXPECT_EQ(meter.frameMs(), 0.0);
    EXPECT_EQ(meter.framesPerSecond(), 0.0);
    t = drawFrames(meter, t, 16.0, 1);  // the window closes at 512 ms
    EXPECT_DOUBLE_EQ(meter.frameMs(), 16.0);
    EXPECT_DOUBLE_EQ(meter.framesPerSecond(), 62.5);
    // Slower frames show once their own window has passed.
    t = drawFrames(meter, t, 40.0, 12);  // 480 ms
    EXPECT_DOUBLE_EQ(meter.frameMs(), 16.0);
    drawFrames(meter, t, 40.0, 1);
    EXPECT_DOUBLE_EQ(meter.frameMs(), 40.0);
    EXPECT_DOUBLE_EQ(meter.framesPerSecond(), 25.0);
}

}  // namespace
