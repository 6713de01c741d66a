/*
 * Paints the demo's clips picture by picture and encodes them as MPEG-1. The encoder is handed a
 * drawing function for each clip, which fills an RGB picture from the picture's number alone and
 * keeps no state between calls.
 */
#include "demo_clips.h"

#include <cmath>

#include "mpeg_clip_writer.h"

namespace {

constexpr int kClipWidth = 256;
constexpr int kClipHeight = 128;
constexpr int kSweepPictures = 48;
constexpr int kBarWidth = 16;
constexpr int kBandHeight = 8;
constexpr int kPlasmaPictures = 96;

void setPixel(uint8_t* rgb, int x, int y, uint8_t r, uint8_t g, uint8_t b) {
    // Rows are packed, three bytes to a pixel without padding: x = 0, y = 1 starts at byte 768.
    uint8_t* pixel = rgb + (static_cast<size_t>(y) * kClipWidth + x) * 3;
    pixel[0] = r;
    pixel[1] = g;
    pixel[2] = b;
}

void drawSweep(int n, uint8_t* rgb) {
    // Dividing by pictures - 1 makes the last one reach the edge: n = 0 gives 0, n = 24 gives 122,
    // n = 47 gives 240, where the bar ends at 256.
    const int barLeft = n * (kClipWidth - kBarWidth) / (kSweepPictures - 1);
    for (int y = 0; y < kClipHeight; ++y) {
        for (int x = 0; x < kClipWidth; ++x) {
            if (x >= barLeft && x < barLeft + kBarWidth) {
                setPixel(rgb, x, y, 255, 255, 255);
            } else if (y < kBandHeight) {
                setPixel(rgb, x, y, 230, 200, 0);
            } else {
                // Red runs from 30 to 129 and green from 20 to 79, well below the bar's white.
                setPixel(rgb, x, y, static_cast<uint8_t>(30 + x * 100 / kClipWidth),
                         static_cast<uint8_t>(20 + y * 60 / kClipHeight), 110);
            }
        }
    }
}

// Sums of waves whose phases all turn whole cycles over the loop, so the
// last picture leads back into the first.
void drawPlasma(int n, uint8_t* rgb) {
    constexpr float kTurn = 6.2831853f;
    const float t = kTurn * static_cast<float>(n) / kPlasmaPictures;
    for (int y = 0; y < kClipHeight; ++y) {
        for (int x = 0; x < kClipWidth; ++x) {
            const float u = static_cast<float>(x) / kClipWidth * kTurn, v = static_cast<float>(y) / kClipHeight * kTurn;
            const float a = std::sin(2 * u + t) + std::sin(3 * v - 2 * t) + std::sin(2 * u + 2 * v + t) +
                            std::sin(std::sqrt((x - 128.0f) * (x - 128.0f) + (y - 64.0f) * (y - 64.0f)) / 9 - 3 * t);
            // Four sines sum to -4..4, and an eighth of that is -0.5..0.5.
            const float f = 0.5f + 0.125f * a;  // 0..1
            // The clamp is needed: green can fall to 0.25 - 0.35 = -0.1, which does not convert to
            // a byte.
            const auto channel = [](float value) {
                return static_cast<uint8_t>(std::fmin(std::fmax(value, 0.0f), 1.0f) * 255.0f);
            };
            setPixel(rgb, x, y, channel(0.5f + 0.5f * std::sin(kTurn * f)),
                     channel(0.25f + 0.35f * std::sin(kTurn * f + 2.1f)),
                     channel(0.55f + 0.45f * std::sin(kTurn * f + 4.2f)));
        }
    }
}

}  // namespace

std::vector<std::vector<uint8_t>> buildDemoClips() {
    // The order fixes the clip indices, and the number of entries has to agree with
    // kDemoClipCount.
    return {encodeMpeg1Clip(kClipWidth, kClipHeight, kSweepPictures, drawSweep),
            encodeMpeg1Clip(kClipWidth, kClipHeight, kPlasmaPictures, drawPlasma)};
}
