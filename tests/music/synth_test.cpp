#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "synth.h"

namespace {

SynthLayer layer(SynthSource source, int voices = 1, double detune = 0) {
    SynthLayer l;
    l.source = source;
    l.voices = voices;
    l.detune = detune;
    return l;
}

int largestStep(const std::vector<int16_t>& s, size_t from, size_t to) {
    int largest = 0;
    for (size_t k = from + 1; k < to; ++k) largest = std::max(largest, std::abs(s[k] - s[k - 1]));
    return largest;
}

struct SynthLoopCase {
    const char* name;
    std::vector<SynthLayer> layers;
};

class SynthLoop : public testing::TestWithParam<SynthLoopCase> {};

// Played over and over, the loop's last sample runs on into its first with
// no larger step than the sound takes anywhere inside the loop.
TEST_P(SynthLoop, JoinsWithoutAClick) {
    SynthPatch patch;
    patch.layers = GetParam().layers;
    patch.length = 1.0;
    patch.loop = 0.5;
    const SynthSound sound = synthesise(patch);
    ASSERT_GT(sound.loopLength, 0u);
    ASSERT_EQ(sound.loopStart + sound.loopLength, sound.samples.size());
    EXPECT_NEAR(sound.loopLength, 22050.0, 200.0);
    const int join = std::abs(sound.samples[sound.loopStart] - sound.samples.back());
    EXPECT_LE(join, largestStep(sound.samples, sound.loopStart, sound.samples.size()));
    EXPECT_GT(join + largestStep(sound.samples, sound.loopStart, sound.samples.size()), 0);
}

// Smooth sounds, whose steps from sample to sample are small, so that a
// click stands out.
SynthLayer lowpassed(SynthLayer l, double hz) {
    l.filter = SynthFilter::lowpass;
    l.cutoff = hz;
    return l;
}
SynthLayer raised(SynthLayer l, double semitones) {
    l.pitch = semitones;
    return l;
}
const SynthLoopCase kLoops[] = {
    {"DetunedUnison", {layer(SynthSource::sine, 7, 30)}},
    {"DetunedTriangles", {layer(SynthSource::triangle, 3, 12)}},
    {"LowpassedNoise", {lowpassed(layer(SynthSource::noise), 300)}},
    {"FifthAbove", {layer(SynthSource::sine), raised(layer(SynthSource::sine), 7)}},
};
INSTANTIATE_TEST_SUITE_P(Sounds, SynthLoop, testing::ValuesIn(kLoops),
                         [](const testing::TestParamInfo<SynthLoopCase>& info) { return std::string(info.param.name); });

TEST(Synth, OneShotEndsInSilence) {
    SynthPatch patch;
    patch.layers = {layer(SynthSource::saw)};  // full level to the very end
    patch.length = 0.5;
    patch.fade = 0.05;
    const SynthSound sound = synthesise(patch);
    EXPECT_EQ(sound.loopLength, 0u);
    ASSERT_EQ(sound.samples.size(), 22050u);
    EXPECT_EQ(sound.samples.back(), 0);
    // Half way through the fade the level is about half.
    const size_t half = sound.samples.size() - 1103;
    int loudBefore = 0, loudInFade = 0;
    for (size_t k = 0; k < 500; ++k) {
        loudBefore = std::max(loudBefore, std::abs(static_cast<int>(sound.samples[half - 2205 + k])));
        loudInFade = std::max(loudInFade, std::abs(static_cast<int>(sound.samples[half + k])));
    }
    EXPECT_LT(loudInFade, loudBefore * 0.6);
    EXPECT_GT(loudInFade, loudBefore * 0.2);
}

TEST(Synth, PeaksAtTheLevelAsked) {
    SynthPatch patch;
    patch.layers = {layer(SynthSource::noise)};
    patch.layers[0].filter = SynthFilter::lowpass;
    patch.peak = 0.5;
    const SynthSound sound = synthesise(patch);
    int peak = 0;
    for (int16_t s : sound.samples) peak = std::max(peak, std::abs(static_cast<int>(s)));
    EXPECT_EQ(peak, static_cast<int>(std::lround(0.5 * 32767)));
}

// A saw with partials only up to its top: what a sample shows at a
// frequency is the correlation with a sine there.
double levelAt(const std::vector<int16_t>& s, double hz) {
    double re = 0, im = 0;
    for (size_t k = 0; k < s.size(); ++k) {
        const double w = 0.5 * (1 - std::cos(2 * M_PI * k / s.size()));
        re += s[k] * w * std::cos(2 * M_PI * hz * k / kSynthRate);
        im += s[k] * w * std::sin(2 * M_PI * hz * k / kSynthRate);
    }
    return std::hypot(re, im);
}

TEST(Synth, SawHasNoPartialAboveItsTop) {
    SynthPatch patch;
    patch.layers = {layer(SynthSource::saw)};
    patch.layers[0].hz = 1000;
    patch.layers[0].top = 5500;
    patch.length = 0.2;
    const std::vector<int16_t> s = synthesise(patch).samples;
    const double fifth = levelAt(s, 5000);
    EXPECT_GT(fifth, levelAt(s, 1000) * 0.1);
    EXPECT_LT(levelAt(s, 6000), fifth * 0.01);
    EXPECT_LT(levelAt(s, 7000), fifth * 0.01);
}

}  // namespace
