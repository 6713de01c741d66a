#pragma once
#include <cstdint>
#include <vector>

#include "model_writer.h"
#include "song_clock.h"

// A point light and its bulb moving together through the path's points
// (absolute positions; the first is where both start), evenly in
// travelRows rows of the song. With holdRows above 0 they then stay at the
// last point that long before the whole round repeats; without, they go
// straight round again.
// The light's colour is 0xRRGGBB and its range rangeAlpha / 255 x 20. The
// bulb is additive and transparent: it shows as a glow in its colour and
// writes the coverage its layer needs to be seen.
ModelSpec travellingLamp(uint32_t colour, uint32_t rangeAlpha, float bulbRadius, const std::vector<Vec3>& path,
                         const SongMetre& metre, double travelRows, double holdRows);
