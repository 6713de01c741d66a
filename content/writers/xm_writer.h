#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "music/module_format.h"

// Writes Extended Modules (version 0x0104): the header with its order list,
// packed patterns, instruments with envelopes, and delta-coded sample data.

struct XmCell {
    uint8_t note = 0;  // 1..kNoteCount, kKeyOffNoteInFile
    uint8_t instrument = 0;
    uint8_t volume = 0;
    uint8_t effect = 0;
    uint8_t parameter = 0;
};

struct XmPattern {
    uint16_t rows = 64;
    std::vector<XmCell> cells;  // rows x channels, row-major; missing cells are empty
    // When set, written as the pattern's packed data instead of packing cells
    // (may be empty: packed size 0).
    std::optional<std::vector<uint8_t>> packedData;

    XmCell& at(int row, int channel, int channels);
};

enum class XmLoop : uint8_t { none = 0, forward = kSampleForwardLoop, pingPong = kSamplePingPongLoop };

struct XmSample {
    bool sixteenBit = true;
    std::vector<int16_t> data;  // plain values; 8-bit samples keep them in -128..127
    uint32_t loopStart = 0;     // in samples
    uint32_t loopLength = 0;
    XmLoop loop = XmLoop::none;
    uint8_t volume = 64;
    int8_t finetune = 0;
    uint8_t panning = 128;
    int8_t relativeNote = 0;
    std::string name;
    bool zeroFilled = false;  // write zeros in place of the data (placeholders)
};

struct XmEnvelope {
    std::vector<std::pair<uint16_t, uint16_t>> points;  // (tick, value), up to kEnvelopePointsInFile
    uint8_t sustain = 0, loopStart = 0, loopEnd = 0;
    uint8_t type = 0;  // kEnvelopeOn, kEnvelopeSustain, kEnvelopeLoop
};

struct XmInstrument {
    std::string name;
    std::vector<XmSample> samples;
    uint8_t keymap[kNoteCount] = {};
    XmEnvelope volumeEnvelope, panningEnvelope;
    uint8_t vibratoType = 0, vibratoSweep = 0, vibratoDepth = 0, vibratoRate = 0;
    uint16_t fadeout = 0;
    std::optional<uint16_t> declaredSampleCount;  // overrides samples.size() in the header
};

struct XmModule {
    std::string name = "untitled";
    uint16_t restartPosition = 0;
    uint16_t channels = 4;
    uint16_t flags = kLinearFrequencies;
    uint16_t speed = 6;
    uint16_t bpm = 125;
    std::vector<uint8_t> orders;
    std::vector<XmPattern> patterns;
    std::vector<XmInstrument> instruments;
};

std::vector<uint8_t> writeXm(const XmModule& module);
