/*
 * Moves instrument envelopes and auto-vibrato on by one tick. VolumeEnvelopeOf and
 * PanningEnvelopeOf bring both kinds into one EnvelopeShape, so the same stepping serves either.
 * An EnvelopeState walks from point to point in 16.16 steps, with pointIndex naming the next point
 * to reach; the slope is worked out only on arrival. Since arrival is tested by equality of tick
 * and x, points are expected in rising order of x.
 */
#include "music/envelope.h"

#include <cmath>

#include "music/module_format.h"

namespace {
// Envelope values are 16 bits from the file, while a tracker writes 0..64:
// their 16.16 forms and slopes are worked out in 64 bits, and what does not
// fit the 32-bit state wraps, as the stepping below does.
int32_t wrapTo32(int64_t value) { return static_cast<int32_t>(value); }

int32_t fixedPoint(uint16_t value) { return wrapTo32(int64_t{value} * 65536); }

int32_t stepBetween(const EnvelopePoint& from, const EnvelopePoint& to) {
    const int32_t dx = to.x - from.x;
    // From (0, 64) to (32, 0) this gives -131072, a fall of 2 per tick. Two points at the same x
    // get slope 0 instead of a division by zero.
    return dx == 0 ? 0 : wrapTo32((int64_t{to.y} - from.y) * 65536 / dx);
}

// Envelope values wrap instead of overflowing when a garbled envelope runs on.
int32_t wrappingAdd(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
}  // namespace

EnvelopeShape VolumeEnvelopeOf(const Instrument& instrument) {
    return {instrument.volumePoints,    instrument.volPointCount, instrument.volType,
            instrument.volSustainPoint, instrument.volLoopStart,  instrument.volLoopEnd};
}

EnvelopeShape PanningEnvelopeOf(const Instrument& instrument) {
    return {instrument.panningPoints,   instrument.panPointCount, instrument.panType,
            instrument.panSustainPoint, instrument.panLoopStart,  instrument.panLoopEnd};
}

void EnvelopeStep(ChannelState& channel, EnvelopeState& state, const EnvelopeShape& shape, uint8_t requestBit) {
    if (state.pointIndex < shape.count) {
        if (state.tick == shape.points[state.pointIndex].x) {
            // A loop start beyond the points would jump outside them; such a
            // loop is not taken.
            if ((shape.type & kEnvelopeLoop) && state.pointIndex == shape.loopEnd && shape.loopStart < shape.count) {
                state.pointIndex = shape.loopStart;
                state.tick = shape.points[state.pointIndex].x;
            }
            const int i = state.pointIndex;
            // The last point has no segment after it. Leaving without advancing tick holds its
            // value on later calls.
            if (i == shape.count - 1) {
                state.output = shape.points[i].y;
                state.finished = 1;
                channel.flags |= requestBit;
                return;
            }
            // Here too tick stands still, so the same point is met on each call until keyOff is
            // set, and the envelope then moves on.
            if ((shape.type & kEnvelopeSustain) && i == shape.sustain && !channel.keyOff) {
                state.output = shape.points[i].y;
                channel.flags |= requestBit;
                return;
            }
            state.step = stepBetween(shape.points[i], shape.points[i + 1]);
            state.value = fixedPoint(shape.points[i].y);
            state.pointIndex = i + 1;
        } else {
            state.value = wrappingAdd(state.value, state.step);
        }
    }
    state.output = state.value >> 16;
    state.tick += 1;
    channel.flags |= requestBit;
}

void SetEnvelopePosition(EnvelopeState& state, const EnvelopeShape& shape, int tick) {
    int i = 0;
    while (i < shape.count && tick > shape.points[i + 1].x) ++i;
    state.pointIndex = i;
    // At or past the last point the envelope takes that point's value and counts as finished.
    if (i >= shape.count - 1) {
        state.output = shape.points[shape.count - 1].y;
        state.finished = 1;
        return;
    }
    state.finished = 0;
    state.tick = tick;
    state.step = stepBetween(shape.points[i], shape.points[i + 1]);
    // Interpolates inside the segment: tick 15 between (10, 64) and (20, 0) has step -419430, so
    // the value is 4194304 - 2097150 and the output 32.
    state.value = wrapTo32(static_cast<int64_t>(tick - shape.points[i].x) * state.step + fixedPoint(shape.points[i].y));
    state.pointIndex = i + 1;
    state.output = state.value >> 16;
}

void AutoVibrato(ChannelState& channel, const Instrument& instrument) {
    const int p = channel.autoVibratoPosition;
    int a = 0;
    switch (instrument.vibratoType) {
        // A full wave is 256 positions with an amplitude of 64, which the shift by 6 below takes
        // out again, leaving the depth as the peak.
        case kAutoVibratoSine: a = static_cast<int>(std::sin(static_cast<float>(p) * 0.024543688f) * 64.0f); break;
        case kAutoVibratoSquare: a = p < 128 ? 64 : -64; break;
        case kAutoVibratoRampDown: a = (128 - ((p + 128) % 256)) >> 1; break;
        case kAutoVibratoRampUp: a = (128 - ((384 - p) % 256)) >> 1; break;
        default: break;  // other types: no vibrato
    }
    int c = instrument.vibratoDepth * a;
    // The sweep fades the vibrato in: at position 5 of a sweep of 10 it has half its depth.
    if (instrument.vibratoSweep != 0) c = channel.autoVibratoSweepPosition * c / instrument.vibratoSweep;
    // Added to the offset already there, so it must run after the effects, which assign
    // periodDelta.
    channel.periodDelta += c >> 6;
    channel.autoVibratoSweepPosition =
        channel.autoVibratoSweepPosition + 1 < instrument.vibratoSweep ? channel.autoVibratoSweepPosition + 1
                                                                         : instrument.vibratoSweep;
    channel.autoVibratoPosition += instrument.vibratoRate;
    if (channel.autoVibratoPosition > 255) channel.autoVibratoPosition -= 256;
    channel.flags |= kRequestFrequency;
}
