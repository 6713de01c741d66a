/*
 * Builds a module file in memory, front to back: the intro, the header with its order table, the
 * patterns, then the instruments with their samples. Records are filled from zeroed structures, so
 * fields that are not set go out as zero. Every pattern, instrument and sample is preceded by a
 * header giving its size or count, and a reader relies on these to step from one part to the next.
 */
#include "xm_writer.h"

#include <algorithm>
#include <iterator>

#include "byte_writer.h"
#include "music/module_records.h"

namespace {
// Copies text into a record's zeroed text field, cut to the field's size.
template <size_t Size>
void setText(char (&field)[Size], const std::string& text) {
    // copy adds no terminator: shorter text is followed by the field's zeros, while text that
    // fills the field ends without one.
    text.copy(field, Size);
}

// Packs the cells row by row, each as a mask byte followed by its non-zero fields in the fixed
// order note, instrument, volume, effect, parameter. A cell with only a note and a volume takes
// three bytes, and an empty one takes just the mask.
std::vector<uint8_t> packCells(const XmPattern& pattern, int channels) {
    constexpr uint8_t kFieldBits[5] = {kPackedNote, kPackedInstrument, kPackedVolume, kPackedEffect,
                                       kPackedParameter};
    constexpr uint8_t kAllFields = kPackedCell | kPackedNote | kPackedInstrument | kPackedVolume | kPackedEffect |
                                   kPackedParameter;
    ByteWriter out;
    const size_t count = static_cast<size_t>(pattern.rows) * channels;
    for (size_t k = 0; k < count; ++k) {
        // Cells missing at the end of the pattern are written as empty ones, because the reader
        // expects exactly rows x channels cells.
        const XmCell cell = k < pattern.cells.size() ? pattern.cells[k] : XmCell{};
        const uint8_t fields[5] = {cell.note, cell.instrument, cell.volume, cell.effect, cell.parameter};
        uint8_t mask = kPackedCell;
        for (int f = 0; f < 5; ++f)
            if (fields[f] != 0) mask |= kFieldBits[f];
        // A full cell is as short unpacked.
        if (mask == kAllFields) {
            out.raw(fields, 5);
            continue;
        }
        out.u8(mask);
        for (int f = 0; f < 5; ++f)
            if (fields[f] != 0) out.u8(fields[f]);
    }
    return out.take();
}

void setEnvelope(EnvelopePointRecord (&records)[kEnvelopePointsInFile], const XmEnvelope& envelope) {
    // Stops at whichever is shorter, the record or the list, and leaves unused points at zero.
    for (size_t i = 0; i < std::size(records) && i < envelope.points.size(); ++i)
        records[i] = {envelope.points[i].first, envelope.points[i].second};
}

uint32_t bytesPerSample(const XmSample& sample) { return sample.sixteenBit ? 2 : 1; }

SampleHeaderRecord sampleHeader(const XmSample& sample) {
    // The file counts lengths and loop points in bytes, while XmSample counts samples. A 16-bit
    // sample of 100 values with a loop start at 40 is stored with length 200 and loop start 80.
    const uint32_t unit = bytesPerSample(sample);
    SampleHeaderRecord header{};
    header.length = static_cast<uint32_t>(sample.data.size()) * unit;
    header.loopStart = sample.loopStart * unit;
    header.loopLength = sample.loopLength * unit;
    header.volume = sample.volume;
    header.finetune = sample.finetune;
    // The loop kind and the 16-bit flag share one byte.
    header.type = static_cast<uint8_t>(static_cast<uint8_t>(sample.loop) | (sample.sixteenBit ? kSample16Bit : 0));
    header.panning = sample.panning;
    header.relativeNote = sample.relativeNote;
    setText(header.name, sample.name);
    return header;
}

// The format stores each value as the difference to the one before.
void writeSampleData(ByteWriter& out, const XmSample& sample) {
    int16_t previous = 0;
    for (int16_t value : sample.data) {
        // A zero-filled sample keeps its length, so it still matches its header, and each stored
        // difference is zero.
        if (sample.zeroFilled) value = 0;
        // The difference wraps round, and the reader's addition wraps back. For 8-bit values going
        // from 100 to -100 the difference is -200, whose low byte is 56; 100 + 56 = 156, which
        // read as a signed byte is -100 again.
        const auto delta = static_cast<uint16_t>(static_cast<uint16_t>(value) - static_cast<uint16_t>(previous));
        previous = value;
        if (sample.sixteenBit) out.u16(delta);
        else out.u8(static_cast<uint8_t>(delta));
    }
}

InstrumentBodyRecord instrumentBody(const XmInstrument& instrument) {
    const XmEnvelope& v = instrument.volumeEnvelope;
    const XmEnvelope& p = instrument.panningEnvelope;
    InstrumentBodyRecord body{};
    body.sampleHeaderSize = sizeof(SampleHeaderRecord);
    std::copy(std::begin(instrument.keymap), std::end(instrument.keymap), body.keymap);
    setEnvelope(body.volumePoints, v);
    setEnvelope(body.panningPoints, p);
    body.volPointCount = static_cast<uint8_t>(v.points.size());
    body.panPointCount = static_cast<uint8_t>(p.points.size());
    body.volSustainPoint = v.sustain;
    body.volLoopStart = v.loopStart;
    body.volLoopEnd = v.loopEnd;
    body.panSustainPoint = p.sustain;
    body.panLoopStart = p.loopStart;
    body.panLoopEnd = p.loopEnd;
    body.volType = v.type;
    body.panType = p.type;
    body.vibratoType = instrument.vibratoType;
    body.vibratoSweep = instrument.vibratoSweep;
    body.vibratoDepth = instrument.vibratoDepth;
    body.vibratoRate = instrument.vibratoRate;
    body.fadeout = instrument.fadeout;
    return body;
}

// An instrument without samples is its head alone.
void writeInstrument(ByteWriter& out, const XmInstrument& instrument) {
    InstrumentHeaderRecord header{};
    // The size must match what is written below, since a reader uses it to skip to the samples or
    // to the next instrument.
    header.head.headerSize = instrument.samples.empty() ? sizeof(InstrumentHeadRecord) : sizeof(InstrumentHeaderRecord);
    setText(header.head.name, instrument.name);
    // A declared count changes just this number; the headers and data written still follow the
    // samples vector.
    header.head.sampleCount = instrument.declaredSampleCount.value_or(static_cast<uint16_t>(instrument.samples.size()));
    if (instrument.samples.empty()) {
        out.record(header.head);
        return;
    }
    header.body = instrumentBody(instrument);
    out.record(header);
    // All sample headers come before the first sample's data, so the two loops cannot be merged
    // into one.
    for (const XmSample& sample : instrument.samples) out.record(sampleHeader(sample));
    for (const XmSample& sample : instrument.samples) writeSampleData(out, sample);
}

ModuleIntroRecord intro(const XmModule& module) {
    ModuleIntroRecord intro{};
    setText(intro.signature, kModuleSignature);
    setText(intro.name, module.name);
    intro.marker = kModuleMarker;
    setText(intro.trackerName, "ostrel");
    intro.version = kModuleVersion;
    return intro;
}

ModuleHeaderRecord header(const XmModule& module) {
    ModuleHeaderRecord header{};
    header.headerSize = sizeof(ModuleHeaderRecord);
    header.songLength = static_cast<uint16_t>(module.orders.size());
    header.restartPosition = module.restartPosition;
    header.channelCount = module.channels;
    header.patternCount = static_cast<uint16_t>(module.patterns.size());
    header.instrumentCount = static_cast<uint16_t>(module.instruments.size());
    header.flags = module.flags;
    header.defaultSpeed = module.speed;
    header.defaultBpm = module.bpm;
    // The table has a fixed size in the record, and entries after the last order stay zero.
    for (size_t k = 0; k < std::size(header.orderTable) && k < module.orders.size(); ++k)
        header.orderTable[k] = module.orders[k];
    return header;
}
}  // namespace

