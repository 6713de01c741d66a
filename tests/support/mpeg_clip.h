#pragma once
#include <cstdint>
#include <vector>

#include "mpeg_clip_writer.h"

// Clips for tests of playback: each picture is two flat halves, so the
// picture shown and the order of its rows can be read from two pixels.
struct ClipPicture {
    uint32_t top;     // 0xRRGGBB of the upper half of the picture
    uint32_t bottom;  // 0xRRGGBB of the lower half
};

std::vector<uint8_t> EncodeMpeg1Clip(int width, int height, const std::vector<ClipPicture>& pictures);
