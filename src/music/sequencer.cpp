/*
 * Advances the song by one tick per ProcessTick call. Tick 0 moves to the chosen row and starts
 * its cells; the later ticks go over the same cells again to carry on envelopes, fades and
 * effects. Either way each channel's state is worked out first and then passed to VoiceUpdate.
 * Jumps wait in nextOrder and nextRow until the next tick 0, so order and row hold still while a
 * row plays. ResetChannels must run before the first tick to tie each channel to its voice.
 */
#include "music/sequencer.h"

#include "music/channel_state.h"
#include "music/effects.h"
#include "music/envelope.h"
#include "music/module_format.h"
#include "music/pitch.h"
#include "music/voice.h"
#include "music/voice_update.h"

ChannelState channelStates[kMaxChannels];

void ResetChannels(int channelCount) {
    for (int c = 0; c < channelCount && c < kMaxChannels; ++c) {
        channelStates[c] = ChannelState{};
        channelStates[c].voice = &voices[c];
    }
}

namespace {
// The pattern that an order plays; null when the module has no such pattern.
const Pattern* patternAt(const Song& song, int order) {
    const uint8_t number = song.orderTable[order];
    return number < song.allocatedPatternCount ? &song.patterns[number] : nullptr;
}

const Instrument& instrumentOf(const Song& song, const ChannelState& channel) {
    return InstrumentAt(song, channel.instrument);
}

// The empty instrument's slots are null: its notes play the empty sample.
Sample* sampleOf(const Song& song, const ChannelState& channel) {
    const Instrument& instrument = instrumentOf(song, channel);
    // The keymap is indexed by the note as written in the pattern, before the sample's
    // relativeNote is added.
    const uint8_t slot = instrument.keymap[channel.note];
    if (slot >= kSamplesPerInstrument || instrument.samples[slot] == nullptr) return &emptySample;
    return instrument.samples[slot];
}

void stepEnvelopes(ChannelState& channel, const Instrument& instrument) {
    if ((instrument.volType & kEnvelopeOn) && !channel.volumeEnvelope.finished)
        EnvelopeStep(channel, channel.volumeEnvelope, VolumeEnvelopeOf(instrument), kRequestVolume);
}

void stepPanningEnvelope(ChannelState& channel, const Instrument& instrument) {
    if ((instrument.panType & kEnvelopeOn) && !channel.panningEnvelope.finished)
        EnvelopeStep(channel, channel.panningEnvelope, PanningEnvelopeOf(instrument), kRequestPanning);
}

// Runs on every tick, the first of a row included, once the key is off. An instrument whose
// fadeout is 0 keeps its level.
void fadeOut(ChannelState& channel, const Instrument& instrument) {
    if (!channel.keyOff) return;
    channel.fadeoutVolume -= instrument.fadeout;
    if (channel.fadeoutVolume < 0) channel.fadeoutVolume = 0;
    channel.flags |= kRequestVolume;
}

bool isNote(uint8_t note) { return note >= 1 && note <= kNoteCount; }

void processChannelRow(Song& song, ChannelState& channel, const PatternCell& cell, bool& jumpSeen) {
    // A tone portamento keeps the current instrument and note, so the sample in use stays. Its new
    // note changes notePeriod but not period, which leaves the two apart for the slide to close.
    const bool porta = cell.effect == kTonePorta || cell.effect == kTonePortaVolumeSlide;
    if (cell.instrument != 0 && !porta) channel.instrument = static_cast<uint8_t>(cell.instrument - 1);
    if (isNote(cell.note) && !porta) channel.note = static_cast<uint8_t>(cell.note - 1);
    const Instrument& instrument = instrumentOf(song, channel);
    Sample* sample = sampleOf(song, channel);
    ChannelContext context{song, channel, cell, instrument, sample};

    // Taken before the cell changes anything, so that ApplyEffectRow can still get at the values
    // the channel had when the row began.
    const int32_t savedPeriod = channel.period;
    const int32_t savedVolume = channel.volume;
    const int32_t savedPanning = channel.panning;
    // When a tremolo ends, its last offset becomes part of the volume; this has to come before
    // volumeDelta is cleared.
    if (channel.lastEffect == kTremolo && cell.effect != kTremolo) channel.volume += channel.volumeDelta;
    channel.lastEffect = cell.effect;
    channel.volumeDelta = 0;
    channel.flags = 0;

    if (isNote(cell.note)) {
        // Cell note 49 is 0-based 48; a sample with relativeNote 12 plays it as 60.
        channel.realNote = static_cast<uint8_t>(cell.note - 1 + sample->relativeNote);
        channel.notePeriod = PeriodOfNote(song, channel.realNote, sample->finetune);
        if (!porta) channel.period = channel.notePeriod;
        channel.flags = kRequestTrigger;
    }
    channel.flags |= kRequestFrequency | kRequestVolume;
    channel.periodDelta = 0;
    // The volume column follows the restart so that its setting stands. Key-off comes after both,
    // so a cell with an instrument and a key-off ends with the key off, and the fade below already
    // counts this tick.
    if (cell.instrument != 0) RestartFromSample(channel, *sample);
    if (cell.volume != 0) ApplyVolumeColumnRow(context, cell.volume);
    if (cell.note == kKeyOffNote || cell.effect == kKeyOffEffect) channel.keyOff = 1;

    if ((instrument.volType & kEnvelopeOn) && !channel.volumeEnvelope.finished) stepEnvelopes(channel, instrument);
    else if (!(instrument.volType & kEnvelopeOn) && channel.keyOff) channel.volumeEnvelope.output = 0;
    stepPanningEnvelope(channel, instrument);
    fadeOut(channel, instrument);

    ApplyEffectRow(context, jumpSeen, savedPeriod, savedVolume, savedPanning);
    AutoVibrato(channel, instrument);
    VoiceUpdate(channel, sample, song);
}

void processChannelTick(Song& song, ChannelState& channel, const PatternCell& cell) {
    const Instrument& instrument = instrumentOf(song, channel);
    Sample* sample = sampleOf(song, channel);
    ChannelContext context{song, channel, cell, instrument, sample};
    // The offsets start again from zero on each tick, so vibrato and tremolo do not add up, and
    // flags holds only what this tick asks for.
    channel.volumeDelta = 0;
    channel.periodDelta = 0;
    channel.flags = 0;
    stepEnvelopes(channel, instrument);
    stepPanningEnvelope(channel, instrument);
    fadeOut(channel, instrument);
    ApplyVolumeColumnTick(context);
    ApplyEffectTick(context);
    AutoVibrato(channel, instrument);
    VoiceUpdate(channel, sample, song);
}

// The cells of the current row, or null when there are none to play.
const PatternCell* currentRowCells(const Song& song) {
    const Pattern* pattern = patternAt(song, song.order);
    if (pattern == nullptr || pattern->rows == 0 || song.channelCount <= 0) return nullptr;
    return RowCells(*pattern, static_cast<uint32_t>(song.row), song.channelCount);
}

void processRow(Song& song) {
    // -1 means that nothing has chosen where to go next; effects in the row may overwrite it. One
    // jumpSeen is shared by all channels of the row.
    song.nextRow = -1;
    song.nextOrder = -1;
    const PatternCell* cells = currentRowCells(song);
    if (cells == nullptr) return;
    bool jumpSeen = false;
    for (int c = 0; c < song.channelCount; ++c) processChannelRow(song, channelStates[c], cells[c], jumpSeen);
}

void processTickOfRow(Song& song) {
    const PatternCell* cells = currentRowCells(song);
    if (cells == nullptr) return;
    for (int c = 0; c < song.channelCount; ++c) processChannelTick(song, channelStates[c], cells[c]);
}

// A break, jump or loop may name a row the target pattern does not have; it
// plays the pattern's last row instead.
void clampRow(Song& song) {
    const Pattern* pattern = patternAt(song, song.order);
    if (pattern != nullptr && pattern->rows != 0 && static_cast<uint32_t>(song.row) >= pattern->rows)
        song.row = static_cast<int32_t>(pattern->rows - 1);
}
}  // namespace

