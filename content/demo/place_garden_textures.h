#pragma once
#include <cstdint>

#include "show_builder.h"

// The textures of the glass garden, by number in the demo's table.
struct GardenTextures {
    uint32_t stone;          // limestone slabs with moss in the joints; alpha is where they are worn smooth
    uint32_t stoneNormal;
    uint32_t glass;          // clear glass with a frosted grain, white: the tint is the surface's colour
    uint32_t porcelain;      // the sculpture's glaze, crackled
    uint32_t porcelainNormal;
    uint32_t bronze;         // patinated bronze; alpha is where the patina has worn off
};
GardenTextures addGardenTextures(ShowBuilder& demo);
