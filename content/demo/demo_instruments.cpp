/*
 * Synthesises the instruments as 16-bit mono samples from formulas of time. Each sound is a voice
 * function that render() samples at a fixed rate; oneShot() keeps the result as it is, while
 * looped() adds a loop of whole pitch periods. The noise source and two filter memories are shared
 * by the sounds of one run, so moving, adding or lengthening a noisy sound changes the samples of
 * later ones. The order of the list must match the DemoInstrument enum.
 */
#include "demo_instruments.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace {
constexpr double kRate = 44100.0;
constexpr double kPi = 3.14159265358979323846;
constexpr double kPitch = kRate / kPitchPeriod;

// A fixed-seed noise source: the same sounds on every build.
class Noise {
public:
    double next() {
        // A linear congruential step; the unsigned product wraps modulo 2^32 by design.
        state_ = state_ * 1664525u + 1013904223u;
        // The upper 24 bits divided by 2^23, less 1, give -1 up to just under 1: a shifted value
        // of 4194304 becomes -0.5.
        return static_cast<double>(state_ >> 8) / 8388608.0 - 1.0;
    }

private:
    uint32_t state_ = 12345;
};

// Calls the voice once per sample in rising order, which the voices with noise or filter memory
// depend on. The level is applied before the clamp, so louder peaks are cut off rather than
// wrapping round in 16 bits.
std::vector<int16_t> render(double seconds, const std::function<double(double, int)>& voice, double level = 0.8) {
    const int count = static_cast<int>(seconds * kRate);
    std::vector<int16_t> out(static_cast<size_t>(count));
    for (int k = 0; k < count; ++k) {
        const double value = std::clamp(voice(k / kRate, k) * level, -1.0, 1.0);
        out[static_cast<size_t>(k)] = static_cast<int16_t>(std::lround(value * 32767.0));
    }
    return out;
}

// A short fade-in against clicks at the start of a sound.
double attack(double t, double length = 0.003) { return t < length ? t / length : 1.0; }

// Sum of harmonics of the pitch with the given amplitudes: exactly periodic.
double harmonics(double t, const std::vector<double>& amplitudes) {
    double sum = 0;
    // Entry 0 is the fundamental, hence h + 1; a zero amplitude leaves that harmonic out.
    for (size_t h = 0; h < amplitudes.size(); ++h) sum += amplitudes[h] * std::sin(2 * kPi * kPitch * (h + 1) * t);
    return sum;
}

std::vector<double> sawAmplitudes(int count, double brightness) {
    std::vector<double> a;
    // A sawtooth's 1/h series, damped further by brightness: 0.75 gives 1, 0.375, 0.1875 and so
    // on.
    for (int h = 1; h <= count; ++h) a.push_back(std::pow(brightness, h - 1) / h);
    return a;
}

// A looped pitched sound: attack part, then a periodic loop of loopPeriods periods.
DemoSound looped(const char* name, const std::vector<double>& amplitudes, double attackSeconds, int loopPeriods,
                 double level) {
    // Rounds the attack up to whole periods, so the loop starts after the fade-in, at the start of
    // a period. For the bass, 0.02 s is 882 samples or 5.25 periods, so the loop starts at 6 * 168
    // = 1008 and runs for 24 * 168 = 4032.
    const uint32_t loopStart = static_cast<uint32_t>(std::ceil(attackSeconds * kRate / kPitchPeriod)) * kPitchPeriod;
    const uint32_t length = loopStart + loopPeriods * kPitchPeriod;
    DemoSound sound{name, render(length / kRate, [&](double t, int) { return attack(t, attackSeconds) * harmonics(t, amplitudes); }, level)};
    sound.loopStart = loopStart;
    sound.loopLength = loopPeriods * kPitchPeriod;
    return sound;
}

DemoSound oneShot(const char* name, double seconds, const std::function<double(double, int)>& voice,
                  double level = 0.8) {
    // The loop fields keep their zero defaults, which mark a one-shot.
    return DemoSound{name, render(seconds, voice, level)};
}
}  // namespace

