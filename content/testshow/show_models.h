#pragma once
#include <cstdint>
#include <vector>

#include "model_writer.h"
#include "scene/math3d.h"

// The library of models the test show's scenes place, in ModelTable order.
enum ShowModel : uint32_t {
    kModelPillar,      // marble pillar, 1.2 x 5 x 1.2, standing on y = 0
    kModelCrate,       // riveted metal box around (0, 0.8, 0), spinning about y
    kModelBall,        // marble ball of radius 1 around (0, 1, 0), rolling about x
    kModelRing,        // metal torus with glowing bands around (0, 0, 0), tumbling
    kModelRedLamp,     // red point light circling at radius 4, height 3, with its bulb
    kModelBlueLamp,    // blue point light on a figure of eight, height 5
    kModelGreenLamp,   // pale green point light swinging along x, height 4
    kModelGlass,       // half-transparent glass pane 3 x 3 standing on y = 0, unlit, changing its tint
    kModelColumn,      // square column 0.8 wide and 6 tall, twisting back and forth
    kModelGlowCrate,   // crate whose metal carries climbing glowing bands, spinning about y
    kModelSnake,       // metal tube 5 long along x at height 1.5, writhing along its path
    kModelCount
};

std::vector<ModelSpec> showModels();
