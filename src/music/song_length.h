#pragma once
#include <cstdint>

struct Song;

// The longest song an offline run plays through: 10 minutes.
constexpr uint64_t kLongestSongSamples = 600ull * 44100;

// Samples from the start of the song to where it first comes back to an
// order it has already played (the end of the order list wrapping to the
// restart position, or a jump back), that is the song once through; at most
// limit. Runs the song's ticks without mixing, so the voices and channels are
// left mid-song: call it before StartSong, never while the song plays. What
// the ticks change in the song's samples is put back.
uint64_t MeasureSongLength(Song* song, uint64_t limit = kLongestSongSamples);

// A length in samples as whole milliseconds, rounded up.
uint32_t SongSamplesToMs(uint64_t samples);
