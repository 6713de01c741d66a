#pragma once
#include <bit>
#include <cstdint>

// The Extended Module's records as the file stores them: little-endian, with
// no padding between fields. Each is read whole into a zeroed record, so a
// record cut short by the file's end keeps zeros in the fields it lacks.

static_assert(std::endian::native == std::endian::little,
              "module fields are little-endian and are copied straight into the records");

#pragma pack(push, 1)

// The module header, from byte 60 (after the signature, the module's name,
// the tracker's name and the version).
struct ModuleHeaderRecord {
    uint32_t headerSize;       // bytes from this field to the first pattern header
    uint16_t songLength;       // orders played
    uint16_t restartPosition;  // the order played after the last one
    uint16_t channelCount;
    uint16_t patternCount;     // pattern headers that follow
    uint16_t instrumentCount;
    uint16_t flags;            // bit 0: linear frequency table
    uint16_t defaultSpeed;     // ticks per row
    uint16_t defaultBpm;
    uint8_t orderTable[256];   // pattern number of each order
};
static_assert(sizeof(ModuleHeaderRecord) == 276);

// The header in front of each pattern's packed cells.
struct PatternHeaderRecord {
    uint32_t headerSize;  // taken to be 9
    uint8_t packingType;  // always 0
    uint16_t rows;        // 1..256 in trackers; up to 65,535 in a file
    uint16_t packedSize;  // 0: all cells empty and no data follows
};
static_assert(sizeof(PatternHeaderRecord) == 9);

// The start of every instrument: enough to tell whether it has samples.
struct InstrumentHeadRecord {
    uint32_t headerSize;    // bytes from this field to the first sample header
    char name[22];
    uint8_t type;           // unused
    uint16_t sampleCount;   // at most 16; 0: the instrument ends here
};
static_assert(sizeof(InstrumentHeadRecord) == 29);

struct EnvelopePointRecord {
    uint16_t x;  // tick
    uint16_t y;  // value 0..64
};
static_assert(sizeof(EnvelopePointRecord) == 4);

// What follows the head of an instrument that has samples.
struct InstrumentBodyRecord {
    uint32_t sampleHeaderSize;  // taken to be 40
    uint8_t keymap[96];         // sample number of each note
    EnvelopePointRecord volumePoints[12];
    EnvelopePointRecord panningPoints[12];
    uint8_t volPointCount;      // may exceed 12; held to 12 on reading
    uint8_t panPointCount;
    uint8_t volSustainPoint;
    uint8_t volLoopStart;
    uint8_t volLoopEnd;
    uint8_t panSustainPoint;
    uint8_t panLoopStart;
    uint8_t panLoopEnd;
    uint8_t volType;            // envelope bits: on, sustain, loop
    uint8_t panType;
    uint8_t vibratoType;
    uint8_t vibratoSweep;
    uint8_t vibratoDepth;
    uint8_t vibratoRate;
    uint16_t fadeout;           // half the fade per tick the player uses
};
static_assert(sizeof(InstrumentBodyRecord) == 212);

// One sample header; the instrument's sample data follows the last of them.
struct SampleHeaderRecord {
    uint32_t length;      // in bytes
    uint32_t loopStart;   // in bytes
    uint32_t loopLength;  // in bytes
    uint8_t volume;       // 0..64
    int8_t finetune;
    uint8_t type;         // bits 0-1: loop (1 forward, 2 ping-pong); bit 4: 16-bit
    uint8_t panning;
    int8_t relativeNote;  // semitones added to the played note
    uint8_t reserved;
    char name[22];
};
static_assert(sizeof(SampleHeaderRecord) == 40);

#pragma pack(pop)
