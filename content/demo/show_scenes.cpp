#include "show_scenes.h"

#include <cmath>

#include "scene/scene.h"
#include "show_geometry.h"
#include "show_models.h"
#include "show_textures.h"

namespace {

constexpr float kTurn = 6.2831853f;
constexpr uint32_t kOwnModelSlot = 50;  // a shared placement naming the scene's own model

// A room 2 half x 2 half wide and height tall around the origin, seen from
// inside: floor, four walls and ceiling, each its own subset. Its lit
// walls also close every direction of the shadow cubes.
ObjectSpec room(float half, float height, const Look& floor, const Look& walls, const Look& ceiling) {
    const float h = half, y = height;
    const float wallU = 2 * half / 4, wallV = height / 4;
    MeshBuilder mesh;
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

// The scene's own model: its room (if any) and the ambient light source.
ModelSpec ownModel(uint32_t ambientColour, std::vector<ObjectSpec> objects) {
    ModelSpec own;
    own.objects = std::move(objects);
    own.objects.push_back(lightMarker({0, 0, 0}, kSubsetAmbientLight, ambientColour));
    return own;
}

// A camera: eye positions along a spline, with the side and up points the
// curve's companions need to face the target with y up.
struct CameraKey {
    float timeMs;
    Vec3 eye;
    Vec3 target;
};

CurveSpec cameraPath(const std::vector<CameraKey>& keys) {
    CurveSpec eye;
    eye.side = std::make_shared<CurveSpec>();
    eye.up = std::make_shared<CurveSpec>();
    for (const CameraKey& k : keys) {
        const Vec3 forward = normalised(k.target - k.eye);
        const Vec3 side = normalised(cross({0, 1, 0}, forward));
        const Vec3 up = cross(forward, side);
        const Vec3 sidePoint = k.eye + side, upPoint = k.eye + up;
        eye.keys.push_back({k.eye.x, k.eye.y, k.eye.z, 0, 0, 0, k.timeMs});
        eye.side->keys.push_back({sidePoint.x, sidePoint.y, sidePoint.z, 0, 0, 0, k.timeMs});
        eye.up->keys.push_back({upPoint.x, upPoint.y, upPoint.z, 0, 0, 0, k.timeMs});
    }
    return eye;
}

// Around target at a radius and height, from one angle (turns; 0 is -z)
// to another over the camera time.
CurveSpec orbit(Vec3 target, float radius, float height, float fromTurn, float toTurn) {
    constexpr int kKeys = 8;
    std::vector<CameraKey> keys;
    for (int k = 0; k <= kKeys; ++k) {
        const float f = static_cast<float>(k) / kKeys;
        const float angle = kTurn * (fromTurn + (toTurn - fromTurn) * f);
        keys.push_back({kCameraPathMs * f, {target.x + radius * std::sin(angle), height,
                                            target.z - radius * std::cos(angle)}, target});
    }
    return cameraPath(keys);
}

CurveSpec glide(Vec3 from, Vec3 to, Vec3 target) {
    return cameraPath({{0, from, target}, {kCameraPathMs, to, target}});
}

const ModelSpec& slotModel(const SceneSpec& scene, const std::vector<ModelSpec>& library, uint32_t slot) {
    if (slot == kOwnModelSlot) return scene.own;
    const PlacementSpec& p = scene.placements[slot];
    return p.shared ? slotModel(scene, library, p.index) : library[p.index];
}

// Every subset of every slot, the own model first, transparent subsets
// after all others (their blend factors stay set for what follows them).
std::vector<DrawItem> drawList(const SceneSpec& scene, const std::vector<ModelSpec>& library) {
    std::vector<DrawItem> opaque, transparent;
    for (uint32_t key = 0; key <= scene.placements.size(); ++key) {
        const ModelSpec& model = slotModel(scene, library, key == 0 ? kOwnModelSlot : key - 1);
        for (uint32_t o = 0; o < model.objects.size(); ++o) {
            const ObjectSpec& object = model.objects[o];
            for (uint32_t s = 0; s < object.materials.size(); ++s)
                (object.materials[s].transparent ? transparent : opaque).push_back(drawItem(key, o, s));
        }
    }
    opaque.insert(opaque.end(), transparent.begin(), transparent.end());
    return opaque;
}

PlacementSpec copy(ShowModel model, Vec3 at) { return {model, 0, translation(at)}; }
PlacementSpec shared(uint32_t slot, Vec3 at) { return {slot, 1, translation(at)}; }

SceneSpec hall() {
    SceneSpec scene;
    const Look floor{kTexFloor, kTexDetail, kTexFloorNormal, kTexFloorSpecular, kTexNoGlow};
    const Look bricks{kTexBricks, kTexDetail, kTexBrickNormal, kTexDull, kTexNoGlow};
    const Look ceiling{kTexMetal, kTexDetail, kTexMetalNormal, kTexMetalSpecular, kTexNoGlow};
    scene.own = ownModel(0xFF505058u, {room(10, 8, floor, bricks, ceiling)});
    scene.placements = {
        copy(kModelPillar, {-5, 0, -5}), shared(0, {5, 0, -5}), shared(0, {-5, 0, 5}), shared(0, {5, 0, 5}),
        copy(kModelCrate, {-2.5f, 0, 1}), copy(kModelBall, {2.5f, 0, 1}), copy(kModelRedLamp, {0, 0, 0}),
        copy(kModelBlueLamp, {0, 0, 0}), copy(kModelRing, {0, 2.5f, 4}), copy(kModelGlass, {0, 0, -4}),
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
    scene.placements = {
        {kModelRing, 0, scaling({1.5f, 1.5f, 1.5f}, {0, 3, 0})},
        copy(kModelGlowCrate, {-4, 0, -2}), shared(1, {4, 0, -2}), shared(1, {0, 0, 4}),
        copy(kModelColumn, {-5, 0, 5}), copy(kModelGreenLamp, {0, 0, 0}), copy(kModelSnake, {0, 0, -3.5f}),
    };
    scene.cameraCurves = {orbit({0, 2, 0}, 7.5f, 3.5f, 0, 0.5f)};
    return scene;
}

SceneSpec floaters() {
    SceneSpec scene;
    scene.own = ownModel(0xFF404040u, {});
    scene.placements = {
        copy(kModelColumn, {0, -3, 0}), copy(kModelRing, {0, 0, 0}), copy(kModelBall, {-3, -1, 0}),
        shared(2, {3, -1, 0}), copy(kModelRedLamp, {0, -3, 0}),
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
        scene.drawItems = drawList(scene, library);
    }
    return scenes;
}
