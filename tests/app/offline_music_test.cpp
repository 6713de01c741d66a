#include "app/offline_music.h"

#include <gtest/gtest.h>

#include <vector>

#include "music/mixer.h"
#include "music/music_data.h"
#include "music/player.h"
#include "music/song.h"
#include "music/music_fixture.h"

namespace {

// The built-in song played from the start, first `count` samples.
std::vector<int16_t> playFromStart(Song* song, uint32_t count) {
    std::vector<int16_t> samples(count);
    EXPECT_TRUE(startOfflineMusic(song, 0));
    mixOfflineMusic(count, samples.data());
    return samples;
}

// Starting at a time plays what playing from the start plays from that
// sample on: the music before it is skipped silently, voices, ramps, loops
// and effects brought to where they would be. Times on a block boundary and
// inside a block, where notes start and voices ramp.
TEST(OfflineMusic, StartingAtATimeContinuesThePlaybackFromTheStart) {
    SongPtr song(CreateMusicPlayer());
    ASSERT_NE(song, nullptr);
    constexpr uint32_t kHeard = 3 * kMixRate;
    const std::vector<int16_t> whole = playFromStart(song.get(), 23 * kMixRate + kHeard);
    for (uint32_t fromMs : {0u, 1857u, 5000u, 14861u, 23000u}) {
        SCOPED_TRACE(fromMs);
        const uint64_t from = MusicMsToSamples(fromMs);
        ASSERT_TRUE(startOfflineMusic(song.get(), fromMs));
        std::vector<int16_t> heard(kHeard);
        mixOfflineMusic(kHeard, heard.data());
        const std::vector<int16_t> expected(whole.begin() + static_cast<ptrdiff_t>(from),
                                            whole.begin() + static_cast<ptrdiff_t>(from + kHeard));
        size_t firstDifference = 0;
        while (firstDifference < kHeard && heard[firstDifference] == expected[firstDifference]) ++firstDifference;
        EXPECT_EQ(firstDifference, kHeard) << "first different sample at " << from + firstDifference;
    }
}

// The clock counts from the time started at: the live presentation shows
// the pictures of that time.
TEST(OfflineMusic, TheClockStartsAtTheTimeStartedAt) {
    SongPtr song(CreateMusicPlayer());
    ASSERT_NE(song, nullptr);
    ASSERT_TRUE(startOfflineMusic(song.get(), 14861));
    EXPECT_EQ(SamplesMixed(), MusicMsToSamples(14861));
    // The first block holds only the rest of the block that holds the time.
    PumpAudio();
    EXPECT_EQ(SamplesMixed(), (MusicMsToSamples(14861) / kBlockSamples + 8) * kBlockSamples);
}

}  // namespace
