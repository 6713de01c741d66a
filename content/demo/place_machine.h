#pragma once
#include <cstdint>

#include "show_builder.h"
#include "mesh_builder.h"

// The machine room's surfaces, painted once and shared by its models.
struct MachineLooks {
    Look plate;      // wall and floor plates, their seams glowing
    Look darkPlate;  // housings and frames: the plates without glowing seams
    Look brass;      // gears
    Look steel;      // shafts, rods, hubs
    Look belt;       // the conveyor's belt
    Look hot;        // the core and the conduits: glowing through
    uint32_t hotTexture;
};
MachineLooks machineLooks(ShowBuilder& demo);
