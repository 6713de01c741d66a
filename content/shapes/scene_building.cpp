/*
 * Builds the specs that models and scenes are written from: controllers with their keys, camera
 * curves, placements and the draw order. Keys are made first and moved into a controller, which a
 * model then takes along with its objects. drawList comes last, since it needs the finished scene
 * and the library its placements point into.
 */
#include "scene_building.h"

#include <bit>

#include "scene/scene.h"

ControllerSpec controller(uint32_t type, std::vector<uint32_t> targets, std::vector<ControllerKeySpec> keys) {
    ControllerSpec spec;
    spec.header.type = type;
    spec.header.channelA = kAnimationChannelA;
    spec.header.channelB = kAnimationChannelB;
    spec.targets = std::move(targets);
    spec.keys = std::move(keys);
    return spec;
}

ControllerSpec spin(Vec3 turns, uint32_t periodMs, std::vector<uint32_t> targets) {
    return controller(kRotateController, std::move(targets), {vectorKey(periodMs, kTurn * turns)});
}

// The channels are not masked, so each must lie in 0 to 255 or it spills into its neighbour; 255,
// 128, 0 gives 0x0080FF.
ControllerKeySpec colourKey(uint32_t durationMs, uint32_t red, uint32_t green, uint32_t blue) {
    ControllerKeySpec key;
    key.record.duration = durationMs;
    key.record.values[0] = red | green << 8 | blue << 16;
    return key;
}

ControllerKeySpec layersKey(uint32_t durationMs, const float (&u)[5], const float (&v)[5]) {
    ControllerKeySpec key;
    key.record.duration = durationMs;
    for (int i = 0; i < 5; ++i) {
        // The floats go in as raw bits, u in values 0 to 4 and v in 5 to 9, because the key's
        // values are integers.
        key.record.values[i] = std::bit_cast<uint32_t>(u[i]);
        key.record.values[5 + i] = std::bit_cast<uint32_t>(v[i]);
    }
    return key;
}

platform::D3DMATERIAL9 whiteMaterial() {
    platform::D3DMATERIAL9 material{};
    material.Diffuse = {1, 1, 1, 1};
    material.Ambient = {1, 1, 1, 1};
    material.Specular = {0, 0, 0, 1};
    material.Emissive = {0, 0, 0, 1};
    material.Power = 20;
    return material;
}

ModelSpec single(ObjectSpec object, std::vector<ControllerSpec> controllers) {
    ModelSpec model;
    model.objects = {std::move(object)};
    model.controllers = std::move(controllers);
    return model;
}

CurveSpec cameraPath(const std::vector<CameraKey>& keys) {
    CurveSpec eye;
    eye.side = std::make_shared<CurveSpec>();
    eye.up = std::make_shared<CurveSpec>();
    for (const CameraKey& k : keys) {
        // The target must not be the eye, nor straight above or below it: the cross product would
        // be zero and give no side. From (0, 0, -5) towards the origin, side is (1, 0, 0) and up
        // (0, 1, 0), so the companions get (1, 0, -5) and (0, 1, -5).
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

ModelSpec ownModel(uint32_t ambientColour, std::vector<ObjectSpec> objects) {
    ModelSpec own;
    own.objects = std::move(objects);
    // The marker goes last so that the objects given keep their numbers, which controllers name as
    // targets.
    own.objects.push_back(lightMarker({0, 0, 0}, kSubsetAmbientLight, ambientColour));
    return own;
}

PlacementSpec copyOf(uint32_t model, Vec3 at) { return {model, 0, translation(at)}; }
PlacementSpec sharedOf(uint32_t slot, Vec3 at) { return {slot, 1, translation(at)}; }

namespace {
// Follows shared slots until a library copy or the own model ends the chain, so a chain must not
// lead back to itself.
const ModelSpec& slotModel(const SceneSpec& scene, const std::vector<ModelSpec>& library, uint32_t slot) {
    if (slot == kOwnModelSlot) return scene.own;
    const PlacementSpec& p = scene.placements[slot];
    return p.shared ? slotModel(scene, library, p.index) : library[p.index];
}
}  // namespace

std::vector<DrawItem> drawList(const SceneSpec& scene, const std::vector<ModelSpec>& library) {
    std::vector<DrawItem> opaque, transparent;
    // Key 0 is the own model and key k is placement k - 1, hence the <=: two placements give keys
    // 0, 1 and 2.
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
