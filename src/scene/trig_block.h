#pragma once
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>

// Sines and cosines of a fixed-size block of angles, for loops that need a
// rotation per vertex. The block's loop has a fixed length and no branches,
// so the compiler spreads it over SIMD lanes; each result is within a few
// units in the last place of the C library's (|angle| <= kReducedRange is
// reduced here; larger or non-finite angles go to the library one by one).
// compute is inline so that it takes the instruction set of the function it
// is inlined into (see simd_clones.h).
struct TrigBlock {
    static constexpr size_t kSize = 64;
    static constexpr float kReducedRange = 8192.0f;

    float angle[kSize];
    float sine[kSize];
    float cosine[kSize];

    // Fills sine and cosine from every angle of the block.
    void compute();

private:
    // |angle| <= kReducedRange; false for NaN.
    static bool inRange(float angle) {
        return (std::bit_cast<uint32_t>(angle) & 0x7FFFFFFFu) <= std::bit_cast<uint32_t>(kReducedRange);
    }
    // The library's results for the angles outside the range.
    void computeOutsideRange();
};

inline void TrigBlock::compute() {
    constexpr float kTwoOverPi = 0.636619772367581343f;
    // pi / 2 in three parts; the first two have few enough significant bits
    // that q times them is exact for every quadrant number of the range.
    constexpr float kHalfPi1 = 1.5703125f;
    constexpr float kHalfPi2 = 4.837512969970703125e-4f;
    constexpr float kHalfPi3 = 7.54978995489188216e-8f;
    uint32_t anyOutside = 0;
    for (size_t i = 0; i < kSize; ++i) {
        // Angles outside the range are computed as 0 here and redone after,
        // which also keeps the conversion to an integer defined. Masking the
        // bits (instead of a select) leaves the loop without branches that
        // GCC would not turn into SIMD code.
        const uint32_t keep = 0u - static_cast<uint32_t>(inRange(angle[i]));
        anyOutside |= ~keep;
        const float x = std::bit_cast<float>(std::bit_cast<uint32_t>(angle[i]) & keep);
        const int32_t q = static_cast<int32_t>(x * kTwoOverPi + std::copysign(0.5f, x));
        const float qf = static_cast<float>(q);
        // r = x - q pi/2, in [-pi/4, pi/4].
        const float r = ((x - qf * kHalfPi1) - qf * kHalfPi2) - qf * kHalfPi3;
        const float z = r * r;
        const float s = ((-1.9515295891e-4f * z + 8.3321608736e-3f) * z - 1.6666654611e-1f) * z * r + r;
        const float c =
            ((2.443315711809948e-5f * z - 1.388731625493765e-3f) * z + 4.166664568298827e-2f) * z * z - 0.5f * z +
            1.0f;
        // Quadrant q: sin x = s, c, -s, -c and cos x = c, -s, -c, s; picked
        // and negated on the bits, for the same reason as above.
        const uint32_t swap = 0u - (static_cast<uint32_t>(q) & 1u);
        const uint32_t sBits = std::bit_cast<uint32_t>(s), cBits = std::bit_cast<uint32_t>(c);
        const uint32_t sineSign = (static_cast<uint32_t>(q) & 2u) << 30;
        const uint32_t cosineSign = (static_cast<uint32_t>(q + 1) & 2u) << 30;
        sine[i] = std::bit_cast<float>(((sBits & ~swap) | (cBits & swap)) ^ sineSign);
        cosine[i] = std::bit_cast<float>(((cBits & ~swap) | (sBits & swap)) ^ cosineSign);
    }
    if (anyOutside != 0) computeOutsideRange();
}
