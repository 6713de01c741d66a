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

// The output's layouts. Every voice adds to two values of a frame, A
// weighted by its panning (pan / 255) and B by the rest ((255 - pan) / 255).
// Mono is value A alone: what our own song is mixed for. Stereo frames are
// value B on the left and value A on the right, so that panning 0 is left.
constexpr int kMono = 1;
constexpr int kStereo = 2;

// Mixes the next block of 1,024 frames of the song into output (1,024 x
// channels samples, frames interleaved), calling the song's tick handler at
// every tick boundary.
void MixBlock(Song& song, int16_t* output, int channels = kMono);

// Plays the next block silently: the same ticks, and the voices move on and
// ramp as MixBlock would move them, without the mixing, so the blocks after
// it sound as they do after a mixed block.
void SkipBlock(Song& song);

// The output stage of one frame: the mixed value rounded to the nearest
// integer (halves to even) and held within 16 bits, then tripled and held
// within +-32,700.
int16_t OutputSample(float mixed);

// The output stage of a block: OutputSample of each of the kBlockSamples
// values A, or with values B (not null) stereo frames of B and A.
void OutputBlock(const float* valueA, const float* valueB, int16_t* output);
