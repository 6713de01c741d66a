#pragma once
#include <cstdint>

#include "music/song.h"

enum VoiceDirection : int32_t { kForward = 1, kBackward = 2 };

// One of the 64 mixer voices. Voice i and voice i + 32 are the pair of
// channel i: a retriggered note starts in one while the other fades out.
struct Voice {
    int32_t index;
    int32_t volume;  // 0..127
    int32_t pan;     // 0..255
    int32_t startOffset;
    const Sample* sample;  // null: idle
    int32_t gainA, gainB;
    int32_t position;
    uint32_t positionFraction;
    uint32_t stepFraction;
    int32_t stepInteger;
    int32_t direction;
    // Owned by the mixer.
    int32_t rampTargetA, rampTargetB;
    int32_t rampCurrentA, rampCurrentB;  // gain x 256
    float rampDeltaA, rampDeltaB;
    int32_t rampRemaining;
};

extern Voice voices[kVoiceCount];

// Zeroes all voices and numbers them.
void ResetVoices();
