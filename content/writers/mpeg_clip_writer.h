#pragma once
#include <cstdint>
#include <functional>
#include <vector>

// MPEG-1 video elementary streams as the program's clips are stored: the
// sequence header first (square pixels, 23.976 pictures per second), the
// sequence end code last. Every picture is intra-coded at a fine quantiser,
// so each stands alone and flat colours come back within a few steps.

constexpr int kClipFrameRateNumerator = 24000;
constexpr int kClipFrameRateDenominator = 1001;

// Fills picture n: width x height pixels of R, G, B bytes, the top row first.
using DrawClipPicture = std::function<void(int picture, uint8_t* rgb)>;

// Empty when the encoder is missing or refuses the size.
std::vector<uint8_t> encodeMpeg1Clip(int width, int height, int pictureCount, const DrawClipPicture& draw);
