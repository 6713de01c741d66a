/*
 * Turns the effect and volume-column commands of a pattern cell into changes of channel and song
 * state. The row functions store parameters in the channel's memories, set targets and make
 * one-time changes; the tick functions then slide and modulate from those memories. Apart from the
 * sample offset, which is written to the voice, results are announced through request bits in
 * channel.flags. Jumps, breaks and loops leave their destination in the shared song's nextOrder
 * and nextRow. The channel's notePeriod has to be up to date before the row functions run, because
 * tone portamento copies its target from there.
 */
#include "music/effects.h"

#include <algorithm>
#include <cmath>

#include "music/envelope.h"
#include "music/mixer.h"
#include "music/module_format.h"
#include "music/pitch.h"
#include "music/voice.h"

namespace {
// A zero parameter means "as last time", so it leaves the memory alone. Where two nibbles are
// remembered apart, each follows this by itself: vibrato 0x40 sets the speed to 4 and keeps the
// old depth.
void remember(uint8_t& memory, uint8_t value) {
    if (value != 0) memory = value;
}

// The high nibble wins when both are set: 0x35 slides up by 3 and ignores the 5, while 0x05 slides
// down by 5.
void slideVolume(ChannelState& channel, uint8_t memory) {
    if (memory >> 4) channel.volume = std::min(channel.volume + (memory >> 4), kMaxVolume);
    else channel.volume = std::max(channel.volume - (memory & 15), 0);
    channel.flags |= kRequestVolume;
}

// Moves the period towards portaTarget by four units per step of speed and stops exactly on it.
// From 1000 to 990 at speed 4 the step would be 16, so the clamp gives 990 and later ticks change
// nothing.
void tonePortamento(ChannelState& channel) {
    const int32_t speed = channel.tonePortaSpeed * 4;
    if (channel.period < channel.portaTarget) channel.period = std::min(channel.period + speed, channel.portaTarget);
    else if (channel.period > channel.portaTarget)
        channel.period = std::max(channel.period - speed, channel.portaTarget);
    channel.flags |= kRequestFrequency;
}

// The vibrato and tremolo waveforms at position p (-32..31); 0 sine, 1 ramp,
// otherwise square.
int waveform(int shape, int8_t p) {
    switch (shape) {
        // The result is a magnitude; the callers take the sign from the position. The factor makes
        // 32 positions half a turn per sign, so the sine peaks near 256 at 16 and -16.
        case 0: return static_cast<int>(std::fabs(std::sin(static_cast<float>(p) * 2.0f * 0.049087375f) * 256.0f));
        // Below zero the product wraps to a byte: -32 gives -256, which wraps to 0 and yields 255,
        // and -1 gives 248 and yields 7. The magnitude thus falls over the negative half and rises
        // over the positive one.
        case 1: return p >= 0 ? 8 * p : 255 - static_cast<uint8_t>(8 * p);
        default: return 255;
    }
}

// Keeps the position within -32..31, the range waveform expects: 30 plus speed 5 is 35, which
// becomes -29. The speeds stored here are at most 15, so the sum stays well inside a signed byte.
void advance(int8_t& position, uint8_t speed) {
    position = static_cast<int8_t>(position + speed);
    if (position > 31) position = static_cast<int8_t>(position - 64);
}

// The row calls this without advancing, so it applies the offset for the current position and
// leaves the stepping to the ticks.
void vibrato(ChannelState& channel, bool advancePosition) {
    const int a = waveform(channel.waveControl & 3, channel.vibratoPosition);
    // Clearing the low two bits makes the offset a multiple of 4. Depth 8 with a magnitude of 255
    // gives 2040, shifted to 63 and cut to 60.
    const int32_t delta = ((channel.vibratoDepth * a) >> 5) & ~3;
    // The offset goes into periodDelta rather than period, so the base pitch is not lost while the
    // wave runs.
    channel.periodDelta = channel.vibratoPosition >= 0 ? -delta : delta;
    channel.flags |= kRequestFrequency;
    if (advancePosition) advance(channel.vibratoPosition, channel.vibratoSpeed);
}

void tremolo(ChannelState& channel) {
    const int shape = (channel.waveControl >> 4) & 3;
    // Shape 3 is turned into the sine here, while vibrato passes it on and gets the square.
    const int a = waveform(shape == 3 ? 0 : shape, channel.tremoloPosition);
    int32_t t = (channel.tremoloDepth * a) >> 6;
    if (channel.tremoloPosition >= 0) {
        // The offset is cut so that volume plus volumeDelta stays within 0..kMaxVolume. In the
        // lower half, volume 10 with an offset of 20 gives -10, not -20.
        if (channel.volume + t > kMaxVolume) t = kMaxVolume - channel.volume;
        channel.volumeDelta = t;
    } else {
        if (static_cast<int16_t>(channel.volume - t) < 0) t = channel.volume;
        channel.volumeDelta = -t;
    }
    advance(channel.tremoloPosition, channel.tremoloSpeed);
    channel.flags |= kRequestVolume;
}

void tremor(ChannelState& channel) {
    // Positions from tremorOn upwards are silent. With tremorOn 3 and tremorOff 2, positions 0 to
    // 2 sound, 3 and 4 are muted, and the count then starts again at 0. The mute is an offset, so
    // volume itself survives it.
    if (channel.tremorPosition >= channel.tremorOn) channel.volumeDelta = -channel.volume;
    channel.tremorPosition = static_cast<uint8_t>(channel.tremorPosition + 1);
    if (channel.tremorPosition == channel.tremorOn + channel.tremorOff) channel.tremorPosition = 0;
    channel.flags |= kRequestVolume;
}

void arpeggio(ChannelContext& context) {
    ChannelState& channel = context.channel;
    const uint8_t parameter = context.cell.parameter;
    if (parameter == 0) return;
    // Ticks cycle through the base note, the high nibble and the low nibble: 0x37 plays the note,
    // then 3 semitones away, then 7.
    const int phase = context.song.tick % 3;
    const int semitones = phase == 1 ? parameter >> 4 : phase == 2 ? parameter & 15 : 0;
    if (context.song.flags & kLinearFrequencies) {
        channel.periodDelta = semitones * 64;
    } else {
        // Without linear frequencies a semitone has no fixed size in period units, so the offset
        // is the difference between two looked-up periods, both with the sample's finetune.
        const int finetune = context.sample->finetune;
        channel.periodDelta = PeriodOfNote(context.song, channel.realNote + semitones, finetune) -
                              PeriodOfNote(context.song, channel.realNote, finetune);
    }
    channel.flags |= kRequestFrequency;
}

void retriggerVolume(ChannelState& channel, uint8_t type) {
    int32_t& v = channel.volume;
    switch (type) {
        // Type 0 leaves without a request, whereas type 8 changes nothing but still asks for a
        // volume update.
        case 0: return;
        case 1: v -= 1; break;
        case 2: v -= 2; break;
        case 3: v -= 4; break;
        case 4: v -= 8; break;
        case 5: v -= 16; break;
        case 6: v = v * 2 / 3; break;
        case 7: v = v / 2; break;
        case 9: v += 1; break;
        case 10: v += 2; break;
        case 11: v += 4; break;
        case 12: v += 8; break;
        case 13: v += 16; break;
        case 14: v = v * 3 / 2; break;
        case 15: v = v * 2; break;
        default: break;  // 8: unchanged
    }
    // The steps above may overshoot either end: volume 50 with type 15 becomes 100 and is brought
    // back to kMaxVolume here.
    v = std::clamp(v, 0, kMaxVolume);
    channel.flags |= kRequestVolume;
}

// Parameter 0 marks the loop's first row; any other value is the number of repeats. With y = 2 the
// first arrival sets the count to 2 and jumps, the second lowers it to 1 and jumps, and the third
// reaches 0 and goes on, so the section plays three times. Row and count are kept per channel.
void patternLoop(ChannelContext& context, int y) {
    ChannelState& channel = context.channel;
    if (y == 0) {
        channel.patternLoopRow = context.song.row;
        return;
    }
    if (channel.patternLoopCount == 0) channel.patternLoopCount = y;
    else channel.patternLoopCount -= 1;
    if (channel.patternLoopCount != 0) context.song.nextRow = channel.patternLoopRow;
}

void extendedRow(ChannelContext& context, int32_t savedPeriod, int32_t savedVolume, int32_t savedPanning) {
    ChannelState& channel = context.channel;
    const uint8_t y = context.cell.parameter & 15;
    switch (context.cell.parameter >> 4) {
        case kFinePortaUp:
            remember(channel.finePortaUpMemory, y);
            // Four units per step, the same scale as the portamento on the ticks; the extra fine
            // effect moves by single units.
            channel.period -= channel.finePortaUpMemory * 4;
            break;
        case kFinePortaDown:
            remember(channel.finePortaDownMemory, y);
            channel.period += channel.finePortaDownMemory * 4;
            break;
        case kVibratoWaveform: channel.waveControl = static_cast<uint8_t>((channel.waveControl & 0xF0) | y); break;
        case kSetFinetune:
            // The shared sample record changes for every later note; the
            // shared empty sample stays all zero.
            if (context.sample != &emptySample) context.sample->finetune = static_cast<int8_t>(y);
            break;
        case kPatternLoop: patternLoop(context, y); break;
        case kTremoloWaveform: channel.waveControl = static_cast<uint8_t>((channel.waveControl & 0x0F) | y << 4); break;
        case kSetPanningCoarse:
            channel.panning = y * 16;
            channel.flags |= kRequestPanning;
            break;
        case kFineVolumeUp:
            remember(channel.fineVolumeSlideMemory, y);
            channel.volume = std::min(channel.volume + channel.fineVolumeSlideMemory, kMaxVolume);
            channel.flags |= kRequestVolume;
            break;
        case kFineVolumeDown:
            remember(channel.fineVolumeSlideMemory, y);
            channel.volume = std::max(channel.volume - channel.fineVolumeSlideMemory, 0);
            channel.flags |= kRequestVolume;
            break;
        case kNoteDelay:
            // Puts back the values the caller saved and drops all requests made on this row so
            // far, so the delayed note is not announced until extendedTick starts it at tick y.
            channel.period = savedPeriod;
            channel.volume = savedVolume;
            channel.panning = savedPanning;
            channel.flags = 0;
            break;
        // The delay is counted in ticks: y = 2 at speed 6 gives 12.
        case kPatternDelay: context.song.patternDelay = y * context.song.speed; break;
        default: break;
    }
}

void extendedTick(ChannelContext& context) {
    ChannelState& channel = context.channel;
    const int y = context.cell.parameter & 15;
    const int tick = context.song.tick;
    switch (context.cell.parameter >> 4) {
        case kRetrigger:
            // With y = 3 this fires on ticks 3, 6, 9 and so on. Testing y first also keeps the
            // remainder from dividing by zero.
            if (y != 0 && tick % y == 0) channel.flags |= kRequestTrigger | kRequestFrequency | kRequestVolume;
            break;
        case kNoteCut:
            if (tick == y) {
                channel.volume = 0;
                channel.flags |= kRequestVolume;
            }
            break;
        case kNoteDelay:
            if (tick == y) {
                // The order matters: the restart loads the sample's own volume and panning, and
                // the volume column must come after it to override them.
                RestartFromSample(channel, *context.sample);
                channel.period = channel.notePeriod;
                ApplyVolumeColumnRow(context, context.cell.volume);
                channel.flags |= kRequestTrigger | kRequestFrequency;
            } else {
                // Requests gathered so far on any other tick are dropped.
                channel.flags = 0;
            }
            break;
        default: break;
    }
}

// The volume-column commands that act alike on the row and on each tick after
// it: the volume and panning slides, by n. Returns false for every other
// command, which the caller handles.
bool slideByVolumeColumn(ChannelState& channel, uint8_t command, int n) {
    switch (command) {
        case kVolumeColumnSlideDown:
            channel.volume = std::max(channel.volume - n, 0);
            channel.flags |= kRequestVolume;
            return true;
        case kVolumeColumnSlideUp:
            channel.volume = std::min(channel.volume + n, kMaxVolume);
            channel.flags |= kRequestVolume;
            return true;
        case kVolumeColumnPanningLeft:
            channel.panning -= n;
            channel.flags |= kRequestPanning;
            return true;
        case kVolumeColumnPanningRight:
            channel.panning += n;
            channel.flags |= kRequestPanning;
            return true;
        default: return false;
    }
}
// The fine volume slides act on the row only, as the slides do there.
uint8_t slideOnTheRow(uint8_t command) {
    // Only the row goes through this mapping. The tick function passes the command as it is, so a
    // fine slide matches no case there and is not repeated.
    switch (command) {
        case kVolumeColumnFineDown: return kVolumeColumnSlideDown;
        case kVolumeColumnFineUp: return kVolumeColumnSlideUp;
        default: return command;
    }
}
}  // namespace

