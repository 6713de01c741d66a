#pragma once
#include <cstdint>

struct Song;

// The music of an offline run, mixed in step with frames rendered at chosen
// times: the song plays into the on-demand device, which gives out exactly
// the samples asked for, so nothing depends on the wall clock.

// Starts the song and plays it silently up to fromMs, in the output's
// channels (SetOutputChannels). False without a song.
bool startOfflineMusic(Song* song, uint32_t fromMs);

// The next frameCount frames, into destination (frameCount x
// OutputChannels() samples) when it is not null.
void mixOfflineMusic(uint32_t frameCount, int16_t* destination);

// Samples the music has advanced over frames 0 .. frame - 1 of a run at fps
// frames a second (735 a frame at 60).
uint64_t samplesBeforeFrame(uint32_t frame, uint32_t fps);
