#include "music/mixer.h"

#include <bit>
#include <cmath>
#include <cstring>

#include "music/voice.h"
#include "platform/simd_clones.h"

namespace {
int32_t rampLength = 128;
float rampInverse = 1.0f / 128;

constexpr int64_t kOne = int64_t{1} << 32;

// Where a run of frames is mixed: value A, and value B when the output has
// two channels (null in mono, where B is never heard). A null a: nowhere, the
// voices only move on.
struct MixTarget {
    float* a;
    float* b;

    MixTarget from(int frame) const {
        return {a != nullptr ? a + frame : nullptr, b != nullptr ? b + frame : nullptr};
    }
};

int64_t positionOf(const Voice& voice) { return (static_cast<int64_t>(voice.position) << 32) | voice.positionFraction; }

void storePosition(Voice& voice, int64_t position) {
    voice.position = static_cast<int32_t>(position >> 32);
    voice.positionFraction = static_cast<uint32_t>(position);
}

int64_t stepOf(const Voice& voice) { return (static_cast<int64_t>(voice.stepInteger) << 32) | voice.stepFraction; }

// Frames until the voice reaches its next boundary (loop end, sample end or,
// backwards, loop start), however far away that lies: a step of thousands of
// samples may cross even the longest sample within one segment. -1 when the
// voice does not move.
int64_t framesToBoundary(const Voice& voice, int64_t position, int64_t step) {
    const Sample& sample = *voice.sample;
    int64_t distance;
    if (voice.direction == kBackward) {
        distance = position - static_cast<int64_t>(sample.loopStart) * kOne;
    } else {
        int64_t end = static_cast<int64_t>(sample.loopStart) + sample.loopLength;
        if (position >= end * kOne) end = sample.length;
        distance = end * kOne - position;
    }
    if (distance < 0) return 0;
    if (step <= 0) return -1;
    return distance / step + (distance % step != 0);
}

// Sets up or continues the voice's volume ramp; returns the frames it still runs (0: none).
int32_t prepareRamp(Voice& voice) {
    if (voice.rampRemaining > 0 && voice.gainA == voice.rampTargetA && voice.gainB == voice.rampTargetB)
        return voice.rampRemaining;
    int32_t count = 0;
    voice.rampTargetA = voice.gainA;
    voice.rampDeltaA = 0;
    if (voice.gainA * 256 != voice.rampCurrentA) {
        voice.rampDeltaA = (voice.gainA - voice.rampCurrentA / 256.0f) / 255.0f * rampInverse;
        count = rampLength;
    }
    voice.rampTargetB = voice.gainB;
    voice.rampDeltaB = 0;
    if (voice.gainB * 256 != voice.rampCurrentB) {
        voice.rampDeltaB = (voice.gainB - voice.rampCurrentB / 256.0f) / 255.0f * rampInverse;
        count = rampLength;
    }
    if (count != 0) voice.rampRemaining = count;
    return count;
}

// The interpolation weight: the fraction's upper 31 bits / 2^31. Below 2^31,
// the value converts to float as a signed integer, which vector code can do.
inline float weightOf(uint32_t fraction) {
    return static_cast<float>(static_cast<int32_t>(fraction >> 1)) * (1.0f / 2147483648.0f);
}

inline float interpolate(const int16_t* data, int64_t position) {
    const int32_t index = static_cast<int32_t>(position >> 32);
    const float w = weightOf(static_cast<uint32_t>(position));
    const float s0 = data[index];
    return s0 + w * (static_cast<float>(data[index + 1]) - s0);
}

// The sample value at the index in the low half, the next one in the high
// half: both in one read.
static_assert(std::endian::native == std::endian::little, "the value at the lower address is the low half");
inline uint32_t pairAt(const int16_t* data, int32_t index) {
    uint32_t word;
    std::memcpy(&word, data + index, sizeof word);
    return word;
}

// Frames a steady chunk mixes at once. The pairs of sample values are fetched
// one frame at a time (where they lie depends on the carries of the
// position), both values of a frame in one 32-bit read; the arithmetic then
// runs over the fixed-size chunk, which the compiler turns into vector code
// without changing a single operation of any frame. Always inlined, so that
// it takes the instruction set of the mixSteady version it runs in. With
// kBoth the chunk adds to value B as well, from the same sample values.
constexpr int kChunkFrames = 32;

template <bool kBoth>
[[gnu::always_inline]] inline int64_t mixSteadyChunk(const int16_t* data, float gainA, float gainB, MixTarget out,
                                                     int64_t position, int64_t step) {
    uint32_t pairs[kChunkFrames];
    float values[kChunkFrames];
    uint32_t fraction = static_cast<uint32_t>(position);
#pragma GCC unroll 32
    for (int k = 0; k < kChunkFrames; ++k) {
        const int32_t index = static_cast<int32_t>(position >> 32);
        pairs[k] = pairAt(data, index);
        position += step;
    }
    // The fraction moves by the low 32 bits of the step, whatever the carries.
    const uint32_t fractionStep = static_cast<uint32_t>(step);
    for (int k = 0; k < kChunkFrames; ++k) {
        const float w = weightOf(fraction);
        const float s0 = static_cast<float>(static_cast<int32_t>(pairs[k] << 16) >> 16);
        const float s1 = static_cast<float>(static_cast<int32_t>(pairs[k]) >> 16);
        values[k] = s0 + w * (s1 - s0);
        fraction += fractionStep;
    }
    // The two values are mixed in loops of their own: the compiler cannot
    // tell that they never overlap, and would not vectorise one loop that
    // writes both.
    for (int k = 0; k < kChunkFrames; ++k) out.a[k] += values[k] * gainA;
    if constexpr (kBoth)
        for (int k = 0; k < kChunkFrames; ++k) out.b[k] += values[k] * gainB;
    return position;
}

template <bool kBoth>
[[gnu::always_inline]] inline int64_t mixSteadyFrames(const int16_t* data, float gainA, float gainB, MixTarget out,
                                                      int frames, int64_t position, int64_t step) {
    int k = 0;
    for (; k + kChunkFrames <= frames; k += kChunkFrames)
        position = mixSteadyChunk<kBoth>(data, gainA, gainB, out.from(k), position, step);
    for (; k < frames; ++k) {
        const float s = interpolate(data, position);
        out.a[k] += s * gainA;
        if constexpr (kBoth) out.b[k] += s * gainB;
        position += step;
    }
    return position;
}

// Mixes frames at constant gains; returns the new position.
SIMD_CLONES int64_t mixSteady(const Voice& voice, MixTarget out, int frames, int64_t position, int64_t step) {
    // A gain of 0 would add only zeros (at most turning -0 into +0, which
    // rounds the same): a value at gain 0 is left alone, and a voice heard in
    // neither value, or mixed into nothing, only moves on.
    const bool heardInA = voice.gainA != 0, heardInB = out.b != nullptr && voice.gainB != 0;
    if (out.a == nullptr || (!heardInA && !heardInB)) return position + step * frames;
    const float gainA = voice.gainA * (1.0f / 255.0f);
    const float gainB = voice.gainB * (1.0f / 255.0f);
    const int16_t* data = voice.sample->data;
    if (!heardInB) return mixSteadyFrames<false>(data, gainA, 0.0f, out, frames, position, step);
    if (!heardInA) return mixSteadyFrames<false>(data, gainB, 0.0f, {out.b, nullptr}, frames, position, step);
    return mixSteadyFrames<true>(data, gainA, gainB, out, frames, position, step);
}

// Mixes frames while the gains ramp; returns the new position. Both gains
// ramp whether value B is mixed or not: B's ramp decides when ramps end and
// restart. Without out the gains still ramp frame by frame, so that the ramp
// ends where mixing would have left it.
int64_t mixRamped(Voice& voice, MixTarget out, int frames, int64_t position, int64_t step) {
    float gainA = voice.rampCurrentA / 256.0f / 255.0f;
    float gainB = voice.rampCurrentB / 256.0f / 255.0f;
    const int16_t* data = voice.sample->data;
    for (int k = 0; k < frames; ++k) {
        if (out.a != nullptr) {
            const float s = interpolate(data, position);
            out.a[k] += s * gainA;
            if (out.b != nullptr) out.b[k] += s * gainB;
        }
        gainA += voice.rampDeltaA;
        gainB += voice.rampDeltaB;
        position += step;
    }
    voice.rampCurrentA = static_cast<int32_t>(std::lround(gainA * 255.0f * 256.0f));
    voice.rampCurrentB = static_cast<int32_t>(std::lround(gainB * 255.0f * 256.0f));
    voice.rampRemaining -= frames;
    if (voice.rampRemaining <= 0) {
        voice.rampRemaining = 0;
        voice.rampDeltaA = 0;
        voice.rampDeltaB = 0;
        voice.rampCurrentA = voice.gainA * 256;
        voice.rampCurrentB = voice.gainB * 256;
    }
    return position;
}

// Handles the voice at its boundary; false when the voice stopped.
bool crossBoundary(Voice& voice, int64_t& position) {
    const Sample& sample = *voice.sample;
    const int64_t loopStart = static_cast<int64_t>(sample.loopStart) * kOne;
    const int64_t loopEnd = (static_cast<int64_t>(sample.loopStart) + sample.loopLength) * kOne;
    if (sample.loopMode == kForwardLoop) {
        const int64_t length = static_cast<int64_t>(sample.loopLength) * kOne;
        if (position >= loopEnd) position -= ((position - loopEnd) / length + 1) * length;
        return true;
    }
    if (sample.loopMode == kPingPongLoop) {
        // Mirrors at the point crossed; the turn at the loop end stays one
        // fraction short of it, so reads stay inside the loop plus its guard.
        while (position >= loopEnd || position < loopStart) {
            if (position >= loopEnd) {
                position = 2 * loopEnd - position - 1;
                voice.direction = kBackward;
            } else {
                position = 2 * loopStart - position;
                voice.direction = kForward;
            }
        }
        if (voice.direction == kBackward && position == loopStart) voice.direction = kForward;
        return true;
    }
    voice.sample = nullptr;
    voice.position = 0;
    voice.positionFraction = 0;
    return false;
}

void mixVoice(Voice& voice, MixTarget out, int frames) {
    if (voice.sample->data == nullptr) {  // the empty sample: nothing to play
        voice.sample = nullptr;
        voice.position = 0;
        voice.positionFraction = 0;
        return;
    }
    const int64_t step = stepOf(voice);
    int64_t position = positionOf(voice);
    while (frames > 0) {
        const int64_t toBoundary = framesToBoundary(voice, position, step);
        const bool atBoundary = toBoundary >= 0 && toBoundary <= frames;
        int segment = atBoundary ? static_cast<int>(toBoundary) : frames;
        const int32_t ramp = prepareRamp(voice);
        const bool rampEnds = ramp > 0 && ramp < segment;
        if (rampEnds) segment = ramp;
        const int64_t signedStep = voice.direction == kBackward ? -step : step;
        position = ramp > 0 ? mixRamped(voice, out, segment, position, signedStep)
                            : mixSteady(voice, out, segment, position, signedStep);
        out = out.from(segment);
        frames -= segment;
        if (rampEnds) continue;
        if (atBoundary && !crossBoundary(voice, position)) return;
    }
    storePosition(voice, position);
}

void mixFrames(MixTarget out, int frames) {
    for (Voice& voice : voices)
        if (voice.sample != nullptr) mixVoice(voice, out, frames);
}
}  // namespace

