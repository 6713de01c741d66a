/*
 * Paints stone and sky out of noise, registers each picture with the show and returns the handles.
 * Each stone has one height function that is read twice: its painter darkens the low joints with
 * it, and normalMap makes the relief from it. Colour and bumps line up only as long as both go
 * through that function and the same grid constants.
 */
#include "place_hall_textures.h"

#include <algorithm>
#include <cmath>

#include "painting.h"

namespace {

constexpr uint32_t kLarge = 512, kSmall = 256;
float opaque(float, float) { return 1; }

// Ashlar: courses of blocks, each of its own shade, chipped at the edges,
// with pits and veins at finer scales.
constexpr float kBlocksU = 3, kBlocksV = 6, kJoint = 0.04f;
float blockHeight(float u, float v) {
    const float block = tileHeight(u, v, kBlocksU, kBlocksV, true, kJoint);
    const float chips = fractalNoise(u, v, 16, 3, 301);
    // Only noise above 0.62 digs a pit: 0.72 gives 0.3 here, a dent of 0.075 in the sum below.
    const float pits = std::max(0.0f, fractalNoise(u, v, 64, 2, 302) - 0.62f) * 3;
    // The min lets chips lower a block but never fill a joint.
    return std::min(block, 0.55f + chips) - 0.25f * pits + 0.06f * fractalNoise(u, v, 8, 2, 303);
}
Painting blocks() {
    return paint(kLarge, [](float u, float v) {
        // Same grid and stagger as blockHeight, so the shade changes at the joints, not across a
        // face.
        const float shade = cellHash(u, v, kBlocksU, kBlocksV, true, 304);
        const Rgb stone = mix(rgbOf(0xB8AC98), rgbOf(0xD8CDB8), shade);
        const float cloud = fractalNoise(u, v, 8, 4, 305);
        const float h = blockHeight(u, v);
        const Rgb dressed = scale(mix(stone, rgbOf(0x8C8272), 0.5f * cloud), 0.8f + 0.25f * grain(u, v, 306));
        return mix(rgbOf(0x4A443C), dressed, std::clamp(h * 1.4f, 0.0f, 1.0f));
    }, opaque);
}

// Flagstones: big irregular slabs in four shades, worn smooth in the
// middle and cracked, with grit in the joints.
constexpr float kSlabs = 4;
float slabHeight(float u, float v) {
    const float slab = tileHeight(u, v, kSlabs, kSlabs, true, 0.025f);
    const float wear = 0.08f * fractalNoise(u, v, 8, 3, 311);
    // A crack follows the line where the noise crosses 0.5 and fades out 0.025 to either side. On
    // the line it is 0.25, which cuts the slab by 0.05.
    const float crack = std::max(0.0f, 0.025f - std::fabs(fractalNoise(u, v, 6, 3, 312) - 0.5f)) * 10;
    return slab * (0.9f + wear) - 0.2f * crack;
}
Painting flagstones() {
    return paint(kLarge, [](float u, float v) {
        const float shade = cellHash(u, v, kSlabs, kSlabs, true, 313);
        const Rgb slab = mix(rgbOf(0x6E6A66), rgbOf(0x9A9288), shade);
        const float stains = fractalNoise(u, v, 4, 4, 314);
        const Rgb worn = scale(mix(slab, rgbOf(0x5A5046), 0.6f * stains), 0.75f + 0.4f * grain(u, v, 315));
        // The clamp is needed because a crack running through a joint can push the height below 0.
        return mix(rgbOf(0x201C18), worn, std::clamp(slabHeight(u, v) * 1.3f, 0.0f, 1.0f));
    }, opaque);
}

Painting sky() {
    return paint(kSmall, [](float u, float v) {
        const float cloud = fractalNoise(u * 2, v, 4, 5, 321);
        return mix(rgbOf(0x9AA6C0), rgbOf(0xF4E0C8), std::clamp(cloud * 1.4f - 0.2f, 0.0f, 1.0f));
    }, opaque);
}

}  // namespace

HallTextures addHallTextures(ShowBuilder& demo) {
    HallTextures t;
    t.grain = demo.texture(
        paint(kSmall, [](float u, float v) { return scale(Rgb{1, 1, 1}, 0.42f + 0.16f * fractalNoise(u, v, 16, 3, 300)); },
              opaque));
    t.blocks = demo.texture(blocks());
    t.blocksNormal = demo.texture(normalMap(kLarge, blockHeight, 0.06f));
    t.flagstones = demo.texture(flagstones());
    t.flagNormal = demo.texture(normalMap(kLarge, slabHeight, 0.05f));
    t.sky = demo.texture(sky());
    return t;
}
