#pragma once
#include <cstdint>

// Presentation time of the frame being rendered, in milliseconds of music
// time. Written once per frame before rendering; read by frame composition
// and the post-processing effects.
inline uint32_t frameTimeMs = 0;
