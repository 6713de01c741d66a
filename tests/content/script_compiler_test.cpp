/*
 * Checks that song rows are turned into exact times and that show scripts are compiled into tracks
 * and timeline entries at those times. Songs are built in memory, a SongClock counts their rows,
 * and compileScript uses that clock to place each switch and key. Most scripts run against the
 * default song, where a row lasts 120 ms, so expected times are row numbers times 120. Faulty
 * scripts are checked by the start of their first error, which names the file and usually the
 * line.
 */
#include <gtest/gtest.h>

#include <bit>
#include <string>
#include <vector>

#include "scene/track.h"
#include "script_compiler.h"
#include "song_clock.h"

namespace {

// A song of `patterns` patterns of `rows` rows at speed 6 and 125 BPM: a
// tick of 882 samples, a row of 5,292 samples (exactly 120 ms).
XmModule song(int patterns, uint16_t rows = 64) {
    XmModule module;
    module.channels = 2;
    module.speed = 6;
    module.bpm = 125;
    for (int p = 0; p < patterns; ++p) {
        XmPattern pattern;
        pattern.rows = rows;
        module.patterns.push_back(pattern);
        // Order p plays pattern p, so a row's number in the song is p * rows plus its row in the
        // pattern.
        module.orders.push_back(static_cast<uint8_t>(p));
    }
    return module;
}

// Each scene goes with its number of cameras, and the last number is the count of video clips.
// Scripts name scenes, but items hold their position here: hall is 0, tube is 1.
const ScriptNames kNames{{{"hall", 2}, {"tube", 1}}, 2};

// The default song has 4 * 64 = 256 rows of 120 ms and lasts 30,720 ms. The given file name is
// what error messages begin with.
ScriptCompilation compile(const std::string& text, const XmModule& module = song(4)) {
    const SongClock clock(module);
    return compileScript(text, "show.script", clock, kNames);
}

// Item values are 32-bit words, and floats are kept in them as their bits, so a plain conversion
// would give a wrong number.
float floatOf(uint32_t word) { return std::bit_cast<float>(word); }

TEST(SongClock, CountsRowsAsThePlayerDoes) {
    XmModule module = song(2, 4);
    // Row 1 of order 0 sets speed 3, row 2 delays itself two rows more,
    // row 3 sets 150 BPM (a tick of 735 samples).
    module.patterns[0].at(1, 0, 2) = XmCell{0, 0, 0, 0xF, 3};
    // Effect E with a value of E2 repeats the row twice more, so it lasts three rows' time but
    // still counts as one row.
    module.patterns[0].at(2, 1, 2) = XmCell{0, 0, 0, 0xE, 0xE2};
    module.patterns[0].at(3, 0, 2) = XmCell{0, 0, 0, 0xF, 150};
    const SongClock clock(module);
    ASSERT_TRUE(clock.valid()) << clock.error();
    ASSERT_EQ(clock.rowCount(), 8u);
    // Row 1 lasts 3 * 882 = 2646 samples, row 2 three times that, and row 3 lasts 3 * 735 = 2205.
    // Speed and tempo carry over into order 1, so row 4 is as long as row 3.
    const uint64_t expected[] = {0, 5292, 5292 + 2646, 5292 + 4 * 2646, 5292 + 4 * 2646 + 2205,
                                 5292 + 4 * 2646 + 2 * 2205};
    for (uint32_t row = 0; row < 6; ++row) EXPECT_EQ(clock.rowStartSample(row), expected[row]) << "row " << row;
    EXPECT_EQ(clock.firstRowOf(1), 4u);
    // 5292 samples at 44,100 a second are exactly 120 ms.
    EXPECT_EQ(clock.rowStartMs(1), 120u);
}

TEST(SongClock, RefusesASongThatJumps) {
    XmModule module = song(2);
    // Effect D leaves the pattern early, after which rows would no longer follow one another in
    // order.
    module.patterns[1].at(10, 1, 2) = XmCell{0, 0, 0, 0xD, 0};
    const SongClock clock(module);
    EXPECT_FALSE(clock.valid());
    EXPECT_NE(clock.error().find("order 1 row 10"), std::string::npos) << clock.error();
}

TEST(ScriptCompiler, SwitchesTracksAtTheRowsNamed) {
    const ScriptCompilation c = compile(R"(
track a scene layer 0 hall camera 1
track b scene layer 2 tube camera hall:0   # a camera of another scene
at 0.0 on a
at 3:2 off a on b      # bar 3, beat 2: row 36
at 1.32 off b          # order 1, row 32: row 96
)");
    // The message reads errors[0] only when the assertion fails, which is when there is one.
    ASSERT_TRUE(c.errors.empty()) << c.errors[0];
    ASSERT_EQ(c.script.tracks.size(), 2u);
    // A scene track's item holds the scene, the scene the camera is taken from and the camera's
    // number, counted from 0.
    const TrackSpec& b = c.script.tracks[1];
    EXPECT_EQ(b.layer, 2u);
    EXPECT_EQ(b.type, kSceneTrack);
    EXPECT_EQ(b.items[0].values[0], 1u);  // tube
    EXPECT_EQ(b.items[0].values[1], 0u);  // hall's
    EXPECT_EQ(b.items[0].values[2], 0u);  // camera 0
    ASSERT_EQ(c.script.timeline.size(), 4u);
    // a on at 0, a off and b on at row 36, b off at row 96.
    const uint32_t starts[] = {0, 36 * 120, 36 * 120, 96 * 120};
    // Two entries share row 36 and keep the order of the script, off before on.
    const bool on[] = {true, false, true, false};
    const TrackSpec* track[] = {&c.script.tracks[0], &c.script.tracks[0], &b, &b};
    for (size_t e = 0; e < 4; ++e) {
        EXPECT_EQ(c.script.timeline[e].start, starts[e]) << e;
        EXPECT_EQ(c.script.timeline[e].on != 0, on[e]) << e;
        EXPECT_EQ(c.script.timeline[e].channelA, track[e]->channelA) << e;
        EXPECT_EQ(c.script.timeline[e].channelB, track[e]->channelB) << e;
    }
    // Tracks need channels of their own, or switching one off would also end the other.
    EXPECT_NE(c.script.tracks[0].channelB, b.channelB);
}

// Two times through a song of four 64-row patterns (256 rows of 120 ms):
// the second plays the first's switches 30,720 ms later, after switching
// off what the first left on, except what it switches on again at once.
TEST(ScriptCompiler, PassesRepeatTheSwitchesEachTimeThroughTheSong) {
    const ScriptCompilation c = compile(R"(
passes 2
track a scene layer 0 hall
track b fade layer 4
  key 0 000000 1
track c scene layer 1 tube
at 0.0 on a c
at 2.0 off a on b
)");
    ASSERT_TRUE(c.errors.empty()) << c.errors[0];
    struct Expected {
        uint32_t start;
        size_t track;
        bool on;
    };
    // Order 2 row 0 is row 128, at 15,360 ms, and again at 46,080 ms in the second pass. At 30,720
    // ms b goes off, as the pass does not start with it, while c, still on, is switched on again
    // without an off.
    const Expected expected[] = {{0, 0, true},      {0, 2, true},      {15360, 0, false}, {15360, 1, true},
                                 {30720, 1, false}, {30720, 0, true},  {30720, 2, true},  {46080, 0, false},
                                 {46080, 1, true}};
    ASSERT_EQ(c.script.timeline.size(), std::size(expected));
    for (size_t e = 0; e < std::size(expected); ++e) {
        const TimelineEntry& entry = c.script.timeline[e];
        EXPECT_EQ(entry.start, expected[e].start) << e;
        EXPECT_EQ(entry.channelB, c.script.tracks[expected[e].track].channelB) << e;
        EXPECT_EQ(entry.on != 0, expected[e].on) << e;
    }
}

TEST(ScriptCompiler, PassesNeedASongThatRepeatsAlike) {
    XmModule slower = song(4);
    slower.patterns[3].at(0, 0, 2) = XmCell{0, 0, 0, 0xF, 100};  // ends at 100 BPM
    XmModule restartsLater = song(4);
    // The second time through would start at order 1 and skip the first 64 rows, so the switches
    // would no longer fit.
    restartsLater.restartPosition = 1;
    for (const XmModule& module : {slower, restartsLater}) {
        const ScriptCompilation c = compile("passes 3\ntrack a scene layer 0 hall\nat 0.0 on a\n", module);
        // One fault gives one message, placed on the line of the passes statement.
        ASSERT_EQ(c.errors.size(), 1u);
        EXPECT_NE(c.errors[0].find("show.script:1: the song does not repeat alike"), std::string::npos)
            << c.errors[0];
    }
    EXPECT_TRUE(compile("passes 3\ntrack a scene layer 0 hall\nat 0.0 on a\n").errors.empty());
}

TEST(ScriptCompiler, KeysBecomeItemsThatHoldOrLoop) {
    const ScriptCompilation c = compile(R"(
track once fade layer 4
  key 0      FF8000 1
  key 2beats FF8000 0
track pulse glow layer 0 loop
  key 0      0.5
  key 2rows  0.25
  key 1beat  0.5
track warp warp layer 1 6
  key 0      1 0
  key 1bar   2 0.75
at 0.0 on once pulse warp
)");
    ASSERT_TRUE(c.errors.empty()) << c.errors[0];
    const std::vector<TrackItem>& once = c.script.tracks[0].items;
    // The last key is held (the track does not wrap back while it is on).
    ASSERT_EQ(once.size(), 3u);
    // The second key is at 2 beats, 8 rows of 120 ms, so the first item lasts 960 ms.
    EXPECT_EQ(once[0].duration, 960u);
    EXPECT_EQ(once[0].values[0], 0xFF8000u);
    EXPECT_EQ(floatOf(once[0].values[1]), 1.0f);
    // Two keys give three items: the last key is held for at least ten minutes, and a closing item
    // repeats its value so nothing fades meanwhile.
    EXPECT_GE(once[1].duration, 600000u);
    EXPECT_EQ(floatOf(once[1].values[1]), 0.0f);
    EXPECT_EQ(floatOf(once[2].values[1]), 0.0f);
    // A looping track wraps at its last key: a beat.
    const std::vector<TrackItem>& pulse = c.script.tracks[1].items;
    ASSERT_EQ(pulse.size(), 3u);
    // The keys are at 0, 240 and 480 ms, so two items span the beat and the third, of no duration,
    // only gives the value to end on.
    EXPECT_EQ(pulse[0].duration + pulse[1].duration, 480u);
    EXPECT_EQ(pulse[2].duration, 0u);
    // Every warp item carries the function before its speed and amount.
    const std::vector<TrackItem>& warp = c.script.tracks[2].items;
    ASSERT_EQ(warp.size(), 3u);
    EXPECT_EQ(warp[1].values[0], 6u);
    EXPECT_EQ(floatOf(warp[1].values[1]), 2.0f);
    EXPECT_EQ(floatOf(warp[1].values[2]), 0.75f);
}

TEST(ScriptCompiler, NamesTheFileAndLineOfEveryFault) {
    struct Case {
        const char* script;
        const char* expected;
    };
    // These scripts begin with their first statement, without the leading line break of the raw
    // strings above, so the expected line numbers count from 1. Some lie just past a limit: row 64
    // of a 64-row pattern, or bar 17 beat 2, which is row (16 * 4 + 1) * 4 = 260 of 256.
    const Case cases[] = {
        {"track a scene layer 0 hal\nat 0.0 on a", "show.script:1: unknown scene 'hal'"},
        {"track a scene layer 0 tube camera 1\nat 0.0 on a", "show.script:1: scene 'tube' has 1 cameras"},
        {"track a scene layer 5 hall\nat 0.0 on a", "show.script:1: layer '5' is not one of 0 to 4"},
        {"track a sparkle layer 0", "show.script:1: unknown track type 'sparkle'"},
        {"track a video layer 0 2\nat 0.0 on a", "show.script:1: a video track names one of the archive's 2 clips"},
        {"track a warp layer 0 13", "show.script:1: a warp track names its function, 0 to 12"},
        {"track a glow layer 0\n  key 1beat 1\nat 0.0 on a", "show.script:2: a track's first key is at 0"},
        {"track a glow layer 0\n  key 0 1\n  key 0 2\nat 0.0 on a", "show.script:3: keys go forward in time"},
        {"track a glow layer 0\nat 0.0 on a", "show.script:1: a glow track needs at least one key"},
        {"track a fade layer 0\n  key 0 red 1\nat 0.0 on a", "show.script:2: 'red' is no colour"},
        {"track a shadows layer 0\nat 4.0 on a", "show.script:2: the song has no order 4 row 0"},
        {"track a shadows layer 0\nat 0.64 on a", "show.script:2: the song has no order 0 row 64"},
        {"track a shadows layer 0\nat 17:2 on a", "show.script:2: bar:beat 17:2 lies after the end of the song"},
        {"track a shadows layer 0\nat 1:5 on a", "show.script:2: '1:5' is no bar:beat"},
        {"track a shadows layer 0\nat 1.0 on a\nat 0.0 off a", "show.script:3: 'at 0.0' lies before the switch"},
        {"track a shadows layer 0\nat 0.0 on a\nat 1.0 on a", "show.script:3: track 'a' is already on"},
        {"track a shadows layer 0\nat 0.0 off a", "show.script:2: track 'a' is not on"},
        {"track a shadows layer 0\nat 0.0 on b", "show.script:2: unknown track 'b'"},
        {"track a shadows layer 0", "show.script:1: track 'a' is never switched on"},
        {"track a shadows layer 0\ntrack a shadows layer 1", "show.script:2: track 'a' is already written on line 1"},
        {"key 0 1", "show.script:1: a key belongs to the track written above it"},
        {"track a shadows layer 0\nat 0.0 on a\nrows-per-beat 8", "show.script:3: rows-per-beat must come before the first time"},
        {"tempo 120", "show.script:1: unknown statement 'tempo'"},
        {"passes 0\ntrack a shadows layer 0\nat 0.0 on a", "show.script:1: passes takes one whole number from 1 to 20"},
        {"passes 21\ntrack a shadows layer 0\nat 0.0 on a", "show.script:1: passes takes one whole number from 1 to 20"},
        {"", "show.script: the script has no tracks"},
        {"# only a comment\n\nrows-per-beat 4\n", "show.script: the script has no tracks"},
    };
    for (const Case& c : cases) {
        const ScriptCompilation compiled = compile(c.script);
        ASSERT_FALSE(compiled.errors.empty()) << c.script;
        // Searching backwards from position 0 can match only at the start, so the message must
        // begin with the expected text but may go on after it.
        EXPECT_EQ(compiled.errors[0].rfind(c.expected, 0), 0u) << c.script << "\n  gave: " << compiled.errors[0];
    }
}

TEST(ScriptCompiler, BarsFollowTheDeclaredMetre) {
    const ScriptCompilation c = compile(R"(
rows-per-beat 3
beats-per-bar 3
track a shadows layer 0
at 2:2 on a
at end off a
)");
    ASSERT_TRUE(c.errors.empty()) << c.errors[0];
    ASSERT_EQ(c.script.timeline.size(), 2u);
    // Bars and beats count from 1: 2:2 is one bar of 3 * 3 rows and one beat of 3, row 12 or 1440
    // ms. With the default four by four it would be row 20.
    EXPECT_EQ(c.script.timeline[0].start, (9u + 3u) * 120);
    // The end is the moment after the last row, 256 * 120 = 30,720 ms, not the start of row 255.
    EXPECT_EQ(c.script.timeline[1].start, 256u * 120);
}

}  // namespace
