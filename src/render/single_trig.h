#pragma once
#include <cmath>

// Sine and cosine computed in double precision and rounded to float once, as
// the effects' formulas expect (float sinf would round differently).
inline float fsin(double x) { return static_cast<float>(std::sin(x)); }
inline float fcos(double x) { return static_cast<float>(std::cos(x)); }