// Resets volume, panning, envelopes, fadeout and modulation for a new note. It neither sets the
// period nor requests a trigger; callers that start a note do both themselves, as the note delay
// does.
void RestartFromSample(ChannelState& channel, const Sample& sample) {
    channel.volume = sample.volume;
    channel.panning = sample.panning;
    channel.volumeEnvelope = EnvelopeState{};
    // An envelope that never steps leaves these outputs standing, so they start at neutral values:
    // 64 is the top of the range and 32 its middle.
    channel.volumeEnvelope.output = 64;
    channel.panningEnvelope = EnvelopeState{};
    channel.panningEnvelope.output = 32;
    channel.keyOff = 0;
    channel.fadeoutVolume = 65536;
    channel.autoVibratoPosition = 0;
    channel.autoVibratoSweepPosition = 0;
    // A waveform setting of 4 or more asks for the wave to run on across notes, so its position is
    // kept.
    if ((channel.waveControl & 0x0F) < 4) channel.vibratoPosition = 0;
    if ((channel.waveControl >> 4) < 4) channel.tremoloPosition = 0;
    channel.tremorPosition = 0;
    channel.flags |= kRequestVolume | kRequestPanning;
}

void ApplyVolumeColumnRow(ChannelContext& context, uint8_t v) {
    ChannelState& channel = context.channel;
    const int n = v & 15;
    // Set volume is a plain range of values, not a command nibble with an amount, so it has to be
    // recognised before the byte is split.
    if (v >= kVolumeColumnSetVolume && v <= kVolumeColumnSetVolume + kMaxVolume) {
        channel.volume = v - kVolumeColumnSetVolume;
        channel.flags |= kRequestVolume;
        return;
    }
    const uint8_t command = v >> 4;
    if (slideByVolumeColumn(channel, slideOnTheRow(command), n)) return;
    switch (command) {
        // Unlike the effect column, a zero here is stored and does not recall the earlier speed.
        case kVolumeColumnVibratoSpeed: channel.vibratoSpeed = static_cast<uint8_t>(n); break;
        case kVolumeColumnVibratoDepth: channel.vibratoDepth = static_cast<uint8_t>(n); break;
        case kVolumeColumnPanning:
            channel.panning = n * 16;
            channel.flags |= kRequestPanning;
            break;
        case kVolumeColumnPortamento:
            // Scaling by 16 brings the nibble to the range of the effect's byte, 15 becoming 240;
            // zero keeps the last speed.
            if (n != 0) channel.tonePortaSpeed = static_cast<uint8_t>(n * 16);
            channel.portaTarget = channel.notePeriod;
            // Without its trigger the new note only supplies the target, and the sounding one
            // slides to it.
            channel.flags &= ~kRequestTrigger;
            break;
        default: break;
    }
}

