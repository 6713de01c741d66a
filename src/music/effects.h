#pragma once
#include "music/channel_state.h"
#include "music/song.h"

// What one row or tick of a channel sees: its cell, and the instrument and
// sample looked up for it.
struct ChannelContext {
    Song& song;
    ChannelState& channel;
    const PatternCell& cell;
    const Instrument& instrument;
    Sample* sample;
};

void RestartFromSample(ChannelState& channel, const Sample& sample);

// Effects and volume-column commands, on the row (tick 0) and on later ticks.
// jumpSeen tells the pattern break whether a position jump came first on the row.
void ApplyVolumeColumnRow(ChannelContext& context, uint8_t volume);
void ApplyVolumeColumnTick(ChannelContext& context);
void ApplyEffectRow(ChannelContext& context, bool& jumpSeen, int32_t savedPeriod, int32_t savedVolume,
                    int32_t savedPanning);
void ApplyEffectTick(ChannelContext& context);
