// A tracker's module is timed through the song the player loaded from it:
// its SongClock counts every row where the clock of the module it was
// written from counts it, and refuses what that clock refuses.
#include "song_timing.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "music/music_fixture.h"
#include "song_clock.h"

namespace {

// Three channels, patterns of 16, 8 and 32 rows (the 8-row one stored
// without cells) played 0 2 1 2, from speed 4 at 140 BPM.
XmModule threePatterns() {
    XmModule module;
    module.channels = 3;
    module.speed = 4;
    module.bpm = 140;
    for (uint16_t rows : {16, 8, 32}) module.patterns.push_back(XmPattern{rows, {}, {}});
    module.patterns[1].packedData.emplace();
    module.orders = {0, 2, 1, 2};
    module.instruments.push_back(instrumentWith(rampSample(100)));
    return module;
}

// Speed 7 from order 0 row 5, a row delayed two rows more at order 1 row 3
// and 97 BPM from order 1 row 10, on a cell that also keys off.
XmModule changesMidSong() {
    XmModule module = threePatterns();
    module.patterns[0].at(5, 2, 3) = XmCell{0, 0, 0, kSpeedBpm, 7};
    module.patterns[2].at(3, 1, 3) = XmCell{0, 0, 0, kExtended, (kPatternDelay << 4) | 2};
    module.patterns[2].at(10, 0, 3) = XmCell{kKeyOffNoteInFile, 1, 0x20, kSpeedBpm, 97};
    return module;
}

// The last row goes back to the first speed and tempo: every time through
// counts alike when the song restarts at order 0.
XmModule endsAsItStarts() {
    XmModule module = changesMidSong();
    module.patterns[2].at(31, 0, 3) = XmCell{0, 0, 0, kSpeedBpm, 4};
    module.patterns[2].at(31, 1, 3) = XmCell{0, 0, 0, kSpeedBpm, 140};
    return module;
}

XmModule restartsAtOrder(uint16_t order) {
    XmModule module = endsAsItStarts();
    module.restartPosition = order;
    return module;
}

XmModule jumpsAtOrder2() {
    XmModule module = changesMidSong();
    module.patterns[1].at(6, 2, 3) = XmCell{0, 0, 0, kPatternBreak, 0};
    module.patterns[1].packedData.reset();
    return module;
}

struct TimingCase {
    const char* name;
    XmModule (*module)();
};

void PrintTo(const TimingCase& timingCase, std::ostream* out) { *out << timingCase.name; }

class SongTiming : public testing::TestWithParam<TimingCase> {};

TEST_P(SongTiming, CountsTheLoadedSongAsTheModuleItWasWrittenFrom) {
    const XmModule written = GetParam().module();
    const SongPtr song = loadSong(written);
    ASSERT_NE(song, nullptr) << LastSongLoadError();
    const SongClock expected(written), counted(timingOf(*song));
    ASSERT_EQ(counted.valid(), expected.valid()) << counted.error() << expected.error();
    EXPECT_EQ(counted.error(), expected.error());
    if (!expected.valid()) return;
    ASSERT_EQ(counted.rowCount(), expected.rowCount());
    for (uint32_t row = 0; row <= expected.rowCount(); ++row)
        EXPECT_EQ(counted.rowStartSample(row), expected.rowStartSample(row)) << "row " << row;
    for (uint32_t order = 0; order <= written.orders.size(); ++order)
        EXPECT_EQ(counted.firstRowOf(order), expected.firstRowOf(order)) << "order " << order;
    EXPECT_EQ(counted.repeatsAlike(), expected.repeatsAlike());
    EXPECT_EQ(counted.metre().ms(16), expected.metre().ms(16));
}

INSTANTIATE_TEST_SUITE_P(Modules, SongTiming,
                         testing::Values(TimingCase{"OneSpeedAndTempo", threePatterns},
                                         TimingCase{"SpeedDelayAndTempoChangeMidSong", changesMidSong},
                                         TimingCase{"RepeatsAlike", endsAsItStarts},
                                         TimingCase{"RestartsElsewhere", [] { return restartsAtOrder(1); }},
                                         TimingCase{"Jumps", jumpsAtOrder2}),
                         [](const testing::TestParamInfo<TimingCase>& info) { return std::string(info.param.name); });

// The fixtures above are what the comparison rests on: a clock that kept
// the first speed and tempo throughout, or that ignored the restart, would
// count them otherwise.
TEST(SongTiming, FixturesChangeWhatTheClockCounts) {
    const SongClock plain(threePatterns()), changing(changesMidSong());
    EXPECT_NE(changing.rowStartSample(changing.rowCount()), plain.rowStartSample(plain.rowCount()));
    EXPECT_TRUE(SongClock(endsAsItStarts()).repeatsAlike());
    EXPECT_FALSE(SongClock(restartsAtOrder(1)).repeatsAlike());
    EXPECT_FALSE(SongClock(jumpsAtOrder2()).valid());
}

}  // namespace
