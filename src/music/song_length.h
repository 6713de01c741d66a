#pragma once
#include <cstdint>
#include <functional>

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

// Called at the start of every row played: its order position, its row and
// the sample it starts at. Returning false ends the walk there.
using RowVisitor = std::function<bool(int order, int row, uint64_t sample)>;

// Runs the song once through as MeasureSongLength does, showing each row to
// rowStarted (may be empty) as it starts; returns the samples run.
uint64_t WalkSongOnce(Song* song, uint64_t limit, const RowVisitor& rowStarted);

// A length in samples as whole milliseconds, rounded up.
uint32_t SongSamplesToMs(uint64_t samples);
