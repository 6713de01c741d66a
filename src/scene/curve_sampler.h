#pragma once
#include <cstdint>

#include "scene/curve.h"

// Evaluates one curve node at many times in a row, as the vertices bound to a
// path or lathe curve ask for it. A segment's key values and its Kochanek-
// Bartels tangents (three divisions a channel) depend only on its two keys,
// so those of the segment last used are kept while node and segment stay the
// same. Gives exactly what EvaluatePoint and EvaluatePointAndSlope give.
// Valid while no key of the node changes: keep one for a pass over a mesh.
class CurveSampler {
public:
    void Point(const CurveNode& node, double t, float point[3]);
    void PointAndSlope(const CurveNode& node, double t, float point[3], float slope[3]);

    // One channel's segment between keys i and i + 1.
    struct Segment {
        double t0, dt;  // the first key's time and the duration
        double p0, p1;  // the key values
        double m0, m1;  // the tangents at the ends
    };

private:
    // The three channels' segment containing t (held within the curve).
    const Segment* segmentsAt(const CurveNode& node, double t);

    const CurveNode* node_ = nullptr;
    uint32_t index_ = 0;
    Segment channels_[3];
};
