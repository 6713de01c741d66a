/*
 * Gives the encoder a callback that paints picture n into its buffer as packed R, G, B bytes, top
 * row first.
 */
#include "support/mpeg_clip.h"

std::vector<uint8_t> EncodeMpeg1Clip(int width, int height, const std::vector<ClipPicture>& pictures) {
    return encodeMpeg1Clip(width, height, static_cast<int>(pictures.size()), [&](int n, uint8_t* rgb) {
        for (int y = 0; y < height; ++y) {
            // With an odd height the lower half gets the extra row: of 5 rows, 2 are top.
            const uint32_t colour = y < height / 2 ? pictures[n].top : pictures[n].bottom;
            for (int x = 0; x < width; ++x) {
                uint8_t* pixel = rgb + (static_cast<size_t>(y) * width + x) * 3;
                pixel[0] = static_cast<uint8_t>(colour >> 16);
                pixel[1] = static_cast<uint8_t>(colour >> 8);
                pixel[2] = static_cast<uint8_t>(colour);
            }
        }
    });
}
