/*
 * Checks how a channel's state becomes the voice that is mixed, along with the pitch, envelope and
 * auto-vibrato sums. The voice tests set values and request flags on one channel, call VoiceUpdate
 * and inspect the voice the channel then points to; the flags select which parts of the voice are
 * renewed. Channels and voices are global arrays, so the fixture resets them before each of its
 * tests. The envelope and vibrato tests step a local channel instead and collect its value after
 * each step.
 */
#include <gtest/gtest.h>

#include "music/channel_state.h"
#include "music/envelope.h"
#include "music/mixer.h"
#include "music/pitch.h"
#include "music/voice.h"
#include "music/voice_update.h"
#include "music_fixture.h"

namespace {

// Everything else in the song is zero. Global volume is a factor of the voice volume, so it has to
// be set, and 64 is its full value.
Song songWithFlags(uint16_t flags) {
    Song song{};
    song.flags = flags;
    song.globalVolume = 64;
    return song;
}

struct PitchCase {
    const char* name;
    uint16_t flags;
    int realNote, finetune;
    int32_t period, frequency;
};

class Pitch : public testing::TestWithParam<PitchCase> {};

TEST_P(Pitch, PeriodAndFrequency) {
    const PitchCase& c = GetParam();
    const Song song = songWithFlags(c.flags);
    EXPECT_EQ(PeriodOfNote(song, c.realNote, c.finetune), c.period);
    // Takes the expected period, not the one just computed, so an error in the first function does
    // not spread to this check.
    EXPECT_EQ(FrequencyOfPeriod(song, c.period, 0), c.frequency);
}

// A linear period is 7680 - 64 * note - finetune / 2, the division truncated towards zero: 7680 -
// 3072 + 1 = 4609 for finetune -3. Every 768 less doubles the frequency, so 3840 gives 2 * 8363 =
// 16726. Amiga periods are inversely proportional to frequency: finetune 64 lowers the period from
// 1712 to 1664 and raises 8362 Hz to 8604 Hz.
INSTANTIATE_TEST_SUITE_P(
    VoiceUpdate, Pitch,
    testing::Values(PitchCase{"LinearC4", 1, 48, 0, 4608, 8363},
                    PitchCase{"LinearDemoSample", 1, 77, -28, 2766, 44092},
                    PitchCase{"LinearOddFinetuneTruncates", 1, 48, -3, 4609, 8355},
                    PitchCase{"LinearOctaveUp", 1, 60, 0, 3840, 16726},
                    PitchCase{"AmigaC4", 0, 48, 0, 1712, 8362},
                    PitchCase{"AmigaNegativeFinetune", 0, 48, -28, 1734, 8256},
                    PitchCase{"AmigaPositiveFinetune", 0, 48, 64, 1664, 8604}),
    [](const testing::TestParamInfo<PitchCase>& info) { return info.param.name; });

// Works on channel 3 with a looped sample. Volume, envelope and fadeout start at full scale and
// both pannings in the middle, so a test sees only the factor it changes.
class Voices : public testing::Test {
protected:
    // The resets come first, so that the values set below are not wiped by them.
    void SetUp() override {
        ResetVoices();
        ResetChannels(kMaxChannels);
        song = songWithFlags(kLinearFrequencies);
        sample.length = 1000;
        // The loop covers positions 100 to 499; its end at 500 lies well before the sample's own
        // end.
        sample.loopStart = 100;
        sample.loopLength = 400;
        sample.loopMode = kForwardLoop;
        channel().volume = 64;
        channel().volumeEnvelope.output = 64;
        channel().panningEnvelope.output = 32;
        channel().fadeoutVolume = 65536;
        channel().panning = 128;
        channel().period = 2766;
    }
    ChannelState& channel() { return channelStates[3]; }
    Song song{};
    Sample sample{};
};

TEST_F(Voices, FullVolumeAndCentrePanGiveEqualGains) {
    channel().flags = kRequestTrigger | kRequestVolume | kRequestPanning | kRequestFrequency;
    VoiceUpdate(channel(), &sample, song);
    const Voice& voice = *channel().voice;
    EXPECT_EQ(voice.volume, 127);
    EXPECT_EQ(voice.pan, 128);
    // Centre pan gives each side half of 127, truncated to 63.
    EXPECT_EQ(voice.gainA, 63);
    EXPECT_EQ(voice.gainB, 63);
    // 44,092 Hz at 44,100 Hz: step 0.99981859...
    EXPECT_EQ(voice.stepInteger, 0);
    // The fraction counts in units of 2^-32. The shift is done in 64 bits because 44092 << 32 does
    // not fit in 32.
    EXPECT_EQ(voice.stepFraction, static_cast<uint32_t>((uint64_t{44092} << 32) / 44100));
}

struct PanCase {
    int32_t panning, envelope, expected;
};
// Voices is already a GoogleTest fixture, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class Panning : public Voices, public testing::WithParamInterface<PanCase> {};

TEST_P(Panning, EnvelopeMovesPanWithinTheRoomLeft) {
    channel().panning = GetParam().panning;
    channel().panningEnvelope.output = GetParam().envelope;
    channel().flags = kRequestPanning;
    VoiceUpdate(channel(), &sample, song);
    EXPECT_EQ(channel().voice->pan, GetParam().expected);
}

// The envelope moves pan by (envelope - 32) / 32 of the distance to the nearer edge: panning 64
// with envelope 48 gives 64 + 16 * 64 / 32 = 96. At panning 0 there is no room, so nothing moves.
// Results are held to 0..255, which turns the 256 of {128, 64} into 255 and catches panning
// outside the range.
INSTANTIATE_TEST_SUITE_P(VoiceUpdate, Panning,
                         testing::Values(PanCase{0, 64, 0}, PanCase{128, 64, 255}, PanCase{128, 0, 0},
                                         PanCase{200, 32, 200}, PanCase{64, 48, 96}, PanCase{-20, 32, 0},
                                         PanCase{300, 32, 255}));

// Period 15360 is 14 octaves below 4608, about half a hertz, and is raised to 100 Hz.
TEST_F(Voices, LowFrequenciesPlayAt100Hz) {
    channel().period = 7680 * 2;
    channel().flags = kRequestFrequency;
    VoiceUpdate(channel(), &sample, song);
    EXPECT_EQ(channel().voice->stepFraction, static_cast<uint32_t>((uint64_t{100} << 32) / 44100));
}

// Period and delta add up to 0, which has no frequency. The step is preset to 3 so that a voice
// left alone can be told from one written with 0.
TEST_F(Voices, ZeroPeriodDropsTheFrequencyRequest) {
    channel().period = 10;
    channel().periodDelta = -10;
    channel().voice->stepInteger = 3;
    channel().flags = kRequestFrequency;
    VoiceUpdate(channel(), &sample, song);
    EXPECT_EQ(channel().voice->stepInteger, 3);
}

// A channel alternates between two voices 32 apart, here 3 and 35. A new note starts on the other
// one, so the old note can fade out while the new one fades in.
TEST_F(Voices, RetriggerLeavesTheOldNoteFadingInThePartner) {
    channel().flags = kRequestTrigger | kRequestVolume | kRequestFrequency;
    VoiceUpdate(channel(), &sample, song);
    Voice* first = channel().voice;
    EXPECT_EQ(first, &voices[3]);
    // Makes the first voice look as if it had played for a while, its ramp at gain 63 scaled by
    // 256.
    first->position = 321;
    first->rampCurrentA = 63 * 256;

    // An equal copy at another address, so the sample pointers show which note each voice holds.
    Sample other = sample;
    channel().flags = kRequestTrigger | kRequestVolume | kRequestFrequency;
    VoiceUpdate(channel(), &other, song);
    Voice* second = channel().voice;
    EXPECT_EQ(second, &voices[35]);
    EXPECT_EQ(second->index, 35);
    EXPECT_EQ(second->sample, &other);
    EXPECT_EQ(second->position, 0);
    EXPECT_EQ(second->rampCurrentA, 0);  // fades in
    EXPECT_EQ(second->volume, 127);
    EXPECT_EQ(first->index, 3);
    EXPECT_EQ(first->sample, &sample);  // plays on unheard
    EXPECT_EQ(first->position, 321);
    EXPECT_EQ(first->volume, 0);
    EXPECT_EQ(first->gainA, 0);
    EXPECT_EQ(first->gainB, 0);

    channel().flags = kRequestTrigger;
    VoiceUpdate(channel(), &sample, song);
    EXPECT_EQ(channel().voice, &voices[3]);  // and back
}

// The limit is the loop end, 100 + 400 = 500, not the sample length of 1000.
TEST_F(Voices, StartOffsetAtOrPastTheLoopEndStartsAtZero) {
    for (const auto& [offset, expected] : {std::pair{499, 499}, std::pair{500, 0}, std::pair{900, 0}}) {
        // Every offset starts from fresh voices and the same one of the pair, as the trigger
        // before may have changed both.
        ResetVoices();
        channel().voice = &voices[3];
        channel().voice->startOffset = offset;
        channel().flags = kRequestTrigger;
        VoiceUpdate(channel(), &sample, song);
        EXPECT_EQ(channel().voice->position, expected) << offset;
        // The offset is used up by one trigger, so the next note does not inherit it.
        EXPECT_EQ(channel().voice->startOffset, 0);
    }
}

// Unlike a trigger, a rewind stays on the same voice and touches only the position and its
// fraction.
TEST_F(Voices, RewindKeepsSampleAndDirection) {
    Voice& voice = *channel().voice;
    voice.sample = &sample;
    voice.position = 300;
    voice.positionFraction = 77;
    voice.direction = kBackward;
    channel().flags = kRequestRewind;
    VoiceUpdate(channel(), &sample, song);
    EXPECT_EQ(voice.position, 0);
    EXPECT_EQ(voice.positionFraction, 0u);
    EXPECT_EQ(voice.direction, kBackward);
    EXPECT_EQ(voice.sample, &sample);
}

// Four factors at half make one sixteenth. Were one of them ignored, the result would be 15.
TEST_F(Voices, VolumeCombinesEveryFactor) {
    channel().volume = 32;
    channel().volumeEnvelope.output = 32;
    channel().fadeoutVolume = 32768;
    song.globalVolume = 32;
    channel().flags = kRequestVolume;
    VoiceUpdate(channel(), &sample, song);
    EXPECT_EQ(channel().voice->volume, 7);  // 127.5 / 16, truncated
}

// The slopes are 64 / 4 = 16 up and 32 / 4 = 8 down per step. The first step gives the first point
// itself, and the sustain point at tick 4 holds 64.
TEST(Envelope, SustainHoldsUntilKeyOffThenContinues) {
    Instrument instrument{};
    instrument.volumePoints[0] = {0, 0};
    instrument.volumePoints[1] = {4, 64};
    instrument.volumePoints[2] = {8, 32};
    instrument.volPointCount = 3;
    instrument.volType = kEnvelopeOn | kEnvelopeSustain;
    instrument.volSustainPoint = 1;
    ChannelState channel{};
    const EnvelopeShape shape = VolumeEnvelopeOf(instrument);
    std::vector<int> outputs;
    for (int k = 0; k < 8; ++k) {
        EnvelopeStep(channel, channel.volumeEnvelope, shape, kRequestVolume);
        outputs.push_back(channel.volumeEnvelope.output);
    }
    EXPECT_EQ(outputs, (std::vector<int>{0, 16, 32, 48, 64, 64, 64, 64}));
    channel.keyOff = 1;
    outputs.clear();
    for (int k = 0; k < 6; ++k) {
        EnvelopeStep(channel, channel.volumeEnvelope, shape, kRequestVolume);
        outputs.push_back(channel.volumeEnvelope.output);
    }
    // The first step after key off still gives 64, and the fall begins with the next. Past the
    // last point the output stays at 32 and the envelope is marked finished.
    EXPECT_EQ(outputs, (std::vector<int>{64, 56, 48, 40, 32, 32}));
    EXPECT_EQ(channel.volumeEnvelope.finished, 1);
    // EnvelopeStep raises the request flag it was passed, and no other.
    EXPECT_EQ(channel.flags, kRequestVolume);
}

TEST(Envelope, LoopsBetweenItsPoints) {
    Instrument instrument{};
    instrument.panningPoints[0] = {0, 32};
    instrument.panningPoints[1] = {2, 64};
    instrument.panningPoints[2] = {4, 0};
    instrument.panningPoints[3] = {10, 10};
    instrument.panPointCount = 4;
    instrument.panType = kEnvelopeOn | kEnvelopeLoop;
    instrument.panLoopStart = 1;
    instrument.panLoopEnd = 2;
    ChannelState channel{};
    std::vector<int> outputs;
    for (int k = 0; k < 9; ++k) {
        EnvelopeStep(channel, channel.panningEnvelope, PanningEnvelopeOf(instrument), kRequestPanning);
        outputs.push_back(channel.panningEnvelope.output);
    }
    // On reaching loop end point 2 at tick 4 the envelope jumps to point 1 at tick 2, so 64 comes
    // out in place of that point's 0. From there 64 and 32 alternate, and the point at tick 10 is
    // never reached.
    EXPECT_EQ(outputs, (std::vector<int>{32, 48, 64, 32, 64, 32, 64, 32, 64}));
}

// Envelope values come from the file as 16 bits, far beyond the 0..64 a
// tracker writes: the slope between two points still comes out exact, and
// stepping on through such points stays defined.
TEST(Envelope, SlopeOfOutOfRangePointsIsExact) {
    Instrument instrument{};
    instrument.volumePoints[0] = {0, 0};
    instrument.volumePoints[1] = {2, 65535};
    instrument.volumePoints[2] = {4, 32768};
    instrument.volumePoints[3] = {6, 0};
    instrument.volPointCount = 4;
    instrument.volType = kEnvelopeOn;
    ChannelState channel{};
    const EnvelopeShape shape = VolumeEnvelopeOf(instrument);
    std::vector<int> outputs;
    for (int k = 0; k < 7; ++k) {
        EnvelopeStep(channel, channel.volumeEnvelope, shape, kRequestVolume);
        outputs.push_back(channel.volumeEnvelope.output);
    }
    // Halfway up the first slope: 65535 x 65536 / 2 in 16.16.
    EXPECT_EQ(outputs[1], 32767);
    // The last slope falls from 32768 to 0 over two ticks. The product here is exactly the
    // smallest 32-bit integer, so it still fits.
    EXPECT_EQ(channel.volumeEnvelope.step, -32768 * 65536 / 2);
    EXPECT_EQ(outputs[6], 0);
    EXPECT_EQ(channel.volumeEnvelope.finished, 1);
}

// One delta is 64 * depth / 64 * sweep / 4, here 8 * sweep / 4, negative from position 128 on. The
// sweep grows by one a step and stays at 4.
TEST(Envelope, AutoVibratoSweepsIn) {
    Instrument instrument{};
    instrument.vibratoType = 1;  // square: +64 for the first half
    instrument.vibratoDepth = 8;
    instrument.vibratoSweep = 4;
    instrument.vibratoRate = 100;
    ChannelState channel{};
    std::vector<int> deltas;
    for (int k = 0; k < 6; ++k) {
        // Cleared so that each entry holds one step's share alone.
        channel.periodDelta = 0;
        AutoVibrato(channel, instrument);
        deltas.push_back(channel.periodDelta);
    }
    // positions 0, 100, 200, 44, 144, 244; sweep 0, 1, 2, 3, 4, 4.
    EXPECT_EQ(deltas, (std::vector<int>{0, 2, -4, 6, -8, -8}));
    EXPECT_EQ(channel.flags, kRequestFrequency);
}

struct AutoVibratoCase {
    uint8_t type;
    int32_t position;
    int32_t periodDelta;  // at depth 64 without sweep: the waveform's value itself
};

class AutoVibratoShape : public testing::TestWithParam<AutoVibratoCase> {};

// The saws halve the position and round down: rising gives 63 at 127 (from 63.5) and -1 at 255
// (from -0.5). Sine gives 64 * sin(45 degrees), cut to 45, at position 32.
TEST_P(AutoVibratoShape, GivesTheWaveformAtThePosition) {
    Instrument instrument{};
    instrument.vibratoType = GetParam().type;
    instrument.vibratoDepth = 64;
    instrument.vibratoRate = 5;
    ChannelState channel{};
    channel.autoVibratoPosition = GetParam().position;
    AutoVibrato(channel, instrument);
    EXPECT_EQ(channel.periodDelta, GetParam().periodDelta);
    // The position moves on after the waveform is read and wraps at 256: 255 becomes 4.
    EXPECT_EQ(channel.autoVibratoPosition, (GetParam().position + 5) % 256);
}

// Sine (0) over 256 positions, saws falling (2) and rising (3) through 0 at
// position 0 and jumping at 128.
INSTANTIATE_TEST_SUITE_P(Envelope, AutoVibratoShape,
                         testing::Values(AutoVibratoCase{0, 0, 0}, AutoVibratoCase{0, 32, 45},
                                         AutoVibratoCase{0, 16, 24}, AutoVibratoCase{0, 160, -45},
                                         AutoVibratoCase{2, 0, 0}, AutoVibratoCase{2, 127, -64},
                                         AutoVibratoCase{2, 128, 64}, AutoVibratoCase{2, 255, 0},
                                         AutoVibratoCase{3, 0, 0}, AutoVibratoCase{3, 127, 63},
                                         AutoVibratoCase{3, 128, 64}, AutoVibratoCase{3, 129, -64},
                                         AutoVibratoCase{3, 255, -1}));

}  // namespace
