#pragma once
#include <cstdint>
#include <vector>

#include "synth_patch.h"

constexpr int kSynthRate = 44100;

// A synthesised instrument sound: mono 16-bit at 44,100 Hz. A looped sound
// loops over its last loopLength samples, and the join is crossfaded so
// that it has no click; a one-shot ends in silence.
struct SynthSound {
    std::vector<int16_t> samples;
    uint32_t loopStart = 0, loopLength = 0;  // loopLength 0: one-shot
};

// The same patch gives the same samples on every build.
SynthSound synthesise(const SynthPatch& patch);
