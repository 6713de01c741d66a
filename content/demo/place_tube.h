#pragma once
#include <cstdint>

#include "show_builder.h"
#include "mesh_builder.h"

// The tube's surfaces.
struct TubeLooks {
    Look wall;       // the inside: hexagonal cells, their rims glowing
    Look skin;       // the outside: the same cells, darker
    Look rib;        // the rings inside, glowing magenta
    uint32_t glowTexture;
};
TubeLooks tubeLooks(ShowBuilder& demo);

// Where a rib's texture coordinates put it on the glow texture's band.
constexpr float kRibBandV = 0.5f;
