// The thirteen warp functions. Each reads the phase P of the slot
// currentWarpSlot, some set its rate, and all end with the same blend by the
// cosine of the slot's blend angle. Arithmetic runs in double precision;
// trigonometric results and the values the picture depends on are kept as
// single-precision floats.
#include <cmath>
#include <cstdint>
#include <limits>

#include "platform/runtime_rand.h"
#include "render/single_trig.h"
#include "render/warp_grid.h"

float smearPreviousU = 0.0f;
float smearPreviousV = 0.0f;

namespace {

// The centre of the visible picture, around which the polar forms turn.
constexpr float kCentreU = 0.5f;
constexpr float kCentreV = 0.375f;
// Function 10 leaves the first grid column and row where they are.
constexpr float kFirstColumnEnd = 1.0f / 120.0f;
constexpr float kFirstRowEnd = 0.00625f;
// Function 8 winds its spiral in rings of this radius.
constexpr double kTunnelRing = 0.375;

float single(double x) { return static_cast<float>(x); }

WarpSlot& slot() { return warpSlots[currentWarpSlot]; }
float phase() { return slot().warpPhase; }
void setRate(float rate) { slot().warpRate = rate; }

// sin P, cos P and the cosine of the blend angle of the current slot. They
// hold for a whole grid update, so they are recomputed only when the phase
// or the angle differs from the last call's.
struct SlotTrigonometry {
    float phase = std::numeric_limits<float>::quiet_NaN();
    float blendAngle = std::numeric_limits<float>::quiet_NaN();
    float sinPhase = 0.0f;
    float cosPhase = 0.0f;
    float cosBlend = 0.0f;
};

const SlotTrigonometry& trigonometry() {
    static SlotTrigonometry cached;
    const WarpSlot& s = slot();
    if (s.warpPhase != cached.phase || s.warpBlendAngle != cached.blendAngle) {
        cached = {s.warpPhase, s.warpBlendAngle, fsin(s.warpPhase), fcos(s.warpPhase), fcos(s.warpBlendAngle)};
    }
    return cached;
}
float sinPhase() { return trigonometry().sinPhase; }
float cosPhase() { return trigonometry().cosPhase; }

// Amount 0 (angle 0) gives back (u, v); amount 1 (angle pi/2) the warped one.
WarpCoordinate blend(float u, float v, double uw, double vw) {
    const double c = trigonometry().cosBlend;
    return {single((1.0 - c) * uw + c * u), single((1.0 - c) * vw + c * v)};
}

struct Polar {
    float r;  // distance from the centre
    float a;  // angle, negative above the centre; 0.05 at the centre itself
};

Polar polar(float u, float v) {
    const float dx = u - kCentreU;
    const float dy = v - kCentreV;
    const float r = single(std::sqrt(static_cast<double>(dx) * dx + static_cast<double>(dy) * dy));
    if (r == 0.0f) return {r, 0.05f};
    // r is dx's length or more after rounding, so the cosine stays within -1..1.
    const float a = single(std::acos(dx / static_cast<double>(r)));
    return {r, dy < 0.0f ? -a : a};
}

WarpCoordinate blendPolar(float u, float v, double rho, double alpha) {
    return blend(u, v, rho * fcos(alpha) + kCentreU, rho * fsin(alpha) + kCentreV);
}

WarpCoordinate none(float u, float v) { return blend(u, v, u, v); }

// A random jitter whose size follows sin P.
WarpCoordinate shake(float u, float v) {
    setRate(0.000025f);
    const double size = sinPhase() * 5e-7;
    const double uw = u + platform::rand() * size;
    const double vw = v + platform::rand() * size;
    return blend(u, v, uw, vw);
}

// Twists strongly near the centre.
WarpCoordinate twist(float u, float v) {
    setRate(0.000025f);
    const Polar p = polar(u, v);
    if (p.r == 0.0f) return blendPolar(u, v, p.r, p.a);
    return blendPolar(u, v, 0.9f * static_cast<double>(p.r),
                      p.a + sinPhase() * (0.8f - 0.8f / static_cast<double>(p.r)));
}

// Circular ripples.
WarpCoordinate ripple(float u, float v) {
    setRate(0.00005f);
    const Polar p = polar(u, v);
    return blendPolar(u, v, 0.9f * static_cast<double>(p.r) + 0.05f * fsin(40.0f * static_cast<double>(p.r) + phase()),
                      p.a);
}

WarpCoordinate swirl(float u, float v) {
    setRate(5e-6f);
    const Polar p = polar(u, v);
    const double turn = 0.5f * fsin(15.0f * static_cast<double>(p.r) * p.a * sinPhase());
    return blendPolar(u, v, p.r, p.a + turn);
}

// A fixed spherical distortion.
WarpCoordinate sphere(float u, float v) {
    const Polar p = polar(u, v);
    const float s = single(static_cast<double>(fsin(p.r)) * fcos(p.a));
    const double alpha = static_cast<double>(fcos(p.r)) * fsin(p.a);
    return blend(u, v, s * static_cast<double>(fcos(alpha)) + kCentreU,
                 s * static_cast<double>(fsin(alpha)) + kCentreV);
}

// Winds the picture into a spiral.
WarpCoordinate spiral(float u, float v) {
    setRate(0.000025f);
    const Polar p = polar(u, v);
    return blendPolar(u, v, p.r - 0.4f * static_cast<double>(p.a) * (1.0 - cosPhase()), p.a);
}

// Radial waves that pulse.
WarpCoordinate pulse(float u, float v) {
    setRate(7.5e-6f);
    const Polar p = polar(u, v);
    const double k = 1.0 - cosPhase();
    const double rho = (p.r + k * 0.125f * fsin(40.0f * static_cast<double>(p.r) * k)) * (1.0 - 0.2f * k);
    return blendPolar(u, v, rho, p.a);
}

// A spiral tunnel running inwards: m = r - P raised by whole rings of 0.375
// until it is no longer negative. The remainder gives that in one step
// however large the phase has grown.
WarpCoordinate tunnel(float u, float v) {
    setRate(7.5e-6f);
    const Polar p = polar(u, v);
    double m = static_cast<double>(p.r) - phase();
    if (m < 0.0) {
        m = std::fmod(m, kTunnelRing);
        if (m < 0.0) m += kTunnelRing;
    }
    return blendPolar(u, v, m, 5.0 * m + p.a);
}

// A quarter-size copy of the whole picture in the lower right corner.
WarpCoordinate corner(float u, float v) {
    if (u >= 0.75f && v >= 0.5625f) return blend(u, v, 4.0 * (u - 0.75f), 4.0 * (v - 0.5625f));
    return blend(u, v, u, v);
}

// Smears each grid point toward the one computed before it (its left
// neighbour within a row).
WarpCoordinate smear(float u, float v) {
    setRate(0.00002f);
    double uw = u;
    double vw = v;
    if (u >= kFirstColumnEnd && v >= kFirstRowEnd) {
        const double f = (sinPhase() + 1.0) * 0.5;
        uw = (1.0 - f) * smearPreviousU + f * u;
        vw = (1.0 - f) * smearPreviousV + f * v;
    }
    smearPreviousU = u;
    smearPreviousV = v;
    return blend(u, v, uw, vw);
}

// Halves the coordinates in a block pattern.
WarpCoordinate blocks(float u, float v) {
    setRate(5e-8f);
    const auto across = static_cast<int64_t>(sinPhase() * static_cast<double>(u) * 1000.0f);
    const auto down = static_cast<int64_t>(cosPhase() * static_cast<double>(v) * 10000.0f);
    if (((across ^ down) & 2) != 0) return blend(u, v, 0.5f * u, 0.5f * v);
    return blend(u, v, u, v);
}

WarpCoordinate wave(float u, float v) {
    setRate(2.5e-6f);
    const double p = phase();
    const double q = 4.1f * (p + v);
    const double uw = u + 0.2f * (static_cast<double>(fsin(2.05f * (u + p))) + fsin(q) + fsin(u));
    const double vw = v + 0.2f * (static_cast<double>(fcos(v)) + fcos(8.2f * (u + p)) + fcos(q));
    return blend(u, v, uw, vw);
}

}  // namespace

const WarpFunction warpFunctions[kWarpFunctionCount] = {
    none, shake, twist, ripple, swirl, sphere, spiral, pulse, tunnel, corner, smear, blocks, wave,
};
