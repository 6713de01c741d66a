/*
 * Checks reads and seeks over a module held in memory. The fixture sets a 100-byte block in which
 * every byte equals its own offset, so a byte read back tells where it came from, and opens it.
 * The tests move the position with ModuleSeek, then compare ModuleRead's count, the output buffer
 * and ModuleTell.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "music/memory_file.h"

namespace {

class ModuleFile : public testing::Test {
protected:
    void SetUp() override {
        for (int k = 0; k < 100; ++k) bytes[k] = static_cast<uint8_t>(k);
        // The block is a member, so it outlives the handle that TearDown closes.
        SetModuleBlock(bytes, sizeof bytes);
        file = ModuleOpen("ignored");
    }
    void TearDown() override { ModuleClose(file); }
    uint8_t bytes[100];
    void* file = nullptr;
};

TEST_F(ModuleFile, ReadsUpToTheEndAndStopsThere) {
    uint8_t out[10];
    // The 0xEE marker shows which bytes were written: from 96 only four are left, so out[4] keeps
    // it.
    std::memset(out, 0xEE, sizeof out);
    ModuleSeek(file, 96, 0);
    EXPECT_EQ(ModuleRead(out, 10, file), 4);
    EXPECT_EQ(out[0], 96);
    EXPECT_EQ(out[3], 99);
    EXPECT_EQ(out[4], 0xEE);
    EXPECT_EQ(ModuleTell(file), 100);
    EXPECT_EQ(ModuleRead(out, 10, file), 0);
}

struct SeekCase {
    const char* name;
    int32_t start, offset;
    int mode;
    int32_t expected;
};

class ModuleSeekCases : public ModuleFile, public testing::WithParamInterface<SeekCase> {};

TEST_P(ModuleSeekCases, MovesThePosition) {
    const SeekCase& c = GetParam();
    ModuleSeek(file, c.start, 0);
    ModuleSeek(file, c.offset, c.mode);
    EXPECT_EQ(ModuleTell(file), c.expected);
}

// Only the mode's low byte counts: 0x101 acts as 1, a relative seek, giving 10 + 50 = 60.
INSTANTIATE_TEST_SUITE_P(
    ModuleFile, ModuleSeekCases,
    testing::Values(SeekCase{"FromStart", 10, 40, 0, 40}, SeekCase{"Relative", 10, 5, 1, 15},
                    SeekCase{"RelativeBack", 10, -4, 1, 6}, SeekCase{"FromEnd", 10, -30, 2, 70},
                    SeekCase{"EndItself", 10, 0, 2, 100}, SeekCase{"PastTheEndClamps", 10, 500, 0, 100},
                    SeekCase{"NegativeStaysNegative", 10, -30, 1, -20},
                    SeekCase{"OtherModesLeaveIt", 10, 50, 3, 10}, SeekCase{"ModeIsAByte", 10, 50, 0x100 + 1, 60}),
    [](const testing::TestParamInfo<SeekCase>& info) { return info.param.name; });

TEST_F(ModuleFile, SeekToTheEndThenReadCopiesNothing) {
    uint8_t out[4] = {7, 7, 7, 7};
    ModuleSeek(file, 0, 2);
    EXPECT_EQ(ModuleRead(out, 4, file), 0);
    EXPECT_EQ(out[0], 7);
}

TEST_F(ModuleFile, ReadsNothingBeforeTheStart) {
    uint8_t out[8] = {};
    // Eight bytes from -5 would reach offsets 0 to 2, yet none is copied and the position stays.
    ModuleSeek(file, -5, 0);
    EXPECT_EQ(ModuleRead(out, 8, file), 0);
    EXPECT_EQ(ModuleTell(file), -5);
    EXPECT_EQ(out[0], 0);
}

}  // namespace
