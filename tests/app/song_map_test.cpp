#include "app/song_map.h"

#include <gtest/gtest.h>

#include "app/main_window.h"
#include "app/song_time.h"
#include "app/transport.h"
#include "music/music_fixture.h"

namespace {

// Samples of a row at speed 6, 125 BPM, and at speed 3.
constexpr uint64_t kRow = 5292;
constexpr uint64_t kFastRow = kRow / 2;

// Orders 0, 1, 2 play patterns of 32, 20 and 32 rows (84 rows: five whole
// bars and four rows); the third sets speed 3 on its first row, so its rows
// are half as long.
XmModule threePatterns() {
    XmModule module = smallModule(1, 32);
    XmPattern shorter;
    shorter.rows = 20;
    XmPattern faster;
    faster.rows = 32;
    faster.at(0, 0, 1) = {0, 0, 0, kSpeedBpm, 3};
    module.patterns.push_back(shorter);
    module.patterns.push_back(faster);
    module.orders = {0, 1, 2};
    return module;
}

constexpr size_t kRows = 84;
constexpr size_t kFastFrom = 52;  // the first row of order 2

uint64_t rowStart(size_t row) { return row <= kFastFrom ? row * kRow : kFastFrom * kRow + (row - kFastFrom) * kFastRow; }

class SongMapTest : public testing::Test {
protected:
    SongPtr song = loadSong(threePatterns());
    SongMap map = mapSong(song.get());
};

TEST_F(SongMapTest, HoldsEveryRowAsItPlays) {
    ASSERT_EQ(map.rows.size(), kRows);
    EXPECT_EQ(map.endSample, rowStart(kRows));
    for (size_t i = 0; i < kRows; ++i) {
        EXPECT_EQ(map.rows[i].sample, rowStart(i)) << i;
        EXPECT_EQ(map.rows[i].order, i < 32 ? 0 : i < kFastFrom ? 1 : 2) << i;
    }
    EXPECT_EQ(map.rows[40].row, 8);
    EXPECT_EQ(rowAt(map, rowStart(40)), 40u);
    EXPECT_EQ(rowAt(map, rowStart(41) - 1), 40u);
    EXPECT_EQ(rowAt(map, map.endSample + 100000), kRows - 1);
    EXPECT_TRUE(mapSong(nullptr).rows.empty());
}

// The overlay's BAR:BEAT is the command line's: the place of each beat's
// first row, given as a time, is that row.
TEST_F(SongMapTest, PlacesAgreeWithTheCommandLine) {
    for (size_t i = 0; i < kRows; i += kRowsPerBeat) {
        const SongPlace place = placeOfRow(map, i);
        for (const std::string& text : {std::to_string(place.bar) + ":" + std::to_string(place.beat),
                                       std::to_string(place.order) + "." + std::to_string(place.row)}) {
            uint32_t ms = 0;
            std::string error;
            ASSERT_TRUE(songTimeMs(*parseSongTime(text.c_str()), song.get(), &ms, &error)) << text << ": " << error;
            EXPECT_EQ(ms, rowStart(i) * 1000 / 44100 + 1) << "row " << i << " at " << text;
        }
    }
}

struct MoveCase {
    const char* what;
    uint64_t from;
    SongMove move;
    std::optional<uint64_t> to;
};

TEST_F(SongMapTest, MovesLandOnTheSamePlaceOneBarOrPatternAway) {
    const MoveCase cases[] = {
        {"bar on", rowStart(3) + 100, SongMove::kBarOn, rowStart(19) + 100},
        {"bar back", rowStart(19) + 100, SongMove::kBarBack, rowStart(3) + 100},
        {"bar on across patterns", rowStart(30), SongMove::kBarOn, rowStart(46)},
        {"bar back in the first bar", rowStart(5) + 7, SongMove::kBarBack, 0},
        {"bar on into the short last bar", rowStart(70) + 9, SongMove::kBarOn, rowStart(83) + 9},
        {"bar on from the last bar", rowStart(81), SongMove::kBarOn, std::nullopt},
        {"pattern on", rowStart(5) + 7, SongMove::kPatternOn, rowStart(37) + 7},
        {"pattern on to a shorter pattern", rowStart(25), SongMove::kPatternOn, rowStart(51)},
        {"pattern on into shorter rows", rowStart(37) + kRow - 10, SongMove::kPatternOn, rowStart(57) + kFastRow - 1},
        {"pattern back", rowStart(62) + 3, SongMove::kPatternBack, rowStart(42) + 3},
        {"pattern back in the first pattern", rowStart(20), SongMove::kPatternBack, 0},
        {"pattern on from the last pattern", rowStart(60), SongMove::kPatternOn, std::nullopt},
        {"to the start", rowStart(60) + 11, SongMove::kToStart, 0},
        {"bar back past the end", rowStart(kRows) + 1000, SongMove::kBarBack, rowStart(67) + kFastRow - 1},
    };
    for (const MoveCase& c : cases) EXPECT_EQ(moveTarget(map, c.from, c.move), c.to) << c.what;
    EXPECT_EQ(moveTarget(SongMap{}, 0, SongMove::kToStart), std::nullopt) << "no song";
}

TEST_F(SongMapTest, LoopsThePatternPlaying) {
    const SongLoop middle = patternLoopAt(map, rowStart(40) + 5);
    EXPECT_EQ(middle.start, rowStart(32));
    EXPECT_EQ(middle.end, rowStart(kFastFrom));
    const SongLoop last = patternLoopAt(map, rowStart(80));
    EXPECT_EQ(last.start, rowStart(kFastFrom));
    EXPECT_EQ(last.end, map.endSample);

    const uint64_t length = middle.end - middle.start;
    const std::pair<uint64_t, uint64_t> wraps[] = {
        {rowStart(40), rowStart(40)},
        {middle.end - 1, middle.end - 1},
        {middle.end, middle.start},
        {middle.end + 300, middle.start + 300},
        {middle.end + length + 300, middle.start + 300},
    };
    for (const auto& [clock, music] : wraps) EXPECT_EQ(loopedSample(middle, clock), music) << clock;
}

}  // namespace

