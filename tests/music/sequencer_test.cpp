/*
 * Checks how a loaded song steps through its orders, rows and ticks, and what the note, volume and
 * effect columns do to a channel on the way. Each test builds a small module in memory, loads it,
 * starts it with startQuietly, then calls the song's tick handler directly and looks at the
 * result. Song-wide values are read from the Song, but channel values come from the global
 * channelStates, so a song has to be started and run before they mean anything. Tick counts carry
 * the timing: at speed 6, 6 x n + 1 calls end on the first tick of row n, where the row's cells
 * have just taken effect.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <utility>
#include <vector>

#include "music/channel_state.h"
#include "music/pitch.h"
#include "music/voice.h"
#include "music_fixture.h"

namespace {

using Position = std::pair<int, int>;  // order, row

// Runs the tick handler until rowCount rows have been processed; returns the
// (order, row) of each.
std::vector<Position> rowsPlayed(Song* song, int rowCount) {
    // The song is left just after the first tick of the last row listed, so the later ticks of
    // that row have not run when this returns.
    std::vector<Position> rows;
    while (static_cast<int>(rows.size()) < rowCount) {
        // The tick counter is read before the call because the handler moves it on; 0 means that
        // the coming call processes a row.
        const bool rowTick = song->tick == 0;
        song->tickHandler(song);
        // The position is read after the call, since the handler steps to the new row on the row's
        // own tick. Read earlier, it would still name the row before.
        if (rowTick) rows.emplace_back(song->order, song->row);
    }
    return rows;
}

// Counts ticks, not rows, so the number of rows covered depends on the speed: at speed 6, 7 ticks
// are the whole of one row and the first tick of the next.
void runTicks(Song* song, int ticks) {
    for (int k = 0; k < ticks; ++k) song->tickHandler(song);
}

// A module of orderCount orders over patterns of rows rows each.
XmModule songOf(int orderCount, int rows = 64, int channels = 8) {
    // The channel count given here is also the third argument that the tests pass to at() when
    // they place a cell, so the two have to agree: 8 by default, 1 in the Effect tests.
    XmModule module = smallModule(channels, rows);
    module.patterns.assign(orderCount, module.patterns[0]);
    module.orders.clear();
    // Order k plays pattern k, so a cell put in patterns[2] is met at order 2. The cast to a byte
    // keeps the numbers distinct for up to 256 orders.
    for (int k = 0; k < orderCount; ++k) module.orders.push_back(static_cast<uint8_t>(k));
    return module;
}

// F00 acts on the row that holds it: the tick counter is back at 0 after each call, so four calls
// play rows 0 to 3 and stop on row 3.
TEST(Sequencer, SpeedZeroMakesEveryTickARowTick) {
    XmModule module = songOf(1);
    module.patterns[0].at(0, 0, 8) = {0, 0, 0, 0x0F, 0x00};
    SongPtr song = loadSong(module);
    startQuietly(song.get());
    runTicks(song.get(), 4);
    EXPECT_EQ(song->speed, 0);
    EXPECT_EQ(song->row, 3);
    EXPECT_EQ(song->tick, 0);
}

TEST(Sequencer, F8CSetsTheTempo) {
    XmModule module = songOf(1);
    module.bpm = 125;
    // F with 0x8C is a tempo, 140 BPM, and leaves the speed at 6, whereas the small parameter 00
    // in the test above sets the speed.
    module.patterns[0].at(1, 3, 8) = {0, 0, 0, 0x0F, 0x8C};
    SongPtr song = loadSong(module);
    startQuietly(song.get());
    // A tick lasts 2.5 / BPM seconds, so at 44,100 samples a second 125 BPM gives 110,250 / 125 =
    // 882 samples.
    EXPECT_EQ(song->samplesPerTick, 882u);
    // Two rows are enough: the second entry is recorded right after the first tick of row 1, where
    // the tempo change is read.
    rowsPlayed(song.get(), 2);
    EXPECT_EQ(song->bpm, 140);
    // 110,250 / 140 is 787.5, and the fraction is dropped.
    EXPECT_EQ(song->samplesPerTick, 787u);
    EXPECT_EQ(song->speed, 6);
}

// One row's worth of jump and break commands and the place where the song must go on after it.
struct JumpCase {
    const char* name;
    std::vector<std::pair<int, XmCell>> cells;  // on row 3 of order 2, by channel
    // The order and row played directly after row 3 of order 2.
    Position next;
};

class JumpAndBreak : public testing::TestWithParam<JumpCase> {};

// Puts the cells on a row in the middle of the song, away from both its ends, so that a move
// forwards, backwards or to order 0 can be told from plain running on, which would give row 4 of
// order 2.
TEST_P(JumpAndBreak, GoesToTheNamedPlace) {
    XmModule module = songOf(8);
    for (const auto& [channel, cell] : GetParam().cells) module.patterns[2].at(3, channel, 8) = cell;
    SongPtr song = loadSong(module);
    startQuietly(song.get());
    // Two full patterns of 64 rows come first, so index 131 is row 3 of order 2 and index 132 is
    // the row the commands lead to.
    const std::vector<Position> rows = rowsPlayed(song.get(), 64 * 2 + 5);
    EXPECT_EQ(rows[64 * 2 + 3], Position(2, 3));
    EXPECT_EQ(rows[64 * 2 + 4], GetParam().next);
}

// Channels are handled from left to right, which is why the first two cases differ: a break after
// a jump sets the row within the jump's order, while a jump after a break puts the row back to 0.
// The break parameter is read as two decimal digits, so 0x10 is row 10 and 0x70 is row 70, which
// is over 63 and becomes 0. The song has orders 0 to 7, so a jump to 8 is past its end.
INSTANTIATE_TEST_SUITE_P(
    Sequencer, JumpAndBreak,
    testing::Values(JumpCase{"JumpAndBreak", {{2, {0, 0, 0, 0x0B, 5}}, {5, {0, 0, 0, 0x0D, 0x10}}}, {5, 10}},
                    JumpCase{"BreakBeforeJump", {{1, {0, 0, 0, 0x0D, 0x10}}, {5, {0, 0, 0, 0x0B, 5}}}, {5, 0}},
                    JumpCase{"BreakAlone", {{5, {0, 0, 0, 0x0D, 0x10}}}, {3, 10}},
                    JumpCase{"BreakAbove63GoesToRow0", {{5, {0, 0, 0, 0x0D, 0x70}}}, {3, 0}},
                    JumpCase{"JumpPastTheSongGoesToOrder0", {{0, {0, 0, 0, 0x0B, 8}}}, {0, 0}},
                    JumpCase{"JumpBack", {{7, {0, 0, 0, 0x0B, 1}}}, {1, 0}}),
    [](const testing::TestParamInfo<JumpCase>& info) { return info.param.name; });

TEST(Sequencer, BreakOnTheLastOrderGoesToOrder0AndRunningOffGoesToRestart) {
    XmModule module = songOf(3, 4);
    module.restartPosition = 1;
    SongPtr song = loadSong(module);
    startQuietly(song.get());
    // Three orders of 4 rows are indexes 0 to 11, so index 12 is the first row after the song has
    // run off its end.
    const std::vector<Position> rows = rowsPlayed(song.get(), 14);
    EXPECT_EQ(rows[11], Position(2, 3));
    EXPECT_EQ(rows[12], Position(1, 0));

    // The change is made to the module, not to the loaded song, so the module is loaded and
    // started again before it can be heard.
    module.patterns[2].at(0, 0, 8) = {0, 0, 0, 0x0D, 0x02};
    song = loadSong(module);
    startQuietly(song.get());
    const std::vector<Position> broken = rowsPlayed(song.get(), 10);
    EXPECT_EQ(broken[8], Position(2, 0));
    // The restart position is still 1 here, yet the break goes to order 0, and it keeps its own
    // row 2.
    EXPECT_EQ(broken[9], Position(0, 2));
}

TEST(Sequencer, BreakPastTheTargetPatternPlaysItsLastRow) {
    XmModule module = songOf(2, 16);
    // Order 1 now has rows 0 to 7 only, while the break in order 0 asks for row 30. It lands on
    // row 7, and as that is the last row of the last order, the song then wraps to order 0.
    module.patterns[1].rows = 8;
    module.patterns[1].cells.clear();
    module.patterns[0].at(0, 0, 8) = {0, 0, 0, 0x0D, 0x30};
    SongPtr song = loadSong(module);
    startQuietly(song.get());
    const std::vector<Position> rows = rowsPlayed(song.get(), 3);
    EXPECT_EQ(rows[1], Position(1, 7));
    EXPECT_EQ(rows[2], Position(0, 0));
}

TEST(Sequencer, PatternLoopPlaysTheSectionThreeTimes) {
    XmModule module = songOf(1, 8);
    // E60 marks row 2 as the start of the loop, and E62 on row 4 goes back to it twice, which
    // makes three passes with the first one.
    module.patterns[0].at(2, 1, 8) = {0, 0, 0, 0x0E, 0x60};
    module.patterns[0].at(4, 1, 8) = {0, 0, 0, 0x0E, 0x62};
    SongPtr song = loadSong(module);
    startQuietly(song.get());
    std::vector<int> rows;
    // Thirteen rows cover rows 0 to 4, two more passes of 3 rows and the two rows after the loop,
    // which shows that the loop is left and not entered again.
    for (const Position& p : rowsPlayed(song.get(), 13)) rows.push_back(p.second);
    EXPECT_EQ(rows, (std::vector<int>{0, 1, 2, 3, 4, 2, 3, 4, 2, 3, 4, 5, 6}));
}

TEST(Sequencer, PatternDelayRepeatsTheRowsTicksWithTheirEffects) {
    XmModule module = songOf(1, 8);
    module.speed = 3;
    module.instruments[0].samples[0].volume = 10;
    module.patterns[0].at(1, 0, 8) = {49, 1, 0, 0x0A, 0x10};  // volume slide up 1 per tick
    // EE2 on another channel holds the whole row for two more rounds, so the row lasts 3 x (1 + 2)
    // = 9 ticks.
    module.patterns[0].at(1, 1, 8) = {0, 0, 0, 0x0E, 0xE2};
    SongPtr song = loadSong(module);
    startQuietly(song.get());
    runTicks(song.get(), 3);  // row 0
    int ticksOfRow1 = 0;
    // The counter is 0 before the row starts as well as after it ends, so the check has to come
    // after the call.
    do {
        song->tickHandler(song.get());
        ++ticksOfRow1;
    } while (song->tick != 0);
    EXPECT_EQ(ticksOfRow1, 9);
    // The slide skips only the very first of the 9 ticks, so it adds 8. If each repeat began like
    // a fresh row, the first tick of each round would be skipped and only 6 would be added.
    EXPECT_EQ(channelStates[0].volume, 10 + 8);
}

// A byte for the volume column and the channel volume it must give, starting from 48, after the
// first tick of its row and after the row's last tick.
struct VolumeColumnCase {
    uint8_t volumeByte;
    int afterRowTick, afterRow;
};

class VolumeColumn : public testing::TestWithParam<VolumeColumnCase> {};

TEST_P(VolumeColumn, SlidesOnTheRowAndTicksAsItShould) {
    XmModule module = songOf(1, 8);
    module.patterns[0].at(0, 0, 8) = {49, 1, 0x40, 0, 0};  // volume 48
    module.patterns[0].at(1, 0, 8) = {0, 0, GetParam().volumeByte, 0, 0};
    SongPtr song = loadSong(module);
    startQuietly(song.get());
    // These 7 ticks are row 0 and the first tick of row 1; the 5 that follow finish row 1.
    runTicks(song.get(), 7);
    EXPECT_EQ(channelStates[0].volume, GetParam().afterRowTick);
    runTicks(song.get(), 5);
    EXPECT_EQ(channelStates[0].volume, GetParam().afterRow);
}

// The high digits 6 and 7 slide down and up on the row's first tick too: 0x61 gives 47 and then,
// after five more ticks, 42. The high digits 8 and 9 act once, on the first tick. A slide stops at
// 64, as 0x7F shows with 48 + 15 = 63 and then 64. From 0x10 upwards a byte sets the volume, so
// 0x20 is 16.
INSTANTIATE_TEST_SUITE_P(Sequencer, VolumeColumn,
                         testing::Values(VolumeColumnCase{0x61, 47, 42}, VolumeColumnCase{0x81, 47, 47},
                                         VolumeColumnCase{0x72, 50, 60}, VolumeColumnCase{0x92, 50, 50},
                                         VolumeColumnCase{0x7F, 63, 64}, VolumeColumnCase{0x20, 16, 16}));

TEST(Sequencer, TonePortamentoSlidesWithoutRetriggering) {
    XmModule module = songOf(1, 8);
    module.patterns[0].at(0, 0, 8) = {49, 1, 0, 0, 0};
    // Note 61 is an octave above 49, and a semitone is 64 period units, so the target lies 12 x 64
    // = 768 below 4608. The parameter 0x10 moves the period 4 x 16 = 64 a tick.
    module.patterns[0].at(1, 0, 8) = {61, 0, 0, 0x03, 0x10};
    for (int row = 2; row < 5; ++row) module.patterns[0].at(row, 0, 8) = {0, 0, 0, 0x03, 0x00};  // speed kept
    SongPtr song = loadSong(module);
    startQuietly(song.get());
    runTicks(song.get(), 6);
    const ChannelState& channel = channelStates[0];
    const Voice* voice = channel.voice;
    EXPECT_EQ(channel.period, 4608);
    runTicks(song.get(), 1);  // row 1
    // The played note stays 48, which is cell note 49 counted from 0. Only the target and
    // notePeriod take the new pitch on the row's first tick; the sounding period starts to move on
    // the next tick.
    EXPECT_EQ(channel.note, 48);
    EXPECT_EQ(channel.period, 4608);
    EXPECT_EQ(channel.notePeriod, 4608 - 12 * 64);
    EXPECT_EQ(channel.portaTarget, 4608 - 12 * 64);
    EXPECT_EQ(channel.voice, voice);  // no trigger moved the channel to the partner voice
    runTicks(song.get(), 5);
    EXPECT_EQ(channel.period, 4608 - 5 * 64);
    // Three more rows add 15 sliding ticks, 960 units, though only 768 - 320 = 448 are left, so
    // this also checks that the slide does not run past its target.
    runTicks(song.get(), 6 * 3);
    EXPECT_EQ(channel.period, 4608 - 12 * 64);  // held at the target
}

TEST(Sequencer, VolumeColumnTonePortamentoChangesPitchAtOnceWithoutTrigger) {
    XmModule module = songOf(1, 8);
    module.patterns[0].at(0, 0, 8) = {49, 1, 0, 0, 0};
    // The low digit 1 of 0xF1 is stored as speed 16. There are no sliding steps here: the period
    // is at the new note after the row's first tick.
    module.patterns[0].at(1, 0, 8) = {61, 0, 0xF1, 0, 0};
    SongPtr song = loadSong(module);
    startQuietly(song.get());
    runTicks(song.get(), 6);
    // Taken after row 0 has started its note, since a later trigger would give the channel its
    // other voice and the pointers would differ.
    const Voice* voice = channelStates[0].voice;
    runTicks(song.get(), 1);
    EXPECT_EQ(channelStates[0].period, 4608 - 12 * 64);
    EXPECT_EQ(channelStates[0].tonePortaSpeed, 16);
    EXPECT_EQ(channelStates[0].voice, voice);
}

TEST(Sequencer, KeyOffWithoutEnvelopeSilencesAtOnce) {
    XmModule module = songOf(1, 8);
    module.patterns[0].at(0, 0, 8) = {49, 1, 0, 0, 0};
    module.patterns[0].at(1, 0, 8) = {97, 0, 0, 0, 0};
    SongPtr song = loadSong(module);
    startQuietly(song.get());
    runTicks(song.get(), 6);
    // The voice is loud before the key-off, so the zero found one tick later comes from the
    // key-off and not from a note that never sounded.
    EXPECT_GT(channelStates[0].voice->volume, 0);
    runTicks(song.get(), 1);
    EXPECT_EQ(channelStates[0].keyOff, 1);
    EXPECT_EQ(channelStates[0].volumeEnvelope.output, 0);
    EXPECT_EQ(channelStates[0].voice->volume, 0);
}

TEST(Sequencer, KeyOffReleasesTheSustainAndStartsTheFadeout) {
    XmModule module = songOf(1, 8);
    XmInstrument& instrument = module.instruments[0];
    // The sustain point is index 1, at tick 2 with value 40. From there the envelope falls to 0
    // over 10 ticks, which is 4 a tick once it is let go.
    instrument.volumeEnvelope.points = {{0, 64}, {2, 40}, {12, 0}};
    instrument.volumeEnvelope.type = kEnvelopeOn | kEnvelopeSustain;
    instrument.volumeEnvelope.sustain = 1;
    instrument.fadeout = 1000;
    module.patterns[0].at(0, 0, 8) = {49, 1, 0, 0, 0};
    module.patterns[0].at(3, 0, 8) = {0, 0, 0, 0x14, 0};  // K00
    SongPtr song = loadSong(module);
    startQuietly(song.get());
    const ChannelState& channel = channelStates[0];
    // Rows 0 to 2 are 18 ticks, far beyond the envelope's last point at tick 12, so a tick of 2
    // shows that it is being held.
    runTicks(song.get(), 18);
    EXPECT_EQ(channel.volumeEnvelope.output, 40);  // held at the sustain point
    EXPECT_EQ(channel.volumeEnvelope.tick, 2);
    EXPECT_EQ(channel.fadeoutVolume, 65536);
    runTicks(song.get(), 3);  // the K row and two ticks
    EXPECT_EQ(channel.keyOff, 1);
    // The fadeout of 1000 takes off 2000 a tick, and it already counts on the tick of the key-off
    // itself, hence three steps in three ticks.
    EXPECT_EQ(channel.fadeoutVolume, 65536 - 3 * 2000);
    EXPECT_EQ(channel.volumeEnvelope.tick, 5);
    // The tick counter is one ahead of the output: it reads 5 while the output is the value at
    // tick 4, 40 x (12 - 4) / 10 = 32.
    EXPECT_EQ(channel.volumeEnvelope.output, 40 - 2 * 4);
}

TEST(Sequencer, InstrumentAloneResetsAndNoteAloneKeepsTheVolume) {
    XmModule module = songOf(1, 8);
    module.instruments[0].samples[0].volume = 50;
    module.instruments[0].samples[0].panning = 200;
    module.patterns[0].at(0, 0, 8) = {49, 1, 0x20, 0, 0};  // volume 16
    module.patterns[0].at(1, 0, 8) = {53, 0, 0, 0, 0};
    module.patterns[0].at(2, 0, 8) = {0, 1, 0, 0, 0};
    SongPtr song = loadSong(module);
    startQuietly(song.get());
    const ChannelState& channel = channelStates[0];
    runTicks(song.get(), 6);
    EXPECT_EQ(channel.volume, 16);
    runTicks(song.get(), 1);
    // The sample's own volume is 50, so 16 shows that a note without an instrument number leaves
    // the channel volume as the earlier row set it.
    EXPECT_EQ(channel.volume, 16);
    EXPECT_EQ(channel.note, 52);
    // Row 1's note has moved the channel to its other voice, so the pointer has to be taken here,
    // after that trigger, to compare with row 2.
    const Voice* voice = channel.voice;
    const int32_t position = voice->position;
    // These are the last 5 ticks of row 1 and the first of row 2, where the instrument number
    // alone brings back the sample's volume and panning.
    runTicks(song.get(), 6);
    EXPECT_EQ(channel.volume, 50);
    EXPECT_EQ(channel.panning, 200);
    EXPECT_EQ(channel.voice, voice);  // not restarted
    EXPECT_EQ(voice->position, position);
}

TEST(Sequencer, NoteCutAndNoteDelay) {
    XmModule module = songOf(1, 8);
    // EC2 cuts on tick 2, the third call, by setting the volume to 0. ED3 holds the note and its
    // volume column back until tick 3, the fourth call.
    module.patterns[0].at(0, 0, 8) = {49, 1, 0, 0x0E, 0xC2};
    module.patterns[0].at(0, 1, 8) = {49, 1, 0x30, 0x0E, 0xD3};
    SongPtr song = loadSong(module);
    startQuietly(song.get());
    runTicks(song.get(), 1);
    EXPECT_EQ(channelStates[0].volume, 64);
    EXPECT_EQ(channelStates[1].voice->sample, nullptr);  // the delayed note has not started
    runTicks(song.get(), 2);
    EXPECT_EQ(channelStates[0].volume, 0);
    EXPECT_EQ(channelStates[1].voice->sample, nullptr);
    runTicks(song.get(), 1);
    EXPECT_NE(channelStates[1].voice->sample, nullptr);
    EXPECT_EQ(channelStates[1].volume, 32);
    EXPECT_EQ(channelStates[1].period, 4608);
}

TEST(Sequencer, SampleOffsetBeyondTheLoopRewindsInsteadOfTriggering) {
    XmModule module = songOf(1, 8);
    // The offset is the parameter times 256.
    module.patterns[0].at(0, 0, 8) = {49, 1, 0, 0x09, 0x08};  // 2048 < loop end 3000
    module.patterns[0].at(1, 0, 8) = {49, 1, 0, 0x09, 0x10};  // 4096 >= 3000
    SongPtr song = loadSong(module);
    startQuietly(song.get());
    runTicks(song.get(), 1);
    EXPECT_EQ(channelStates[0].voice->position, 2048);
    Voice* voice = channelStates[0].voice;
    // Moved away from 2048 by hand so that the rewind to 0 can be seen, and so that a position
    // simply left alone would fail the test.
    voice->position = 2500;
    runTicks(song.get(), 6);
    EXPECT_EQ(channelStates[0].voice, voice);
    EXPECT_EQ(voice->position, 0);
}

// One cell on row 0 and the offsets it must leave on the channel at a given tick. The offsets are
// kept apart from the period and volume themselves.
struct WaveCase {
    const char* name;
    XmCell cell;
    int tick;  // ticks run after the row tick
    int32_t periodDelta, volumeDelta;
};

class TickEffect : public testing::TestWithParam<WaveCase> {};

TEST_P(TickEffect, GivesTheOffsets) {
    XmModule module = songOf(1, 8);
    module.patterns[0].at(0, 0, 8) = GetParam().cell;
    SongPtr song = loadSong(module);
    startQuietly(song.get());
    // The added 1 is the row's first tick, so tick 0 looks at the state right after the cell has
    // been read.
    runTicks(song.get(), 1 + GetParam().tick);
    EXPECT_EQ(channelStates[0].periodDelta, GetParam().periodDelta);
    EXPECT_EQ(channelStates[0].volumeDelta, GetParam().volumeDelta);
}

// An arpeggio goes round in three ticks: first digit, second digit, base note. The vibrato
// position moves only on ticks after the first, and tick 1 still uses position 0, so the first
// offset appears on tick 2. Tremor 11 sounds for two ticks and is silent for two; its offset of
// -64 cancels the full volume of 64.
INSTANTIATE_TEST_SUITE_P(
    Sequencer, TickEffect,
    testing::Values(WaveCase{"ArpeggioFirst", {49, 1, 0, 0x00, 0x47}, 1, 4 * 64, 0},
                    WaveCase{"ArpeggioSecond", {49, 1, 0, 0x00, 0x47}, 2, 7 * 64, 0},
                    WaveCase{"ArpeggioBase", {49, 1, 0, 0x00, 0x47}, 3, 0, 0},
                    // Sine at position 0 then 8: 0, then |sin(pi/4)| x 256 = 181 -> 8 x 181 / 32 = 45 -> 44.
                    WaveCase{"VibratoRow", {49, 1, 0, 0x04, 0x88}, 0, 0, 0},
                    WaveCase{"VibratoTick1", {49, 1, 0, 0x04, 0x88}, 1, 0, 0},
                    WaveCase{"VibratoTick2", {49, 1, 0, 0x04, 0x88}, 2, -44, 0},
                    WaveCase{"TremorOff", {49, 1, 0, 0x1D, 0x11}, 2, 0, -64},
                    WaveCase{"TremorStillOff", {49, 1, 0, 0x1D, 0x11}, 3, 0, -64},
                    WaveCase{"TremorOnAgain", {49, 1, 0, 0x1D, 0x11}, 4, 0, 0}),
    [](const testing::TestParamInfo<WaveCase>& info) { return info.param.name; });

// What the voice update is given after some ticks: volume and period with
// this tick's offsets, panning, the global volume, and how many notes were
// started again on the sounding channel (each moves it to its other voice).
struct Heard {
    int32_t volume, period, panning, globalVolume, retriggers;
    bool operator==(const Heard&) const = default;
};

// GoogleTest finds this by its name and its argument type, so it has to stay in the same namespace
// as Heard. It makes a failed comparison show the fields.
void PrintTo(const Heard& h, std::ostream* out) {
    *out << "{volume " << h.volume << ", period " << h.period << ", panning " << h.panning << ", global "
         << h.globalVolume << ", retriggers " << h.retriggers << "}";
}

// A short one-channel song and what must be heard after a number of ticks. The flags come last so
// that a case can leave them out and get linear periods; a 0 there selects Amiga periods.
struct EffectCase {
    const char* name;
    std::vector<std::pair<int, XmCell>> cells;  // by row, on channel 0
    int ticks;                                  // run from the start; speed 6
    Heard heard;
    uint16_t flags = kLinearFrequencies;
};

class Effect : public testing::TestWithParam<EffectCase> {};

TEST_P(Effect, GivesTheVoiceWhatItShould) {
    const EffectCase& c = GetParam();
    XmModule module = songOf(1, 8, 1);
    module.flags = c.flags;
    for (const auto& [row, cell] : c.cells) module.patterns[0].at(row, 0, 1) = cell;
    SongPtr song = loadSong(module);
    startQuietly(song.get());
    const ChannelState& channel = channelStates[0];
    int retriggers = 0;
    // Taken before the first tick. The first note of a song does not change the voice, so it is
    // not counted, and a case with a single plain note expects 0 retriggers.
    const Voice* voice = channel.voice;
    for (int k = 0; k < c.ticks; ++k) {
        song->tickHandler(song.get());
        // Voices are compared after each tick, because two triggers bring the channel back to the
        // voice it had and a comparison at the end would miss them.
        retriggers += channel.voice != voice;
        voice = channel.voice;
    }
    // The offsets are added here because tremolo, vibrato and arpeggio leave the base values
    // alone, while slides change the base values themselves.
    const Heard heard{channel.volume + channel.volumeDelta, channel.period + channel.periodDelta, channel.panning,
                      song->globalVolume, retriggers};
    EXPECT_EQ(heard, c.heard);
}

// C-4 (period 4608) on instrument 1: sample volume 64, panning 128.
constexpr XmCell note(uint8_t volume = 0, uint8_t effect = 0, uint8_t parameter = 0) {
    // Cell notes count from 1, so 49 is note 48, with the linear period 7680 - 48 x 64 = 4608.
    return {49, 1, volume, effect, parameter};
}
// With no note and no instrument, the cell changes only what its effect does, which suits rows
// that rely on an effect's memory.
constexpr XmCell effect(uint8_t effect, uint8_t parameter) { return {0, 0, 0, effect, parameter}; }

// Most slides run on the five ticks after a row's first, so 6 ticks give five steps: panning 128 +
// 5 x 2 = 138, or 128 - 5 x 3 = 113. Retrigger 62 fires on ticks 2 and 4, and each time two thirds
// are kept with the fraction dropped: 32, 21, 14. E2 multiplies by 3 / 2 and stops at 64: 32, 48,
// 64. Porta up from note 96 starts at 7680 - 95 x 64 = 1600, and steps of 4 x 255 = 1020 reach the
// limit of 56 on the second.
INSTANTIATE_TEST_SUITE_P(
    Sequencer, Effect,
    testing::Values(
        // Tremolo 7 (speed 4, depth 8) from volume 32: sine at position 4 is 97, 8 x 97 / 64 = 12.
        EffectCase{"Tremolo", {{0, note(0x30, 0x07, 0x48)}}, 3, {44, 4608, 128, 64, 0}},
        // Speed 3: the last tick of the row is at position 12, sine 236, offset 29; the next row
        // without 7 keeps it in the volume.
        EffectCase{"TremoloOffsetStaysWhenItEnds", {{0, note(0x30, 0x07, 0x38)}, {1, {}}}, 7, {61, 4608, 128, 64, 0}},
        // Multi-retrigger R: volume type x, every y ticks.
        EffectCase{"RetrigTwoThirds", {{0, note(0x30, 0x1B, 0x62)}}, 6, {14, 4608, 128, 64, 2}},
        EffectCase{"RetrigMinusOne", {{0, note(0x30, 0x1B, 0x11)}}, 6, {27, 4608, 128, 64, 5}},
        EffectCase{"RetrigThreeHalvesClamped", {{0, note(0x30, 0x1B, 0xE2)}}, 6, {64, 4608, 128, 64, 2}},
        EffectCase{"RetrigPlus16", {{0, note(0x30, 0x1B, 0xD3)}}, 6, {48, 4608, 128, 64, 1}},
        EffectCase{"RetrigVolumeUnchanged", {{0, note(0x30, 0x1B, 0x02)}}, 6, {32, 4608, 128, 64, 2}},
        // E9 retriggers on ticks 2 and 4, not on the row.
        EffectCase{"E9Retrigger", {{0, note(0x30, 0x0E, 0x92)}}, 6, {32, 4608, 128, 64, 2}},
        // P: x right per tick, else y left; P00 goes on with the memory.
        EffectCase{"PanningSlideRight", {{0, note(0, 0x19, 0x20)}}, 6, {64, 4608, 138, 64, 0}},
        EffectCase{"PanningSlideLeft", {{0, note(0, 0x19, 0x03)}}, 6, {64, 4608, 113, 64, 0}},
        EffectCase{"PanningSlideMemory", {{0, note(0, 0x19, 0x20)}, {1, effect(0x19, 0x00)}},
                   12, {64, 4608, 148, 64, 0}},
        // EA and EB share one memory.
        EffectCase{"FineVolumeDownFromUpsMemory", {{0, note(0x30, 0x0E, 0xA4)}, {1, effect(0x0E, 0xB0)}},
                   7, {32, 4608, 128, 64, 0}},
        EffectCase{"FineVolumeUpTwice", {{0, note(0x30, 0x0E, 0xA4)}, {1, effect(0x0E, 0xA0)}},
                   7, {40, 4608, 128, 64, 0}},
        // G20, then H30: +3 a tick on the five ticks after the row.
        EffectCase{"GlobalVolumeSlideUp", {{0, note(0, 0x10, 0x20)}, {1, effect(0x11, 0x30)}},
                   12, {64, 4608, 128, 47, 0}},
        // 1xx: 4 x xx a tick, not below 56; 2xx: no limit, 200 goes on with the memory.
        EffectCase{"PortaUp", {{0, note(0, 0x01, 0x20)}}, 6, {64, 4608 - 5 * 128, 128, 64, 0}},
        EffectCase{"PortaUpStopsAt56", {{0, {96, 1, 0, 0x01, 0xFF}}}, 6, {64, 56, 128, 64, 0}},
        EffectCase{"PortaDownMemory", {{0, note(0, 0x02, 0x10)}, {1, effect(0x02, 0x00)}},
                   12, {64, 4608 + 10 * 64, 128, 64, 0}},
        // Fine (x 4, once) and extra fine (x 1, once) slides.
        EffectCase{"FinePortaUp", {{0, note(0, 0x0E, 0x13)}}, 6, {64, 4608 - 12, 128, 64, 0}},
        EffectCase{"FinePortaDown", {{0, note(0, 0x0E, 0x24)}}, 6, {64, 4608 + 16, 128, 64, 0}},
        EffectCase{"ExtraFinePortaUp", {{0, note(0, 0x21, 0x15)}}, 6, {64, 4608 - 5, 128, 64, 0}},
        EffectCase{"ExtraFinePortaDown", {{0, note(0, 0x21, 0x27)}}, 6, {64, 4608 + 7, 128, 64, 0}},
        // E5F: finetune 15 for the notes after it (7680 - 48 x 64 - 15 / 2).
        EffectCase{"SetFinetuneForLaterNotes", {{0, note(0, 0x0E, 0x5F)}, {1, note()}}, 7, {64, 4601, 128, 64, 1}},
        EffectCase{"SetPanning", {{0, note(0, 0x08, 0x40)}}, 1, {64, 4608, 64, 64, 0}},
        // Vibrato 4 after E41 (ramp), speed 12, depth 8: on the ticks after the row, positions 0, 12,
        // 24 (8 x 192 / 32 = 48), then -28 (255 - 32 = 223: 55, low bits cleared 52).
        EffectCase{"VibratoRampRising", {{0, note(0, 0x0E, 0x41)}, {1, effect(0x04, 0xC8)}},
                   10, {64, 4608 - 48, 128, 64, 0}},
        EffectCase{"VibratoRampNegativeHalf", {{0, note(0, 0x0E, 0x41)}, {1, effect(0x04, 0xC8)}},
                   11, {64, 4608 + 52, 128, 64, 0}},
        // E42 (square): 8 x 255 / 32 = 63, low bits cleared 60; down for positions 0..24, up from -32.
        EffectCase{"VibratoSquare", {{0, note(0, 0x0E, 0x42)}, {1, effect(0x04, 0x88)}},
                   8, {64, 4608 - 60, 128, 64, 0}},
        EffectCase{"VibratoSquareNegativeHalf", {{0, note(0, 0x0E, 0x42)}, {1, effect(0x04, 0x88)}},
                   12, {64, 4608 + 60, 128, 64, 0}},
        // Amiga arpeggio: the periods of notes 52 and 55 (1358, 1142) instead of 1712.
        EffectCase{"AmigaArpeggioFirst", {{0, note(0, 0x00, 0x47)}}, 2, {64, 1358, 128, 64, 0}, 0},
        EffectCase{"AmigaArpeggioSecond", {{0, note(0, 0x00, 0x47)}}, 3, {64, 1142, 128, 64, 0}, 0},
        EffectCase{"AmigaArpeggioBase", {{0, note(0, 0x00, 0x47)}}, 4, {64, 1712, 128, 64, 0}, 0}),
    [](const testing::TestParamInfo<EffectCase>& info) { return info.param.name; });

TEST(Sequencer, GlobalVolumeAndItsSlide) {
    XmModule module = songOf(1, 8);
    // The parameter 0x50 is 80, which is cut to 64 as it is read.
    module.patterns[0].at(0, 0, 8) = {49, 1, 0, 0x10, 0x50};  // G50: at most 64
    module.patterns[0].at(1, 0, 8) = {0, 0, 0, 0x11, 0x03};
    SongPtr song = loadSong(module);
    startQuietly(song.get());
    runTicks(song.get(), 1);
    EXPECT_EQ(song->globalVolume, 64);
    // The rest of row 0 and the whole of row 1. The slide skips row 1's first tick, so it takes 3
    // off five times.
    runTicks(song.get(), 5 + 6);
    EXPECT_EQ(song->globalVolume, 64 - 5 * 3);
}

TEST(Sequencer, EnvelopePositionEffect) {
    XmModule module = songOf(1, 8);
    XmInstrument& instrument = module.instruments[0];
    instrument.volumeEnvelope.points = {{0, 64}, {10, 32}, {20, 0}};
    instrument.volumeEnvelope.type = kEnvelopeOn;
    // L with 15 puts the envelope between its points at ticks 10 and 20, on the same tick as the
    // note starts.
    module.patterns[0].at(0, 0, 8) = {49, 1, 0, 0x15, 15};
    SongPtr song = loadSong(module);
    startQuietly(song.get());
    runTicks(song.get(), 1);
    const EnvelopeState& envelope = channelStates[0].volumeEnvelope;
    // The index names the point the envelope is heading for. Halfway from 32 down to 0, the output
    // is 32 x (20 - 15) / 10 = 16.
    EXPECT_EQ(envelope.pointIndex, 2);
    EXPECT_EQ(envelope.output, 16);
    EXPECT_EQ(envelope.tick, 15);
}

}  // namespace
