#pragma once
#include <cstdint>

// What the values of an Extended Module mean: its limits, flag bits, note
// values, and the commands of the effect and volume columns. The loader, the
// player, and the writers and compilers of our data all take them from here;
// the layout of the bytes is in module_records.h.

// Limits.
constexpr int kMaxChannels = 32;
constexpr int kMaxInstruments = 128;  // numbered 1..128 in the instrument column
constexpr int kMaxPatterns = 256;     // the order table holds a byte per order
constexpr int kMaxRows = 256;         // of a pattern, as trackers write them
constexpr int kOrderTableSize = 256;
constexpr int kSamplesPerInstrument = 16;
constexpr int kNoteCount = 96;
constexpr int kEnvelopePointsInFile = 12;
constexpr int kMaxVolume = 64;         // of a sample, a channel and the global volume
constexpr int kMaxEnvelopeValue = 64;  // of a point of either envelope
// Effect F's parameter sets the speed (ticks a row) below this, the BPM from it.
constexpr int kLowestBpm = 32;

// The module's flags: bit 0, linear frequency table (clear: Amiga periods).
constexpr uint16_t kLinearFrequencies = 1;

// An envelope's type bits.
constexpr uint8_t kEnvelopeOn = 1;
constexpr uint8_t kEnvelopeSustain = 2;
constexpr uint8_t kEnvelopeLoop = 4;

// A sample's type bits: the loop in bits 0-1 (ping-pong wins when both are
// set), 16-bit data in bit 4.
constexpr uint8_t kSampleForwardLoop = 0x01;
constexpr uint8_t kSamplePingPongLoop = 0x02;
constexpr uint8_t kSample16Bit = 0x10;

// An instrument's vibrato waveform (its vibrato type).
enum AutoVibratoType : uint8_t {
    kAutoVibratoSine = 0,
    kAutoVibratoSquare = 1,
    kAutoVibratoRampDown = 2,
    kAutoVibratoRampUp = 3,
};

// The note column: 0 empty, 1..96 the notes from C-0, and key off.
constexpr uint8_t kKeyOffNoteInFile = 97;

// The effect column's commands, by the number the file stores: the digits
// 0-9 and the letters A-Z (10-35) that trackers show.
enum Effect : uint8_t {
    kArpeggio = 0,
    kPortaUp = 1,
    kPortaDown = 2,
    kTonePorta = 3,
    kVibrato = 4,
    kTonePortaVolumeSlide = 5,
    kVibratoVolumeSlide = 6,
    kTremolo = 7,
    kSetPanning = 8,
    kSampleOffset = 9,
    kVolumeSlide = 10,     // A
    kPositionJump = 11,    // B
    kSetVolume = 12,       // C
    kPatternBreak = 13,    // D
    kExtended = 14,        // E: the command in the parameter's high digit
    kSpeedBpm = 15,        // F
    kGlobalVolume = 16,    // G
    kGlobalVolumeSlide = 17,  // H
    kKeyOffEffect = 20,    // K
    kEnvelopePosition = 21,   // L
    kPanningSlide = 25,    // P
    kMultiRetrigger = 27,  // R
    kTremor = 29,          // T
    kExtraFinePorta = 33,  // X
};

// The commands of effect E, by the parameter's high digit.
enum ExtendedEffect : uint8_t {
    kFinePortaUp = 1,
    kFinePortaDown = 2,
    kVibratoWaveform = 4,
    kSetFinetune = 5,
    kPatternLoop = 6,
    kTremoloWaveform = 7,
    kSetPanningCoarse = 8,
    kRetrigger = 9,
    kFineVolumeUp = 10,
    kFineVolumeDown = 11,
    kNoteCut = 12,
    kNoteDelay = 13,
    kPatternDelay = 14,
};

// The volume column: 0 empty; kVolumeColumnSetVolume + v sets the volume v
// (0..64); from 0x60 on, the high digit is one of the commands below and the
// low digit its value.
constexpr uint8_t kVolumeColumnSetVolume = 0x10;

enum VolumeColumnCommand : uint8_t {
    kVolumeColumnSlideDown = 0x6,
    kVolumeColumnSlideUp = 0x7,
    kVolumeColumnFineDown = 0x8,
    kVolumeColumnFineUp = 0x9,
    kVolumeColumnVibratoSpeed = 0xA,
    kVolumeColumnVibratoDepth = 0xB,
    kVolumeColumnPanning = 0xC,
    kVolumeColumnPanningLeft = 0xD,
    kVolumeColumnPanningRight = 0xE,
    kVolumeColumnPortamento = 0xF,
};

// The volume column's byte of a command and its value (0-15).
constexpr uint8_t VolumeColumnByte(VolumeColumnCommand command, uint8_t value) {
    return static_cast<uint8_t>(command << 4 | value);
}
