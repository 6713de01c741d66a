/*
 * Builds a one-scene archive out of generated textures and meshes. Small helpers each return a
 * painting or an object made of subsets, and the entry function registers them with one
 * ShowBuilder. The order follows the ids: textures come first because the looks carry their ids,
 * then the column model, then the scene whose placements repeat that model.
 */
#include "example_scene.h"

#include <cmath>

#include "mesh_builder.h"
#include "painting.h"
#include "placing.h"
#include "scene_building.h"
#include "show_builder.h"

namespace {

constexpr uint32_t kTextureSize = 256;
constexpr int kColumns = 6;
constexpr float kRingRadius = 3.2f;

Painting floorTiles() {
    return paint(
        kTextureSize,
        [](float u, float v) {
            const float tile = tileHeight(u, v, 4, 4, false, 0.04f);
            // The hash is taken on the same 4 by 4 grid as the tile heights, so the change of tone
            // falls on the tile borders.
            const Rgb stone = mix(rgbOf(0x8A8174), rgbOf(0xB9B0A0), cellHash(u, v, 4, 4, false, 11));
            return scale(stone, (0.55f + 0.45f * tile) * (0.85f + 0.3f * grain(u, v, 5)));
        },
        [](float, float) { return 1.0f; });
}

Painting columnStone() {
    // Scaling v by 4 makes the grain change four times as fast along v as along u.
    return paint(
        kTextureSize, [](float u, float v) { return scale(rgbOf(0xD8CFC0), 0.8f + 0.35f * grain(u, v * 4, 7)); },
        [](float, float) { return 1.0f; });
}

ObjectSpec floorObject(uint32_t texture) {
    MeshBuilder mesh;
    mesh.quad({-6, 0, 6}, {6, 0, 6}, {6, 0, -6}, {-6, 0, -6}, 3, 3);
    mesh.endSubset(Look{texture, kTexWhite, kTexFlatNormal, kTexNoGlow, kTexNoGlow});
    return mesh.build();
}

ObjectSpec columnObject(uint32_t texture) {
    MeshBuilder mesh;
    mesh.box({-0.35f, 0, -0.35f}, {0.35f, 0.3f, 0.35f}, 1);
    // The shaft is an open tube: a runs down it, from y = 0.3 + 2.6 = 2.9 at a = 0 to y = 0.3 at a
    // = 1. Those heights are the underside of the top box and the top of the base box, so changing
    // one means changing the others.
    mesh.surface(
        1, 16,
        [](float a, float b) {
            const float angle = b * 2 * kPi;
            // Round clockwise as seen from above, so that the outside is the front.
            return Vec3{-0.22f * std::sin(angle), 0.3f + 2.6f * (1 - a), 0.22f * std::cos(angle)};
        },
        2, 1);
    mesh.box({-0.35f, 2.9f, -0.35f}, {0.35f, 3.15f, 0.35f}, 1);
    mesh.endSubset(Look{texture, kTexWhite, kTexFlatNormal, kTexNoGlow, kTexNoGlow});
    return mesh.build();
}

ObjectSpec ballOnPlinth(uint32_t texture) {
    MeshBuilder mesh;
    mesh.box({-0.5f, 0, -0.5f}, {0.5f, 0.9f, 0.5f}, 1);
    // Ending the subset here gives the plinth its stone look and leaves the ball to take the
    // copper one.
    mesh.endSubset(Look{texture, kTexWhite, kTexFlatNormal, kTexNoGlow, kTexNoGlow});
    // The ball rests on the plinth: 1.45 - 0.55 = 0.9, the height of the box.
    mesh.sphere({0, 1.45f, 0}, 0.55f, 16, 24);
    Look copper{kTexWhite, kTexWhite, kTexFlatNormal, kTexWhite, kTexNoGlow};
    copper.vertexColour = 0xFFC8703Cu;
    mesh.endSubset(copper);
    return mesh.build();
}

ObjectSpec lyingRing() {
    MeshBuilder mesh;
    // With its centre at 0.12 and a tube radius of 0.1, the ring's lowest point is 0.02 above the
    // floor, so the two surfaces do not coincide.
    mesh.torus({0, 0.12f, 0}, 1.6f, 0.1f, 8, 48);
    Look glass = seeThrough({kTexWhite, kTexWhite, kTexFlatNormal, kTexWhite, kTexNoGlow});
    glass.vertexColour = 0xA04AA8E0u;
    mesh.endSubset(glass);
    return mesh.build();
}

}  // namespace

ArchiveSpec exampleSceneArchive() {
    ShowBuilder show;
    const uint32_t tiles = show.texture(floorTiles());
    const uint32_t stone = show.texture(columnStone());
    const uint32_t column = show.model(single(columnObject(stone)));
    SceneSpec scene;
    scene.own = ownModel(0xFF303030u, {floorObject(tiles), ballOnPlinth(stone), lyingRing(),
                                       lightMarker({0.5f, 4.2f, -4.5f}, kSubsetPointLight, 0xB4FFD8A0u)});
    std::optional<uint32_t> copySlot;
    for (int c = 0; c < kColumns; ++c) {
        // The half step puts the columns at 30, 90, 150 degrees and so on. None stands at 180
        // degrees, on the line between the camera at z = -8.5 and the ball, so the view passes
        // between two columns.
        const float angle = (static_cast<float>(c) + 0.5f) * 2 * kPi / kColumns;
        const Vec3 at{kRingRadius * std::sin(angle), 0, kRingRadius * std::cos(angle)};
        // The size is read before push_back adds the element, so it is the index this placement
        // will have.
        scene.placements.push_back(repeatOf(column, copySlot, scene.placements.size(), facing(at, angle)));
    }
    scene.cameraCurves = {cameraPath({{0, {0, 3.4f, -8.5f}, {0, 1.1f, 0}}})};
    show.scene("hall", std::move(scene));
    std::string error;
    return show.finish(CompiledScript{}, 0, &error);
}
