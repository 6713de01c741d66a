#pragma once
#include <cstdint>

#include "platform/gfx/d3d9_types.h"

// Bytes per row of a 24-bit frame as the decoder delivers it: three per
// pixel, rounded up to a multiple of 4.
constexpr uint32_t VideoSourcePitch(uint32_t width) { return (3 * width + 3) & ~3u; }

// The texture side of a video dimension: rounded up to a power of two (at
// least 2) when the device asks for such textures, else the video's own.
uint32_t VideoTextureSize(uint32_t videoSize, bool powerOfTwo);

// Copies a width x height frame of B, G, R source pixels into a locked
// texture level of format D3DFMT_X8R8G8B8 (alpha 255) or D3DFMT_A1R5G5B5
// (alpha bit set, 5 bits per colour). Source row r becomes destination row r;
// only the width x height corner of the destination is written.
void CopyVideoFrame(const uint8_t* source, uint32_t sourcePitch, uint32_t width, uint32_t height,
                    platform::D3DFORMAT format, uint8_t* destination, int32_t destinationPitch);
