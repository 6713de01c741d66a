#pragma once
#include <algorithm>
#include <cstdint>

// A colour channel from a curve's value: held within 0 .. 255, truncated.
inline uint32_t colourByte(float value) { return static_cast<uint32_t>(std::clamp(value, 0.0f, 255.0f)); }
