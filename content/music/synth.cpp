/*
 * Renders a patch into finished 16-bit samples. synthesise() has addLayer() add each layer into
 * one shared buffer of doubles, running oscillators, filter, drive and envelope sample by sample,
 * then mixes in what roomTail() makes of that sum. The end is either crossfaded into a loop or
 * faded to zero. Only then is the loudest value measured and scaled, so the patch's peak sets the
 * final loudness, not the sum of the layers' levels.
 */
#include "synth.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace {
constexpr double kRate = kSynthRate;

// A fixed-seed noise source: the same sounds on every build.
class Noise {
public:
    explicit Noise(uint32_t seed) : state_(seed) {}
    double next() {
        state_ = state_ * 1664525u + 1013904223u;
        // The top 24 bits, 0 to 16777215, map to -1 up to just below 1. The low bits are dropped
        // because in a generator of this kind they repeat after short periods.
        return static_cast<double>(state_ >> 8) / 8388608.0 - 1.0;
    }

private:
    uint32_t state_;
};

// Amplitudes of the partials 1, 2, 3, ... of a band-limited waveform whose
// fundamental is at most highestHz, so that no partial passes the layer's top.
std::vector<double> partials(SynthSource source, double highestHz, double top) {
    // With a top of 11025 and a fundamental of 261.6256 Hz this gives 42 partials. At least one is
    // kept, so a layer pitched above its top still sounds its fundamental.
    const int count = std::max(1, static_cast<int>(top / highestHz));
    std::vector<double> a(static_cast<size_t>(count), 0.0);
    for (int h = 1; h <= count; ++h) {
        double& v = a[static_cast<size_t>(h - 1)];
        switch (source) {
            case SynthSource::saw: v = 2 / std::numbers::pi / h; break;
            case SynthSource::square: v = h % 2 ? 4 / std::numbers::pi / h : 0; break;
            case SynthSource::triangle: v = h % 2 ? (h % 4 == 1 ? 1 : -1) * 8 / (std::numbers::pi * std::numbers::pi * h * h) : 0; break;
            default: v = h == 1 ? 1 : 0; break;
        }
    }
    return a;
}

// Sum of sin(h x) a[h-1] by the recurrence sin((h+1)x) = 2 cos x sin(hx) - sin((h-1)x).
double additive(double x, const std::vector<double>& a) {
    const double c2 = 2 * std::cos(x);
    // Starting from sin(0) and sin(x), the loop needs one sine and one cosine however many
    // partials there are.
    double previous = 0, current = std::sin(x), sum = 0;
    for (double amplitude : a) {
        sum += amplitude * current;
        const double next = c2 * current - previous;
        previous = current;
        current = next;
    }
    return sum;
}

// A state-variable filter in trapezoidal form: stable while its cutoff moves.
class StateVariableFilter {
public:
    StateVariableFilter(SynthFilter kind, double q) : kind_(kind), k_(1 / std::max(q, 0.05)) {}
    double process(double in, double cutoffHz) {
        // The tangent grows without bound as the cutoff nears half the sample rate, so the cutoff
        // stops at 0.45 of the rate, 19845 Hz.
        const double g = std::tan(std::numbers::pi * std::clamp(cutoffHz, 10.0, 0.45 * kRate) / kRate);
        const double a1 = 1 / (1 + g * (g + k_)), a2 = g * a1, a3 = g * a2;
        const double v3 = in - ic2_;
        const double v1 = a1 * ic1_ + a2 * v3;
        const double v2 = ic2_ + a2 * ic1_ + a3 * v3;
        // v1 and v2 both need the old states, so the two states move on only after both are
        // computed.
        ic1_ = 2 * v1 - ic1_;
        ic2_ = 2 * v2 - ic2_;
        switch (kind_) {
            case SynthFilter::lowpass: return v2;
            case SynthFilter::highpass: return in - k_ * v1 - v2;
            case SynthFilter::bandpass: return v1;
            default: return in;
        }
    }

private:
    SynthFilter kind_;
    double k_;
    double ic1_ = 0, ic2_ = 0;
};