std::vector<DemoSound> synthesiseDemoInstruments() {
    Noise noise;
    // Filter memories captured by reference: low for the smoothed noise of clap and sweep, high
    // for the previous noise value in the hats and crash.
    double low = 0, high = 0;
    std::vector<DemoSound> sounds;
    sounds.push_back(oneShot("kick", 0.45, [](double t, int) {
        // The phase is the integral of the frequency 45 + 105 * exp(-30t), so the pitch drops from
        // 150 Hz towards 45 Hz without a jump. The tom does the same from 170 Hz to 90 Hz.
        const double phase = 2 * kPi * (45 * t + 105 * (1 - std::exp(-t * 30)) / 30);
        return attack(t, 0.001) * std::sin(phase) * std::exp(-t * 7);
    }, 0.95));
    sounds.push_back(oneShot("snare", 0.3, [&](double t, int) {
        return attack(t, 0.001) * (0.6 * noise.next() * std::exp(-t * 14) + 0.5 * std::sin(2 * kPi * 185 * t) * std::exp(-t * 25));
    }));
    sounds.push_back(oneShot("closed hat", 0.07, [&](double t, int) {
        const double n = noise.next();
        // The difference from the previous noise value acts as a simple high-pass filter.
        const double hp = n - high;
        high = n;
        return hp * std::exp(-t * 60);
    }, 0.5));
    sounds.push_back(oneShot("open hat", 0.35, [&](double t, int) {
        const double n = noise.next();
        const double hp = n - high;
        high = n;
        return hp * std::exp(-t * 9);
    }, 0.45));
    sounds.push_back(oneShot("clap", 0.25, [&](double t, int) {
        // Three bursts 10 ms apart, each at full level for 4 ms and then at 0.3; from 30 ms on a
        // single decay starting at 1.
        const double bursts = t < 0.03 ? (std::fmod(t, 0.01) < 0.004 ? 1.0 : 0.3) : std::exp(-(t - 0.03) * 18);
        // A one-pole low-pass: low moves half of the way to each new noise value.
        low += (noise.next() - low) * 0.5;
        return low * bursts;
    }, 0.9));
    sounds.push_back(looped("bass", sawAmplitudes(12, 0.75), 0.02, 24, 0.7));
    sounds.push_back(oneShot("pluck", 0.9, [](double t, int) {
        double v = 0;
        // Higher harmonics die away faster, at a rate of 5.5 for the first and 28 for the tenth,
        // so the tone dulls as it fades.
        for (int h = 1; h <= 10; ++h) v += std::sin(2 * kPi * kPitch * h * t) * std::exp(-t * (3 + 2.5 * h)) / h;
        return attack(t, 0.002) * v;
    }));
    // Only odd harmonics at about 1/h, close to a square wave.
    sounds.push_back(looped("lead", {1, 0, 0.33, 0, 0.2, 0, 0.14, 0, 0.11}, 0.01, 40, 0.6));
    sounds.push_back(looped("pad", sawAmplitudes(8, 0.55), 0.25, 64, 0.5));
    sounds.push_back(oneShot("bell", 1.6, [](double t, int) {
        // Phase modulation at 3.5 times the pitch puts partials between the harmonics; its depth
        // fades faster than the sound, which ends near a plain sine.
        const double modulator = 2.0 * std::sin(2 * kPi * kPitch * 3.5 * t) * std::exp(-t * 3);
        return attack(t, 0.002) * std::sin(2 * kPi * kPitch * t + modulator) * std::exp(-t * 2.2);
    }, 0.6));
    sounds.push_back(looped("strings", sawAmplitudes(16, 0.85), 0.3, 64, 0.45));
    sounds.push_back(looped("sub bass", {1}, 0.01, 16, 0.8));
    sounds.push_back(looped("organ", {1, 0.6, 0, 0.4, 0, 0, 0, 0.2}, 0.01, 32, 0.45));
    sounds.push_back(oneShot("arp synth", 0.3, [](double t, int) {
        return attack(t, 0.002) * harmonics(t, sawAmplitudes(10, 0.8)) * std::exp(-t * 9);
    }, 0.6));
    sounds.push_back(looped("choir", {0.6, 1, 0.8, 0.2, 0.1, 0.3, 0.25, 0.05}, 0.2, 64, 0.35));
    sounds.push_back(oneShot("tom", 0.4, [](double t, int) {
        const double phase = 2 * kPi * (90 * t + 80 * (1 - std::exp(-t * 12)) / 12);
        return attack(t, 0.001) * std::sin(phase) * std::exp(-t * 8);
    }));
    sounds.push_back(oneShot("rim", 0.05, [](double t, int) {
        return std::sin(2 * kPi * 1700 * t) * std::exp(-t * 90) + 0.5 * std::sin(2 * kPi * 420 * t) * std::exp(-t * 60);
    }, 0.7));
    sounds.push_back(oneShot("crash", 1.4, [&](double t, int) {
        const double n = noise.next();
        const double hp = n - high;
        // Keeping only 0.7 of the value weakens the high-pass, so the crash retains more low noise
        // than the hats.
        high = n * 0.7;
        return attack(t, 0.002) * hp * std::exp(-t * 2.6);
    }, 0.45));
    sounds.push_back(oneShot("shaker", 0.12, [&](double t, int) {
        // Half a sine over the 0.12 s brings the level to zero at both ends.
        return noise.next() * std::sin(kPi * t / 0.12) * std::exp(-t * 10);
    }, 0.3));
    sounds.push_back(looped("brass", sawAmplitudes(14, 0.9), 0.06, 40, 0.5));
    sounds.push_back(oneShot("sweep", 1.2, [&](double t, int) {
        // The filter opens as the sound runs, its step growing from 0.02 to 0.52, so the noise
        // gets brighter.
        low += (noise.next() - low) * (0.02 + 0.5 * t / 1.2);
        return low * std::sin(kPi * t / 1.2) * 2.5;
    }, 0.5));
    return sounds;
}
