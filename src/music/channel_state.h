/*
 * Holds the playing state of the song's channels in one shared array, through which row effects,
 * tick effects and envelopes hand on their results. Lasting changes go straight into volume,
 * period and panning, passing ones into the two delta fields. The request bits in flags gather
 * what the voice update has to pick up, so a change made without its bit is not announced.
 */
#pragma once
#include <cstdint>

#include "music/song.h"

struct Voice;

// Requests from the sequencer to the voice update, per row or tick.
constexpr uint8_t kRequestFrequency = 1;
constexpr uint8_t kRequestVolume = 2;
constexpr uint8_t kRequestPanning = 4;
constexpr uint8_t kRequestTrigger = 8;
constexpr uint8_t kRequestRewind = 32;

struct EnvelopeState {
    int32_t tick;
    int32_t pointIndex;
    int32_t value;   // 16.16
    // The whole part of value while the envelope moves, or the point's own y where it holds or
    // ends.
    int32_t output;  // 0..64
    int32_t step;    // 16.16 per tick
    uint8_t finished;
};

struct ChannelState {
    uint8_t note;  // 0-based
    uint8_t flags;
    Voice* voice;
    int32_t period;
    int32_t volume;
    int32_t panning;
    int32_t volumeDelta;
    int32_t periodDelta;
    EnvelopeState volumeEnvelope;
    EnvelopeState panningEnvelope;
    int32_t fadeoutVolume;  // 65536 = full
    int32_t autoVibratoPosition;
    int32_t autoVibratoSweepPosition;
    uint8_t keyOff;
    uint8_t instrument;  // 0-based
    uint8_t realNote;
    int32_t notePeriod;
    uint8_t lastEffect;
    int32_t sampleOffsetMemory;
    uint8_t portaDownMemory, portaUpMemory;
    uint8_t extraFinePortaDownMemory, extraFinePortaUpMemory;
    uint8_t volumeSlideMemory, panSlideMemory;
    uint8_t retrigVolumeType, retrigInterval;
    int32_t portaTarget;
    uint8_t tonePortaSpeed;
    int8_t vibratoPosition;
    uint8_t vibratoSpeed, vibratoDepth;
    int8_t tremoloPosition;
    uint8_t tremoloSpeed, tremoloDepth;
    uint8_t tremorPosition, tremorOn, tremorOff;
    int32_t patternLoopRow, patternLoopCount;
    // The low four bits belong to vibrato, the high four to tremolo; a setting of 4 or more keeps
    // that wave's position across a restart.
    uint8_t waveControl;
    uint8_t fineVolumeSlideMemory, finePortaUpMemory, finePortaDownMemory;
};

extern ChannelState channelStates[kMaxChannels];

// Zeroes the first channelCount channels and binds channel i to voice i.
void ResetChannels(int channelCount);
