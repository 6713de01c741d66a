#include "scene/timeline.h"

#include <gtest/gtest.h>

#include <iterator>
#include <memory>
#include <vector>

#include "scene_writer.h"

namespace {

// Timelines hold an 8160-slot table: kept on the heap.
struct TestTimeline {
    TestTimeline() : timeline(std::make_unique<Timeline>()) { InitTimeline(*timeline); }
    ~TestTimeline() { ClearTimeline(*timeline); }
    Timeline& operator*() { return *timeline; }
    std::unique_ptr<Timeline> timeline;
};

struct Lookup {
    bool active;
    uint32_t local;
    float rate;
};

Lookup lookupAt(Timeline& timeline, uint32_t time, uint32_t length, uint8_t a, uint8_t b) {
    UpdateTimeline(timeline, time);
    Lookup result{false, 0xFFFFFFFFu, -1.0f};
    result.active = LookupChannel(timeline, length, a, b, &result.local, &result.rate);
    return result;
}

TEST(Timeline, OnEntryStaysOnUntilStrictlyAfterTheOffEntry) {
    TestTimeline t;
    AddTimelineEntry(*t, timelineEntry(310, 31, 125, false));
    AddTimelineEntry(*t, timelineEntry(0, 31, 125, true));
    EXPECT_TRUE(lookupAt(*t, 300, 0, 31, 125).active);
    EXPECT_TRUE(lookupAt(*t, 310, 0, 31, 125).active);
    EXPECT_FALSE(lookupAt(*t, 311, 0, 31, 125).active);
    // Start 0 applies only after time 0.
    EXPECT_FALSE(lookupAt(*t, 0, 0, 31, 125).active);
    // Other channels stay off.
    EXPECT_FALSE(lookupAt(*t, 300, 0, 31, 124).active);
}

// Entries are kept in start order; of entries with the same start the one
// added last decides, wherever it was added among the others.
TEST(Timeline, KeepsEntriesInStartOrderAndEqualStartsInTheOrderAdded) {
    TestTimeline t;
    const uint32_t starts[] = {500, 100, 500, 300, 100, 900, 0, 500};
    for (uint32_t i = 0; i < std::size(starts); ++i) {
        // The local clock's offset numbers the entries in the order added.
        AddTimelineEntry(*t, timelineEntry(starts[i], 4, 9, i % 2 == 0, 1.0f, i));
    }
    const uint32_t expected[] = {6, 1, 4, 3, 0, 2, 7, 5};
    ASSERT_EQ((*t).entryCount, std::size(expected));
    for (uint32_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ((*t).entries[i].startOffset, expected[i]) << "entry " << i;
    }
    // At 600 the last entry added at 500 (the eighth, off) decides.
    EXPECT_FALSE(lookupAt(*t, 600, 0, 4, 9).active);
}

struct LocalTimeCase {
    uint32_t time;
    uint32_t length;
    uint32_t local;
};

class TimelineLocalTime : public testing::TestWithParam<LocalTimeCase> {};

TEST_P(TimelineLocalTime, FollowsRateAndOffsetAndWrapsByLength) {
    TestTimeline t;
    AddTimelineEntry(*t, timelineEntry(1000, 2, 7, true, 2.0f, 500));
    const LocalTimeCase c = GetParam();
    const Lookup found = lookupAt(*t, c.time, c.length, 2, 7);
    ASSERT_TRUE(found.active);
    EXPECT_EQ(found.local, c.local);
    EXPECT_FLOAT_EQ(found.rate, 2.0f);
}

INSTANTIATE_TEST_SUITE_P(Cases, TimelineLocalTime,
                         testing::Values(LocalTimeCase{1100, 0, 700}, LocalTimeCase{1100, 600, 100},
                                         LocalTimeCase{1001, 0, 502}, LocalTimeCase{1250, 1000, 0},
                                         LocalTimeCase{1250, 7, 1000 % 7}));

TEST(Timeline, FractionalLocalTimesTruncateTowardZero) {
    TestTimeline t;
    AddTimelineEntry(*t, timelineEntry(0, 0, 1, true, 0.75f, 0));
    EXPECT_EQ(lookupAt(*t, 3, 0, 0, 1).local, 2u);  // 2.25
    // A negative rate runs the clock backwards from the offset.
    ClearTimeline(*t);
    AddTimelineEntry(*t, timelineEntry(0, 0, 1, true, -1.5f, 100));
    EXPECT_EQ(lookupAt(*t, 11, 0, 0, 1).local, 83u);  // 100 - 16.5
}

TEST(Timeline, MarkerEntriesTakeNoPartInLookups) {
    TestTimeline t;
    AddTimelineEntry(*t, timelineEntry(0, 0, 0, true, 1, 0, true));
    EXPECT_FALSE(lookupAt(*t, 500, 0, 0, 0).active);
    // A marker after an on entry does not switch the channel off either.
    AddTimelineEntry(*t, timelineEntry(10, 0, 0, true));
    AddTimelineEntry(*t, timelineEntry(20, 0, 0, false, 1, 0, true));
    EXPECT_TRUE(lookupAt(*t, 500, 0, 0, 0).active);
}

TEST(Timeline, LaterEntriesReplaceEarlierOnesWhateverTheOrderAdded) {
    TestTimeline t;
    AddTimelineEntry(*t, timelineEntry(200, 5, 5, true, 1.0f, 7000));
    AddTimelineEntry(*t, timelineEntry(100, 5, 5, true, 1.0f, 0));
    AddTimelineEntry(*t, timelineEntry(300, 5, 5, false));
    EXPECT_EQ(lookupAt(*t, 150, 0, 5, 5).local, 50u);
    EXPECT_EQ(lookupAt(*t, 250, 0, 5, 5).local, 7050u);
    EXPECT_FALSE(lookupAt(*t, 301, 0, 5, 5).active);
    // Going back in time brings the earlier state back.
    EXPECT_EQ(lookupAt(*t, 101, 0, 5, 5).local, 1u);
}

TEST(Timeline, EntriesSortByStartAsUnsignedNumbers) {
    TestTimeline t;
    AddTimelineEntry(*t, timelineEntry(0x80000000u, 1, 1, true));
    AddTimelineEntry(*t, timelineEntry(5, 1, 1, true));
    AddTimelineEntry(*t, timelineEntry(0xFFFFFFF0u, 1, 1, true));
    AddTimelineEntry(*t, timelineEntry(0, 1, 1, true));
    ASSERT_EQ((*t).entryCount, 4u);
    const std::vector<uint32_t> starts = {(*t).entries[0].start, (*t).entries[1].start, (*t).entries[2].start,
                                          (*t).entries[3].start};
    EXPECT_EQ(starts, (std::vector<uint32_t>{0, 5, 0x80000000u, 0xFFFFFFF0u}));
    // At a time past 2^31 the entry at 0x80000000 is the one in force.
    EXPECT_EQ(lookupAt(*t, 0x80000010u, 0, 1, 1).local, 0x10u);
}

TEST(Timeline, ChannelsOutsideTheTableAreNeverActive) {
    TestTimeline t;
    // (32, 0) and (31, 255) index 8160: past the table.
    AddTimelineEntry(*t, timelineEntry(0, 32, 0, true));
    AddTimelineEntry(*t, timelineEntry(0, 31, 255, true));
    AddTimelineEntry(*t, timelineEntry(0, 31, 254, true));
    EXPECT_FALSE(lookupAt(*t, 10, 0, 32, 0).active);
    EXPECT_FALSE(lookupAt(*t, 10, 0, 31, 255).active);
    EXPECT_FALSE(lookupAt(*t, 10, 0, 255, 255).active);
    EXPECT_TRUE(lookupAt(*t, 10, 0, 31, 254).active);
}

// The table refers to entries by address, and adding one moves them: an
// added entry empties the table until the next update fills it again.
TEST(Timeline, AddingAnEntryEmptiesTheTableUntilTheNextUpdate) {
    TestTimeline t;
    AddTimelineEntry(*t, timelineEntry(0, 3, 4, true));
    EXPECT_TRUE(lookupAt(*t, 10, 0, 3, 4).active);
    AddTimelineEntry(*t, timelineEntry(0, 5, 6, true));
    uint32_t local = 0;
    float rate = 0;
    EXPECT_FALSE(LookupChannel(*t, 0, 3, 4, &local, &rate));
    EXPECT_TRUE(lookupAt(*t, 10, 0, 3, 4).active);
    EXPECT_TRUE(lookupAt(*t, 10, 0, 5, 6).active);
}

TEST(Timeline, ClearLeavesNoEntriesAndNothingActive) {
    TestTimeline t;
    AddTimelineEntry(*t, timelineEntry(0, 3, 4, true));
    UpdateTimeline(*t, 10);
    ClearTimeline(*t);
    EXPECT_EQ((*t).entryCount, 0u);
    EXPECT_EQ((*t).entries, nullptr);
    uint32_t local = 0;
    float rate = 0;
    EXPECT_FALSE(LookupChannel(*t, 0, 3, 4, &local, &rate));
    EXPECT_FALSE(lookupAt(*t, 10, 0, 3, 4).active);
}

}  // namespace
