#pragma once
#include <cstdint>
#include <vector>

// Our demo's video clips, linked into the program as its clip table (clip
// index = position here). Each is 256 x 128 at 23.976 pictures per second.
//
// Clip 0, 48 pictures (about 2 s): a white bar 16 pixels wide sweeps from the
// left edge to the right edge over a dark gradient, once per loop, under a
// yellow band along the top of the picture. Nothing else in it reaches
// white, so the bar shows where in its loop the clip is.
//
// Clip 1, 96 pictures (about 4 s, looping seamlessly): a plasma of warm and
// cold colours, for the screens of the show.
constexpr uint32_t kDemoClipCount = 2;
std::vector<std::vector<uint8_t>> buildDemoClips();
