#pragma once

// Marks a function whose loops run in SIMD lanes. The compiler builds it
// three times, for AVX-512 (x86-64-v4, sixteen lanes), AVX2 (eight) and the
// x86-64 baseline (four), and the dynamic loader picks the best version the
// processor can run. The engine is compiled without contracting a * b + c
// into fused multiply-adds (CMakeLists.txt), so every version rounds alike
// and gives identical results.
#if defined(__x86_64__) && defined(__GNUC__) && defined(__ELF__)
#define SIMD_CLONES __attribute__((target_clones("arch=x86-64-v4", "avx2", "default")))
#else
#define SIMD_CLONES
#endif
