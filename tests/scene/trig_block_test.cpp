/*
 * Checks the block-wise sine and cosine of TrigBlock against the standard library. A block is used
 * in three steps: fill angle, call compute, read sine and cosine at the same index. The finite
 * tests gather angles in a list and leave the splitting into blocks to expectCloseToTheLibrary.
 */
#include "scene/trig_block.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

// Runs the angles through blocks and compares with the double-precision
// library. 3e-7 is about four units in the last place of a float near 1:
// the rotations built from these stay within the controllers' tolerances.
void expectCloseToTheLibrary(const std::vector<float>& angles) {
    for (size_t first = 0; first < angles.size(); first += TrigBlock::kSize) {
        TrigBlock block;
        // The block starts uninitialised and compute takes no count, so places past the end of the
        // list are filled with 0. They are not compared afterwards.
        for (size_t i = 0; i < TrigBlock::kSize; ++i)
            block.angle[i] = first + i < angles.size() ? angles[first + i] : 0.0f;
        block.compute();
        for (size_t i = 0; i < TrigBlock::kSize && first + i < angles.size(); ++i) {
            // Widening a float to double is exact, so the library is asked about the very angle
            // the block was given.
            const double a = block.angle[i];
            ASSERT_NEAR(block.sine[i], std::sin(a), 3e-7) << "angle " << a;
            ASSERT_NEAR(block.cosine[i], std::cos(a), 3e-7) << "angle " << a;
        }
    }
}

TEST(TrigBlock, SmallAnglesAndQuadrantBoundaries) {
    std::vector<float> angles;
    for (int i = -4000; i <= 4000; ++i) angles.push_back(static_cast<float>(i) * 0.0025f);  // -10 .. 10
    const float halfPi = 1.57079632679f;
    for (int k = -8; k <= 8; ++k) {
        // The neighbouring floats on both sides of each multiple of half pi are where a wrong
        // choice of quadrant would show.
        const float edge = static_cast<float>(k) * halfPi;
        angles.insert(angles.end(), {edge, std::nextafter(edge, -100.0f), std::nextafter(edge, 100.0f),
                                     edge + halfPi / 2, edge - halfPi / 2});
    }
    angles.insert(angles.end(), {0.0f, -0.0f, 1e-30f, -1e-30f, std::numeric_limits<float>::denorm_min()});
    expectCloseToTheLibrary(angles);
}

TEST(TrigBlock, LargeAnglesUpToAndBeyondTheReducedRange) {
    std::vector<float> angles;
    // Steps of 1.73 percent spread the angles evenly over the magnitudes, some 440 of them, each
    // with both signs.
    for (float a = 10.0f; a < 20000.0f; a *= 1.0173f) angles.insert(angles.end(), {a, -a});
    // The limit itself, the next float above it and far larger angles must all meet the same
    // tolerance.
    angles.insert(angles.end(), {TrigBlock::kReducedRange, -TrigBlock::kReducedRange,
                                 std::nextafter(TrigBlock::kReducedRange, 1e9f), 1e20f, -3e38f});
    expectCloseToTheLibrary(angles);
}

TEST(TrigBlock, NonFiniteAnglesGiveWhatTheLibraryGives) {
    TrigBlock block{};
    const float infinity = std::numeric_limits<float>::infinity();
    block.angle[0] = std::numeric_limits<float>::quiet_NaN();
    block.angle[1] = infinity;
    block.angle[2] = -infinity;
    block.angle[3] = 0.5f;  // finite neighbours are not disturbed
    block.compute();
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(std::isnan(block.sine[i])) << i;
        EXPECT_TRUE(std::isnan(block.cosine[i])) << i;
    }
    EXPECT_NEAR(block.sine[3], std::sin(0.5), 3e-7);
    EXPECT_NEAR(block.cosine[3], std::cos(0.5), 3e-7);
}

}  // namespace
