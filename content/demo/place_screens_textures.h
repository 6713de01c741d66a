#pragma once
#include <cstdint>

#include "show_builder.h"

// The textures of the wall of screens, by number in the demo's table.
struct ScreensTextures {
    uint32_t casing;        // graphite casing; its alpha is where it shines
    uint32_t casingNormal;
    uint32_t floor;         // dark tiles, polished; alpha is where they shine
    uint32_t floorNormal;
    uint32_t cable;         // rubber sheathing with a woven sleeve
    uint32_t leds;          // a row of status lights, for the glow pass
};
ScreensTextures addScreensTextures(ShowBuilder& demo);
