/*
 * Paints the title's steel letters, their glowing seams and the black tiles, and adds them to the
 * demo as textures. The steel's colour, relief and highlights are drawn from the same brushing and
 * dents, so a dent is darker, lower and duller at once. The tiles likewise share one grid between
 * picture and relief.
 */
#include "place_title_textures.h"

#include <algorithm>
#include <cmath>

#include "painting.h"

namespace {

constexpr uint32_t kSteelSize = 256, kTileSize = 512;

// Brushing runs along v (the length of each stroke of a letter).
float brushed(float u, float v) { return noise(u, v * 0.0625f, 128, 401) * 0.6f + noise(u, v, 32, 402) * 0.4f; }
// Only noise above 0.6 makes a dent, so most values below that stay flat: 0.8 gives a depth of
// 0.5, and 1 gives 1.
float dents(float u, float v) { return std::max(0.0f, fractalNoise(u, v, 8, 3, 403) - 0.6f) * 2.5f; }
float steelHeight(float u, float v) { return 0.35f * brushed(u, v) - 0.5f * dents(u, v); }

Painting steel() {
    return paint(kSteelSize, [](float u, float v) {
        const float tone = 0.75f + 0.35f * brushed(u, v) - 0.3f * dents(u, v);
        const Rgb base = mix(rgbOf(0x4A4C54), rgbOf(0x6A5E50), fractalNoise(u, v, 4, 3, 404));
        return scale(base, tone);
    }, [](float, float) { return 1.0f; });
}

Painting steelSpecular() {
    return paint(kSteelSize, [](float u, float v) { return scale(Rgb{0.9f, 0.9f, 1.0f}, 0.5f + 0.5f * brushed(u, v)); },
                 [](float u, float v) { return 0.25f * (1 - dents(u, v)); });
}

// Beads of light strung along the seams: bright, then dim, at two scales.
Painting seams() {
    return paint(kSteelSize, [](float u, float v) {
        // Eight beads to a repeat, swinging between 0.1 and 1. The alpha below repeats this wave,
        // so the palest colour and the strongest alpha fall together.
        const float beads = 0.55f + 0.45f * std::sin(v * 6.2831853f * 8);
        const Rgb hot = mix(rgbOf(0xFF8A20), rgbOf(0xFFE0A0), beads * fractalNoise(u, v, 16, 2, 411));
        return hot;
    }, [](float u, float v) {
        const float beads = 0.55f + 0.45f * std::sin(v * 6.2831853f * 8);
        return std::clamp(0.35f + 0.5f * beads * fractalNoise(u, v, 8, 3, 412), 0.0f, 1.0f);
    });
}

constexpr float kTiles = 4;
float tileRelief(float u, float v) {
    return tileHeight(u, v, kTiles, kTiles, false, 0.012f) + 0.04f * fractalNoise(u, v, 16, 3, 421);
}
Painting tiles() {
    return paint(kTileSize, [](float u, float v) {
        // The eighth power thins the wave to narrow veins: 0.9 becomes about 0.43, but 0.5 only
        // 0.004. The noise bends them off the straight diagonal.
        const float vein = std::pow(std::fabs(std::sin((u + v + 0.8f * fractalNoise(u, v, 4, 4, 422)) * 6.2831853f * 3)), 8.0f);
        const Rgb stone = mix(rgbOf(0x141418), rgbOf(0x2A2A34), cellHash(u, v, kTiles, kTiles, false, 423));
        const Rgb veined = mix(stone, rgbOf(0x4A4A56), 0.35f * vein);
        // Where the tile height is 0 the near-black seam colour replaces stone and vein alike.
        return mix(rgbOf(0x050506), veined, tileHeight(u, v, kTiles, kTiles, false, 0.012f));
    }, [](float, float) { return 1.0f; });
}

}  // namespace

TitleTextures addTitleTextures(ShowBuilder& demo) {
    TitleTextures t;
    t.steel = demo.texture(steel());
    t.steelNormal = demo.texture(normalMap(kSteelSize, steelHeight, 0.02f));
    t.steelSpecular = demo.texture(steelSpecular());
    t.seams = demo.texture(seams());
    t.tiles = demo.texture(tiles());
    t.tilesNormal = demo.texture(normalMap(kTileSize, tileRelief, 0.04f));
    return t;
}
