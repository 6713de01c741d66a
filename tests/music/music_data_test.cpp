/*
 * Checks the built-in song first as loaded data and then as sound. CreateMusicPlayer hands over a
 * song that SongPtr frees when the test ends. The playing test starts it on the on-demand device,
 * then pumps and consumes one block at a time, so the whole recording is in memory before its
 * loudness is measured.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "music/channel_state.h"
#include "music/music_data.h"
#include "music/player.h"
#include "music/song.h"
#include "music_fixture.h"

namespace {

TEST(BuiltInMusic, LoadsTheModuleWithItsDecodedInstruments) {
    SongPtr song(CreateMusicPlayer());
    ASSERT_NE(song, nullptr);
    EXPECT_EQ(song->channelCount, 24);
    EXPECT_EQ(song->instrumentCount, 21);
    EXPECT_EQ(song->flags, 1);
    EXPECT_EQ(song->defaultSpeed, 6);
    EXPECT_EQ(song->defaultBpm, 128);
    for (int i = 0; i < song->instrumentCount; ++i) {
        const Instrument& instrument = song->instruments[i];
        ASSERT_EQ(instrument.sampleCount, 1u) << i;
        const Sample& sample = *instrument.samples[0];
        EXPECT_EQ(sample.finetune, -28) << i;
        EXPECT_EQ(sample.relativeNote, 29) << i;
        EXPECT_EQ(sample.bits, 16) << i;
        int peak = 0;
        // Widening to int before abs keeps -32768 valid: its magnitude, 32768, does not fit in 16
        // bits.
        for (uint32_t k = 0; k < sample.length; ++k) peak = std::max(peak, std::abs(static_cast<int>(sample.data[k])));
        EXPECT_GT(peak, 2000) << "instrument " << i << " decoded silent";
    }
}

// Our song's instruments come as streams, and its mix is made for one channel.
TEST(BuiltInMusic, IsMeantForOneChannel) { EXPECT_EQ(BuiltInSongChannels(), 1); }

TEST(BuiltInMusic, PlaysAudiblyWithoutClipping) {
    SongPtr song(CreateMusicPlayer());
    ASSERT_NE(song, nullptr);
    startQuietly(song.get());
    std::vector<int16_t> played(1024 * 345);  // 8 s in whole blocks
    for (size_t at = 0; at < played.size(); at += 1024) {
        PumpAudio();
        ConsumeAudio(1024, played.data() + at);
    }
    double energy = 0;
    size_t clipped = 0;
    for (int16_t s : played) {
        energy += static_cast<double>(s) * s;
        clipped += s >= 32700 || s <= -32700;
    }
    const double rms = std::sqrt(energy / static_cast<double>(played.size()));
    EXPECT_GT(rms, 1500.0);
    // The limit is 353 of the 353,280 samples, so a few peaks near full scale are tolerated but
    // sustained clipping is not.
    EXPECT_LT(clipped, played.size() / 1000);
}

}  // namespace
