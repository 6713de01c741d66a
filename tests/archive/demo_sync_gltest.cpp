// Our demo's script is cut to its song: every switch of the built-in
// archive's global timeline falls on the start of a row, as the player
// counts the song's ticks, on every time through the song the show plays.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "archive/archive.h"
#include "music/player.h"
#include "music/sequencer.h"
#include "music/song_length.h"
#include "platform/files.h"
#include "scene/timeline.h"
#include "scene/track.h"
#include "support/program_graphics.h"
#include "music/music_fixture.h"

namespace {

uint32_t musicClockMs(uint64_t samples) { return static_cast<uint32_t>(samples * 1000 / 44100); }

// The music clock's ms at the start of every row the song plays in its
// first `passes` times through (the clock shows a row from the whole ms it
// has started in), and of the last row that starts a note.
struct SongRows {
    std::set<uint32_t> startsMs;
    uint32_t lastNoteMs = 0;
    std::vector<uint32_t> passStartsMs;  // where each time through begins
};

SongRows songRows(Song* song, uint32_t passes) {
    const uint64_t length = MeasureSongLength(song);
    RewindSong(song);
    SongRows rows;
    for (uint32_t pass = 0; pass < passes; ++pass) rows.passStartsMs.push_back(musicClockMs(pass * length));
    for (uint64_t samples = 0; samples < passes * length; samples += song->samplesPerTick) {
        const bool rowStarts = song->tick == 0;
        ProcessTick(song);
        if (!rowStarts) continue;
        rows.startsMs.insert(musicClockMs(samples));
        const Pattern& pattern = song->patterns[song->orderTable[song->order]];
        const PatternCell* cells = RowCells(pattern, static_cast<uint32_t>(song->row), song->channelCount);
        for (int c = 0; c < song->channelCount; ++c)
            if (cells[c].note >= 1 && cells[c].note <= 96) rows.lastNoteMs = musicClockMs(samples);
    }
    rows.startsMs.insert(musicClockMs(passes * length));  // the end of the last time through
    return rows;
}

// The times through the song that the show is cut to: as many as the last
// switch needs.
SongRows builtInSongRows() {
    std::vector<uint8_t> module;
    std::string error;
    EXPECT_TRUE(platform::readWholeFile(std::string(OSTREL_GEN_DIR) + "/module.xm", &module, &error)) << error;
    const SongPtr song = loadSong(module);
    EXPECT_NE(song, nullptr);
    if (!song || globalTimeline.entryCount == 0) return SongRows{};
    const uint64_t lastSwitch = globalTimeline.entries[globalTimeline.entryCount - 1].start * uint64_t{44100} / 1000;
    const uint64_t length = MeasureSongLength(song.get());
    return songRows(song.get(), static_cast<uint32_t>(lastSwitch / length + 1));
}

class DemoSync : public ProgramGraphics<> {
protected:
    static void SetUpTestSuite() {
        ProgramGraphics::SetUpTestSuite();
        std::string error;
        ready = ready && platform::readWholeFile(std::string(OSTREL_GEN_DIR) + "/archive.bin", &archive, &error) &&
                LoadArchive(archive.data(), static_cast<uint32_t>(archive.size()));
    }
    void SetUp() override { ASSERT_TRUE(ready); }

    static inline std::vector<uint8_t> archive;  // in use while loaded
};

TEST_F(DemoSync, EverySwitchFallsOnARowStart) {
    const std::set<uint32_t> rows = builtInSongRows().startsMs;
    ASSERT_GT(rows.size(), 1000u);

    ASSERT_GT(globalTimeline.entryCount, 0u);
    for (uint32_t e = 0; e < globalTimeline.entryCount; ++e) {
        const TimelineEntry& entry = globalTimeline.entries[e];
        EXPECT_TRUE(rows.count(entry.start)) << "entry " << e << " at " << entry.start << " ms, channel ("
                                             << int(entry.channelA) << ", " << int(entry.channelB) << ")";
    }
}

// The show plays again each time the song repeats: what is switched at the
// start of the first time through is switched alike at the start of every
// later one.
TEST_F(DemoSync, EveryTimeThroughTheSongStartsTheShowAgain) {
    const SongRows rows = builtInSongRows();
    ASSERT_GE(rows.passStartsMs.size(), 2u);
    std::multiset<std::tuple<uint8_t, uint8_t, uint8_t>> first;
    for (uint32_t e = 0; e < globalTimeline.entryCount; ++e) {
        const TimelineEntry& entry = globalTimeline.entries[e];
        if (entry.start == 0 && entry.on) first.insert({entry.channelA, entry.channelB, entry.on});
    }
    ASSERT_FALSE(first.empty());
    for (size_t pass = 1; pass < rows.passStartsMs.size(); ++pass) {
        std::multiset<std::tuple<uint8_t, uint8_t, uint8_t>> again;
        for (uint32_t e = 0; e < globalTimeline.entryCount; ++e) {
            const TimelineEntry& entry = globalTimeline.entries[e];
            if (entry.start == rows.passStartsMs[pass] && entry.on)
                again.insert({entry.channelA, entry.channelB, entry.on});
        }
        EXPECT_EQ(again, first) << "time through " << pass + 1;
    }
}

TEST_F(DemoSync, TheShowEndsInBlackOnTheLastChord) {
    // The last switch turns a full black fade on when the last note starts;
    // nothing is switched after it.
    const TimelineEntry& last = globalTimeline.entries[globalTimeline.entryCount - 1];
    ASSERT_TRUE(last.on);
    EXPECT_EQ(last.start, builtInSongRows().lastNoteMs);
    const Track* blackout = nullptr;
    for (const Track* track : tracks)
        if (track->channelA == last.channelA && track->channelB == last.channelB) blackout = track;
    ASSERT_NE(blackout, nullptr);
    ASSERT_EQ(blackout->type, kFadeTrack);
    EXPECT_EQ(blackout->items[0].values[0] & 0xFFFFFFu, 0u);
    EXPECT_EQ(std::bit_cast<float>(blackout->items.back().values[1]), 1.0f);
}

}  // namespace
