#pragma once
#include <cstdint>

// The script of each frame: the tracks switched on by the global timeline
// write what every layer of layerTable shows. Runs first in every frame;
// nothing else writes the table during a frame.

// Clears the per-frame switches of every layer (visible, camera, scene,
// shadows, streak, accumulation, fade, glow, warp function), gives every
// layer the full 1024 x 768 rectangle and clears the video flags. Amounts,
// colours, rates and scene times keep their last values.
void ResetLayers();

// ResetLayers, then brings the global timeline to the time and lets every
// active track, in section order, write its layer; a later track overwrites
// an earlier one. Allocates nothing.
void RunSequencer(uint32_t time);
