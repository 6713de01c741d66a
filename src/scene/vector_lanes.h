#pragma once
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "scene/math3d.h"

// Blocks of per-vertex or per-triangle values kept component by component,
// a lane per element: loops over a block have a fixed length, no branches and
// no stride, so the compiler spreads them over SIMD lanes. Loops that gather
// into a block fill unused lanes with zeros.
constexpr size_t kLaneCount = 64;

struct Lanes {
    float v[kLaneCount];
};

struct VectorLanes {
    Lanes x, y, z;

    void set(size_t i, Vec3 a) { x.v[i] = a.x, y.v[i] = a.y, z.v[i] = a.z; }
    Vec3 operator[](size_t i) const { return {x.v[i], y.v[i], z.v[i]}; }
    void clearFrom(size_t first) {
        for (size_t i = first; i < kLaneCount; ++i) set(i, {0, 0, 0});
    }
};

// value where keep is 1, +0 where it is 0. Written on the bits: GCC turns no
// loop with a branch or a select around a division into SIMD code.
inline float keptLane(float value, int32_t keep) {
    return std::bit_cast<float>(std::bit_cast<uint32_t>(value) & (0u - static_cast<uint32_t>(keep)));
}

// normalize() on every lane, with the same operations in the same order, so
// each lane comes out exactly as normalize would give it. A zero length
// divides by 1 and keeps +0.
inline void normalizeLanes(VectorLanes& a) {
    for (size_t i = 0; i < kLaneCount; ++i) {
        const float x = a.x.v[i], y = a.y.v[i], z = a.z.v[i];
        const float length = std::sqrt(x * x + y * y + z * z);
        const int32_t zero = length == 0.0f;
        const float divisor = length + static_cast<float>(zero);
        a.x.v[i] = keptLane(x / divisor, !zero);
        a.y.v[i] = keptLane(y / divisor, !zero);
        a.z.v[i] = keptLane(z / divisor, !zero);
    }
}
