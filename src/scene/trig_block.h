#pragma once
#include <cstddef>

// Sines and cosines of a fixed-size block of angles, for loops that need a
// rotation per vertex. The block's loop has a fixed length and no branches,
// so the compiler spreads it over SIMD lanes; each result is within a few
// units in the last place of the C library's (|angle| <= kReducedRange is
// reduced here; larger or non-finite angles go to the library one by one).
struct TrigBlock {
    static constexpr size_t kSize = 64;
    static constexpr float kReducedRange = 8192.0f;

    float angle[kSize];
    float sine[kSize];
    float cosine[kSize];

    // Fills sine and cosine from every angle of the block.
    void compute();
};
