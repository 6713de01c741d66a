#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "song_clock.h"

namespace {

// One pattern of `rows` rows, at the speed and tempo given.
XmModule steadySong(uint8_t speed, uint16_t bpm, uint16_t rows = 64) {
    XmModule module;
    module.channels = 2;
    module.speed = speed;
    module.bpm = bpm;
    XmPattern pattern;
    pattern.rows = rows;
    module.patterns.push_back(pattern);
    module.orders.push_back(0);
    return module;
}

// Through a song that keeps its speed and tempo, a span of whole rows from
// the start ends where the clock shows that row starting, to the ms. 128
// BPM at speed 6 makes rows of 5,166 samples: seven of them are exactly
// 820 ms, which a sum of rounded rows misses.
TEST(SongMetre, WholeRowsEndWhereTheClockStartsTheRow) {
    const struct {
        uint8_t speed;
        uint16_t bpm;
    } songs[] = {{6, 128}, {6, 125}, {3, 255}, {31, 32}, {5, 140}};
    for (const auto& s : songs) {
        const SongClock clock(steadySong(s.speed, s.bpm));
        const SongMetre metre = clock.metre();
        for (uint32_t row = 0; row <= clock.rowCount(); ++row)
            ASSERT_EQ(metre.ms(row), clock.rowStartMs(row))
                << "speed " << int(s.speed) << ", " << s.bpm << " BPM, row " << row;
    }
    EXPECT_EQ(SongClock(steadySong(6, 128)).metre().ms(7), 820u);
}

// The metre is the first row's, at the speed and tempo that row sets, and
// without the pattern delay the row makes of itself.
TEST(SongMetre, CountsTheFirstRowsSpeedAndTempoWithoutItsDelay) {
    XmModule module = steadySong(6, 125, 4);
    module.patterns[0].at(0, 0, 2) = XmCell{0, 0, 0, 0xF, 3};     // speed 3
    module.patterns[0].at(0, 1, 2) = XmCell{0, 0, 0, 0xE, 0xE2};  // the row lasts three times as long
    module.patterns[0].at(2, 0, 2) = XmCell{0, 0, 0, 0xF, 150};   // faster from row 2
    const SongMetre metre = SongClock(module).metre();
    // A tick of 882 samples at 125 BPM, so 2,646 samples (60 ms) a row.
    EXPECT_EQ(metre.ms(1), 60u);
    EXPECT_EQ(metre.ms(10), 600u);
    EXPECT_EQ(metre.ms(0.5), 30u);
}

// Keys that follow one another end where the metre puts their ends: the
// durations of sixteen keys of eight rows each add up to the 128 rows, not
// to sixteen times eight rows' whole ms (937 x 16 = 14,992).
TEST(SongMetre, KeyTimesEndEveryKeyOnTheSongsClock) {
    const SongMetre metre = SongClock(steadySong(6, 128)).metre();
    ASSERT_EQ(metre.ms(8), 937u);
    KeyTimes times(metre);
    uint32_t end = 0;
    for (int k = 1; k <= 16; ++k) {
        end += times.until(8.0 * k);
        EXPECT_EQ(end, metre.ms(8.0 * k)) << "key " << k;
    }
    EXPECT_EQ(end, 14994u);
    // Parts of rows as well: three keys share 128 rows.
    KeyTimes thirds(metre);
    const std::vector<uint32_t> durations = {thirds.until(128.0 / 3), thirds.until(2 * 128.0 / 3), thirds.until(128)};
    EXPECT_EQ(durations, (std::vector<uint32_t>{4998, 4998, 4998}));
}

}  // namespace
