#pragma once
#include <cstdint>
#include <vector>

#include "byte_writer.h"
#include "platform/gfx/d3d9_types.h"

// The texture and material sections.

// Pixels as 0xXXRRGGBB values, row 0 first; the top byte is not stored.
std::vector<uint8_t> encodeJpeg(uint32_t width, uint32_t height, const std::vector<uint32_t>& pixels, int quality = 95);

struct TextureSpec {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> colourJpeg;
    std::vector<uint8_t> alphaJpeg;  // its green channel is the alpha
};

void writeTextureSection(ByteWriter& out, const std::vector<TextureSpec>& textures);
void writeMaterialSection(ByteWriter& out, const std::vector<platform::D3DMATERIAL9>& materials);