namespace {

// The authoring keys on the song, played on the on-demand device so that
// its clock moves only as far as the test lets the device play.
class TransportTest : public SongMapTest {
protected:
    void SetUp() override {
        SetAudioDevice(platform::WAVE_ON_DEMAND);
        startTransport(song.get());
    }
    void TearDown() override { authoring = false; }
    // The device plays a block; the next frame's music time.
    static uint32_t playBlock() {
        ConsumeAudio(1024, nullptr);
        return transportTimeMs();
    }
};

TEST_F(TransportTest, KeysMoveTheMusicAsTheMapSays) {
    const std::pair<uint32_t, uint64_t> steps[] = {
        {platform::VK_RIGHT, rowStart(19) + 40}, {platform::VK_NEXT, rowStart(51) + 40},
        {platform::VK_LEFT, rowStart(35) + 40},  {platform::VK_PRIOR, rowStart(3) + 40},
        {platform::VK_HOME, 0},
    };
    ASSERT_TRUE(StartSongAt(song.get(), rowStart(3) + 40));
    for (const auto& [key, sample] : steps) {
        EXPECT_TRUE(transportKey(key)) << key;
        EXPECT_EQ(SamplesMixed(), sample) << key;
    }
    EXPECT_FALSE(transportKey('W'));
    EXPECT_FALSE(transportKey(platform::VK_SPACE));
}

// Paused, the clock stands while the device plays; one frame is due after
// each key, none otherwise.
TEST_F(TransportTest, PauseStopsTheClock) {
    ASSERT_TRUE(StartSongAt(song.get(), 0));
    const uint32_t playing = playBlock();
    EXPECT_GT(playBlock(), playing);
    EXPECT_TRUE(frameDue());
    transportKey('P');
    EXPECT_TRUE(musicPaused());
    const uint32_t held = transportTimeMs();
    for (int k = 0; k < 20; ++k) EXPECT_EQ(playBlock(), held);
    EXPECT_TRUE(frameDue());
    EXPECT_FALSE(frameDue());
    transportKey(platform::VK_RIGHT);
    EXPECT_TRUE(frameDue()) << "a move while paused is shown";
    EXPECT_EQ(playBlock(), transportTimeMs());
    transportKey('P');
    const uint32_t resumed = transportTimeMs();
    EXPECT_GT(playBlock(), resumed);
}

// L holds the music in the pattern it is in (order 1: rows 32 to 51) until
// pressed again; a move takes the loop along to the pattern it lands in.
TEST_F(TransportTest, LoopHoldsThePatternUntilPressedAgain) {
    ASSERT_TRUE(StartSongAt(song.get(), rowStart(40)));
    transportKey('L');
    EXPECT_TRUE(patternLooping());
    const uint64_t blocks = 2 * (rowStart(kFastFrom) - rowStart(32)) / 1024 + 10;
    int wraps = 0;
    uint64_t before = SamplesMixed();
    for (uint64_t k = 0; k < blocks; ++k) {
        playBlock();
        const uint64_t now = SamplesMixed();
        ASSERT_GE(now, rowStart(32));
        ASSERT_LT(now, rowStart(kFastFrom));
        wraps += now < before;
        before = now;
    }
    EXPECT_EQ(wraps, 2);

    transportKey(platform::VK_PRIOR);
    for (uint64_t k = 0; k < blocks; ++k) {
        playBlock();
        ASSERT_LT(SamplesMixed(), rowStart(32)) << "the loop went along to order 0";
    }
    transportKey('L');
    EXPECT_FALSE(patternLooping());
    for (uint64_t k = 0; k < blocks && SamplesMixed() < rowStart(32); ++k) playBlock();
    EXPECT_GE(SamplesMixed(), rowStart(32));
}

// A song put in place of the playing one (a reload) is the one the keys
// move through and the loop holds, from the sample the old one had reached;
// the pause stays.
TEST_F(TransportTest, ANewSongTakesThePlaceOfTheOld) {
    ASSERT_TRUE(StartSongAt(song.get(), rowStart(40)));
    transportKey('L');
    transportKey('P');
    // Four orders of one 8-row pattern: bars of 16 rows span two patterns.
    XmModule shortPatterns = smallModule(1, 8);
    shortPatterns.orders.assign(4, 0);
    const SongPtr next = loadSong(shortPatterns);
    const uint64_t sample = 10 * kRow + 30;  // row 10: order 1, bar 1
    changeTransportSong(next.get(), sample);
    ASSERT_TRUE(StartSongAt(next.get(), sample));
    EXPECT_TRUE(musicPaused());
    EXPECT_TRUE(patternLooping());
    transportKey('P');
    for (int k = 0; k < 200; ++k) {
        playBlock();
        ASSERT_GE(SamplesMixed(), 8 * kRow);
        ASSERT_LT(SamplesMixed(), 16 * kRow) << "the loop holds order 1 of the new song";
    }
    transportKey('L');
    transportKey(platform::VK_HOME);
    transportKey(platform::VK_RIGHT);
    EXPECT_EQ(SamplesMixed(), 16 * kRow);
    transportKey(platform::VK_RIGHT);
    EXPECT_EQ(SamplesMixed(), 16 * kRow) << "the new song has two bars";
}

// The keys are the authoring run's alone: the presentation keeps its keys.
TEST_F(TransportTest, TheWindowHandsTheKeysOnOnlyWhenAuthoring) {
    ASSERT_TRUE(StartSongAt(song.get(), rowStart(3)));
    for (const uint32_t key : {uint32_t{'P'}, uint32_t{'L'}, platform::VK_RIGHT, platform::VK_NEXT}) {
        windowProc(nullptr, platform::WM_KEYDOWN, key, 0);
    }
    EXPECT_FALSE(musicPaused());
    EXPECT_FALSE(patternLooping());
    EXPECT_EQ(SamplesMixed(), rowStart(3));
    authoring = true;
    windowProc(nullptr, platform::WM_KEYDOWN, platform::VK_RIGHT, 0);
    windowProc(nullptr, platform::WM_KEYDOWN, 'P', 0);
    EXPECT_EQ(SamplesMixed(), rowStart(19));
    EXPECT_TRUE(musicPaused());
}

}  // namespace