// Rise and decay both run from t = 0 and multiply, so a slow attack peaks below 1: with both at
// 0.1 s the value is 0.5 * 0.607 = 0.30 at 0.05 s and 0.37 at 0.1 s.
double envelope(const SynthLayer& layer, double t) {
    if (t < 0) return 0;
    const double rise = layer.attack > 0 ? std::min(1.0, t / layer.attack) : 1.0;
    return rise * (layer.decay > 0 ? std::exp(-t / layer.decay) : 1.0);
}

void addLayer(const SynthLayer& layer, uint32_t seed, std::vector<double>& out) {
    Noise noise(seed);
    const int voices = std::max(1, layer.voices);
    std::vector<double> phase(static_cast<size_t>(voices)), modulatorPhase(static_cast<size_t>(voices));
    std::vector<double> ratio(static_cast<size_t>(voices));
    for (int v = 0; v < voices; ++v) {
        // A detune of 10 over three voices gives -5, 0 and +5 cents. A single voice is handled
        // apart, as voices - 1 would divide by zero.
        const double cents = voices == 1 ? 0 : layer.detune * (static_cast<double>(v) / (voices - 1) - 0.5);
        ratio[static_cast<size_t>(v)] = std::pow(2.0, cents / 1200);
        // Unison voices start at scattered phases, so they never add up in one spike.
        phase[static_cast<size_t>(v)] = voices == 1 ? 0 : (noise.next() + 1) * std::numbers::pi;
    }
    // An upward sweep starts above the pitch and so sets the highest frequency; a downward one
    // climbs to the pitch and never passes it.
    const double sweepTop = layer.sweep > 0 ? layer.sweep : 0;
    const double highest = layer.hz * std::pow(2.0, (layer.pitch + sweepTop) / 12) * ratio.back();
    const std::vector<double> amplitudes = partials(layer.source, highest, layer.top);
    StateVariableFilter filter(layer.filter, layer.q);
    // Scattered voices add up in power rather than amplitude, so four voices are each halved to
    // sound about as strong as one.
    const double voiceLevel = layer.level / std::sqrt(static_cast<double>(voices));
    const double from = layer.from > 0 ? layer.from : layer.cutoff;
    for (size_t k = 0; k < out.size(); ++k) {
        const double t = static_cast<double>(k) / kRate - layer.start;
        // Neither phases nor noise advance before the layer starts, so a later start delays the
        // sound without altering it.
        if (t < 0) continue;
        const double hz = layer.hz * std::pow(2.0, (layer.pitch + layer.sweep * std::exp(-t / layer.sweepTime)) / 12);
        const double index = layer.indexDecay > 0 ? layer.index * std::exp(-t / layer.indexDecay) : layer.index;
        double value = 0;
        for (size_t v = 0; v < phase.size(); ++v) {
            const double step = 2 * std::numbers::pi * hz * ratio[v] / kRate;
            switch (layer.source) {
                case SynthSource::noise: value += noise.next(); break;
                case SynthSource::fm:
                    value += std::sin(phase[v] + index * std::sin(modulatorPhase[v]));
                    modulatorPhase[v] = std::fmod(modulatorPhase[v] + step * layer.ratio, 2 * std::numbers::pi);
                    break;
                default: value += additive(phase[v], amplitudes); break;
            }
            // The phase is accumulated from steps, not computed from t, so a sweeping pitch bends
            // the wave without jumps.
            phase[v] = std::fmod(phase[v] + step, 2 * std::numbers::pi);
        }
        const double cutoff = layer.cutoff + (from - layer.cutoff) * std::exp(-t / layer.filterTime);
        double shaped = filter.process(value * voiceLevel, cutoff);
        // Dividing by tanh(drive) keeps an input of 1 at 1 while quieter values rise: with a drive
        // of 2, 0.5 becomes 0.79.
        if (layer.drive > 0) shaped = std::tanh(layer.drive * shaped) / std::tanh(layer.drive);
        out[k] += shaped * envelope(layer, t);
    }
}

