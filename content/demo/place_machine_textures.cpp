/*
 * Paints the machine room's surfaces and combines them into the looks its models share. One grid,
 * set by kPanels and kGrout, drives the plates' colour, relief, shine and glow, so the seams fall
 * in the same place in all four; a grid changed in one painter alone would pull them apart. In the
 * same way grime ties dirt to dullness. machineLooks registers the textures first, since the looks
 * are built from the handles it gets back.
 */
#include <algorithm>
#include <cmath>

#include "painting.h"
#include "place_machine.h"

namespace {

constexpr uint32_t kLarge = 512, kSmall = 256;
constexpr float kPanels = 2, kGrout = 0.015f;

float one(float, float) { return 1; }

// Riveted steel plates, two by two per repeat, each with a row of rivets
// along its rim, sunk into dark seams.
float rivets(float u, float v) {
    // Wrapped first, so that points outside 0 to 1 still find their plate; the fractions below are
    // the position within one plate.
    const float x = wrap(u) * kPanels, y = wrap(v) * kPanels;
    const float fx = x - std::floor(x), fy = y - std::floor(y);
    const float rim = 0.06f;
    // Nearest point of the rivet row that runs round the rim, a rivet each eighth.
    const float edge = std::min(std::min(fx, 1 - fx), std::min(fy, 1 - fy));
    // Nearer to a side in u, the row runs along v, and the other way round. At fx = 0.06, fy =
    // 0.25 the edge distance is 0.06 and along is 0.25, exactly on the second eighth, so d is 0
    // and the rivet is at its full height.
    const float along = (std::min(fx, 1 - fx) < std::min(fy, 1 - fy)) ? fy : fx;
    // Back in plate units after the division, so it can be combined with the edge distance. The
    // eighths at 0 and 1 lie too far from the rim line to show, which leaves seven rivets a side.
    const float spot = std::fabs(along * 8 - std::round(along * 8)) / 8;
    const float d = std::sqrt((edge - rim) * (edge - rim) + spot * spot);
    // A cone of radius 0.018 of a plate: halfway out, at 0.009, it is 0.5.
    return std::clamp(1 - d / 0.018f, 0.0f, 1.0f);
}
float plateHeight(float u, float v) {
    return 0.7f * tileHeight(u, v, kPanels, kPanels, false, kGrout) + 0.35f * rivets(u, v) +
           0.08f * fractalNoise(u, v, 16, 3, 7);
}
float grime(float u, float v) { return fractalNoise(u, v, 4, 5, 3); }

Painting plate() {
    return paint(kLarge,
        [](float u, float v) {
            const float h = tileHeight(u, v, kPanels, kPanels, false, kGrout);
            const float tint = cellHash(u, v, kPanels, kPanels, false, 5);
            const Rgb steel = mix(Rgb{0.30f, 0.32f, 0.36f}, Rgb{0.38f, 0.37f, 0.36f}, tint);
            // Squeezing u to a sixteenth stretches the noise into long streaks along u, like brush
            // marks.
            const float brushed = 0.9f + 0.1f * noise(u * 0.0625f, v, 128, 9);
            const Rgb dirty = mix(steel, Rgb{0.20f, 0.14f, 0.09f}, std::clamp(grime(u, v) * 1.6f - 0.5f, 0.0f, 0.8f));
            // Bare metal shows on the slope beside a seam: a height of 0.5 blends in a quarter of
            // the grey, a flat face at 1 none. The 0.05 cut-off keeps it out of the seam's bottom.
            const Rgb worn = mix(dirty, Rgb{0.55f, 0.55f, 0.55f}, 0.5f * (1 - h) * (h > 0.05f ? 1.0f : 0.0f));
            const Rgb lit = scale(worn, brushed * (0.9f + 0.35f * rivets(u, v)));
            // Comes last, so that the seam colour also covers grime and wear; from a height of one
            // third up the plate shows unmixed.
            return mix(Rgb{0.05f, 0.04f, 0.04f}, lit, std::clamp(h * 3, 0.0f, 1.0f));
        },
        one);
}

Painting plateSpecular() {
    return paint(kSmall,
        [](float u, float v) {
            // The same grime curve as in plate(), so dirty patches lose their shine where they
            // turn brown.
            const float clean = 1 - std::clamp(grime(u, v) * 1.6f - 0.5f, 0.0f, 0.9f);
            return scale(Rgb{1, 0.95f, 0.9f}, 0.12f + 0.38f * clean * tileHeight(u, v, kPanels, kPanels, false, kGrout));
        },
        [](float u, float v) { return 0.4f + 0.6f * rivets(u, v); });
}

// The seams between the plates glow amber, brighter here and there as if
// the heat behind them flickered.
Painting seamGlow() {
    return paint(kSmall,
        [](float u, float v) {
            // Full at the bottom of the seam and gone from a height of 0.4 up; 0.2 gives half.
            const float seam = 1 - std::clamp(tileHeight(u, v, kPanels, kPanels, false, kGrout) * 2.5f, 0.0f, 1.0f);
            const float heat = 0.45f + 0.55f * fractalNoise(u, v, 4, 3, 17);
            return scale(mix(Rgb{1.0f, 0.35f, 0.05f}, Rgb{1.0f, 0.8f, 0.4f}, heat * heat), seam * heat);
        },
        [](float u, float v) {
            // The seam alone, without heat: the flicker changes colour and brightness but not this
            // channel.
            return 1 - std::clamp(tileHeight(u, v, kPanels, kPanels, false, kGrout) * 2.5f, 0.0f, 1.0f);
        });
}

// Machined brass: fine rings turned about the texture's centre (the
// centre of a gear's face), tarnished in patches.
Painting brass() {
    return paint(kSmall,
        [](float u, float v) {
            const float r = std::sqrt((u - 0.5f) * (u - 0.5f) + (v - 0.5f) * (v - 0.5f));
            const float rings = 0.9f + 0.1f * std::sin(r * 900) * (0.6f + 0.4f * noise(u, v, 32, 41));
            const float tarnish = std::clamp(fractalNoise(u, v, 4, 4, 43) * 1.5f - 0.45f, 0.0f, 1.0f);
            const Rgb metal = mix(Rgb{0.85f, 0.62f, 0.28f}, Rgb{0.35f, 0.3f, 0.18f}, tarnish * 0.7f);
            return scale(metal, rings);
        },
        one);
}

// The belt: rubber slats across v with hazard stripes along both edges.
Painting belt() {
    return paint(kSmall,
        [](float u, float v) {
            const float slat = std::fabs(wrap(v * 8) - 0.5f) * 2;  // 1 at a slat's joint
            // Above 0.85 lies the outer 15 percent of each slat's length, darkened as the gap.
            const Rgb rubber = scale(Rgb{0.13f, 0.13f, 0.14f}, (0.8f + 0.4f * grain(u, v, 51)) * (slat > 0.85f ? 0.4f : 1.0f));
            const float edge = std::min(u, 1 - u);
            if (edge > 0.1f) return rubber;
            // Adding u and v slants the stripes; eight whole periods per repeat make them meet
            // again where v wraps.
            const bool yellow = wrap((u + v) * 8) < 0.5f;
            const Rgb stripe = yellow ? Rgb{0.9f, 0.7f, 0.1f} : Rgb{0.08f, 0.08f, 0.08f};
            return scale(stripe, 0.75f + 0.35f * grain(u, v, 53));
        },
        one);
}

// Energy: white-hot swirls through orange, nearly opaque to the glow.
Painting hot() {
    return paint(kSmall,
        [](float u, float v) {
            // One noise shifts the u at which the other is read, by up to 0.3 of its value, which
            // bends round blobs into swirls.
            const float f = fractalNoise(u + 0.3f * fractalNoise(u, v, 2, 3, 61), v, 4, 5, 62);
            const float t = std::clamp(f * 1.6f - 0.3f, 0.0f, 1.0f);
            // Both halves meet in the same orange: f = 0.5 gives t = 0.5, and the second branch
            // starts there with weight 0, so no step shows.
            return t < 0.5f ? mix(Rgb{0.6f, 0.12f, 0.02f}, Rgb{1.0f, 0.55f, 0.1f}, t * 2)
                            : mix(Rgb{1.0f, 0.55f, 0.1f}, Rgb{1.0f, 0.95f, 0.8f}, t * 2 - 1);
        },
        one);
}

}  // namespace

