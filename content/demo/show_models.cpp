#include "show_models.h"

#include <cmath>
#include <functional>

#include "platform/gfx/d3d9_types.h"
#include "scene/controller.h"
#include "show_geometry.h"
#include "show_textures.h"

namespace {

constexpr float kTurn = 6.2831853f;
// Bulbs and markers: a range of 10 (alpha 0x80 x 20 / 255).
constexpr uint32_t kLampRangeAlpha = 0x80000000u;

const Look kMarble{kTexMarble, kTexDetail, kTexFlatNormal, kTexShiny, kTexNoGlow};
const Look kMetal{kTexMetal, kTexDetail, kTexMetalNormal, kTexMetalSpecular, kTexNoGlow};

ControllerSpec controller(uint32_t type, std::vector<uint32_t> targets, std::vector<ControllerKeySpec> keys) {
    ControllerSpec spec;
    spec.header.type = type;
    spec.header.channelA = kAnimationChannelA;
    spec.header.channelB = kAnimationChannelB;
    spec.targets = std::move(targets);
    spec.keys = std::move(keys);
    return spec;
}

// One full turn about the axes given (in turns), evenly over the period.
ControllerSpec spin(Vec3 turns, uint32_t periodMs) {
    return controller(kRotateController, {0}, {vectorKey(periodMs, kTurn * turns)});
}

ModelSpec single(ObjectSpec object, std::vector<ControllerSpec> controllers = {}) {
    ModelSpec model;
    model.objects = {std::move(object)};
    model.controllers = std::move(controllers);
    return model;
}

ObjectSpec boxObject(Vec3 low, Vec3 high, float repeatPerUnit, const Look& look) {
    MeshBuilder mesh;
    mesh.box(low, high, repeatPerUnit);
    mesh.endSubset(look);
    return mesh.build();
}

ModelSpec crate(const Look& look) {
    return single(boxObject({-0.8f, 0, -0.8f}, {0.8f, 1.6f, 0.8f}, 0.625f, look), {spin({0, 1, 0}, 6000)});
}

ModelSpec ball() {
    MeshBuilder mesh;
    mesh.sphere({0, 1, 0}, 1, 16, 24);
    mesh.endSubset(kMarble);
    return single(mesh.build(), {spin({1, 0, 0}, 5000)});
}

ModelSpec ring() {
    MeshBuilder mesh;
    mesh.torus({0, 0, 0}, 1.2f, 0.35f, 16, 32);
    Look look = kMetal;
    look.glow = kTexGlowStripes;
    mesh.endSubset(look);
    return single(mesh.build(), {spin({1, 2, 0}, 8000)});
}

// A point light and its bulb moving together along a closed path sampled
// at keys points, one lap per period. The marker sits at the path's start,
// which is where the move controller's curve starts. The layer reaches the
// screen only where its scene wrote alpha, and an unlit opaque surface
// writes none: the bulb is a transparent additive surface instead, whose
// ambient pass writes its texture's alpha.
ModelSpec lamp(uint32_t colour, const std::function<Vec3(float turn)>& path, int keys, uint32_t periodMs) {
    const Vec3 start = path(0);
    MeshBuilder bulb;
    bulb.sphere(start, 0.25f, 8, 12);
    Look glowing{kTexWhite, kTexWhite, kTexFlatNormal, kTexDull, kTexBulbGlow, platform::D3DTOP_MODULATE, false};
    glowing.vertexColour = colour | 0xFF000000u;
    glowing.transparent = true;
    glowing.srcBlend = platform::D3DBLEND_ONE;
    glowing.destBlend = platform::D3DBLEND_ONE;
    bulb.endSubset(glowing);

    ModelSpec model;
    model.objects = {lightMarker(start, kSubsetPointLight, (colour & 0x00FFFFFFu) | kLampRangeAlpha), bulb.build()};
    std::vector<ControllerKeySpec> steps;
    for (int k = 1; k <= keys; ++k) steps.push_back(vectorKey(periodMs / keys, path(static_cast<float>(k) / keys)));
    model.controllers = {controller(kMoveController, {0, 1}, steps)};
    return model;
}

// A pane seen from both sides.
ModelSpec glass() {
    MeshBuilder mesh;
    mesh.quad({-1.5f, 3, 0}, {1.5f, 3, 0}, {1.5f, 0, 0}, {-1.5f, 0, 0});
    mesh.quad({1.5f, 3, 0}, {-1.5f, 3, 0}, {-1.5f, 0, 0}, {1.5f, 0, 0});
    Look look{kTexGlass, kTexWhite, kTexFlatNormal, kTexDull, kTexNoGlow, platform::D3DTOP_MODULATE, false};
    look.transparent = true;
    look.srcBlend = platform::D3DBLEND_SRCALPHA;
    look.destBlend = platform::D3DBLEND_INVSRCALPHA;
    mesh.endSubset(look);
    return single(mesh.build());
}

// A square column of stacked segments, so that a twist bends it smoothly.
ModelSpec column() {
    constexpr int kSegments = 12;
    constexpr float kHalf = 0.4f, kHeight = 6;
    MeshBuilder mesh;
    const Vec3 corners[4] = {{-kHalf, 0, -kHalf}, {kHalf, 0, -kHalf}, {kHalf, 0, kHalf}, {-kHalf, 0, kHalf}};
    for (int s = 0; s < kSegments; ++s) {
        const float top = kHeight * (kSegments - s) / kSegments, bottom = kHeight * (kSegments - s - 1) / kSegments;
        for (int side = 0; side < 4; ++side) {
            const Vec3 left = corners[side], right = corners[(side + 1) % 4];
            mesh.quad(left + Vec3{0, top, 0}, right + Vec3{0, top, 0}, right + Vec3{0, bottom, 0},
                      left + Vec3{0, bottom, 0}, 1, 1);
        }
    }
    mesh.endSubset(kMetal);
    const std::vector<ControllerKeySpec> swing = {vectorKey(1500, {0, 1.5f, 0}), vectorKey(1500, {0, 0, 0}),
                                                  vectorKey(1500, {0, -1.5f, 0}), vectorKey(1500, {0, 0, 0})};
    return single(mesh.build(), {controller(kTwistController, {0}, swing)});
}

}  // namespace

std::vector<ModelSpec> showModels() {
    std::vector<ModelSpec> models(kModelCount);
    models[kModelPillar] = single(boxObject({-0.6f, 0, -0.6f}, {0.6f, 5, 0.6f}, 0.5f, kMarble));
    models[kModelCrate] = crate(kMetal);
    models[kModelBall] = ball();
    models[kModelRing] = ring();
    models[kModelRedLamp] = lamp(
        0xFF6030, [](float turn) { return Vec3{4 * std::cos(kTurn * turn), 3, 4 * std::sin(kTurn * turn)}; }, 8, 6000);
    models[kModelBlueLamp] = lamp(
        0x4080FF,
        [](float turn) { return Vec3{4 * std::sin(kTurn * turn), 5, 3 * std::sin(2 * kTurn * turn)}; }, 8, 8000);
    models[kModelGreenLamp] = lamp(
        0xA0FFA0, [](float turn) { return Vec3{-5 * std::cos(kTurn * turn), 4, 0}; }, 4, 5000);
    models[kModelGlass] = glass();
    models[kModelColumn] = column();
    Look glowMetal = kMetal;
    glowMetal.glow = kTexGlowStripes;
    models[kModelGlowCrate] = crate(glowMetal);
    return models;
}
