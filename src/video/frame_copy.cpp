/*
 * Copies 24-bit frames into locked texture memory, converting each row to the texture's pixel
 * format. CopyVideoFrame picks one row converter for the whole frame and advances source and
 * destination by their own pitches. VideoTextureSize gives the side of the texture that receives
 * the frame.
 */
#include "video/frame_copy.h"

#include <cstddef>
#include <cstring>

using namespace platform;

uint32_t VideoTextureSize(uint32_t videoSize, bool powerOfTwo) {
    if (!powerOfTwo) return videoSize;
    // 320 gives 512, 256 stays 256, and 0 or 1 gives 2.
    uint32_t size = 2;
    while (size < videoSize) size *= 2;
    return size;
}

namespace {

// Four pixels (12 bytes: B, G, R, B, G, R, ...) read as three little-endian
// words become four X8R8G8B8 values.
void ConvertGroup(const uint8_t* source, uint32_t* destination) {
    uint32_t word[3];
    std::memcpy(word, source, sizeof word);
    destination[0] = 0xFF000000u | (word[0] & 0x00FFFFFFu);
    // This pixel straddles two words: blue is the top byte of word 0, green and red are the low
    // half of word 1.
    destination[1] = 0xFF000000u | (word[0] >> 24) | ((word[1] & 0x0000FFFFu) << 8);
    destination[2] = 0xFF000000u | (word[1] >> 16) | ((word[2] & 0x000000FFu) << 16);
    destination[3] = 0xFF000000u | (word[2] >> 8);
}

void CopyRowX8R8G8B8(const uint8_t* source, uint32_t width, uint8_t* destination) {
    uint32_t pixels[4];
    uint32_t x = 0;
    // Width 10 takes two groups for pixels 0 to 7 and leaves 8 and 9 to the loop below, so no
    // group reads past the row.
    for (; x + 4 <= width; x += 4) {
        ConvertGroup(source + 3 * x, pixels);
        std::memcpy(destination + 4 * x, pixels, sizeof pixels);
    }
    for (; x < width; ++x) {
        const uint8_t* bgr = source + 3 * x;
        const uint32_t pixel = 0xFF000000u | uint32_t{bgr[2]} << 16 | uint32_t{bgr[1]} << 8 | bgr[0];
        std::memcpy(destination + 4 * x, &pixel, sizeof pixel);
    }
}

void CopyRowA1R5G5B5(const uint8_t* source, uint32_t width, uint8_t* destination) {
    for (uint32_t x = 0; x < width; ++x) {
        const uint8_t* bgr = source + 3 * x;
        // Each colour keeps its top 5 bits: blue 255, green 128, red 8 become 31, 16, 1, which
        // pack to 0x861F.
        const uint16_t pixel =
            static_cast<uint16_t>(0x8000u | (bgr[2] >> 3) << 10 | (bgr[1] >> 3) << 5 | (bgr[0] >> 3));
        std::memcpy(destination + 2 * x, &pixel, sizeof pixel);
    }
}

}  // namespace

void CopyVideoFrame(const uint8_t* source, uint32_t sourcePitch, uint32_t width, uint32_t height, D3DFORMAT format,
                    uint8_t* destination, int32_t destinationPitch) {
    // Every format but A1R5G5B5 is written as 4 bytes per pixel, so the caller must have ruled out
    // others.
    const auto copyRow = format == D3DFMT_A1R5G5B5 ? CopyRowA1R5G5B5 : CopyRowX8R8G8B8;
    for (uint32_t row = 0; row < height; ++row) {
        copyRow(source + static_cast<size_t>(row) * sourcePitch, width,
                destination + static_cast<std::ptrdiff_t>(row) * destinationPitch);
    }
}
