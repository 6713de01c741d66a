#pragma once
#include <cstdint>

#include "show_builder.h"

// The title's materials: brushed dark steel for the letters with bright
// seams along their bevels, and polished black tiles for the floor and the
// wall behind them.
struct TitleTextures {
    uint32_t steel;
    uint32_t steelNormal;
    uint32_t steelSpecular;  // alpha: how much a highlight feeds the glow
    uint32_t seams;          // glow along the bevels, flickering along v
    uint32_t tiles;
    uint32_t tilesNormal;
};
TitleTextures addTitleTextures(ShowBuilder& demo);