void SetBpm(Song* song, int32_t bpm) {
    song->bpm = bpm;
    const float scaled = static_cast<float>(bpm) * 0.4f;
    song->samplesPerTick = static_cast<uint32_t>(1000.0 / scaled * kMixRate * static_cast<double>(0.001f));
}

void ResetMixer() {
    rampLength = static_cast<int32_t>(kMixRate * 128 / 44100);
    rampInverse = 1.0f / static_cast<float>(rampLength);
}

int16_t OutputSample(float mixed) {
    // Tripling a 16-bit value reaches the +-32,700 clamp from +-10,900 on, so
    // one clamp there, before rounding, does both clamps (the bounds are
    // integers: clamping first rounds the same). NaN, which the 16-bit clamp
    // would turn into 32,767, ends at the top.
    constexpr float kLimit = 32700 / 3;
    float held = mixed < -kLimit ? -kLimit : mixed;
    held = held <= kLimit ? held : kLimit;
    // Adding 1.5 x 2^23 leaves no fraction bits, so the sum is rounded to an
    // integer in the current mode (to nearest, halves to even, by default);
    // taking it away again is exact.
    constexpr float kRounder = 12582912.0f;
    const float rounded = (held + kRounder) - kRounder;
    return static_cast<int16_t>(static_cast<int32_t>(rounded) * 3);
}

