#include "render/drawn_size.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <ostream>

#include "render/device.h"

// Found by gtest's printer through the type's namespace.
std::ostream& operator<<(std::ostream& out, const EffectRect& r) {
    return out << "(" << r.x << ", " << r.y << ", " << r.width << " x " << r.height << ")";
}

namespace {

constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
constexpr int32_t kMax = std::numeric_limits<int32_t>::max();

// Every size is the full picture's divided by the scale, whole: the back
// buffer keeps the picture's aspect and fills the same share of the scene
// target, so the warp grid's coordinates (v to 0.75) stay right.
TEST(DrawnSize, EverySizeIsTheFullOneDividedByTheScale) {
    const DrawnSize full = drawnSizeAt(1);
    EXPECT_EQ(full.screenWidth, kScreenWidth);
    EXPECT_EQ(full.screenHeight, kScreenHeight);
    EXPECT_EQ(full.sceneTarget, kSceneTargetSize);
    for (uint32_t scale : kPreviewScales) {
        const DrawnSize size = drawnSizeAt(scale);
        EXPECT_EQ(size.scale, scale);
        EXPECT_EQ(size.screenWidth * scale, full.screenWidth) << scale;
        EXPECT_EQ(size.screenHeight * scale, full.screenHeight) << scale;
        EXPECT_EQ(size.sceneTarget * scale, full.sceneTarget) << scale;
        EXPECT_EQ(size.shadowCubeEdge * scale, full.shadowCubeEdge) << scale;
    }
}

TEST(DrawnSize, OffersOneTwoAndFour) {
    for (uint32_t scale = 0; scale <= 9; ++scale)
        EXPECT_EQ(isPreviewScale(scale), scale == 1 || scale == 2 || scale == 4) << scale;
}

struct RectCase {
    EffectRect rect;
    uint32_t scale;
    EffectRect drawn;
};

class DrawnRects : public testing::TestWithParam<RectCase> {};

TEST_P(DrawnRects, DivideEachEdgeRoundingDown) {
    EXPECT_EQ(drawnRect(GetParam().rect, GetParam().scale), GetParam().drawn);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DrawnRects,
    testing::Values(
        // Scale 1 gives back whatever a track holds, the extremes included.
        RectCase{{0, 0, 1024, 768}, 1, {0, 0, 1024, 768}},
        RectCase{{-7, 13, 501, -3}, 1, {-7, 13, 501, -3}},
        RectCase{{kMax, kMin, kMax, kMax}, 1, {kMax, kMin, kMax, kMax}},
        RectCase{{kMin, kMax, kMin, kMin}, 1, {kMin, kMax, kMin, kMin}},
        // The whole picture, and its halves, at every scale.
        RectCase{{0, 0, 1024, 768}, 2, {0, 0, 512, 384}},
        RectCase{{0, 0, 1024, 768}, 4, {0, 0, 256, 192}},
        RectCase{{512, 0, 512, 768}, 4, {128, 0, 128, 192}},
        // Odd edges round down, each edge on its own: 3..10 becomes 1..5.
        RectCase{{3, 5, 7, 9}, 2, {1, 2, 4, 5}},
        RectCase{{3, 5, 7, 9}, 4, {0, 1, 2, 2}},
        // Down means towards minus infinity on the left of the picture too.
        RectCase{{-3, -1, 6, 2}, 2, {-2, -1, 3, 1}},
        RectCase{{-5, 0, 4, 4}, 4, {-2, 0, 1, 1}},
        // The edges are summed in 64 bits.
        RectCase{{kMax, 0, kMax, 4}, 2, {kMax / 2, 0, kMax / 2 + 1, 2}},
        RectCase{{kMin, kMin, 0, 0}, 4, {kMin / 4, kMin / 4, 0, 0}}));

// Rectangles that meet in the picture meet as drawn: the right edge of one
// is the left edge of the next, whatever the split.
TEST(DrawnRect, NeighboursStayNeighbours) {
    for (uint32_t scale : kPreviewScales) {
        for (int32_t split = -9; split <= 1033; ++split) {
            const EffectRect left = drawnRect({-9, 0, split + 9, 768}, scale);
            const EffectRect right = drawnRect({split, 0, 1033 - split, 768}, scale);
            ASSERT_EQ(left.x + left.width, right.x) << "scale " << scale << ", split at " << split;
            ASSERT_EQ(left.width + right.width, drawnRect({-9, 0, 1042, 768}, scale).width) << scale << " " << split;
        }
    }
}

}  // namespace
