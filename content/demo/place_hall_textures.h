#pragma once
#include <cstdint>

#include "show_builder.h"

// The hall's stone: dressed blocks for pillars, arches and walls, worn
// flagstones for the floor, and the dawn sky seen through the far door.
struct HallTextures {
    uint32_t grain;        // fine grey grain around 0.5, the second diffuse map of every stone
    uint32_t blocks;       // ashlar courses, pale limestone
    uint32_t blocksNormal;
    uint32_t flagstones;   // large worn slabs; also their (pale) highlights
    uint32_t flagNormal;
    uint32_t sky;          // banks of cloud
};
HallTextures addHallTextures(ShowBuilder& demo);
