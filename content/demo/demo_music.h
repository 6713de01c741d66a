#pragma once
#include <cstdint>
#include <vector>

#include "xm_writer.h"

// Our demo's music: a 24-channel module of 21 instruments with one 16-bit
// sample each, whose sample areas are zero-filled placeholders, and the
// instruments' sounds, which the program decodes from Ogg Vorbis streams.
struct DemoMusic {
    XmModule module;
    std::vector<std::vector<int16_t>> instrumentSounds;  // 21 mono sounds at 44,100 Hz
};

DemoMusic buildDemoMusic();
