#include "xm_writer.h"

#include "byte_writer.h"

namespace {
constexpr uint32_t kHeaderSize = 276;
constexpr uint32_t kPatternHeaderSize = 9;
constexpr uint32_t kInstrumentHeaderSize = 263;
constexpr uint32_t kEmptyInstrumentHeaderSize = 29;
constexpr uint32_t kSampleHeaderSize = 40;

std::vector<uint8_t> packCells(const XmPattern& pattern, int channels) {
    ByteWriter out;
    const size_t count = static_cast<size_t>(pattern.rows) * channels;
    for (size_t k = 0; k < count; ++k) {
        const XmCell cell = k < pattern.cells.size() ? pattern.cells[k] : XmCell{};
        const uint8_t fields[5] = {cell.note, cell.instrument, cell.volume, cell.effect, cell.parameter};
        uint8_t mask = 0x80;
        for (int f = 0; f < 5; ++f)
            if (fields[f] != 0) mask |= static_cast<uint8_t>(1 << f);
        if (mask == 0x9F) {
            out.raw(fields, 5);
            continue;
        }
        out.u8(mask);
        for (int f = 0; f < 5; ++f)
            if (fields[f] != 0) out.u8(fields[f]);
    }
    return out.take();
}

void writeEnvelope(ByteWriter& out, const XmEnvelope& envelope) {
    for (size_t i = 0; i < 12; ++i) {
        const auto point = i < envelope.points.size() ? envelope.points[i] : std::pair<uint16_t, uint16_t>{};
        out.u16(point.first);
        out.u16(point.second);
    }
}

uint32_t bytesPerSample(const XmSample& sample) { return sample.sixteenBit ? 2 : 1; }

void writeSampleHeader(ByteWriter& out, const XmSample& sample) {
    const uint32_t unit = bytesPerSample(sample);
    out.u32(static_cast<uint32_t>(sample.data.size()) * unit);
    out.u32(sample.loopStart * unit);
    out.u32(sample.loopLength * unit);
    out.u8(sample.volume);
    out.u8(static_cast<uint8_t>(sample.finetune));
    out.u8(static_cast<uint8_t>(static_cast<uint8_t>(sample.loop) | (sample.sixteenBit ? 0x10 : 0)));
    out.u8(sample.panning);
    out.u8(static_cast<uint8_t>(sample.relativeNote));
    out.u8(0);
    out.text(sample.name, 22);
}

// The format stores each value as the difference to the one before.
void writeSampleData(ByteWriter& out, const XmSample& sample) {
    int16_t previous = 0;
    for (int16_t value : sample.data) {
        if (sample.zeroFilled) value = 0;
        const auto delta = static_cast<uint16_t>(static_cast<uint16_t>(value) - static_cast<uint16_t>(previous));
        previous = value;
        if (sample.sixteenBit) out.u16(delta);
        else out.u8(static_cast<uint8_t>(delta));
    }
}

void writeInstrument(ByteWriter& out, const XmInstrument& instrument) {
    const uint16_t count = instrument.declaredSampleCount.value_or(static_cast<uint16_t>(instrument.samples.size()));
    out.u32(instrument.samples.empty() ? kEmptyInstrumentHeaderSize : kInstrumentHeaderSize);
    out.text(instrument.name, 22);
    out.u8(0);
    out.u16(count);
    if (instrument.samples.empty()) return;
    out.u32(kSampleHeaderSize);
    out.raw(instrument.keymap, 96);
    writeEnvelope(out, instrument.volumeEnvelope);
    writeEnvelope(out, instrument.panningEnvelope);
    const XmEnvelope& v = instrument.volumeEnvelope;
    const XmEnvelope& p = instrument.panningEnvelope;
    const uint8_t fields[14] = {static_cast<uint8_t>(v.points.size()), static_cast<uint8_t>(p.points.size()),
                                v.sustain,  v.loopStart, v.loopEnd, p.sustain, p.loopStart, p.loopEnd, v.type, p.type,
                                instrument.vibratoType, instrument.vibratoSweep, instrument.vibratoDepth,
                                instrument.vibratoRate};
    out.raw(fields, 14);
    out.u16(instrument.fadeout);
    out.text("", 22);
    for (const XmSample& sample : instrument.samples) writeSampleHeader(out, sample);
    for (const XmSample& sample : instrument.samples) writeSampleData(out, sample);
}
}  // namespace

XmCell& XmPattern::at(int row, int channel, int channels) {
    const size_t index = static_cast<size_t>(row) * channels + channel;
    if (cells.size() < static_cast<size_t>(rows) * channels) cells.resize(static_cast<size_t>(rows) * channels);
    return cells.at(index);
}

std::vector<uint8_t> writeXm(const XmModule& module) {
    ByteWriter out;
    out.text("Extended Module: ", 17);
    out.text(module.name, 20);
    out.u8(0x1A);
    out.text("ostrel", 20);
    out.u16(0x0104);
    out.u32(kHeaderSize);
    out.u16(static_cast<uint16_t>(module.orders.size()));
    out.u16(module.restartPosition);
    out.u16(module.channels);
    out.u16(static_cast<uint16_t>(module.patterns.size()));
    out.u16(static_cast<uint16_t>(module.instruments.size()));
    out.u16(module.flags);
    out.u16(module.speed);
    out.u16(module.bpm);
    for (size_t k = 0; k < 256; ++k) out.u8(k < module.orders.size() ? module.orders[k] : 0);

    for (const XmPattern& pattern : module.patterns) {
        // Packed only when no bytes are given (value_or would pack every time).
        const std::vector<uint8_t> packed =
            pattern.packedData ? *pattern.packedData : packCells(pattern, module.channels);
        out.u32(kPatternHeaderSize);
        out.u8(0);
        out.u16(pattern.rows);
        out.u16(static_cast<uint16_t>(packed.size()));
        out.raw(packed.data(), packed.size());
    }
    for (const XmInstrument& instrument : module.instruments) writeInstrument(out, instrument);
    return out.take();
}
