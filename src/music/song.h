#pragma once
#include <cstdint>

#include "music/module_format.h"

// The in-memory form of an Extended Module: patterns unpacked into 5-byte
// cells, instruments with their envelopes and up to 16 samples of 16-bit PCM,
// plus the playback state the sequencer advances.

constexpr int kVoiceCount = 64;
constexpr int kEnvelopePointRoom = 20;
// Key off in a held cell (the file's note value is another).
constexpr uint8_t kKeyOffNote = 255;

struct PatternCell {
    uint8_t note;        // 0 none, 1..96 notes, 255 key off
    uint8_t instrument;  // 0 none, 1..128
    uint8_t volume;      // volume-column byte
    uint8_t effect;
    uint8_t parameter;
};
static_assert(sizeof(PatternCell) == 5);

// Only the rows the file's data reaches are held: each cell takes at least a
// byte of the file, so a header's row count alone cannot claim memory.
struct Pattern {
    uint32_t rows;        // as the header declares; the rows from storedRows on are empty
    uint32_t storedRows;  // rows held in cells
    PatternCell* cells;   // storedRows x channelCount, row-major; null when none are held
};

// A row of empty cells, wide enough for any channel count.
extern const PatternCell emptyRow[kMaxChannels];

// The channelCount cells of a row below the pattern's rows: held ones, or the
// empty row for a row past those held.
inline const PatternCell* RowCells(const Pattern& pattern, uint32_t row, int channelCount) {
    if (row >= pattern.storedRows) return emptyRow;
    return pattern.cells + static_cast<uint64_t>(row) * static_cast<uint32_t>(channelCount);
}

enum LoopMode : uint8_t { kNoLoop = 1, kForwardLoop = 2, kPingPongLoop = 4 };

struct Sample {
    int16_t* data;  // length + 8 elements, the spare ones zero; null for length 0
    uint32_t length;
    uint32_t loopStart;
    uint32_t loopLength;
    uint8_t volume;
    int8_t finetune;
    int32_t panning;
    uint8_t bits;
    uint8_t loopMode;
    int8_t relativeNote;
};

struct EnvelopePoint {
    uint16_t x;  // tick
    uint16_t y;  // value 0..64
};
static_assert(sizeof(EnvelopePoint) == 4);

struct Instrument {
    uint32_t sampleCount;
    Sample* samples[kSamplesPerInstrument];  // slots from sampleCount on: the empty sample
    uint8_t keymap[kNoteCount];
    EnvelopePoint volumePoints[kEnvelopePointRoom];
    EnvelopePoint panningPoints[kEnvelopePointRoom];
    uint8_t volPointCount, panPointCount;
    uint8_t volSustainPoint, volLoopStart, volLoopEnd;
    uint8_t panSustainPoint, panLoopStart, panLoopEnd;
    uint8_t volType, panType;
    uint8_t vibratoType, vibratoSweep, vibratoDepth, vibratoRate;
    uint16_t fadeout;  // twice the file's value
};

struct Song;

// Writes byteCount bytes of plain PCM (not deltas) into buffer; the result is
// ignored by the loader.
using SampleLoadCallback = int (*)(void* buffer, uint32_t byteCount, int bits, int instrumentIndex, int sampleIndex);
using SampleReadyCallback = void (*)(const int16_t* data, uint32_t byteCount, int bits, int instrumentIndex,
                                     int sampleIndex);
using TickHandler = void (*)(Song* song);

struct Song {
    Pattern* patterns;
    Instrument* instruments;
    uint32_t samplesLeftInTick;
    uint32_t samplesPerTick;
    int16_t songLength;
    int16_t restartPosition;
    int16_t channelCount;
    uint32_t patternCount;
    uint32_t allocatedPatternCount;
    int16_t instrumentCount;      // as the header declares
    int16_t heldInstrumentCount;  // the first ones, in `instruments`; the rest are empty (InstrumentAt)
    uint16_t flags;  // kLinearFrequencies
    int16_t defaultSpeed;
    int16_t defaultBpm;
    uint8_t orderTable[kOrderTableSize];
    uint8_t defaultGlobalVolume;

    // Playback state.
    int32_t globalVolume;
    uint8_t globalVolumeSlideMemory;
    int32_t tick;
    int32_t speed;
    int32_t bpm;
    int32_t row;
    int32_t order;
    int32_t patternDelay;
    int32_t nextRow;   // -1: none
    int32_t nextOrder; // -1: none

    TickHandler tickHandler;
    SampleLoadCallback sampleLoad;
    SampleReadyCallback sampleReady;
};

// Shared by every note that has no usable instrument or sample.
extern Sample emptySample;
extern Instrument emptyInstrument;

// The instrument of a (0-based) number: a held one, or the empty instrument
// for the others, those the file did not reach and those beyond the count.
inline const Instrument& InstrumentAt(const Song& song, int index) {
    return index >= 0 && index < song.heldInstrumentCount ? song.instruments[index] : emptyInstrument;
}