// A small room: four damped combs in parallel, then two allpasses. Only the
// reverberated part is returned.
std::vector<double> roomTail(const std::vector<double>& in, double size) {
    constexpr std::array<int, 4> kCombs = {1116, 1188, 1277, 1356};
    constexpr std::array<int, 2> kAllpasses = {556, 441};
    const double scale = 0.5 + size;
    // The feedback runs from 0.7 to 0.95. It must stay below 1, or the combs would never die away.
    const double feedback = 0.7 + 0.25 * std::clamp(size, 0.0, 1.0);
    std::vector<double> wet(in.size(), 0.0);
    for (int delay : kCombs) {
        std::vector<double> line(static_cast<size_t>(delay * scale), 0.0);
        double damped = 0;
        size_t at = 0;
        for (size_t k = 0; k < in.size(); ++k) {
            // The slot is read before it is overwritten, so it still holds what was stored one
            // full line length earlier.
            const double delayed = line[at];
            damped = delayed * 0.6 + damped * 0.4;
            line[at] = in[k] + damped * feedback;
            at = (at + 1) % line.size();
            wet[k] += delayed / kCombs.size();
        }
    }
    for (int delay : kAllpasses) {
        std::vector<double> line(static_cast<size_t>(delay * scale), 0.0);
        size_t at = 0;
        for (double& value : wet) {
            const double delayed = line[at];
            line[at] = value + delayed * 0.5;
            value = delayed - value * 0.5;
            at = (at + 1) % line.size();
        }
    }
    return wet;
}

// The last `length` samples before the loop's end fade into the samples
// before its start, so that the loop's end runs on into its start as the
// unlooped sound would have.
void crossfadeLoop(std::vector<double>& out, size_t loopStart, size_t length) {
    // Needs loopStart >= length, as it reads that many samples before the loop. With a length of 3
    // the weights are 0.25, 0.5 and 0.75.
    const size_t end = out.size();
    for (size_t k = 0; k < length; ++k) {
        const double w = static_cast<double>(k + 1) / static_cast<double>(length + 1);
        double& tail = out[end - length + k];
        tail = tail * (1 - w) + out[loopStart - length + k] * w;
    }
}
}  // namespace

SynthSound synthesise(const SynthPatch& patch) {
    const size_t length = static_cast<size_t>(std::lround(patch.length * kRate));
    std::vector<double> out(length, 0.0);
    // The seed follows the layer's position, so two noise layers differ from each other, and
    // reordering the layers changes their noise.
    for (size_t i = 0; i < patch.layers.size(); ++i) addLayer(patch.layers[i], 0x5EED0000u + static_cast<uint32_t>(i), out);
    if (patch.room > 0) {
        const std::vector<double> wet = roomTail(out, patch.roomSize);
        for (size_t k = 0; k < length; ++k) out[k] += patch.room * wet[k];
    }
    SynthSound sound;
    size_t loopLength = static_cast<size_t>(std::lround(patch.loop * kRate));
    if (loopLength > 0 && !patch.layers.empty()) {
        // Whole periods of the first layer's pitch, so that a steady tone
        // meets itself in phase across the crossfade.
        const SynthLayer& first = patch.layers.front();
        const double period = kRate / (first.hz * std::pow(2.0, first.pitch / 12));
        // At 441 Hz a period is 100 samples, so a loop of 0.25 s, 11025 samples, is rounded to 110
        // periods, 11000 samples.
        loopLength = static_cast<size_t>(std::lround(std::max(1.0, std::round(static_cast<double>(loopLength) / period)) * period));
        // Half the length at most, so that enough samples precede the loop for the crossfade to
        // read.
        loopLength = std::min(loopLength, length / 2);
        const size_t loopStart = length - loopLength;
        crossfadeLoop(out, loopStart, std::min(loopLength / 2, static_cast<size_t>(kRate / 10)));
        sound.loopStart = static_cast<uint32_t>(loopStart);
        sound.loopLength = static_cast<uint32_t>(loopLength);
    } else {
        // A fade of 4 samples scales by 0.75, 0.5, 0.25 and 0, so the last sample is exactly zero.
        const size_t fade = std::min(length, static_cast<size_t>(std::lround(patch.fade * kRate)));
        for (size_t k = 0; k < fade; ++k) out[length - fade + k] *= static_cast<double>(fade - k - 1) / static_cast<double>(fade);
    }
    double peak = 0;
    for (double v : out) peak = std::max(peak, std::abs(v));
    // An all-zero sound keeps a gain of 0 instead of dividing by its peak.
    const double gain = peak > 0 ? patch.peak * 32767 / peak : 0;
    sound.samples.reserve(length);
    for (double v : out) sound.samples.push_back(static_cast<int16_t>(std::lround(std::clamp(v * gain, -32767.0, 32767.0))));
    return sound;
}
