/*
 * Builds the test show's three scenes from library models, each with its own ambient colour,
 * placements and camera curves. The room and camera helpers supply the geometry and paths that the
 * scene functions combine. A last pass over the finished scenes adds what they share: the timeline
 * entry and a draw list worked out from their placements and the library.
 */
#include "show_scenes.h"

#include <cmath>

#include "scene/scene.h"
#include "mesh_builder.h"
#include "scene_building.h"
#include "show_models.h"
#include "show_textures.h"

namespace {

// A room 2 half x 2 half wide and height tall around the origin, seen from
// inside: floor, four walls and ceiling, each its own subset. Its lit
// walls also close every direction of the shadow cubes.
ObjectSpec room(float half, float height, const Look& floor, const Look& walls, const Look& ceiling) {
    const float h = half, y = height;
    // One repeat for each 4 units of wall: the hall, with half 10 and height 8, gets 5 by 2.
    const float wallU = 2 * half / 4, wallV = height / 4;
    MeshBuilder mesh;
    // The corners of each quad run clockwise as seen from inside the room; the reverse order would
    // turn that surface outward.
    mesh.quad({-h, 0, h}, {h, 0, h}, {h, 0, -h}, {-h, 0, -h}, half / 2, half / 2);
    mesh.endSubset(floor);
    mesh.quad({-h, y, h}, {h, y, h}, {h, 0, h}, {-h, 0, h}, wallU, wallV);      // far, +z
    mesh.quad({h, y, -h}, {-h, y, -h}, {-h, 0, -h}, {h, 0, -h}, wallU, wallV);  // near, -z
    mesh.quad({-h, y, -h}, {-h, y, h}, {-h, 0, h}, {-h, 0, -h}, wallU, wallV);  // left, -x
    mesh.quad({h, y, h}, {h, y, -h}, {h, 0, -h}, {h, 0, h}, wallU, wallV);      // right, +x
    mesh.endSubset(walls);
    mesh.quad({h, y, h}, {-h, y, h}, {-h, y, -h}, {h, y, -h}, half / 4, half / 4);
    mesh.endSubset(ceiling);
    return mesh.build();
}

// Around target at a radius and height, from one angle (turns; 0 is -z)
// to another over the camera time.
CurveSpec orbit(Vec3 target, float radius, float height, float fromTurn, float toTurn) {
    // Eight steps need nine keys, so the last falls exactly on kCameraPathMs: one key every 875
    // ms.
    constexpr int kKeys = 8;
    std::vector<CameraKey> keys;
    for (int k = 0; k <= kKeys; ++k) {
        const float f = static_cast<float>(k) / kKeys;
        // Turn 0 puts the camera at target.z - radius and a quarter turn at target.x + radius. The
        // height is absolute, not added to the target's.
        const float angle = kTurn * (fromTurn + (toTurn - fromTurn) * f);
        keys.push_back({kCameraPathMs * f, {target.x + radius * std::sin(angle), height,
                                            target.z - radius * std::cos(angle)}, target});
    }
    return cameraPath(keys);
}

CurveSpec glide(Vec3 from, Vec3 to, Vec3 target) {
    return cameraPath({{0, from, target}, {kCameraPathMs, to, target}});
}

SceneSpec hall() {
    SceneSpec scene;
    const Look floor{kTexFloor, kTexDetail, kTexFloorNormal, kTexFloorSpecular, kTexNoGlow};
    const Look bricks{kTexBricks, kTexDetail, kTexBrickNormal, kTexDull, kTexNoGlow};
    const Look ceiling{kTexMetal, kTexDetail, kTexMetalNormal, kTexMetalSpecular, kTexNoGlow};
    scene.own = ownModel(0xFF505058u, {room(10, 8, floor, bricks, ceiling)});
    // sharedOf takes an index into this list, not into the library: 0 is the first pillar. Putting
    // a placement before a shared one means renumbering.
    scene.placements = {
        copyOf(kModelPillar, {-5, 0, -5}), sharedOf(0, {5, 0, -5}), sharedOf(0, {-5, 0, 5}), sharedOf(0, {5, 0, 5}),
        copyOf(kModelCrate, {-2.5f, 0, 1}), copyOf(kModelBall, {2.5f, 0, 1}), copyOf(kModelRedLamp, {0, 0, 0}),
        copyOf(kModelBlueLamp, {0, 0, 0}), copyOf(kModelRing, {0, 2.5f, 4}), copyOf(kModelGlass, {0, 0, -4}),
    };
    scene.cameraCurves = {
        orbit({0, 1.5f, 0}, 9, 4.5f, -0.1f, 0.3f),
        glide({-8, 1.5f, -8.5f}, {7, 2.5f, -8}, {0, 1.5f, 2}),
        glide({-9, 7, -9}, {-9, 7, -4}, {1, 0, 1}),
    };
    return scene;
}

SceneSpec glowRoom() {
    SceneSpec scene;
    Look dark{kTexMetal, kTexDetail, kTexMetalNormal, kTexMetalSpecular, kTexNoGlow};
    dark.vertexColour = 0xFF606070u;
    scene.own = ownModel(0xFF303038u, {room(9, 7, dark, dark, dark)});
    // At 1.5 times its size the ring reaches 2.325 from its centre, so it tumbles clear of the
    // floor 3 units below.
    scene.placements = {
        {kModelRing, 0, scaling({1.5f, 1.5f, 1.5f}, {0, 3, 0})},
        copyOf(kModelGlowCrate, {-4, 0, -2}), sharedOf(1, {4, 0, -2}), sharedOf(1, {0, 0, 4}),
        copyOf(kModelColumn, {-5, 0, 5}), copyOf(kModelGreenLamp, {0, 0, 0}), copyOf(kModelSnake, {0, 0, -3.5f}),
    };
    scene.cameraCurves = {orbit({0, 2, 0}, 7.5f, 3.5f, 0, 0.5f)};
    return scene;
}

SceneSpec floaters() {
    SceneSpec scene;
    scene.own = ownModel(0xFF404040u, {});
    // Lowered so that everything centres on y = 0, where the camera looks: the column spans -3 to
    // 3, and the lamp's path at height 3 comes down to 0.
    scene.placements = {
        copyOf(kModelColumn, {0, -3, 0}), copyOf(kModelRing, {0, 0, 0}), copyOf(kModelBall, {-3, -1, 0}),
        sharedOf(2, {3, -1, 0}), copyOf(kModelRedLamp, {0, -3, 0}),
    };
    scene.cameraCurves = {glide({-1.5f, 0.5f, -10}, {1.5f, 1, -9}, {0, 0, 0})};
    return scene;
}

}  // namespace

std::vector<SceneSpec> showScenes(const std::vector<ModelSpec>& library) {
    std::vector<SceneSpec> scenes(kSceneCount);
    scenes[kSceneHall] = hall();
    scenes[kSceneGlowRoom] = glowRoom();
    scenes[kSceneFloaters] = floaters();
    for (SceneSpec& scene : scenes) {
        scene.timeline = {timelineEntry(0, kAnimationChannelA, kAnimationChannelB)};
        // Needs the placements complete, so it follows the scene functions.
        scene.drawItems = drawList(scene, library);
    }
    return scenes;
}