SIMD_CLONES void OutputBlock(const float* valueA, const float* valueB, int16_t* output) {
    if (valueB == nullptr) {
        for (int k = 0; k < kBlockSamples; ++k) output[k] = OutputSample(valueA[k]);
        return;
    }
    for (int k = 0; k < kBlockSamples; ++k) {
        output[2 * k] = OutputSample(valueB[k]);
        output[2 * k + 1] = OutputSample(valueA[k]);
    }
}

namespace {
// Runs one block of the song: ticks at their boundaries, the voices mixed
// into mix between them (or only moved on when mix.a is null).
void runBlock(Song& song, MixTarget mix) {
    int mixed = 0;
    uint32_t left = song.samplesLeftInTick;
    do {
        if (left == 0) {
            song.tickHandler(&song);
            left = song.samplesPerTick;
        }
        const int n = left < static_cast<uint32_t>(kBlockSamples - mixed) ? static_cast<int>(left) : kBlockSamples - mixed;
        mixFrames(mix.from(mixed), n);
        mixed += n;
        left -= static_cast<uint32_t>(n);
    } while (mixed < kBlockSamples);
    song.samplesLeftInTick = left;
}
}  // namespace

void MixBlock(Song& song, int16_t* output, int channels) {
    // Mono plays value A alone, so value B is mixed for stereo only.
    float* mix = new float[static_cast<size_t>(kBlockSamples) * channels]();
    const MixTarget target{mix, channels == kStereo ? mix + kBlockSamples : nullptr};
    runBlock(song, target);
    OutputBlock(target.a, target.b, output);
    delete[] mix;
}

void SkipBlock(Song& song) { runBlock(song, {nullptr, nullptr}); }
