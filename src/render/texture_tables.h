#pragma once
#include <cstdint>

#include "platform/gfx/d3d9.h"

// The device resources the archive's texture section loads, read by scene
// drawing and frame composition.

constexpr uint32_t kTextureTableSlots = 50;
constexpr uint32_t kMaterialTableSlots = 50;

// The archive's textures by number: A8R8G8B8, managed, with mip levels the
// device generates. The table holds one reference to each texture.
struct TextureTable {
    uint32_t count;
    platform::IDirect3DTexture9* textures[kTextureTableSlots];
};
inline TextureTable textureTable;

// The fixed-function device materials; the frame code uses the first.
struct MaterialTable {
    uint32_t count;
    platform::D3DMATERIAL9 materials[kMaterialTableSlots];
};
inline MaterialTable materialTable;
