#include "demo_clips.h"

#include "mpeg_clip_writer.h"

namespace {

constexpr int kClipWidth = 256;
constexpr int kClipHeight = 128;
constexpr int kSweepPictures = 48;
constexpr int kBarWidth = 16;
constexpr int kBandHeight = 8;

void setPixel(uint8_t* rgb, int x, int y, uint8_t r, uint8_t g, uint8_t b) {
    uint8_t* pixel = rgb + (static_cast<size_t>(y) * kClipWidth + x) * 3;
    pixel[0] = r;
    pixel[1] = g;
    pixel[2] = b;
}

void drawSweep(int n, uint8_t* rgb) {
    const int barLeft = n * (kClipWidth - kBarWidth) / (kSweepPictures - 1);
    for (int y = 0; y < kClipHeight; ++y) {
        for (int x = 0; x < kClipWidth; ++x) {
            if (x >= barLeft && x < barLeft + kBarWidth) {
                setPixel(rgb, x, y, 255, 255, 255);
            } else if (y < kBandHeight) {
                setPixel(rgb, x, y, 230, 200, 0);
            } else {
                setPixel(rgb, x, y, static_cast<uint8_t>(30 + x * 100 / kClipWidth),
                         static_cast<uint8_t>(20 + y * 60 / kClipHeight), 110);
            }
        }
    }
}

}  // namespace

std::vector<std::vector<uint8_t>> buildDemoClips() {
    return {encodeMpeg1Clip(kClipWidth, kClipHeight, kSweepPictures, drawSweep)};
}