void ApplyVolumeColumnTick(ChannelContext& context) {
    ChannelState& channel = context.channel;
    const uint8_t v = context.cell.volume;
    if (slideByVolumeColumn(channel, v >> 4, v & 15)) return;
    switch (v >> 4) {
        case kVolumeColumnVibratoDepth:
            channel.vibratoDepth = static_cast<uint8_t>(v & 15);
            vibrato(channel, true);
            break;
        case kVolumeColumnPortamento: tonePortamento(channel); break;
        default: break;
    }
}

void ApplyEffectRow(ChannelContext& context, bool& jumpSeen, int32_t savedPeriod, int32_t savedVolume,
                    int32_t savedPanning) {
    Song& song = context.song;
    ChannelState& channel = context.channel;
    const uint8_t p = context.cell.parameter;
    const uint8_t x = p >> 4;
    const uint8_t y = p & 15;
    switch (context.cell.effect) {
        case kPortaUp: remember(channel.portaUpMemory, p); break;
        case kPortaDown: remember(channel.portaDownMemory, p); break;
        case kTonePorta:
            remember(channel.tonePortaSpeed, p);
            channel.portaTarget = channel.notePeriod;
            // Both requests are withdrawn so that the note on this row neither restarts the voice
            // nor sets its frequency at once; the ticks request the frequency as they slide.
            channel.flags &= ~(kRequestTrigger | kRequestFrequency);
            break;
        case kVibrato:
            remember(channel.vibratoSpeed, x);
            remember(channel.vibratoDepth, y);
            vibrato(channel, false);
            break;
        case kTonePortaVolumeSlide:
            channel.portaTarget = channel.notePeriod;
            // The parameter belongs to the volume slide alone; the portamento runs at the speed
            // remembered earlier. The vibrato variant below shares its parameter out the same way.
            remember(channel.volumeSlideMemory, p);
            channel.flags &= ~(kRequestTrigger | kRequestFrequency);
            break;
        case kVibratoVolumeSlide:
            remember(channel.volumeSlideMemory, p);
            vibrato(channel, false);
            break;
        case kTremolo:
            remember(channel.tremoloSpeed, x);
            remember(channel.tremoloDepth, y);
            break;
        case kSetPanning:
            channel.panning = p;
            channel.flags |= kRequestPanning;
            break;
        case kSampleOffset: {
            if (p != 0) channel.sampleOffsetMemory = p;
            // The parameter counts blocks of 256: 0x20 starts at 8192. An offset at or beyond the
            // loop's end is not used; the trigger is then exchanged for a rewind request.
            const uint32_t offset = static_cast<uint32_t>(channel.sampleOffsetMemory) * 256;
            if (offset < context.sample->loopStart + context.sample->loopLength) {
                channel.voice->startOffset = static_cast<int32_t>(offset);
            } else {
                channel.flags &= ~kRequestTrigger;
                channel.flags |= kRequestRewind;
            }
            break;
        }
        case kVolumeSlide: remember(channel.volumeSlideMemory, p); break;
        case kPositionJump:
            // A target beyond the song's end goes to its first order.
            song.nextOrder = p >= song.songLength ? 0 : p;
            song.nextRow = 0;
            jumpSeen = true;
            break;
        case kSetVolume:
            channel.volume = p;
            channel.flags |= kRequestVolume;
            break;
        case kPatternBreak:
            // The two nibbles are read as decimal digits, so 0x15 means row 15, not 21. Rows above
            // 63 become 0.
            song.nextRow = 10 * x + y;
            if (song.nextRow > 63) song.nextRow = 0;
            // If a position jump came first on this row, its order is kept and only the row is
            // replaced.
            if (!jumpSeen) song.nextOrder = song.order + 1;
            if (song.nextOrder >= song.songLength) song.nextOrder = 0;
            break;
        case kExtended: extendedRow(context, savedPeriod, savedVolume, savedPanning); break;
        case kSpeedBpm:
            // One parameter serves two settings: values below kLowestBpm are ticks per row, the
            // others a tempo.
            if (p < kLowestBpm) song.speed = p;
            else SetBpm(&song, p);
            break;
        case kGlobalVolume:
            song.globalVolume = std::min<int32_t>(p, kMaxVolume);
            channel.flags |= kRequestVolume;
            break;
        case kGlobalVolumeSlide: remember(song.globalVolumeSlideMemory, p); break;
        case kEnvelopePosition:
            if (context.instrument.volType & kEnvelopeOn)
                SetEnvelopePosition(channel.volumeEnvelope, VolumeEnvelopeOf(context.instrument), p);
            break;
        case kPanningSlide:
            if (p != 0) {
                channel.panSlideMemory = p;
                channel.flags |= kRequestPanning;
            }
            break;
        case kMultiRetrigger:
            if (p != 0) {
                channel.retrigVolumeType = x;
                channel.retrigInterval = y;
            }
            break;
        case kTremor:
            if (p != 0) {
                // One is added to each length, so neither phase is empty: 0x21 gives 3 ticks on
                // and 2 off.
                channel.tremorOn = static_cast<uint8_t>(x + 1);
                channel.tremorOff = static_cast<uint8_t>(y + 1);
            }
            tremor(channel);
            break;
        case kExtraFinePorta:
            // The high nibble picks the direction and the low one the amount; other high nibbles
            // do nothing.
            if (x == 1) {
                remember(channel.extraFinePortaUpMemory, y);
                channel.period -= channel.extraFinePortaUpMemory;
            } else if (x == 2) {
                remember(channel.extraFinePortaDownMemory, y);
                channel.period += channel.extraFinePortaDownMemory;
            }
            break;
        default: break;
    }
}

