#pragma once
#include <vector>

// How one instrument's sound is made: layers of sources, each through its own
// resonant filter and amplitude envelope, summed, given a room, then cut to
// length. Every field is a setting of the song's text (the name in comments).

enum class SynthSource { sine, saw, square, triangle, noise, fm };
enum class SynthFilter { none, lowpass, highpass, bandpass };

struct SynthLayer {
    SynthSource source = SynthSource::sine;
    double level = 1;          // level
    double hz = 261.6256;      // hz: the layer's pitch at the note C-4
    double pitch = 0;          // pitch: semitones from hz
    double sweep = 0;          // sweep: semitones added at the start, falling away
    double sweepTime = 0.05;   // sweep-time: seconds for the sweep to fall by 1/e
    int voices = 1;            // voices: detuned copies (unison)
    double detune = 0;         // detune: cents between the outermost voices
    double attack = 0.002;     // attack: seconds of the linear rise
    double decay = 0;          // decay: seconds to fall by 1/e; 0 holds the level
    double start = 0;          // start: seconds before the layer begins
    double ratio = 1;          // ratio: fm modulator frequency over the carrier's
    double index = 0;          // index: fm modulation depth, radians
    double indexDecay = 0;     // index-decay: seconds for the index to fall by 1/e; 0 holds
    double top = 11025;        // top: no partial above this many Hz (band limit)
    SynthFilter filter = SynthFilter::none;  // filter
    double cutoff = 1000;      // cutoff: Hz the filter settles at
    double from = 0;           // from: Hz the filter starts at (0: at the cutoff)
    double filterTime = 0.1;   // filter-time: seconds for the cutoff to move by 1/e of the way
    double q = 0.707;          // q: resonance
    double drive = 0;          // drive: soft saturation after the filter; 0 none
};

struct SynthPatch {
    std::vector<SynthLayer> layers;
    double length = 1;    // length: seconds of the sample
    double loop = 0;      // loop: seconds at the end played over and over; 0 one-shot
    double fade = 0.01;   // fade: seconds a one-shot takes to end in silence
    double room = 0;      // room: share of the baked room reverb
    double roomSize = 0.5;  // room-size: 0..1, longer tails towards 1
    double peak = 0.9;    // peak: the sample's loudest value, of full scale
};
