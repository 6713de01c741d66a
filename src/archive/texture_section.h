#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "archive/data_cursor.h"
#include "platform/gfx/d3d9.h"
#include "render/texture_tables.h"

// Each texture is two JPEG images of one size: the colour, and an image
// whose green channel becomes the alpha. False after a texture the device
// refused ("Cannot create texture...") or a count beyond the table.
bool LoadTextures(DataCursor& cursor);
bool LoadMaterials(DataCursor& cursor);
// Releases the table's textures.
void ReleaseTextures();

// An image that did not load into its texture's level 0. Loading goes on
// with the level as it was (empty, for a new texture); authors' tools list
// these, the program does not.
struct TextureImageFailure {
    uint32_t texture;
    const char* image;   // "colour" or "alpha"
    std::string reason;  // what failed, as the image decoding tells it
};
// The images of the last LoadTextures that did not load, in archive order.
const std::vector<TextureImageFailure>& TextureImageFailures();

// Level 0 of a texture after both images were decoded: every colour pixel
// keeps its red, green and blue and takes the green of the alpha pixel at
// the same place as its alpha. Rows are found with each lock's own pitch.
void MergeAlphaChannel(const platform::D3DLOCKED_RECT& colour, const platform::D3DLOCKED_RECT& alpha, uint32_t width,
                       uint32_t height);
