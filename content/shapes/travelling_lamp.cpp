/*
 * Builds a lamp of two objects, a light marker and a glowing sphere, and one move controller that
 * takes both through the same keys, timed in song rows, so that light and glow stay together.
 */
#include "travelling_lamp.h"

#include "mesh_builder.h"
#include "painting.h"
#include "platform/gfx/d3d9_types.h"
#include "scene/controller.h"
#include "scene_building.h"

ModelSpec travellingLamp(uint32_t colour, uint32_t rangeAlpha, float bulbRadius, const std::vector<Vec3>& path,
                         const SongMetre& metre, double travelRows, double holdRows) {
    MeshBuilder bulb;
    bulb.sphere(path[0], bulbRadius, 10, 16);
    Look glowing{kTexWhite, kTexWhite, kTexFlatNormal, kTexNoGlow, kTexWhite, platform::D3DTOP_MODULATE, false};
    glowing.vertexColour = colour | 0xFF000000u;
    glowing.transparent = true;
    glowing.srcBlend = platform::D3DBLEND_ONE;
    glowing.destBlend = platform::D3DBLEND_ONE;
    bulb.endSubset(glowing);
    ModelSpec model;
    model.objects = {lightMarker(path[0], kSubsetPointLight, (colour & 0xFFFFFFu) | rangeAlpha << 24), bulb.build()};
    std::vector<ControllerKeySpec> keys;
    KeyTimes times(metre);
    // The first point gets no key, as both objects start there. Three points over 32 rows make two
    // steps, with keys for rows 16 and 32.
    const double steps = static_cast<double>(path.size() - 1);
    for (size_t k = 1; k < path.size(); ++k) keys.push_back(vectorKey(times.until(travelRows * k / steps), path[k]));
    if (holdRows > 0) keys.push_back(vectorKey(times.until(travelRows + holdRows), path.back()));
    model.controllers = {controller(kMoveController, {0, 1}, keys)};
    return model;
}
