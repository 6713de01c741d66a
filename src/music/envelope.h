#pragma once
#include <cstdint>

#include "music/channel_state.h"
#include "music/song.h"

// The points and modes of one instrument envelope (volume or panning).
struct EnvelopeShape {
    const EnvelopePoint* points;
    uint8_t count, type, sustain, loopStart, loopEnd;
};
EnvelopeShape VolumeEnvelopeOf(const Instrument& instrument);
EnvelopeShape PanningEnvelopeOf(const Instrument& instrument);

// One tick of an envelope; requestBit is the channel request it makes.
void EnvelopeStep(ChannelState& channel, EnvelopeState& state, const EnvelopeShape& shape, uint8_t requestBit);
// Moves the volume envelope to a tick (effect L).
void SetEnvelopePosition(EnvelopeState& state, const EnvelopeShape& shape, int tick);
// The instrument's auto-vibrato: adds to periodDelta and requests frequency.
void AutoVibrato(ChannelState& channel, const Instrument& instrument);
