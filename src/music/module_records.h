#pragma once
#include <bit>
#include <cstdint>

#include "music/module_format.h"

// The Extended Module's records as the file stores them: little-endian, with
// no padding between fields. The loader reads each whole into a zeroed record,
// so a record cut short by the file's end keeps zeros in the fields it lacks;
// the writer of our data fills the same records.

static_assert(std::endian::native == std::endian::little,
              "module fields are little-endian and are copied straight into the records");

#pragma pack(push, 1)

// The first bytes of the file.
struct ModuleIntroRecord {
    char signature[17];    // kModuleSignature
    char name[20];         // the module's, zero-padded
    uint8_t marker;        // kModuleMarker
    char trackerName[20];  // the program that wrote the file
    uint16_t version;      // kModuleVersion
};
static_assert(sizeof(ModuleIntroRecord) == 60);
constexpr char kModuleSignature[] = "Extended Module: ";
static_assert(sizeof(kModuleSignature) - 1 == sizeof(ModuleIntroRecord::signature));
constexpr uint8_t kModuleMarker = 0x1A;
constexpr uint16_t kModuleVersion = 0x0104;

// The module header, after the intro.
struct ModuleHeaderRecord {
    uint32_t headerSize;       // bytes from this field to the first pattern header
    uint16_t songLength;       // orders played
    uint16_t restartPosition;  // the order played after the last one
    uint16_t channelCount;
    uint16_t patternCount;     // pattern headers that follow
    uint16_t instrumentCount;
    uint16_t flags;            // kLinearFrequencies
    uint16_t defaultSpeed;     // ticks per row
    uint16_t defaultBpm;
    uint8_t orderTable[kOrderTableSize];  // pattern number of each order
};
static_assert(sizeof(ModuleHeaderRecord) == 276);

// The header in front of each pattern's packed cells.
struct PatternHeaderRecord {
    uint32_t headerSize;  // taken to be 9
    uint8_t packingType;  // always 0
    uint16_t rows;        // 1..kMaxRows in trackers; up to 65,535 in a file
    uint16_t packedSize;  // 0: all cells empty and no data follows
};
static_assert(sizeof(PatternHeaderRecord) == 9);

// A pattern's cells follow its header row by row, each packed: a first byte
// with kPackedCell set has a bit for each of the five fields that follow (the
// others are 0); any other first byte is the note of a cell whose other four
// fields follow.
constexpr uint8_t kPackedCell = 0x80;
constexpr uint8_t kPackedNote = 0x01;
constexpr uint8_t kPackedInstrument = 0x02;
constexpr uint8_t kPackedVolume = 0x04;
constexpr uint8_t kPackedEffect = 0x08;
constexpr uint8_t kPackedParameter = 0x10;

// The start of every instrument: enough to tell whether it has samples.
struct InstrumentHeadRecord {
    uint32_t headerSize;    // bytes from this field to the first sample header
    char name[22];
    uint8_t type;           // unused
    uint16_t sampleCount;   // at most kSamplesPerInstrument; 0: the instrument ends here
};
static_assert(sizeof(InstrumentHeadRecord) == 29);

struct EnvelopePointRecord {
    uint16_t x;  // tick
    uint16_t y;  // value 0..kMaxEnvelopeValue
};
static_assert(sizeof(EnvelopePointRecord) == 4);

// What follows the head of an instrument that has samples.
struct InstrumentBodyRecord {
    uint32_t sampleHeaderSize;  // taken to be 40
    uint8_t keymap[kNoteCount];  // sample number of each note
    EnvelopePointRecord volumePoints[kEnvelopePointsInFile];
    EnvelopePointRecord panningPoints[kEnvelopePointsInFile];
    uint8_t volPointCount;      // may exceed the points in the file; held to them on reading
    uint8_t panPointCount;
    uint8_t volSustainPoint;
    uint8_t volLoopStart;
    uint8_t volLoopEnd;
    uint8_t panSustainPoint;
    uint8_t panLoopStart;
    uint8_t panLoopEnd;
    uint8_t volType;            // kEnvelopeOn, kEnvelopeSustain, kEnvelopeLoop
    uint8_t panType;
    uint8_t vibratoType;
    uint8_t vibratoSweep;
    uint8_t vibratoDepth;
    uint8_t vibratoRate;
    uint16_t fadeout;           // half the fade per tick the player uses
};
static_assert(sizeof(InstrumentBodyRecord) == 212);

// A whole instrument header as our writer writes it: head and body, then
// bytes the format reserves, which readers pass over by the header's size.
struct InstrumentHeaderRecord {
    InstrumentHeadRecord head;
    InstrumentBodyRecord body;
    uint8_t reserved[22];
};
static_assert(sizeof(InstrumentHeaderRecord) == 263);

// One sample header; the instrument's sample data follows the last of them.
struct SampleHeaderRecord {
    uint32_t length;      // in bytes
    uint32_t loopStart;   // in bytes
    uint32_t loopLength;  // in bytes
    uint8_t volume;       // 0..kMaxVolume
    int8_t finetune;
    uint8_t type;         // kSampleForwardLoop or kSamplePingPongLoop, kSample16Bit
    uint8_t panning;
    int8_t relativeNote;  // semitones added to the played note
    uint8_t reserved;
    char name[22];
};
static_assert(sizeof(SampleHeaderRecord) == 40);

#pragma pack(pop)
