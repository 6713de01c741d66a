#include "render/warp_grid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "platform/runtime_rand.h"

namespace {

constexpr double kHalfPi = 1.5707964;
constexpr int kSlot = 1;

const TexturedScreenVertex& gridPoint(int row, int column) { return warpGridVertices[row * kWarpGridEdge + column]; }

// The warp time of the frame composition runs 10000 ms ahead of the frame.
constexpr uint32_t kWarpTimeLead = 10000;

// The undistorted texture coordinate of a grid point: v stops at 0.75, the
// bottom of the picture in the scene target.
double gridU(int column) { return column / 120.0; }
double gridV(int row) { return row * 0.75 / 120.0; }

// The C runtime generator from seed 1, written out here: the k-th result (1-based).
int nthRand(int k) {
    uint32_t state = 1;
    int result = 0;
    for (int i = 0; i < k; ++i) {
        state = state * 214013u + 2531011u;
        result = static_cast<int>((state >> 16) & 0x7FFF);
    }
    return result;
}

struct Point {
    double u, v;
};

// The warped coordinate of each function, straight from its formula, in
// double precision, before the blend with the undistorted coordinate.
Point warpedReference(int function, int row, int column, double phase) {
    const double u = gridU(column);
    const double v = gridV(row);
    const double dx = u - 0.5;
    const double dy = v - 0.375;
    const double r = std::sqrt(dx * dx + dy * dy);
    const double a = r == 0.0 ? 0.05 : (dy < 0 ? -1.0 : 1.0) * std::acos(dx / r);
    auto around = [](double rho, double alpha) { return Point{rho * std::cos(alpha) + 0.5, rho * std::sin(alpha) + 0.375}; };
    const double sinP = std::sin(phase);
    const double cosP = std::cos(phase);
    switch (function) {
        case 0: return {u, v};
        case 1: {
            // Two calls per grid point, row by row, from a freshly seeded generator.
            const int call = 2 * (row * kWarpGridEdge + column) + 1;
            return {u + nthRand(call) * sinP * 5e-7, v + nthRand(call + 1) * sinP * 5e-7};
        }
        case 2: return r == 0.0 ? around(0.0, a) : around(0.9 * r, a + sinP * (0.8 - 0.8 / r));
        case 3: return around(0.9 * r + 0.05 * std::sin(40 * r + phase), a);
        case 4: return around(r, a + 0.5 * std::sin(15 * r * a * sinP));
        case 5: {
            const double s = std::sin(r) * std::cos(a);
            const double alpha = std::cos(r) * std::sin(a);
            return {s * std::cos(alpha) + 0.5, s * std::sin(alpha) + 0.375};
        }
        case 6: return around(r - 0.4 * a * (1 - cosP), a);
        case 7: {
            const double k = 1 - cosP;
            return around((r + k * 0.125 * std::sin(40 * r * k)) * (1 - 0.2 * k), a);
        }
        case 8: {
            double m = r - phase;
            while (m < 0) m += 0.375;
            return around(m, 5 * m + a);
        }
        case 9: return u >= 0.75 && v >= 0.5625 ? Point{4 * (u - 0.75), 4 * (v - 0.5625)} : Point{u, v};
        case 10: {
            if (column == 0 || row == 0) return {u, v};
            const double f = (sinP + 1) * 0.5;
            return {(1 - f) * gridU(column - 1) + f * u, v};
        }
        case 11: {
            const auto across = static_cast<int64_t>(sinP * u * 1000);
            const auto down = static_cast<int64_t>(cosP * v * 10000);
            return ((across ^ down) & 2) != 0 ? Point{0.5 * u, 0.5 * v} : Point{u, v};
        }
        case 12: {
            const double q = 4.1 * (phase + v);
            return {u + 0.2 * (std::sin(2.05 * (u + phase)) + std::sin(q) + std::sin(u)),
                    v + 0.2 * (std::cos(v) + std::cos(8.2 * (u + phase)) + std::cos(q))};
        }
    }
    return {u, v};
}

Point expectedCoordinate(int function, int row, int column, double phase, double amount) {
    const Point warped = warpedReference(function, row, column, phase);
    const double c = std::cos(amount * kHalfPi);
    return {(1 - c) * warped.u + c * gridU(column), (1 - c) * warped.v + c * gridV(row)};
}

// The rate each function writes into its slot; 0 for those that write none
// (the slot starts at 0).
constexpr double kRates[kWarpFunctionCount] = {0,      0.000025, 0.000025, 0.00005, 5e-6,   0,     0.000025,
                                               7.5e-6, 7.5e-6,   0,        0.00002, 5e-8,   2.5e-6};

// Grid points: corners, the picture's centre (60, 60), points on both sides
// of it, points inside and outside the lower right quarter.
constexpr int kSamplePoints[][2] = {{0, 0},   {0, 120},  {120, 0},  {120, 120}, {60, 60}, {60, 61},
                                    {45, 60}, {13, 97},  {77, 21},  {100, 30},  {95, 110}, {90, 90},
                                    {89, 90}, {33, 119}, {118, 64}, {7, 3}};

void prepareSlot(int function, float phase, float amount) {
    resetWarpSlots();
    buildWarpGrid(0.0f, 0.0f, 1024.0f, 768.0f);
    setWarpAmount(amount, kSlot);
    setWarpSpeed(1.0f, kSlot);
    selectWarpFunction(function, kSlot);
    warpSlots[kSlot].warpPhase = phase;
    platform::resetRand();
    smearPreviousU = smearPreviousV = 0.0f;
}

struct FunctionCase {
    int function;
    float phase;
    float amount;
};
void PrintTo(const FunctionCase& test, std::ostream* out) {
    *out << "function " << test.function << ", phase " << test.phase << ", amount " << test.amount;
}

class WarpFunctionCoordinates : public testing::TestWithParam<FunctionCase> {};

TEST_P(WarpFunctionCoordinates, FollowTheFormulaAtGridPoints) {
    const FunctionCase& test = GetParam();
    prepareSlot(test.function, test.phase, test.amount);
    updateWarpCoordinates(kSlot);
    for (const auto& point : kSamplePoints) {
        const int row = point[0];
        const int column = point[1];
        const Point expected = expectedCoordinate(test.function, row, column, test.phase, test.amount);
        EXPECT_NEAR(gridPoint(row, column).u, expected.u, 2e-5) << "row " << row << " column " << column;
        EXPECT_NEAR(gridPoint(row, column).v, expected.v, 2e-5) << "row " << row << " column " << column;
    }
    EXPECT_FLOAT_EQ(warpSlots[kSlot].warpRate, static_cast<float>(kRates[test.function]));
}

std::vector<FunctionCase> functionCases() {
    std::vector<FunctionCase> cases;
    for (int function = 0; function < kWarpFunctionCount; ++function) {
        cases.push_back({function, 1.3f, 1.0f});   // fully warped
        cases.push_back({function, 4.0f, 0.6f});   // partly, sin P < 0
    }
    cases.push_back({8, 750.25f, 1.0f});  // a phase far beyond r: m is raised by 2000 rings
    cases.push_back({10, -1.5707964f, 1.0f});  // f = 0: each point takes its left neighbour's coordinate
    cases.push_back({11, 2.2f, 1.0f});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(AllFunctions, WarpFunctionCoordinates, testing::ValuesIn(functionCases()),
                         [](const testing::TestParamInfo<FunctionCase>& info) {
                             return "Function" + std::to_string(info.param.function) + "Case" +
                                    std::to_string(info.index);
                         });

// With amount 0 every function leaves the picture undistorted, and the grid
// says so; any other amount distorts it, except function 0's, which is the
// undistorted picture itself.
TEST(WarpGrid, AmountZeroLeavesEveryCoordinateUndistorted) {
    for (int function = 0; function < kWarpFunctionCount; ++function) {
        prepareSlot(function, 2.0f, 0.5f);
        updateWarpCoordinates(kSlot);
        EXPECT_EQ(warpGridUndistorted, function == 0) << "function " << function;
        prepareSlot(function, 2.0f, 0.0f);
        updateWarpCoordinates(kSlot);
        EXPECT_TRUE(warpGridUndistorted) << "function " << function;
        for (int row = 0; row < kWarpGridEdge; row += 7) {
            for (int column = 0; column < kWarpGridEdge; column += 5) {
                ASSERT_NEAR(gridPoint(row, column).u, gridU(column), 1e-6) << "function " << function;
                ASSERT_NEAR(gridPoint(row, column).v, gridV(row), 1e-6) << "function " << function;
            }
        }
    }
}

TEST(WarpGrid, FunctionNineShowsTheWholePictureInTheLowerRightQuarter) {
    prepareSlot(9, 0.0f, 1.0f);
    updateWarpCoordinates(kSlot);
    // The quarter's top-left grid point shows the picture's top left, its
    // bottom-right the picture's bottom right.
    EXPECT_NEAR(gridPoint(90, 90).u, 0.0, 1e-6);
    EXPECT_NEAR(gridPoint(90, 90).v, 0.0, 1e-6);
    EXPECT_NEAR(gridPoint(120, 120).u, 1.0, 1e-6);
    EXPECT_NEAR(gridPoint(120, 120).v, 0.75, 1e-6);
    EXPECT_NEAR(gridPoint(105, 105).u, 0.5, 1e-6);
    EXPECT_NEAR(gridPoint(105, 105).v, 0.375, 1e-6);
    // Just outside it, on either side, nothing moves.
    EXPECT_NEAR(gridPoint(89, 100).v, gridV(89), 1e-6);
    EXPECT_NEAR(gridPoint(100, 89).u, gridU(89), 1e-6);
}

TEST(WarpGrid, FunctionTenSmearsTowardTheLeftNeighbourAndKeepsTheFirstRowAndColumn) {
    prepareSlot(10, 0.0f, 1.0f);  // f = 0.5: halfway to the left neighbour
    updateWarpCoordinates(kSlot);
    for (int i = 0; i < kWarpGridEdge; i += 10) {
        EXPECT_NEAR(gridPoint(0, i).u, gridU(i), 1e-6);
        EXPECT_NEAR(gridPoint(i, 0).u, 0.0, 1e-6);
        EXPECT_NEAR(gridPoint(i, 0).v, gridV(i), 1e-6);
    }
    EXPECT_NEAR(gridPoint(50, 31).u, (gridU(30) + gridU(31)) / 2, 1e-6);
    EXPECT_NEAR(gridPoint(50, 31).v, gridV(50), 1e-6);
    // The shared smear state ends at the last grid point's own coordinate.
    EXPECT_FLOAT_EQ(smearPreviousU, 1.0f);
    EXPECT_FLOAT_EQ(smearPreviousV, 0.75f);
}

// Function 10 carries its state from one call to the next, across grid
// updates and slots: the first point of row 1 starts from the end of row 0.
TEST(WarpGrid, FunctionTenCarriesItsStateAcrossCalls) {
    prepareSlot(10, -1.5707964f, 1.0f);
    smearPreviousU = 0.25f;
    smearPreviousV = 0.5f;
    const WarpCoordinate moved = warpFunctions[10](0.5f, 0.5f);
    EXPECT_NEAR(moved.u, 0.25, 1e-6);
    EXPECT_NEAR(moved.v, 0.5, 1e-6);
    EXPECT_FLOAT_EQ(smearPreviousU, 0.5f);
    // In the first column the point stays but still becomes the new state.
    const WarpCoordinate kept = warpFunctions[10](0.0f, 0.3f);
    EXPECT_NEAR(kept.u, 0.0, 1e-6);
    EXPECT_NEAR(kept.v, 0.3, 1e-6);
    EXPECT_FLOAT_EQ(smearPreviousU, 0.0f);
    EXPECT_FLOAT_EQ(smearPreviousV, 0.3f);
}

// Function 1 draws two numbers of the runtime generator per grid point.
TEST(WarpGrid, FunctionOneDrawsTwoRandomNumbersPerGridPoint) {
    prepareSlot(1, 1.0f, 1.0f);
    updateWarpCoordinates(kSlot);
    EXPECT_EQ(platform::rand(), nthRand(2 * kWarpGridVertexCount + 1));
}

TEST(WarpGrid, SlotsStartFromTheirInitialValues) {
    warpSlots[3] = WarpSlot{7, 1.0f, 0.0f, 5.0f, 2.0f, 99};
    resetWarpSlots();
    for (const WarpSlot& slot : warpSlots) {
        EXPECT_EQ(slot.warpSelected, 0);
        EXPECT_EQ(slot.warpRate, 0.0f);
        EXPECT_FLOAT_EQ(slot.warpBlendAngle, 1.5707964f);
        EXPECT_EQ(slot.warpPhase, 0.0f);
        EXPECT_EQ(slot.warpSpeedScaled, 80.0f);
        EXPECT_EQ(slot.warpLastTime, 0u);
    }
}

TEST(WarpGrid, AmountAndSpeedAreScaled) {
    resetWarpSlots();
    setWarpAmount(0.5f, 4);
    setWarpSpeed(2.5f, 4);
    EXPECT_FLOAT_EQ(warpSlots[4].warpBlendAngle, 0.5f * 1.5707964f);
    EXPECT_FLOAT_EQ(warpSlots[4].warpSpeedScaled, 200.0f);
    EXPECT_EQ(currentWarpSlot, 4);
}

// The first update sees a last time of 0 and advances by the whole warp time.
TEST(WarpGrid, FirstPhaseUpdateAdvancesFromTimeZero) {
    resetWarpSlots();
    selectWarpFunction(2, 0);
    updateWarpCoordinates(0);  // function 2 sets its rate, 0.000025
    const uint32_t frameTime = 1234;
    advanceWarpPhase(frameTime + kWarpTimeLead, 0);
    EXPECT_FLOAT_EQ(warpSlots[0].warpPhase, 80.0f * 0.000025f * (frameTime + kWarpTimeLead));
    EXPECT_EQ(warpSlots[0].warpLastTime, frameTime + kWarpTimeLead);
    // The next update adds only the time since then, at the new speed.
    setWarpSpeed(2.0f, 0);
    advanceWarpPhase(frameTime + kWarpTimeLead + 100, 0);
    EXPECT_FLOAT_EQ(warpSlots[0].warpPhase, 80.0f * 0.000025f * (frameTime + kWarpTimeLead) + 160.0f * 0.000025f * 100);
}

TEST(WarpGrid, PhaseUpdateCountsTimeAsUnsigned) {
    resetWarpSlots();
    warpSlots[2].warpRate = 1e-9f;
    warpSlots[2].warpLastTime = 10;
    advanceWarpPhase(5, 2);  // 5 - 10 wraps to 2^32 - 5
    EXPECT_NEAR(warpSlots[2].warpPhase, 80.0 * 1e-9 * 4294967291.0, 1e-4);
}

TEST(WarpGrid, ChangingTheFunctionRestartsThePhase) {
    resetWarpSlots();
    selectWarpFunction(3, 0);
    warpSlots[0].warpPhase = 2.5f;
    selectWarpFunction(3, 0);
    EXPECT_EQ(warpSlots[0].warpPhase, 2.5f);  // the same number keeps it
    selectWarpFunction(4, 0);
    EXPECT_EQ(warpSlots[0].warpPhase, 0.0f);
    EXPECT_EQ(warpSlots[0].warpSelected, 4);
}

// A number outside 0..12 is stored as its remainder, so the next frame's
// same number differs from it again and restarts the phase every frame.
TEST(WarpGrid, NumbersOutsideTheTableRestartThePhaseEveryTime) {
    resetWarpSlots();
    selectWarpFunction(15, 0);
    EXPECT_EQ(warpSlots[0].warpSelected, 2);
    warpSlots[0].warpPhase = 1.0f;
    selectWarpFunction(15, 0);
    EXPECT_EQ(warpSlots[0].warpPhase, 0.0f);
    EXPECT_EQ(warpSlots[0].warpSelected, 2);
    // The remainder keeps the sign of the number.
    selectWarpFunction(-14, 0);
    EXPECT_EQ(warpSlots[0].warpSelected, -1);
}

// A negative remainder names no function: the picture stays undistorted.
TEST(WarpGrid, NegativeNumbersLeaveThePictureUndistorted) {
    prepareSlot(-3, 1.0f, 1.0f);
    updateWarpCoordinates(kSlot);
    for (const auto& point : kSamplePoints) {
        EXPECT_NEAR(gridPoint(point[0], point[1]).u, gridU(point[1]), 1e-6);
        EXPECT_NEAR(gridPoint(point[0], point[1]).v, gridV(point[0]), 1e-6);
    }
}

TEST(WarpGrid, GridCoversTheRectangleWithWhiteUndistortedVertices) {
    buildWarpGrid(0.0f, 0.0f, 1024.0f, 768.0f);
    EXPECT_FLOAT_EQ(gridPoint(0, 0).x, 0.0f);
    EXPECT_FLOAT_EQ(gridPoint(120, 120).x, 1024.0f);
    EXPECT_FLOAT_EQ(gridPoint(120, 120).y, 768.0f);
    EXPECT_FLOAT_EQ(gridPoint(60, 30).x, 256.0f);
    EXPECT_FLOAT_EQ(gridPoint(60, 30).y, 384.0f);
    EXPECT_FLOAT_EQ(gridPoint(60, 30).u, 0.25f);
    EXPECT_FLOAT_EQ(gridPoint(60, 30).v, 0.5f);  // the grid's own coordinates reach 1
    EXPECT_EQ(gridPoint(77, 13).colour, 0xFFFFFFFFu);
    EXPECT_EQ(gridPoint(77, 13).z, 0.0f);
    EXPECT_EQ(gridPoint(77, 13).rhw, 0.0f);
    buildWarpGrid(100.0f, 50.0f, 340.0f, 290.0f);
    EXPECT_FLOAT_EQ(gridPoint(60, 60).x, 220.0f);
    EXPECT_FLOAT_EQ(gridPoint(60, 60).y, 170.0f);
}

TEST(WarpGrid, IndicesMakeTwoTrianglesPerQuadRowByRow) {
    buildWarpIndices();
    const uint16_t first[6] = {121, 0, 122, 122, 0, 1};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(warpGridIndices[i], first[i]);
    // Quad (row 5, column 7): top-left vertex 5 * 121 + 7 = 612.
    const int quad = 5 * 120 + 7;
    const uint16_t middle[6] = {733, 612, 734, 734, 612, 613};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(warpGridIndices[quad * 6 + i], middle[i]);
    EXPECT_EQ(warpGridIndices[kWarpGridIndexCount - 1], 119 * 121 + 120);
    EXPECT_EQ(warpGridIndices[kWarpGridIndexCount - 4], kWarpGridVertexCount - 1);
}

}  // namespace
