#pragma once
#include "music/channel_state.h"
#include "music/song.h"

// Applies the channel's requests (trigger, volume, panning, frequency, rewind)
// to its voice, in that order. A trigger on a sounding voice moves the channel
// to the partner voice and leaves the old note fading out.
void VoiceUpdate(ChannelState& channel, const Sample* sample, const Song& song);
