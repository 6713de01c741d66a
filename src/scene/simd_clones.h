#pragma once

// Marks a function whose loops run in SIMD lanes. The compiler builds it
// twice, for AVX2 (eight lanes) and for the x86-64 baseline (four), and the
// dynamic loader picks the version the processor can run. AVX2 alone brings
// no fused multiply-add, so both versions round alike and give identical
// results.
#if defined(__x86_64__) && defined(__GNUC__) && defined(__ELF__)
#define SIMD_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define SIMD_CLONES
#endif