// Nothing is kept between calls; a second call paints the whole set again.
MachineLooks machineLooks(ShowBuilder& demo) {
    const uint32_t plateTexture = demo.texture(plate());
    const uint32_t plateNormal = demo.texture(normalMap(kLarge, plateHeight, 0.06f));
    const uint32_t specular = demo.texture(plateSpecular());
    const uint32_t seams = demo.texture(seamGlow());
    const uint32_t brassTexture = demo.texture(brass());
    const uint32_t beltTexture = demo.texture(belt());
    const uint32_t hotTexture = demo.texture(hot());
    const uint32_t grainTexture = demo.texture(greyDetail(kSmall, 0.38f, 0.24f, 16, 4, 71));
    MachineLooks looks{};
    looks.plate = {plateTexture, grainTexture, plateNormal, specular, seams};
    looks.darkPlate = {plateTexture, grainTexture, plateNormal, specular, kTexNoGlow};
    // Must follow the braces above, which replace the whole Look and would wipe out a colour set
    // earlier.
    looks.darkPlate.vertexColour = 0xFF9090A0u;
    looks.brass = {brassTexture, grainTexture, kTexFlatNormal, specular, kTexNoGlow};
    looks.steel = {plateTexture, grainTexture, kTexFlatNormal, specular, kTexNoGlow};
    looks.steel.vertexColour = 0xFFC8D0DCu;
    looks.belt = {beltTexture, grainTexture, kTexFlatNormal, specular, kTexNoGlow};
    looks.hot = {hotTexture, kTexWhite, kTexFlatNormal, specular, hotTexture};
    looks.hotTexture = hotTexture;
    return looks;
}
