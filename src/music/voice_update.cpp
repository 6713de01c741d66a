/*
 * Carries out a channel's requests on its mixer voice, turning volume, panning and period into
 * gains and a step through the sample. VoiceUpdate runs the helpers, and a trigger may switch
 * channel.voice, so later requests act on the new note. ResetVoices must run first, because
 * trigger finds the partner by index.
 */
#include "music/voice_update.h"

#include <cmath>
#include <cstdlib>

#include "music/mixer.h"
#include "music/pitch.h"
#include "music/voice.h"

Voice voices[kVoiceCount];

void ResetVoices() {
    for (int i = 0; i < kVoiceCount; ++i) {
        voices[i] = Voice{};
        voices[i].index = i;
    }
}

namespace {
constexpr int32_t kMinFrequency = 100;

void updateGains(Voice& voice) {
    voice.gainA = voice.volume * voice.pan / 255;
    voice.gainB = voice.volume * (255 - voice.pan) / 255;
}

// Truncates toward zero, held inside the 32-bit range.
int32_t truncateToInt(double value) {
    // The negated comparison also catches NaN, which must not reach the cast.
    if (!(value > -2147483648.0)) return INT32_MIN;
    if (!(value < 2147483647.0)) return INT32_MAX;
    return static_cast<int32_t>(value);
}

// The partner takes a full copy, so settings without a request of their own carry over to the new
// note; whatever it was still playing is lost. The old voice keeps its sample and position at zero
// gain.
Voice& trigger(ChannelState& channel, const Sample* sample) {
    Voice* voice = channel.voice;
    if (voice->sample != nullptr) {
        Voice& partner = voices[voice->index < kMaxChannels ? voice->index + kMaxChannels : voice->index - kMaxChannels];
        const int32_t partnerIndex = partner.index;
        partner = *voice;
        partner.index = partnerIndex;
        voice->volume = 0;
        voice->gainA = 0;
        voice->gainB = 0;
        channel.voice = &partner;
        voice = &partner;
    }
    voice->sample = sample;
    if (static_cast<uint32_t>(voice->startOffset) >= sample->loopStart + sample->loopLength) voice->startOffset = 0;
    voice->position = voice->startOffset;
    voice->positionFraction = 0;
    voice->direction = kForward;
    voice->startOffset = 0;
    voice->rampCurrentA = 0;
    voice->rampCurrentB = 0;
    voice->rampRemaining = 0;
    return *voice;
}

// With volume, envelope and global volume at 64, no delta and fadeoutVolume 65536, this gives
// 127.5, cut to 127.
int32_t combinedVolume(const ChannelState& channel, const Song& song) {
    const double product = static_cast<double>(channel.volume + channel.volumeDelta) * channel.volumeEnvelope.output *
                           channel.fadeoutVolume * song.globalVolume * 255.0;
    return truncateToInt(product / 34359738368.0);  // 2^35
}

// The envelope swings less near the edges: panning 192 leaves room 2, so output 0 gives 192 - 64 =
// 128.
int32_t finalPan(const ChannelState& channel) {
    const int32_t panning = channel.panning;
    const int32_t room = (128 - std::abs(panning - 128)) / 32;
    const int64_t pan = panning + static_cast<int64_t>(room) * (channel.panningEnvelope.output - 32);
    return pan < 0 ? 0 : pan > 255 ? 255 : static_cast<int32_t>(pan);
}

void setFrequency(Voice& voice, int32_t frequency) {
    const uint32_t f = static_cast<uint32_t>(frequency < kMinFrequency ? kMinFrequency : frequency);
    voice.stepInteger = static_cast<int32_t>(f / kMixRate);
    // The remainder as a 32-bit fraction: 66150 Hz at 44100 steps by 1 and 2^31.
    voice.stepFraction = static_cast<uint32_t>((static_cast<uint64_t>(f % kMixRate) << 32) / kMixRate);
}
}  // namespace

void VoiceUpdate(ChannelState& channel, const Sample* sample, const Song& song) {
    // A zero period gives no usable pitch, so the voice keeps its current step.
    if (static_cast<int64_t>(channel.period) + channel.periodDelta == 0) channel.flags &= ~kRequestFrequency;
    if (channel.flags & kRequestTrigger) trigger(channel, sample);
    Voice& voice = *channel.voice;
    if (channel.flags & kRequestVolume) {
        voice.volume = combinedVolume(channel, song);
        updateGains(voice);
    }
    if (channel.flags & kRequestPanning) {
        voice.pan = finalPan(channel);
        updateGains(voice);
    }
    if (channel.flags & kRequestFrequency) {
        setFrequency(voice, FrequencyOfPeriod(song, channel.period, channel.periodDelta));
    }
    if (channel.flags & kRequestRewind) {
        voice.position = 0;
        voice.positionFraction = 0;
        voice.startOffset = 0;
    }
}
