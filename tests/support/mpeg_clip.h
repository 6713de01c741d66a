#pragma once
#include <cstdint>
#include <string>
#include <vector>

// MPEG-1 video elementary streams made with FFmpeg's encoder, for tests of
// clip playback: sequence header first, sequence end code last, 23.976
// frames per second, intra pictures only so every picture shows its colours
// exactly as far as the encoding allows.
struct ClipPicture {
    uint32_t top;     // 0xRRGGBB of the upper half of the picture
    uint32_t bottom;  // 0xRRGGBB of the lower half
};

std::vector<uint8_t> EncodeMpeg1Clip(int width, int height, const std::vector<ClipPicture>& pictures);

// Writes bytes to path; false on failure.
bool WriteBytesToFile(const std::string& path, const std::vector<uint8_t>& bytes);
