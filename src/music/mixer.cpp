#include "music/mixer.h"

#include <cmath>
#include <cstring>

#include "music/voice.h"

namespace {
int32_t rampLength = 128;
float rampInverse = 1.0f / 128;

struct MixFrame {
    float a, b;
};

constexpr int64_t kOne = int64_t{1} << 32;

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

inline float interpolate(const int16_t* data, int64_t position) {
    const int32_t index = static_cast<int32_t>(position >> 32);
    const float w = static_cast<float>(static_cast<uint32_t>(position) >> 1) * (1.0f / 2147483648.0f);
    const float s0 = data[index];
    return s0 + w * (static_cast<float>(data[index + 1]) - s0);
}

// Mixes frames at constant gains; returns the new position. Without out the
// voice only moves on.
int64_t mixSteady(const Voice& voice, MixFrame* out, int frames, int64_t position, int64_t step) {
    const float gainA = voice.gainA * (1.0f / 255.0f);
    const float gainB = voice.gainB * (1.0f / 255.0f);
    // A silent voice only moves on.
    if (out == nullptr || (voice.gainA == 0 && voice.gainB == 0)) return position + step * frames;
    const int16_t* data = voice.sample->data;
    // Two frames a pass.
    int k = 0;
    for (; k + 1 < frames; k += 2) {
        const float s0 = interpolate(data, position);
        const float s1 = interpolate(data, position + step);
        out[k].a += s0 * gainA;
        out[k].b += s0 * gainB;
        out[k + 1].a += s1 * gainA;
        out[k + 1].b += s1 * gainB;
        position += 2 * step;
    }
    if (k < frames) {
        const float s = interpolate(data, position);
        out[k].a += s * gainA;
        out[k].b += s * gainB;
        position += step;
    }
    return position;
}

// Mixes frames while the gains ramp; returns the new position. Without out
// the gains still ramp frame by frame, so that the ramp ends where mixing
// would have left it.
int64_t mixRamped(Voice& voice, MixFrame* out, int frames, int64_t position, int64_t step) {
    float gainA = voice.rampCurrentA / 256.0f / 255.0f;
    float gainB = voice.rampCurrentB / 256.0f / 255.0f;
    const int16_t* data = voice.sample->data;
    for (int k = 0; k < frames; ++k) {
        if (out != nullptr) {
            const float s = interpolate(data, position);
            out[k].a += s * gainA;
            out[k].b += s * gainB;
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

// out is null when the voice moves on without sound.
void mixVoice(Voice& voice, MixFrame* out, int frames) {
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
        if (out != nullptr) out += segment;
        frames -= segment;
        if (rampEnds) continue;
        if (atBoundary && !crossBoundary(voice, position)) return;
    }
    storePosition(voice, position);
}

void mixFrames(MixFrame* out, int frames) {
    for (Voice& voice : voices)
        if (voice.sample != nullptr) mixVoice(voice, out, frames);
}

// Runs one block of the song: ticks at their boundaries, the voices mixed
// into mix between them (or only moved on when mix is null).
void runBlock(Song& song, MixFrame* mix) {
    int mixed = 0;
    uint32_t left = song.samplesLeftInTick;
    do {
        if (left == 0) {
            song.tickHandler(&song);
            left = song.samplesPerTick;
        }
        const int n = left < static_cast<uint32_t>(kBlockSamples - mixed) ? static_cast<int>(left) : kBlockSamples - mixed;
        mixFrames(mix != nullptr ? mix + mixed : nullptr, n);
        mixed += n;
        left -= static_cast<uint32_t>(n);
    } while (mixed < kBlockSamples);
    song.samplesLeftInTick = left;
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
    long value = std::lrint(mixed);
    if (value < -32768) value = -32768;
    if (value > 32767) value = 32767;
    value *= 3;
    if (value < -32700) value = -32700;
    if (value > 32700) value = 32700;
    return static_cast<int16_t>(value);
}

void MixBlock(Song& song, int16_t* output) {
    MixFrame* mix = new MixFrame[kBlockSamples]();
    runBlock(song, mix);

    int16_t* converted = new int16_t[2 * kBlockSamples];
    for (int k = 0; k < kBlockSamples; ++k) {
        converted[2 * k] = static_cast<int16_t>(std::fmax(-32768.0f, std::fmin(32767.0f, std::nearbyint(mix[k].a))));
        converted[2 * k + 1] = static_cast<int16_t>(std::fmax(-32768.0f, std::fmin(32767.0f, std::nearbyint(mix[k].b))));
    }
    for (int k = 0; k < kBlockSamples; ++k) output[k] = OutputSample(converted[2 * k]);
    delete[] converted;
    delete[] mix;
}

void SkipBlock(Song& song) { runBlock(song, nullptr); }
