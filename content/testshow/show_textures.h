#pragma once
#include <cstdint>
#include <vector>

#include "painting.h"
#include "texture_writer.h"

// The texture table of the test show, painted in code, after the standard
// textures. Texture numbers are what the materials name.
enum ShowTexture : uint32_t {
    kTexDetail = kStandardTextureCount,  // mid-grey grain, for the second diffuse map
    kTexFloor = 4,
    kTexFloorNormal = 5,
    kTexFloorSpecular = 6,
    kTexBricks = 7,
    kTexBrickNormal = 8,
    kTexMetal = 9,
    kTexMetalNormal = 10,
    kTexMetalSpecular = 11,
    kTexGlowStripes = 12,  // glow map: coloured bands, alpha marks them
    kTexMarble = 13,
    kTexGlass = 14,        // half-transparent tint with a frame
    kTexShiny = 15,        // specular map: white, fully glossy
    kTexBulbGlow = 16,     // glow map: white, full alpha
    kTexDull = 17,         // specular map: black, no highlight
    kTexCount
};

// All textures, in table order.
std::vector<TextureSpec> showTextures();
