#include "scene/curve.h"
#include "scene/curve_sampler.h"

namespace {

// The smallest i in 0 .. count - 2 with t <= keys[i + 1].time, else count - 2.
// Curves of six or more keys are searched four keys per step; any key of the
// four that is not before t stops the stride, so the result is the one of a
// plain scan even for keys out of order.
uint32_t findSegment(double t, const CurveKey* keys, uint32_t count) {
    const uint32_t last = count - 2;
    uint32_t i = 0;
    if (last >= 4) {
        while (i + 5 < count && t > keys[i + 1].time && t > keys[i + 2].time && t > keys[i + 3].time &&
               t > keys[i + 4].time) {
            i += 4;
        }
    }
    while (i < last && t > keys[i + 1].time) ++i;
    return i;
}

using Segment = CurveSampler::Segment;

// The segment between keys i and i + 1 of one channel, with the
// Kochanek-Bartels tangents at its ends.
Segment segmentAt(uint32_t i, const CurveKey* keys, double length) {
    const CurveKey& k0 = keys[i];
    const CurveKey& k1 = keys[i + 1];
    const double t0 = k0.time;
    const double t1 = k1.time;
    const double dt = t1 - t0;
    Segment seg;
    seg.t0 = t0;
    seg.dt = dt;
    seg.p0 = k0.value->value;
    seg.p1 = k1.value->value;

    const double ten0 = k0.value->tension, con0 = k0.value->continuity, bias0 = k0.value->bias;
    const double f0 = (1 - ten0) * (1 + con0) * (1 + bias0);
    const double e0 = (1 - ten0) * (1 - con0) * (1 - bias0);
    if (k0.time == 0.0f) {
        seg.m0 = 0.5 * (e0 + f0) * (seg.p1 - seg.p0);
    } else {
        seg.m0 = dt / (t1 - k0.prevTime) * (f0 * (seg.p0 - k0.prevValue) + e0 * (seg.p1 - seg.p0));
    }

    const double ten1 = k1.value->tension, con1 = k1.value->continuity, bias1 = k1.value->bias;
    const double g1 = (1 - ten1) * (1 - con1) * (1 + bias1);
    const double h1 = (1 - ten1) * (1 + con1) * (1 - bias1);
    if (t1 == length) {
        seg.m1 = 0.5 * (g1 + h1) * (seg.p1 - seg.p0);
    } else {
        seg.m1 = dt / (k1.nextTime - t0) * (g1 * (seg.p1 - seg.p0) + h1 * (k1.nextValue - seg.p1));
    }
    return seg;
}

double clampTime(double t, double length) {
    if (t < 0.0) t = 0.0;
    if (t > length) t = length;
    return t;
}

// The segment parameter of t: 0 at the first key, 1 at the second.
double parameterOf(const Segment& seg, double t) { return (t - seg.t0) / seg.dt; }

float valueOf(const Segment& seg, double s) {
    const double h01 = 3 * s * s - 2 * s * s * s;
    const double h00 = 1 - h01;
    const double h10 = s * s * s - 2 * s * s + s;
    const double h11 = s * s * s - s * s;
    return static_cast<float>(h00 * seg.p0 + h01 * seg.p1 + h10 * seg.m0 + h11 * seg.m1);
}

float slopeOf(const Segment& seg, double s) {
    return static_cast<float>(seg.p0 * (6 * s * s - 6 * s) + seg.p1 * (6 * s - 6 * s * s) +
                              seg.m0 * (3 * s * s - 4 * s + 1) + seg.m1 * (3 * s * s - 2 * s));
}

}  // namespace

float CurveNode::EvaluateChannel(double t, const CurveKey* keys) const {
    if (keyCount == 0) return 0.0f;
    t = clampTime(t, length);
    if (keyCount == 1) return keys[0].value->value;
    const Segment seg = segmentAt(findSegment(t, keys, keyCount), keys, length);
    return valueOf(seg, parameterOf(seg, t));
}

float CurveNode::EvaluateChannelSlope(double t, const CurveKey* keys) const {
    if (keyCount == 0) return 0.0f;
    if (keyCount == 1) return keys[0].value->value;
    const Segment seg = segmentAt(findSegment(t, keys, keyCount), keys, length);
    return slopeOf(seg, parameterOf(seg, t));
}

void CurveNode::EvaluatePoint(double t, float point[3]) const { CurveSampler().Point(*this, t, point); }

void CurveNode::EvaluatePointAndSlope(double t, float point[3], float slope[3]) const {
    CurveSampler().PointAndSlope(*this, t, point, slope);
}

// The channels share their key times, so one search serves all three.
const Segment* CurveSampler::segmentsAt(const CurveNode& node, double t) {
    const uint32_t i = findSegment(t, node.keysX, node.keyCount);
    if (&node != node_ || i != index_) {
        const CurveKey* channels[3] = {node.keysX, node.keysY, node.keysZ};
        for (int c = 0; c < 3; ++c) channels_[c] = segmentAt(i, channels[c], node.length);
        node_ = &node;
        index_ = i;
    }
    return channels_;
}

void CurveSampler::Point(const CurveNode& node, double t, float point[3]) {
    if (node.keyCount <= 1) {
        const CurveKey* channels[3] = {node.keysX, node.keysY, node.keysZ};
        for (int c = 0; c < 3; ++c) point[c] = node.keyCount == 0 ? 0.0f : channels[c][0].value->value;
        return;
    }
    t = clampTime(t, node.length);
    const Segment* segments = segmentsAt(node, t);
    for (int c = 0; c < 3; ++c) point[c] = valueOf(segments[c], parameterOf(segments[c], t));
}

void CurveSampler::PointAndSlope(const CurveNode& node, double t, float point[3], float slope[3]) {
    if (node.keyCount <= 1 || clampTime(t, node.length) != t) {
        // Only the value is held within the curve's range.
        const CurveKey* channels[3] = {node.keysX, node.keysY, node.keysZ};
        Point(node, t, point);
        for (int c = 0; c < 3; ++c) slope[c] = node.EvaluateChannelSlope(t, channels[c]);
        return;
    }
    const Segment* segments = segmentsAt(node, t);
    for (int c = 0; c < 3; ++c) {
        const double s = parameterOf(segments[c], t);
        point[c] = valueOf(segments[c], s);
        slope[c] = slopeOf(segments[c], s);
    }
}
