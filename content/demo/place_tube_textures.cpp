#include <algorithm>
#include <cmath>

#include "painting.h"
#include "place_tube.h"

namespace {

constexpr uint32_t kLarge = 512, kSmall = 256;
// Cells per repeat: around and along the tube (even, so the staggered rows wrap).
constexpr int kCellsU = 6, kCellsV = 4;

float one(float, float) { return 1; }

struct Cell {
    float edge;  // distance to the cell's rim, in cell units
    float id;    // 0..1, one value per cell
};

// Staggered rows of cells: the nearest of the centres decides the cell,
// half the gap to the second nearest is the distance to the rim.
Cell cellAt(float u, float v) {
    const float x = wrap(u) * kCellsU, y = wrap(v) * kCellsV;
    float first = 1e9f, second = 1e9f;
    int bestI = 0, bestJ = 0;
    for (int j = static_cast<int>(std::floor(y)) - 1; j <= static_cast<int>(std::floor(y)) + 1; ++j)
        for (int i = static_cast<int>(std::floor(x)) - 1; i <= static_cast<int>(std::floor(x)) + 1; ++i) {
            const float cx = i + 0.5f + ((j % 2 + 2) % 2 ? 0.5f : 0), cy = j + 0.5f;
            const float d = std::sqrt((x - cx) * (x - cx) + 1.2f * (y - cy) * (y - cy));
            if (d < first) {
                second = first;
                first = d;
                bestI = i;
                bestJ = j;
            } else if (d < second) {
                second = d;
            }
        }
    const auto wrapped = [](int i, int n) { return static_cast<uint32_t>((i % n + n) % n); };
    return {(second - first) / 2, hash(wrapped(bestI, kCellsU), wrapped(bestJ, kCellsV), 91)};
}

float rim(float u, float v) { return 1 - std::clamp(cellAt(u, v).edge / 0.05f, 0.0f, 1.0f); }

float wallHeight(float u, float v) {
    const Cell c = cellAt(u, v);
    const float dome = std::clamp(c.edge / 0.18f, 0.0f, 1.0f);
    return 0.8f * dome * dome * (3 - 2 * dome) + 0.06f * fractalNoise(u, v, 16, 3, 93);
}

Painting wall() {
    return paint(kLarge,
        [](float u, float v) {
            const Cell c = cellAt(u, v);
            const Rgb body = mix(Rgb{0.16f, 0.14f, 0.3f}, Rgb{0.3f, 0.22f, 0.42f}, c.id);
            const float sheen = 0.75f + 0.4f * fractalNoise(u, v, 8, 4, 95);
            const Rgb cellColour = scale(body, sheen * (0.7f + 0.3f * std::clamp(c.edge / 0.3f, 0.0f, 1.0f)));
            return mix(cellColour, Rgb{0.1f, 0.3f, 0.35f}, rim(u, v));
        },
        one);
}

// The cells' rims glow a faint teal; a thin ring of cyan runs round at
// v = 0 and the ribs' broad magenta band at kRibBandV.
Painting glow() {
    return paint(kSmall,
        [](float u, float v) {
            const float ring = std::clamp(1 - std::fabs(std::remainder(v, 1.0f)) / 0.02f, 0.0f, 1.0f);
            const float band = std::clamp(1 - std::fabs(v - kRibBandV) / 0.12f, 0.0f, 1.0f);
            const float pulse = 0.7f + 0.3f * noise(u, v, 8, 97);
            Rgb c = scale(Rgb{0.2f, 0.7f, 0.75f}, 0.15f * rim(u, v));
            c = add(c, scale(Rgb{0.3f, 0.9f, 1.0f}, ring));
            return add(c, scale(Rgb{1.0f, 0.25f, 0.8f}, 0.6f * band * pulse));
        },
        [](float u, float v) {
            const float ring = std::clamp(1 - std::fabs(std::remainder(v, 1.0f)) / 0.02f, 0.0f, 1.0f);
            const float band = std::clamp(1 - std::fabs(v - kRibBandV) / 0.12f, 0.0f, 1.0f);
            return std::max({0.15f * rim(u, v), ring, band});
        });
}

}  // namespace

TubeLooks tubeLooks(ShowBuilder& demo) {
    const uint32_t wallTexture = demo.texture(wall());
    const uint32_t normal = demo.texture(normalMap(kLarge, wallHeight, 0.08f));
    const uint32_t glowTexture = demo.texture(glow());
    const uint32_t grain = demo.texture(greyDetail(kSmall, 0.4f, 0.2f, 32, 3, 99));
    TubeLooks looks{};
    looks.wall = {wallTexture, grain, normal, kTexNoGlow, glowTexture};
    looks.skin = {wallTexture, grain, normal, kTexNoGlow, glowTexture};
    looks.skin.vertexColour = 0xFF808090u;
    looks.rib = {glowTexture, kTexWhite, kTexFlatNormal, kTexNoGlow, glowTexture};
    looks.glowTexture = glowTexture;
    return looks;
}
