/*
 * Paints the show's textures as functions of u and v and puts their encoded forms after the
 * standard ones. Each painting pairs a colour function with an alpha function. The height
 * functions feed both the pictures and the normal maps, with the same tile counts and joint
 * widths, so joints and rivets line up across a material's maps. showTextures files each painting
 * under its table number and encodes them in that order.
 */
#include "show_textures.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "painting.h"

namespace {

constexpr uint32_t kSize = 128;

Painting floorTiles() {
    return paint(kSize,
        [](float u, float v) {
            const float h = tileHeight(u, v, 4, 4, false, 0.03f);
            // Adding the tile's column and row gives a chequerboard: u = 0.3, v = 0.1 is column 1,
            // row 0, an odd sum, so a dark tile.
            const bool dark = (static_cast<int>(wrap(u) * 4) + static_cast<int>(wrap(v) * 4)) % 2 == 1;
            const Rgb stone = dark ? Rgb{0.35f, 0.33f, 0.38f} : Rgb{0.85f, 0.82f, 0.74f};
            const Rgb tile = scale(stone, 0.8f + 0.35f * grain(u, v, 11));
            return mix(Rgb{0.15f, 0.14f, 0.13f}, tile, h);
        },
        [](float, float) { return 1.0f; });
}
// The tileHeight arguments must stay equal to those in floorTiles and floorSpecular, or the relief
// drifts off the painted joints.
float floorHeight(float u, float v) { return tileHeight(u, v, 4, 4, false, 0.03f) + 0.05f * grain(u, v, 12); }

Painting bricks() {
    return paint(kSize,
        [](float u, float v) {
            const float h = tileHeight(u, v, 4, 8, true, 0.06f);
            const float tint = cellHash(u, v, 4, 8, true, 21);
            const Rgb brick = scale(mix(Rgb{0.62f, 0.25f, 0.16f}, Rgb{0.75f, 0.45f, 0.3f}, tint),
                                    0.75f + 0.4f * grain(u, v, 22));
            return mix(Rgb{0.6f, 0.58f, 0.55f}, brick, h);
        },
        [](float, float) { return 1.0f; });
}
float brickHeight(float u, float v) { return tileHeight(u, v, 4, 8, true, 0.06f) + 0.1f * grain(u, v, 23); }

// Riveted plates: a raised rivet near each plate corner, seams between plates.
float rivets(float u, float v) {
    const float x = wrap(u) * 2, y = wrap(v) * 2;
    // Position inside the plate, 0 to 1, as the texture holds 2 x 2 plates.
    const float fx = x - std::floor(x), fy = y - std::floor(y);
    float bump = 0;
    for (float cx : {0.12f, 0.88f}) {
        for (float cy : {0.12f, 0.88f}) {
            const float d = std::sqrt((fx - cx) * (fx - cx) + (fy - cy) * (fy - cy));
            // Each rivet is a cone, 1 at its centre and 0 from 0.06 of a plate outwards; d = 0.03
            // gives 0.5. Centres at 0.12 and 0.88 keep the whole cone inside its plate, so the
            // step in fx and fy at the plate's edge does not cut it.
            bump = std::max(bump, std::clamp(1 - d / 0.06f, 0.0f, 1.0f));
        }
    }
    return bump;
}
float metalHeight(float u, float v) { return 0.6f * rivets(u, v) + 0.5f * tileHeight(u, v, 2, 2, false, 0.01f); }

Painting metal() {
    return paint(kSize,
        [](float u, float v) {
            // Slowing u to an eighth draws the noise out into long streaks along u, which look
            // like brushed metal.
            const float brushed = 0.85f + 0.15f * noise(u * 0.125f, v, 64, 31);
            return scale(Rgb{0.55f, 0.6f, 0.68f}, brushed * (0.85f + 0.3f * rivets(u, v)));
        },
        [](float, float) { return 1.0f; });
}

// Uses the same noise call and seed as metal(), so the highlights follow the painted streaks; the
// alpha rises from 0.5 on the plate to 1 at a rivet's centre.
Painting metalSpecular() {
    return paint(kSize, [](float u, float v) { return scale(Rgb{1, 1, 1}, 0.6f + 0.4f * noise(u * 0.125f, v, 64, 31)); },
                 [](float u, float v) { return 0.5f + 0.5f * rivets(u, v); });
}

Painting floorSpecular() {
    return paint(kSize, [](float u, float v) { return scale(Rgb{1, 1, 1}, tileHeight(u, v, 4, 4, false, 0.03f)); },
                 [](float u, float v) { return 0.7f * tileHeight(u, v, 4, 4, false, 0.03f); });
}

// Bands of colour along v; the alpha marks them for the glow pass.
Painting glowStripes() {
    auto band = [](float v) {
        const float f = wrap(v * 4);
        // Full strength in the middle of each quarter of v, falling to 0 at 0.12 to either side: v
        // = 0.14 gives f = 0.56 and a strength of 0.5.
        return std::clamp(1 - std::fabs(f - 0.5f) / 0.12f, 0.0f, 1.0f);
    };
    return paint(kSize,
        [=](float u, float v) {
            // The hue changes where f returns to 0, and the band's strength is 0 there, so no hard
            // colour edge shows.
            const Rgb hue = static_cast<int>(wrap(v) * 4) % 2 == 0 ? Rgb{0.2f, 1.0f, 0.9f} : Rgb{1.0f, 0.45f, 0.1f};
            return scale(hue, band(v) * (0.8f + 0.2f * noise(u, v, 8, 41)));
        },
        [=](float, float v) { return band(v); });
}

Painting marble() {
    return paint(kSize,
        [](float u, float v) {
            // Two whole sine periods across u, folded by fabs, give four dark lines where the sine
            // passes zero; the grain bends them. The power of 0.4 below keeps them thin by lifting
            // small values, 0.1 to about 0.4.
            const float vein = std::fabs(std::sin((u + 0.7f * grain(u, v, 51)) * 6.2831853f * 2));
            return mix(Rgb{0.25f, 0.35f, 0.6f}, Rgb{0.9f, 0.92f, 0.95f}, std::pow(vein, 0.4f));
        },
        [](float, float) { return 1.0f; });
}

// Glass: a pale green pane at 40 % with an opaque frame.
Painting glass() {
    // The distance to the nearest edge decides, with u and v taken as 0 to 1. Colour and alpha
    // share this test, so the opaque part is exactly the painted frame.
    auto frame = [](float u, float v) { return std::min(std::min(u, 1 - u), std::min(v, 1 - v)) < 0.06f; };
    return paint(kSize, [=](float u, float v) { return frame(u, v) ? Rgb{0.3f, 0.3f, 0.32f} : Rgb{0.55f, 0.95f, 0.7f}; },
                 [=](float u, float v) { return frame(u, v) ? 1.0f : 0.4f; });
}

}  // namespace