void ApplyEffectTick(ChannelContext& context) {
    Song& song = context.song;
    ChannelState& channel = context.channel;
    switch (context.cell.effect) {
        case kArpeggio: arpeggio(context); break;
        case kPortaUp:
            // The slide stops at 56, so a long portamento cannot drive the period to zero or
            // below.
            channel.period = std::max(channel.period - channel.portaUpMemory * 4, 56);
            // Clears an offset left by an earlier vibrato or arpeggio, which would otherwise be
            // added to the slide.
            channel.periodDelta = 0;
            channel.flags |= kRequestFrequency;
            break;
        case kPortaDown:
            channel.period += channel.portaDownMemory * 4;
            channel.periodDelta = 0;
            channel.flags |= kRequestFrequency;
            break;
        case kTonePorta:
            channel.periodDelta = 0;
            tonePortamento(channel);
            break;
        case kVibrato: vibrato(channel, true); break;
        case kTonePortaVolumeSlide:
            channel.periodDelta = 0;
            tonePortamento(channel);
            slideVolume(channel, channel.volumeSlideMemory);
            break;
        case kVibratoVolumeSlide:
            vibrato(channel, true);
            slideVolume(channel, channel.volumeSlideMemory);
            break;
        case kTremolo: tremolo(channel); break;
        case kVolumeSlide: slideVolume(channel, channel.volumeSlideMemory); break;
        case kExtended: extendedTick(context); break;
        case kGlobalVolumeSlide: {
            const uint8_t m = song.globalVolumeSlideMemory;
            // As in slideVolume, a non-zero high nibble takes precedence over the low one.
            if (m >> 4) song.globalVolume = std::min(song.globalVolume + (m >> 4), kMaxVolume);
            else song.globalVolume = std::max(song.globalVolume - (m & 15), 0);
            break;
        }
        case kPanningSlide: {
            const uint8_t m = channel.panSlideMemory;
            if (m >> 4) channel.panning = std::min(channel.panning + (m >> 4), 255);
            else channel.panning = std::max(channel.panning - (m & 15), 0);
            channel.flags |= kRequestPanning;
            break;
        }
        case kMultiRetrigger:
            // An interval of 0 means none was set, and must be caught before the remainder. The
            // volume change comes along with each retrigger, not on the ticks between.
            if (channel.retrigInterval != 0 && song.tick % channel.retrigInterval == 0) {
                retriggerVolume(channel, channel.retrigVolumeType);
                channel.flags |= kRequestTrigger;
            }
            break;
        case kTremor: tremor(channel); break;
        default: break;
    }
}