void ProcessTick(Song* songPointer) {
    Song& song = *songPointer;
    if (song.tick == 0) {
        if (song.nextOrder >= 0) song.order = song.nextOrder;
        if (song.nextRow >= 0) song.row = song.nextRow;
        clampRow(song);
        processRow(song);
        // No effect chose a row, so play moves on by one. After row 63 of a 64-row pattern,
        // nextRow would be 64, so the next order starts at row 0; after the last order that is
        // restartPosition.
        if (song.nextRow == -1) {
            song.nextRow = song.row + 1;
            const Pattern* pattern = patternAt(song, song.order);
            const uint32_t rows = pattern != nullptr ? pattern->rows : 0;
            if (static_cast<uint32_t>(song.nextRow) >= rows) {
                song.nextOrder = song.order + 1 >= song.songLength ? song.restartPosition : song.order + 1;
                song.nextRow = 0;
            }
        }
    } else {
        processTickOfRow(song);
    }
    song.tick += 1;
    // patternDelay lengthens the row in ticks: speed 6 with a delay of 6 gives 12 ticks, and the
    // added ones continue the row without starting its notes again. The >= also ends the row when
    // an effect lowers the speed below the current tick.
    if (song.tick >= song.speed + song.patternDelay) {
        song.tick = 0;
        song.patternDelay = 0;
    }
}