std::vector<TextureSpec> showTextures() {
    // Indexed by texture number; the slots below kStandardTextureCount stay unpainted and the last
    // loop skips them.
    std::vector<Painting> paintings(kTexCount);
    paintings[kTexDetail] = paint(kSize, [](float u, float v) { return scale(Rgb{1, 1, 1}, 0.4f + 0.2f * grain(u, v, 61)); },
                                  [](float, float) { return 1.0f; });
    paintings[kTexFloor] = floorTiles();
    paintings[kTexFloorNormal] = normalMap(kSize, floorHeight, 0.08f);
    paintings[kTexFloorSpecular] = floorSpecular();
    paintings[kTexBricks] = bricks();
    paintings[kTexBrickNormal] = normalMap(kSize, brickHeight, 0.1f);
    paintings[kTexMetal] = metal();
    paintings[kTexMetalNormal] = normalMap(kSize, metalHeight, 0.05f);
    paintings[kTexMetalSpecular] = metalSpecular();
    paintings[kTexGlowStripes] = glowStripes();
    paintings[kTexMarble] = marble();
    paintings[kTexGlass] = glass();
    paintings[kTexShiny] = flat(kSize, {1, 1, 1}, 1);
    paintings[kTexBulbGlow] = flat(kSize, {1, 1, 1}, 1);
    paintings[kTexDull] = flat(kSize, {0, 0, 0}, 0);
    std::vector<TextureSpec> textures = standardTextures(kSize);
    // The position in the result is the number the materials use, so a new ShowTexture entry needs
    // its painting set above before it is encoded here.
    for (uint32_t t = kStandardTextureCount; t < kTexCount; ++t) textures.push_back(encode(paintings[t]));
    return textures;
}
