#pragma once
#include <cstdint>
#include <vector>

// The 21 instrument sounds, synthesised at 44,100 Hz. Pitched sounds sound
// at 262.5 Hz (a period of 168 samples, close to middle C), and a looped one
// loops over whole periods so the loop joins without a click.
constexpr int kDemoInstrumentCount = 21;
constexpr uint32_t kPitchPeriod = 168;

struct DemoSound {
    const char* name;
    std::vector<int16_t> samples;
    uint32_t loopStart = 0, loopLength = 0;  // loopLength 0: one-shot
    uint8_t volume = 64;
};

std::vector<DemoSound> synthesiseDemoInstruments();

// Instrument numbers (0-based) in the module.
enum DemoInstrument {
    kKick, kSnare, kClosedHat, kOpenHat, kClap, kBass, kPluck, kLead, kPad, kBell, kStrings,
    kSubBass, kOrgan, kArpSynth, kChoir, kTom, kRim, kCrash, kShaker, kBrass, kSweep,
};
