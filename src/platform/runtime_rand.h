#pragma once

namespace platform {

// The C runtime's generator that the presentation's rhythm depends on:
// 15-bit results 0..32767 from the fixed initial seed 1, the same on every run.
int rand();

// Puts the generator back into its initial state (seed 1). For tests.
void resetRand();

}  // namespace platform
