/*
 * Pins down how a bounded cursor behaves at the end of its block: reads and skips take what is
 * left and return that count, and a seek stops at the length. The tests share one block whose
 * bytes are their index plus one, so a copied value tells where it came from.
 */
#include "archive/data_cursor.h"

#include <gtest/gtest.h>

#include <array>

namespace {

const uint8_t kBlock[8] = {1, 2, 3, 4, 5, 6, 7, 8};

struct ReadCase {
    uint32_t start;
    uint32_t request;
    uint32_t expectedCount;
};

class DataCursorRead : public testing::TestWithParam<ReadCase> {};

TEST_P(DataCursorRead, CopiesWhatIsLeftAndKeepsTheRestOfTheDestination) {
    const ReadCase c = GetParam();
    DataCursor cursor{sizeof kBlock, c.start, kBlock};
    std::array<uint8_t, 12> destination;
    // The filler does not occur in the block, so a byte written past the count shows up. For start
    // 6 and request 4, the bytes 7 and 8 arrive and the other ten stay 0xEE.
    destination.fill(0xEE);

    EXPECT_EQ(ReadBytes(cursor, destination.data(), c.request), c.expectedCount);
    EXPECT_EQ(cursor.position, c.start + c.expectedCount);
    for (uint32_t i = 0; i < destination.size(); ++i) {
        const uint8_t expected = i < c.expectedCount ? kBlock[c.start + i] : 0xEE;
        EXPECT_EQ(destination[i], expected) << "byte " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(AroundTheEnd, DataCursorRead,
                         testing::Values(ReadCase{0, 4, 4},     // inside
                                         ReadCase{4, 4, 4},     // ends exactly at the end
                                         ReadCase{6, 4, 2},     // crosses the end
                                         ReadCase{8, 4, 0},     // starts at the end
                                         ReadCase{0, 12, 8},    // longer than the block
                                         ReadCase{3, 0, 0}));   // empty request

TEST(DataCursor, SkipFollowsTheReadRule) {
    DataCursor cursor{sizeof kBlock, 5, kBlock};
    EXPECT_EQ(SkipBytes(cursor, 2), 2u);
    EXPECT_EQ(cursor.position, 7u);
    // Adding this request to the position would wrap in 32 bits, 7 + 0xFFFFFFFF giving 6, so the
    // limit has to come from the bytes left, here one.
    EXPECT_EQ(SkipBytes(cursor, 0xFFFFFFFFu), 1u);
    EXPECT_EQ(cursor.position, 8u);
    EXPECT_EQ(SkipBytes(cursor, 1), 0u);
    EXPECT_EQ(cursor.position, 8u);
}

TEST(DataCursor, SeekClampsToTheLength) {
    DataCursor cursor{sizeof kBlock, 0, kBlock};
    SeekCursor(cursor, 3);
    EXPECT_EQ(cursor.position, 3u);
    SeekCursor(cursor, 100);
    EXPECT_EQ(cursor.position, 8u);
}

TEST(DataCursor, ShortFieldReadKeepsThePreviousValue) {
    DataCursor cursor{sizeof kBlock, 6, kBlock};
    uint32_t value = 0;
    ReadU32(cursor, value);  // copies two bytes: 7, 8 into the low half
    EXPECT_EQ(value, 0x0807u);
    uint32_t count = 0;
    ReadU32(cursor, count);  // at the end: unchanged
    EXPECT_EQ(count, 0u);
}

}  // namespace