// Cells are row-major, so with 4 channels row 2, channel 1 is cell 9. Pass the module's channel
// count, as packCells uses that to find the rows again. A channel at or above channels would land
// in a later row, and an index past the last cell throws.
XmCell& XmPattern::at(int row, int channel, int channels) {
    const size_t index = static_cast<size_t>(row) * channels + channel;
    // The grid grows to its full size at once, so references from earlier calls stay valid as long
    // as rows and channels do not change.
    if (cells.size() < static_cast<size_t>(rows) * channels) cells.resize(static_cast<size_t>(rows) * channels);
    return cells.at(index);
}

std::vector<uint8_t> writeXm(const XmModule& module) {
    ByteWriter out;
    out.record(intro(module));
    out.record(header(module));
    for (const XmPattern& pattern : module.patterns) {
        // Packed only when no bytes are given (value_or would pack every time).
        const std::vector<uint8_t> packed =
            pattern.packedData ? *pattern.packedData : packCells(pattern, module.channels);
        PatternHeaderRecord header{};
        header.headerSize = sizeof(PatternHeaderRecord);
        header.rows = pattern.rows;
        // The size stands in the header ahead of the data, so the pattern has to be packed before
        // its header can be written.
        header.packedSize = static_cast<uint16_t>(packed.size());
        out.record(header);
        out.raw(packed.data(), packed.size());
    }
    for (const XmInstrument& instrument : module.instruments) writeInstrument(out, instrument);
    return out.take();
}
