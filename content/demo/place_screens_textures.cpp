/*
 * Paints the surfaces of the screens' scene from noise and simple shapes and adds them to the demo
 * as textures. A painting takes two functions of u and v, one for colour and one for alpha, while
 * separate height functions become normal maps. Colour, shine and relief of one surface line up
 * because they share helpers, grid sizes and seeds, so change those together.
 */
#include "place_screens_textures.h"

#include <algorithm>
#include <cmath>

#include "painting.h"

namespace {

constexpr uint32_t kSize = 256;

// Brushed along u, with fine scratches and two screw heads per repeat near
// the ends of the strip.
float screwHead(float u, float v) {
    float head = 0;
    for (float cu : {0.08f, 0.92f}) {
        // The factor 4 makes the head round where a repeat is four times as long in u as in v. It
        // is full up to 0.07 from the centre and gone at 0.09, so d = 0.08 gives one half.
        const float du = (wrap(u) - cu) * 4, dv = (wrap(v) - 0.5f);
        const float d = std::sqrt(du * du + dv * dv);
        head = std::max(head, std::clamp((0.09f - d) / 0.02f, 0.0f, 1.0f));
    }
    return head;
}
float casingHeight(float u, float v) {
    const float brushed = noise(u * 0.0625f, v, 128, 301) * 0.5f + noise(u * 0.125f, v, 64, 302) * 0.5f;
    // Zero inside the slot, which takes away the head but leaves the brushing. It matters only on
    // a head, since screwHead is zero elsewhere.
    const float slot = std::fabs(wrap(u) - 0.08f) < 0.004f || std::fabs(wrap(u) - 0.92f) < 0.004f ? 0.0f : 1.0f;
    return 0.3f * brushed + 0.7f * screwHead(u, v) * slot;
}

Painting casing() {
    return paint(kSize,
        [](float u, float v) {
            // The same noise and seed as in casingHeight, so the lighter streaks lie on the raised
            // ones.
            const float brushed = 0.8f + 0.2f * noise(u * 0.0625f, v, 128, 301);
            const float wear = fractalNoise(u, v, 4, 4, 303);
            const Rgb base = mix(Rgb{0.10f, 0.11f, 0.13f}, Rgb{0.20f, 0.21f, 0.24f}, wear);
            return mix(scale(base, brushed), Rgb{0.55f, 0.56f, 0.6f}, screwHead(u, v));
        },
        [](float u, float v) { return 0.35f + 0.3f * noise(u * 0.0625f, v, 128, 301) + 0.35f * screwHead(u, v); });
}

// Tiles of polished dark stone a metre wide (four to a repeat) with thin
// bright seams, cloudy at two scales.
Painting floorTiles() {
    return paint(kSize,
        [](float u, float v) {
            // Grid and seam width must match the alpha below and floorHeight, or shine and relief
            // drift off the painted seams.
            const float h = tileHeight(u, v, 4, 4, false, 0.012f);
            const float cloud = fractalNoise(u, v, 8, 5, 311);
            const float tint = cellHash(u, v, 4, 4, false, 312);
            const Rgb stone = mix(Rgb{0.05f, 0.05f, 0.07f}, Rgb{0.16f, 0.15f, 0.2f}, cloud * (0.7f + 0.5f * tint));
            return mix(Rgb{0.1f, 0.1f, 0.12f}, stone, h);
        },
        [](float u, float v) {
            return 0.55f * tileHeight(u, v, 4, 4, false, 0.012f) * (0.6f + 0.4f * fractalNoise(u, v, 16, 3, 313));
        });
}
float floorHeight(float u, float v) {
    return tileHeight(u, v, 4, 4, false, 0.012f) + 0.03f * fractalNoise(u, v, 16, 3, 314);
}

// A woven sleeve: diagonal strands over black rubber.
float weave(float u, float v) {
    // Whole numbers of waves in u and v, so the pattern meets itself at the edges of a repeat.
    const float a = std::sin(6.2831853f * (u * 8 + v * 16)), b = std::sin(6.2831853f * (u * 8 - v * 16));
    return 0.5f + 0.25f * (a > 0 ? a : 0) + 0.25f * (b > 0 ? b : 0);
}
Painting cable() {
    return paint(kSize,
        [](float u, float v) { return scale(Rgb{0.09f, 0.09f, 0.1f}, 0.6f + 0.8f * weave(u, v) * grain(u, v, 321)); },
        [](float u, float v) { return 0.25f * weave(u, v); });
}

// Small round status lights along the strip: mostly cyan, one in five amber.
Painting leds() {
    return paint(kSize,
        [](float u, float) {
            // Sixteen cells to a repeat; hashing the cell's number gives a light one colour
            // throughout.
            const float cell = std::floor(wrap(u) * 16);
            return hash(static_cast<uint32_t>(cell), 0, 331) < 0.2f ? Rgb{1.0f, 0.6f, 0.15f} : Rgb{0.2f, 0.9f, 1.0f};
        },
        [](float u, float v) {
            const float du = wrap(u) * 16 - std::floor(wrap(u) * 16) - 0.5f, dv = wrap(v) - 0.5f;
            // Brightest at the cell's centre, fading to nothing 0.35 of a cell away in u, or 0.175
            // of the repeat in v.
            return std::clamp(1 - std::sqrt(du * du + dv * dv * 4) / 0.35f, 0.0f, 1.0f);
        });
}

}  // namespace

ScreensTextures addScreensTextures(ShowBuilder& demo) {
    ScreensTextures t{};
    t.casing = demo.texture(casing());
    t.casingNormal = demo.texture(normalMap(kSize, casingHeight, 0.06f));
    t.floor = demo.texture(floorTiles());
    t.floorNormal = demo.texture(normalMap(kSize, floorHeight, 0.04f));
    t.cable = demo.texture(cable());
    t.leds = demo.texture(leds());
    return t;
}
