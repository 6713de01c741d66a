/*
 * Paints the garden's colour textures and normal maps from seeded noise and cell patterns, and
 * registers them with the builder. Each painting takes one function for colour and one for alpha,
 * evaluated over u and v; height functions feed the normal maps. Where a colour and a height call
 * the same helper, slab or crackle, joints and cracks line up in both, so change such patterns in
 * the helper.
 */
#include "place_garden_textures.h"

#include <algorithm>
#include <cmath>

#include "painting.h"

namespace {

constexpr uint32_t kStoneSize = 512, kSize = 256;

// Slabs of three sizes: a staggered grid of 3 x 4 per repeat.
float slab(float u, float v) { return tileHeight(u, v, 3, 4, true, 0.018f); }

Painting stone() {
    return paint(kStoneSize,
        [](float u, float v) {
            // The same 3 x 4 staggered grid as slab, so each slab gets one tint of its own.
            const float tint = cellHash(u, v, 3, 4, true, 401);
            const float cloud = fractalNoise(u, v, 6, 5, 402), pits = fractalNoise(u, v, 32, 2, 403);
            const Rgb lime = mix(Rgb{0.62f, 0.58f, 0.5f}, Rgb{0.78f, 0.74f, 0.66f}, tint);
            const Rgb face = scale(mix(lime, Rgb{0.52f, 0.5f, 0.47f}, 0.5f * cloud), 0.85f + 0.3f * pits);
            const Rgb moss = mix(Rgb{0.3f, 0.34f, 0.22f}, Rgb{0.42f, 0.46f, 0.3f}, fractalNoise(u, v, 24, 3, 404));
            // Moss shows where slab falls to 0, in the joints; the alpha below is 0 there too.
            return mix(moss, face, slab(u, v));
        },
        [](float u, float v) { return slab(u, v) * (0.25f + 0.5f * fractalNoise(u, v, 8, 4, 405)); });
}
float stoneHeight(float u, float v) { return slab(u, v) + 0.08f * fractalNoise(u, v, 16, 4, 406); }

// Frosted grain at two scales and a few long streaks of the pour.
Painting glass() {
    return paint(kSize,
        [](float u, float v) {
            const float frost = 0.88f + 0.12f * fractalNoise(u, v, 16, 3, 411);
            return scale(Rgb{1, 1, 1}, frost);
        },
        [](float u, float v) {
            // Noise stretched along v, with 8 units across u to half a unit along v, draws the
            // streaks; squaring it below thins out the weaker ones.
            const float streak = noise(u * 8, v * 0.5f, 8, 412);
            return 0.3f + 0.12f * fractalNoise(u, v, 8, 3, 413) + 0.1f * streak * streak;
        });
}

// A celadon glaze, paler on the rims of the crackle's cells.
float crackle(float u, float v) {
    // 0 on a cell's edge, rising to 1 at distance 0.06: a distance of 0.03 gives 0.5. The noise
    // added to u bends the edges.
    return std::clamp(edgeDistance(u + 0.03f * noise(u, v, 8, 421), v, 9, 14, true) / 0.06f, 0.0f, 1.0f);
}
Painting porcelain() {
    return paint(kSize,
        [](float u, float v) {
            const float pool = fractalNoise(u, v, 4, 4, 422);
            const Rgb glaze = mix(Rgb{0.86f, 0.9f, 0.86f}, Rgb{0.62f, 0.78f, 0.72f}, pool);
            return mix(scale(glaze, 0.72f), glaze, crackle(u, v));
        },
        [](float, float) { return 1.0f; });
}
// Fine rings round the surface where the turning tool went, and the crackle.
float porcelainHeight(float u, float v) {
    // A whole number of rings, 24, makes the wave meet itself at v = 0 and v = 1.
    return 0.5f + 0.08f * std::sin(6.2831853f * 24 * v) + 0.3f * crackle(u, v);
}

Painting bronze() {
    return paint(kSize,
        [](float u, float v) {
            // Noise below about 0.22 leaves bare metal and above about 0.84 full patina. The alpha
            // repeats this formula and seed, inverted, so edit both together.
            const float patina = std::clamp(fractalNoise(u, v, 4, 5, 431) * 1.6f - 0.35f, 0.0f, 1.0f);
            const Rgb metal = scale(Rgb{0.62f, 0.42f, 0.22f}, 0.8f + 0.3f * grain(u, v, 432));
            return mix(metal, Rgb{0.28f, 0.5f, 0.42f}, patina);
        },
        [](float u, float v) {
            return 1 - std::clamp(fractalNoise(u, v, 4, 5, 431) * 1.6f - 0.35f, 0.0f, 1.0f);
        });
}

}  // namespace

GardenTextures addGardenTextures(ShowBuilder& demo) {
    // Fields not assigned below would stay 0.
    GardenTextures t{};
    t.stone = demo.texture(stone());
    t.stoneNormal = demo.texture(normalMap(kStoneSize, stoneHeight, 0.05f));
    t.glass = demo.texture(glass());
    t.porcelain = demo.texture(porcelain());
    t.porcelainNormal = demo.texture(normalMap(kSize, porcelainHeight, 0.015f));
    t.bronze = demo.texture(bronze());
    return t;
}
