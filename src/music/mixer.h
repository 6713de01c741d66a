#pragma once
#include <cstdint>

#include "music/song.h"

constexpr uint32_t kMixRate = 44100;
constexpr int kBlockSamples = 1024;

// Sets the tempo: song.bpm and the samples per tick at the mix rate
// (787 at 140 BPM). bpm must be positive.
void SetBpm(Song* song, int32_t bpm);

// Prepares the volume ramps (128 samples at 44,100 Hz).
void ResetMixer();

// Mixes the next block of 1,024 mono samples of the song into output, calling
// the song's tick handler at every tick boundary.
void MixBlock(Song& song, int16_t* output);

// Plays the next block silently: the same ticks, and the voices move on and
// ramp as MixBlock would move them, without the mixing, so the blocks after
// it sound as they do after a mixed block.
void SkipBlock(Song& song);

// The output stage of one frame: the mixed value rounded to the nearest
// integer (halves to even) and held within 16 bits, then tripled and held
// within +-32,700.
int16_t OutputSample(float mixed);

// The output stage of a block: OutputSample of each of the kBlockSamples
// mixed values.
void OutputBlock(const float* mixed, int16_t* output);
