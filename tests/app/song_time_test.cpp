/*
 * Checks how a time typed as text becomes milliseconds in a song, in two stages. First
 * parseSongTime reads the text alone into a kind and two numbers; then songTimeMs finds that place
 * in a loaded song, following its speed changes and pattern breaks. The last test runs the same
 * path from command line arguments, where parsing leaves the places open and resolveSongTimes
 * fills in the range once there is a song.
 */
#include "app/song_time.h"

#include <gtest/gtest.h>

#include "app/command_line.h"
#include "music/music_fixture.h"

namespace {

struct TimeText {
    const char* text;
    std::optional<SongTime> time;
};

class SongTimeTexts : public testing::TestWithParam<TimeText> {};

TEST_P(SongTimeTexts, ReadAsTheScriptWritesThem) {
    const std::optional<SongTime> time = parseSongTime(GetParam().text);
    // Past this check either both sides hold a time or neither does, so the early return covers
    // the refused texts and the reads below it have a value.
    ASSERT_EQ(time.has_value(), GetParam().time.has_value()) << GetParam().text;
    if (!time) return;
    EXPECT_EQ(time->kind, GetParam().time->kind) << GetParam().text;
    EXPECT_EQ(time->first, GetParam().time->first) << GetParam().text;
    EXPECT_EQ(time->second, GetParam().time->second) << GetParam().text;
}

using Kind = SongTime::Kind;
// Bars and beats count from 1 and a bar has four beats, so 0:1, 1:0 and 1:5 are refused without a
// song. 4294967296 is one more than 32 bits hold.
INSTANTIATE_TEST_SUITE_P(
    Cases, SongTimeTexts,
    testing::Values(TimeText{"61500", SongTime{Kind::milliseconds, 61500, 0}},
                    TimeText{"4.32", SongTime{Kind::orderRow, 4, 32}},
                    TimeText{"4.4", SongTime{Kind::orderRow, 4, 4}},  // row 4, not 40
                    TimeText{"17:3", SongTime{Kind::barBeat, 17, 3}}, TimeText{"1:4", SongTime{Kind::barBeat, 1, 4}},
                    TimeText{"", std::nullopt}, TimeText{"4.", std::nullopt}, TimeText{".4", std::nullopt},
                    TimeText{"4.4.4", std::nullopt}, TimeText{"0:1", std::nullopt}, TimeText{"1:0", std::nullopt},
                    TimeText{"1:5", std::nullopt}, TimeText{"4294967296", std::nullopt},
                    TimeText{"-1", std::nullopt}, TimeText{"4,4", std::nullopt}, TimeText{"1e3", std::nullopt}));

// Two orders of 16 rows at speed 6, 125 BPM (5,292 samples a row); order 0
// sets speed 3 on row 8 (2,646 samples a row from there).
XmModule changingSpeed() {
    XmModule module = smallModule(1, 16);
    module.speed = 6;
    module.bpm = 125;
    // The copy is taken before row 8 gets its speed command, so order 1 carries no command of its
    // own.
    module.patterns.push_back(module.patterns[0]);
    module.orders = {0, 1};
    module.patterns[0].at(8, 0, 1) = {0, 0, 0, kSpeedBpm, 3};
    return module;
}

struct Place {
    const char* text;
    uint32_t ms;  // the first whole ms past the row's start
};

TEST(SongTimes, PlacesAreFoundAsTheSongPlays) {
    SongPtr song = loadSong(changingSpeed());
    // For 0.9, eight slow rows and one fast one make 42336 + 2646 = 44982 samples, exactly 1020
    // ms, and the expected time is 1021: one is added even when the division leaves no remainder.
    const Place places[] = {
        {"0.0", 1},
        {"0.1", 5292 * 1000 / 44100 + 1},             // 120 ms
        {"0.8", 8 * 5292 * 1000 / 44100 + 1},         // 960 ms
        {"0.9", (8 * 5292 + 2646) * 1000 / 44100 + 1},
        {"1.0", (8 * 5292 + 8 * 2646) * 1000 / 44100 + 1},
        {"1:3", 8 * 5292 * 1000 / 44100 + 1},         // row 8
        {"2:1", (8 * 5292 + 8 * 2646) * 1000 / 44100 + 1},  // row 16
        {"2500", 2500},
    };
    for (const Place& place : places) {
        uint32_t ms = 0;
        std::string error;
        ASSERT_TRUE(songTimeMs(*parseSongTime(place.text), song.get(), &ms, &error)) << place.text << ": " << error;
        EXPECT_EQ(ms, place.ms) << place.text;
    }
}

TEST(SongTimes, PlacesTheSongDoesNotReachAreRefused) {
    XmModule module = changingSpeed();
    module.patterns[0].at(10, 0, 1) = {0, 0, 0, kPatternBreak, 0};  // rows 11..15 of order 0 never play
    SongPtr song = loadSong(module);
    uint32_t ms = 0;
    std::string error;
    // Row 12 is in the pattern, but the break on row 10 leaves it unplayed, so being in the
    // pattern is not enough.
    EXPECT_FALSE(songTimeMs(*parseSongTime("0.12"), song.get(), &ms, &error));
    EXPECT_EQ(error, "0.12 is not in the song (once through)");
    EXPECT_FALSE(songTimeMs(*parseSongTime("2.0"), song.get(), &ms, &error));
    // Bar 9 would start at row 128, and this song plays only 11 + 16 = 27 rows.
    EXPECT_FALSE(songTimeMs(*parseSongTime("9:1"), song.get(), &ms, &error));
    EXPECT_TRUE(songTimeMs(*parseSongTime("1.0"), song.get(), &ms, &error)) << error;
    EXPECT_EQ(ms, (8 * 5292 + 3 * 2646) * 1000 / 44100 + 1);  // order 1 follows row 10
}

TEST(SongTimes, CommandLineRangesResolveInTheSong) {
    SongPtr song = loadSong(changingSpeed());
    const char* args[] = {"ostrel", "--bench", "--from", "0.8", "--to", "1.0"};
    ParsedCommandLine parsed = parseCommandLine(6, args);
    ASSERT_EQ(parsed.error, "");
    std::string error;
    ASSERT_TRUE(resolveSongTimes(parsed.options, song.get(), &error)) << error;
    EXPECT_EQ(parsed.options.rangeFromMs, 961u);
    EXPECT_EQ(parsed.options.rangeToMs, 1441u);
    // Order 1 starts at 1441 ms and bar 1, beat 3 at 961 ms. The two are written in different
    // forms, so their order shows only once the song is known, and parsing reports no error.
    const char* backwards[] = {"ostrel", "--bench", "--from", "1.0", "--to", "1:3"};
    parsed = parseCommandLine(6, backwards);
    ASSERT_EQ(parsed.error, "");
    EXPECT_FALSE(resolveSongTimes(parsed.options, song.get(), &error));
    EXPECT_EQ(error, "--to must come after --from");
    const char* missing[] = {"ostrel", "--screenshot", "7.0", "a.png"};
    parsed = parseCommandLine(4, missing);
    EXPECT_FALSE(resolveSongTimes(parsed.options, song.get(), &error));
    EXPECT_EQ(error, "--screenshot 7.0 is not in the song (once through)");
}

}  // namespace
