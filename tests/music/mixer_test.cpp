#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <vector>

#include "music/channel_state.h"
#include "music/mixer.h"
#include "music/sequencer.h"
#include "music/voice.h"
#include "music_fixture.h"

namespace {

XmSample constantSample(int16_t value, uint32_t length, XmLoop loop = XmLoop::none) {
    XmSample sample;
    sample.data.assign(length, value);
    sample.loop = loop;
    sample.loopLength = loop == XmLoop::none ? 0 : length;
    sample.finetune = -28;  // C-4 plays at 44,092 Hz
    sample.relativeNote = 29;
    return sample;
}

// One channel, a note on row 0 (instrument 1) and, if given, on row 1 (instrument 2).
XmModule noteModule(XmSample first, XmSample second = constantSample(0, 10)) {
    XmModule module = smallModule(1, 8);
    module.instruments = {instrumentWith(std::move(first)), instrumentWith(std::move(second))};
    module.patterns[0].at(0, 0, 1) = {49, 1, 0, 0, 0};
    return module;
}

// A full-volume centred voice adds sample x 63 / 255 to the first value.
int16_t steadyOutput(float sample, int gain = 63) { return OutputSample(sample * static_cast<float>(gain) / 255.0f); }

TEST(Player, OnePumpQueuesEightBlocksAndTheClockReads185) {
    SongPtr song = loadSong(smallModule());
    startQuietly(song.get());
    EXPECT_EQ(SamplesMixed(), 0u);
    PumpAudio();
    EXPECT_EQ(SamplesMixed(), 8192u);
    EXPECT_EQ(GetMusicTimeMs(), 185u);
    PumpAudio();
    EXPECT_EQ(SamplesMixed(), 8192u);  // nothing finished: nothing to fill
    ConsumeAudio(1000, nullptr);
    PumpAudio();
    EXPECT_EQ(SamplesMixed(), 8192u);  // the first buffer is not played through yet
    ConsumeAudio(24, nullptr);
    EXPECT_EQ(GetMusicTimeMs(), 208u);
    EXPECT_EQ(SamplesMixed(), 9216u);
}

TEST(Player, StartRefusesWithoutSongOrCallbacks) {
    SongPtr song = loadSong(smallModule());
    EXPECT_FALSE(StartSong(nullptr));
    RegisterFileCallbacks(ModuleOpen, nullptr, ModuleRead, ModuleSeek, ModuleTell);
    EXPECT_FALSE(StartSong(song.get()));
    RegisterFileCallbacks(ModuleOpen, ModuleClose, ModuleRead, ModuleSeek, ModuleTell);
    EXPECT_TRUE(StartSong(song.get()));
    EXPECT_FALSE(StopSong(song.get()));
}

// A rising sample makes every output position tell which block it came from.
TEST(Player, QueuedSamplesReachTheDeviceInOrder) {
    constexpr int kSlope = 3;
    XmSample ramp = constantSample(0, 12000);
    for (size_t k = 0; k < ramp.data.size(); ++k) ramp.data[k] = static_cast<int16_t>(kSlope * k);
    SongPtr song = loadSong(noteModule(ramp));
    startQuietly(song.get());
    PumpAudio();
    std::vector<int16_t> played(1024 * 9);
    ConsumeAudio(1024, played.data());
    PumpAudio();
    ConsumeAudio(1024 * 8, played.data() + 1024);
    // 44,092 Hz at 44,100: output sample k plays sample position k x 44092 / 44100.
    for (size_t k = 128; k < played.size(); ++k) {
        const double position = static_cast<double>(k) * 44092 / 44100;
        ASSERT_NEAR(played[k], steadyOutput(static_cast<float>(kSlope * position)), 3) << k;
    }
}

std::vector<int> ticksPerBlock;
void countingTick(Song* song) {
    ticksPerBlock.back() += 1;
    ProcessTick(song);
}

TEST(Mixer, TicksFallInsideBlocksAt140Bpm) {
    XmModule module = smallModule();
    module.bpm = 140;
    SongPtr song = loadSong(module);
    startQuietly(song.get());
    EXPECT_EQ(song->samplesPerTick, 787u);
    song->tickHandler = countingTick;
    ticksPerBlock.clear();
    std::vector<int16_t> out(kBlockSamples);
    for (int block = 0; block < 4; ++block) {
        ticksPerBlock.push_back(0);
        MixBlock(*song, out.data());
        if (block == 0) {
            EXPECT_EQ(song->samplesLeftInTick, 550u);
        }
    }
    // Ticks at samples 0, 787, 1574, 2361, 3148 and 3935.
    EXPECT_EQ(ticksPerBlock, (std::vector<int>{2, 1, 1, 2}));
}

TEST(Mixer, TempoChangeTakesEffectAtOnce) {
    XmModule module = smallModule();
    module.bpm = 125;
    module.speed = 1;
    module.patterns[0].at(1, 0, 4) = {0, 0, 0, 0x0F, 0xFA};  // 250 BPM: 441 samples a tick
    SongPtr song = loadSong(module);
    startQuietly(song.get());
    std::vector<int16_t> out(kBlockSamples);
    MixBlock(*song, out.data());  // ticks at 0 and 882 (the F row)
    EXPECT_EQ(song->samplesPerTick, 441u);
    EXPECT_EQ(song->samplesLeftInTick, 441u - (1024 - 882));
}

struct ClampCase {
    float mixed;
    int16_t output;
};
class OutputStage : public testing::TestWithParam<ClampCase> {};

TEST_P(OutputStage, RoundsTriplesAndClamps) { EXPECT_EQ(OutputSample(GetParam().mixed), GetParam().output); }

INSTANTIATE_TEST_SUITE_P(Mixer, OutputStage,
                         testing::Values(ClampCase{20000.0f, 32700}, ClampCase{-5000.0f, -15000},
                                         ClampCase{10900.0f, 32700}, ClampCase{10899.6f, 32700},
                                         ClampCase{10899.4f, 32697}, ClampCase{-10900.0f, -32700},
                                         ClampCase{1e9f, 32700}, ClampCase{-1e9f, -32700}, ClampCase{1.6f, 6},
                                         ClampCase{-1.6f, -6}, ClampCase{0.0f, 0}));

// The output stage as written out: to the nearest integer (nearbyint in the
// default mode: halves to even), held within 16 bits (fmin and fmax, so NaN
// becomes 32,767), tripled, held within +-32,700.
int16_t referenceOutput(float mixed) {
    const float nearest = std::fmax(-32768.0f, std::fmin(32767.0f, std::nearbyint(mixed)));
    const long tripled = static_cast<long>(nearest) * 3;
    return static_cast<int16_t>(std::clamp(tripled, -32700L, 32700L));
}

// Each value and its float neighbours on either side.
void addWithNeighbours(std::vector<float>& values, float value) {
    values.push_back(std::nextafter(value, -INFINITY));
    values.push_back(value);
    values.push_back(std::nextafter(value, INFINITY));
}

// Whole blocks through the block conversion the mixer runs (in vector lanes
// where the compiler makes them) and one by one through OutputSample.
TEST(Mixer, OutputStageMatchesNearestClampTripleClamp) {
    std::vector<float> values;
    for (float edge : {0.0f, -0.0f, 0.5f, 1.5f, 2.5f, -0.5f, -1.5f, -2.5f, 10899.5f, 10900.5f, -10899.5f, -10900.5f,
                       32766.5f, 32767.5f, -32767.5f, -32768.5f, 8388607.5f, 8388608.0f, 16777216.0f, 2147483648.0f,
                       1e30f, -1e30f, std::numeric_limits<float>::max(), -std::numeric_limits<float>::max(),
                       std::numeric_limits<float>::denorm_min(), -std::numeric_limits<float>::denorm_min()})
        addWithNeighbours(values, edge);
    for (float special : {INFINITY, -INFINITY, NAN, -NAN}) values.push_back(special);
    // Every half and every integer over the 16-bit range and past it.
    for (int i = -33000; i <= 33000; ++i) {
        addWithNeighbours(values, static_cast<float>(i) + 0.5f);
        values.push_back(static_cast<float>(i));
    }
    values.resize((values.size() + kBlockSamples - 1) / kBlockSamples * kBlockSamples, 0.0f);
    // Stereo frames take value B from the values backwards, on the left.
    const std::vector<float> backwards(values.rbegin(), values.rend());
    std::vector<int16_t> output(values.size()), stereo(2 * values.size());
    for (size_t at = 0; at < values.size(); at += kBlockSamples) {
        OutputBlock(values.data() + at, nullptr, output.data() + at);
        OutputBlock(values.data() + at, backwards.data() + at, stereo.data() + 2 * at);
    }
    for (size_t k = 0; k < values.size(); ++k) {
        ASSERT_EQ(output[k], referenceOutput(values[k])) << "block conversion of " << std::hexfloat << values[k];
        ASSERT_EQ(OutputSample(values[k]), referenceOutput(values[k])) << "conversion of " << std::hexfloat << values[k];
        ASSERT_EQ(stereo[2 * k], referenceOutput(backwards[k])) << "left of " << std::hexfloat << backwards[k];
        ASSERT_EQ(stereo[2 * k + 1], output[k]) << "right of " << std::hexfloat << values[k];
    }
}

TEST(Mixer, NewNoteFadesInOver128Samples) {
    SongPtr song = loadSong(noteModule(constantSample(16000, 20000, XmLoop::forward)));
    startQuietly(song.get());
    std::vector<int16_t> out(kBlockSamples);
    MixBlock(*song, out.data());
    EXPECT_EQ(out[0], 0);
    for (int k = 1; k < 128; ++k) {
        const float expected = 16000.0f * 63.0f / 255.0f * static_cast<float>(k) / 128.0f;
        ASSERT_NEAR(out[k], OutputSample(expected), 6) << k;
        ASSERT_GT(out[k], out[k - 1]);
    }
    for (int k = 128; k < kBlockSamples; ++k) ASSERT_EQ(out[k], steadyOutput(16000)) << k;
}

TEST(Mixer, RetriggerCrossFadesWithThePartnerVoice) {
    XmModule module = noteModule(constantSample(16000, 20000, XmLoop::forward),
                                 constantSample(-8000, 20000, XmLoop::forward));
    module.speed = 1;
    module.bpm = 125;  // 882 samples a row
    module.patterns[0].at(1, 0, 1) = {49, 2, 0, 0, 0};
    SongPtr song = loadSong(module);
    startQuietly(song.get());
    std::vector<int16_t> out(2 * kBlockSamples);
    MixBlock(*song, out.data());
    MixBlock(*song, out.data() + kBlockSamples);
    EXPECT_EQ(out[881], steadyOutput(16000));
    for (int k = 0; k <= 128; k += 16) {
        const float w = static_cast<float>(k) / 128.0f;
        const float expected = (16000.0f * (1 - w) - 8000.0f * w) * 63.0f / 255.0f;
        EXPECT_NEAR(out[882 + k], OutputSample(expected), 12) << k;
    }
    EXPECT_EQ(out[882 + 200], steadyOutput(-8000));
    EXPECT_EQ(channelStates[0].voice, &voices[32]);
    EXPECT_NE(voices[0].sample, nullptr);  // the old note plays on, unheard
    EXPECT_EQ(voices[0].gainA, 0);
}

TEST(Mixer, OneShotSampleStopsAndFreesItsVoice) {
    SongPtr song = loadSong(noteModule(constantSample(16000, 600)));
    startQuietly(song.get());
    std::vector<int16_t> out(kBlockSamples);
    MixBlock(*song, out.data());
    EXPECT_EQ(voices[0].sample, nullptr);
    EXPECT_EQ(voices[0].position, 0);
    // 44,092 Hz: the 600 samples last 601 output samples.
    EXPECT_NE(out[590], 0);
    for (int k = 602; k < kBlockSamples; ++k) ASSERT_EQ(out[k], 0) << k;
}

// A voice set up by hand: unit step, steady gain, no ramp.
class LoopedVoice : public testing::Test {
protected:
    void SetUp() override {
        song = loadSong(smallModule());
        startQuietly(song.get());
        song->tickHandler = [](Song*) {};
        song->samplesPerTick = 100000;
        for (int k = 0; k < 308; ++k) data[k] = static_cast<int16_t>(k < 300 ? k * 10 : 0);
        sample.data = data;
        sample.length = 300;
        sample.loopStart = 100;
        sample.loopLength = 200;
        Voice& voice = voices[0];
        voice.sample = &sample;
        voice.stepInteger = 1;
        voice.gainA = voice.rampTargetA = 127;
        voice.rampCurrentA = 127 * 256;
        voice.direction = kForward;
    }
    SongPtr song;
    int16_t data[308];
    Sample sample{};
};

TEST_F(LoopedVoice, ForwardLoopWrapsWithoutAGap) {
    sample.loopMode = kForwardLoop;
    data[300] = data[100];  // the loader's loop-end guard
    std::vector<int16_t> out(kBlockSamples);
    MixBlock(*song, out.data());
    for (int k = 0; k < kBlockSamples; ++k) {
        const int position = k < 300 ? k : 100 + (k - 300) % 200;
        ASSERT_EQ(out[k], steadyOutput(data[position], 127)) << k;
    }
    EXPECT_EQ(voices[0].position, 100 + (kBlockSamples - 300) % 200);
}

TEST_F(LoopedVoice, PingPongLoopTurnsInsideTheLoop) {
    sample.loopMode = kPingPongLoop;
    data[300] = data[299];
    voices[0].stepInteger = 3;
    voices[0].stepFraction = 0x40000000;
    voices[0].position = 100;
    std::vector<int16_t> out(kBlockSamples);
    for (int block = 0; block < 3; ++block) {
        MixBlock(*song, out.data());
        for (int k = 0; k < kBlockSamples; ++k) {
            ASSERT_GE(out[k], steadyOutput(990, 127)) << k;  // never before the loop start
            ASSERT_LE(out[k], steadyOutput(2990, 127)) << k;
        }
        EXPECT_GE(voices[0].position, 100);
        EXPECT_LT(voices[0].position, 300);
    }
}

struct InterpolationCase {
    const char* name;
    uint32_t positionFraction, stepFraction;
    int16_t neighbours[3];  // the sample at the voice's position and the two after it
    float first, second;    // the first two frames' sample values
};

class Interpolation : public LoopedVoice, public testing::WithParamInterface<InterpolationCase> {};

// At gain 255 a frame's value is the interpolated sample itself.
TEST_P(Interpolation, WeighsTheNeighboursByTheFraction) {
    const InterpolationCase& c = GetParam();
    sample.loopMode = kNoLoop;
    std::copy(std::begin(c.neighbours), std::end(c.neighbours), data + 10);
    Voice& voice = voices[0];
    voice.position = 10;
    voice.positionFraction = c.positionFraction;
    voice.stepInteger = 0;
    voice.stepFraction = c.stepFraction;
    voice.gainA = voice.rampTargetA = 255;
    voice.rampCurrentA = 255 * 256;
    std::vector<int16_t> out(kBlockSamples);
    MixBlock(*song, out.data());
    EXPECT_EQ(out[0], OutputSample(c.first));
    EXPECT_EQ(out[1], OutputSample(c.second));
}

INSTANTIATE_TEST_SUITE_P(
    Mixer, Interpolation,
    testing::Values(InterpolationCase{"OnTheSample", 0, 0x40000000, {1000, 2000, 0}, 1000, 1250},
                    InterpolationCase{"Halfway", 0x80000000, 0x40000000, {1000, 2000, 0}, 1500, 1750},
                    InterpolationCase{"QuarterOnAFall", 0x40000000, 0x40000000, {1000, -3000, 0}, 0, -1000},
                    InterpolationCase{"StepIntoTheNextPair", 0x80000000, 0xC0000000, {0, 2000, 4000}, 1000, 2500},
                    InterpolationCase{"JustBelowTheNextSample", 0xFFFFFFFF, 0, {-2000, 2000, 0}, 2000, 2000},
                    InterpolationCase{"EqualNeighbours", 0x12345678, 0x9ABCDEF0, {-700, -700, -700}, -700, -700}),
    [](const testing::TestParamInfo<InterpolationCase>& info) { return info.param.name; });

struct HugeStepCase {
    const char* name;
    uint8_t loopMode;
    VoiceDirection direction;
};

class HugeStep : public testing::TestWithParam<HugeStepCase> {};

// A sample of more than 2^24 frames crossed in a few steps (as a note far
// below the sample's range plays): the mixer stops at the sample's end, or
// turns at the loop start, and reads nothing outside the sample. The sample
// lies inside a larger buffer whose other elements hold a value no frame may
// hear.
TEST_P(HugeStep, ReadsNothingOutsideTheSample) {
    constexpr uint32_t kLength = (1u << 24) + 16;
    constexpr uint32_t kMargin = 1u << 14;  // more than the 16 frames below can overshoot
    constexpr int16_t kInside = 1000, kOutside = -20000;
    std::vector<int16_t> buffer(kMargin + kLength + kMargin, kOutside);
    std::fill_n(buffer.begin() + kMargin, kLength + 1, kInside);  // the sample and its loop-end guard
    Sample sample{};
    sample.data = buffer.data() + kMargin;
    sample.length = kLength;
    sample.loopStart = 0;
    sample.loopLength = kLength;
    sample.loopMode = GetParam().loopMode;

    SongPtr song = loadSong(smallModule());
    startQuietly(song.get());
    song->tickHandler = [](Song*) {};
    song->samplesPerTick = 16;  // the block is mixed 16 frames at a time
    Voice& voice = voices[0];
    voice.sample = &sample;
    voice.direction = GetParam().direction;
    voice.position = voice.direction == kForward ? 0 : static_cast<int32_t>(kLength - 1);
    // Fifteen steps carry the voice a little past the whole sample.
    voice.stepInteger = static_cast<int32_t>((kLength + 4096) / 15 + 1);
    voice.gainA = voice.rampTargetA = 127;
    voice.rampCurrentA = 127 * 256;

    std::vector<int16_t> out(kBlockSamples);
    MixBlock(*song, out.data());
    const int16_t inside = steadyOutput(kInside, 127);
    for (int k = 0; k < kBlockSamples; ++k) ASSERT_TRUE(out[k] == inside || out[k] == 0) << k << ": " << out[k];
    EXPECT_EQ(out[0], inside);
}

INSTANTIATE_TEST_SUITE_P(Mixer, HugeStep,
                         testing::Values(HugeStepCase{"ForwardToTheEnd", kNoLoop, kForward},
                                         HugeStepCase{"BackwardToThePingPongStart", kPingPongLoop, kBackward}),
                         [](const testing::TestParamInfo<HugeStepCase>& info) { return info.param.name; });

TEST(Mixer, EmptySampleStopsTheVoiceAtOnce) {
    XmModule module = smallModule(1, 8);
    module.patterns[0].at(0, 0, 1) = {49, 9, 0, 0, 0};  // no such instrument
    SongPtr song = loadSong(module);
    startQuietly(song.get());
    std::vector<int16_t> out(kBlockSamples);
    MixBlock(*song, out.data());
    EXPECT_EQ(channelStates[0].voice->sample, nullptr);
    for (int16_t s : out) ASSERT_EQ(s, 0);
}

}  // namespace
