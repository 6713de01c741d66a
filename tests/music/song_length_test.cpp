#include "music/song_length.h"

#include <gtest/gtest.h>

#include "music/mixer.h"
#include "music_fixture.h"

namespace {

constexpr uint64_t kTick125 = 882;  // samples a tick at 125 BPM
constexpr uint64_t kTick150 = 735;  // and at 150 BPM

struct EffectAt {
    int pattern, row;
    uint8_t effect, parameter;
};

struct LengthCase {
    const char* name;
    std::vector<uint8_t> orders;
    uint16_t restart;
    std::vector<EffectAt> effects;
    uint64_t expected;
};

// Two 16-row patterns on one channel at speed 6, 125 BPM.
XmModule moduleFor(const LengthCase& c) {
    XmModule module = smallModule(1, 16);
    module.patterns.push_back(module.patterns[0]);
    module.orders = c.orders;
    module.restartPosition = c.restart;
    for (const EffectAt& e : c.effects) {
        XmCell& cell = module.patterns[e.pattern].at(e.row, 0, 1);
        cell.effect = e.effect;
        cell.parameter = e.parameter;
    }
    return module;
}

class SongLength : public testing::TestWithParam<LengthCase> {};

TEST_P(SongLength, EndsWhereTheSongComesBackToAnOrderItPlayed) {
    const SongPtr song = loadSong(moduleFor(GetParam()));
    ASSERT_NE(song, nullptr);
    EXPECT_EQ(MeasureSongLength(song.get()), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SongLength,
    testing::Values(
        // The same pattern twice is two orders: both play.
        LengthCase{"TwoOrdersOfOnePattern", {0, 0}, 0, {}, 2 * 16 * 6 * kTick125},
        // The wrap goes to the restart position, order 1, already played.
        LengthCase{"WrapToTheRestartPosition", {0, 1, 0}, 1, {}, 3 * 16 * 6 * kTick125},
        // B00 on row 3 of order 1 jumps back to order 0 after that row.
        LengthCase{"JumpBack", {0, 1}, 0, {{1, 3, 0x0B, 0x00}}, (16 + 4) * 6 * kTick125},
        // D00 breaks to the next order, which is new: the song goes on.
        LengthCase{"BreakToTheNextOrder", {0, 1}, 0, {{0, 7, 0x0D, 0x00}}, (8 + 16) * 6 * kTick125},
        // F03 on row 0: three ticks a row from there on.
        LengthCase{"SpeedChange", {0}, 0, {{0, 0, 0x0F, 0x03}}, 16 * 3 * kTick125},
        // F96 on row 8: 150 BPM from that row's first tick.
        LengthCase{"TempoChange", {0}, 0, {{0, 8, 0x0F, 150}}, 8 * 6 * kTick125 + 8 * 6 * kTick150}),
    [](const testing::TestParamInfo<LengthCase>& info) { return std::string(info.param.name); });

TEST(SongLengthLimit, StopsAtTheLimit) {
    const SongPtr song = loadSong(smallModule(1, 16));
    ASSERT_NE(song, nullptr);
    EXPECT_EQ(MeasureSongLength(song.get(), 1000), 1000u);
}

// Measuring leaves the song mid-way; starting it plays from the top again.
TEST(SongLengthLimit, TheSongStartsAgainAfterwards) {
    XmModule module = smallModule(1, 16);
    module.orders = {0, 0};
    const SongPtr song = loadSong(module);
    ASSERT_NE(song, nullptr);
    EXPECT_EQ(MeasureSongLength(song.get()), 2 * 16 * 6 * kTick125);
    startQuietly(song.get());
    EXPECT_EQ(song->order, 0);
    EXPECT_EQ(song->row, 0);
    EXPECT_EQ(MeasureSongLength(song.get()), 2 * 16 * 6 * kTick125);
}

std::vector<int16_t> firstBlocks(Song* song, int blocks) {
    startQuietly(song);
    std::vector<int16_t> out(static_cast<size_t>(blocks) * kBlockSamples);
    for (int b = 0; b < blocks; ++b) MixBlock(*song, out.data() + static_cast<size_t>(b) * kBlockSamples);
    return out;
}

// E5F sets the finetune of the sample it plays: measuring runs that row, and
// the song must still start with the finetune it was loaded with.
TEST(SongLengthLimit, MeasuringLeavesThePlaybackUnchanged) {
    XmModule module = smallModule(1, 2);
    module.speed = 1;
    module.patterns[0].at(0, 0, 1) = {49, 1, 0, 0, 0};
    module.patterns[0].at(1, 0, 1) = {0, 0, 0, 0x0E, 0x5F};
    const SongPtr unmeasured = loadSong(module);
    const SongPtr measured = loadSong(module);
    ASSERT_NE(unmeasured, nullptr);
    ASSERT_NE(measured, nullptr);
    MeasureSongLength(measured.get());
    EXPECT_EQ(measured->instruments[0].samples[0]->finetune, 0);
    EXPECT_EQ(firstBlocks(measured.get(), 4), firstBlocks(unmeasured.get(), 4));
}

TEST(SongLengthLimit, MillisecondsRoundUp) {
    EXPECT_EQ(SongSamplesToMs(44100), 1000u);
    EXPECT_EQ(SongSamplesToMs(44101), 1001u);
    EXPECT_EQ(SongSamplesToMs(0), 0u);
}

}  // namespace
