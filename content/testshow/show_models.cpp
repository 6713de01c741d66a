#include "show_models.h"

#include <bit>
#include <cmath>
#include <functional>

#include "platform/gfx/d3d9_types.h"
#include "scene/controller.h"
#include "mesh_builder.h"
#include "scene_building.h"
#include "show_textures.h"

namespace {

// Bulbs and markers: a range of 10 (alpha 0x80 x 20 / 255).
constexpr uint32_t kLampRangeAlpha = 0x80000000u;

const Look kMarble{kTexMarble, kTexDetail, kTexFlatNormal, kTexShiny, kTexNoGlow};
const Look kMetal{kTexMetal, kTexDetail, kTexMetalNormal, kTexMetalSpecular, kTexNoGlow};

ObjectSpec boxObject(Vec3 low, Vec3 high, float repeatPerUnit, const Look& look) {
    MeshBuilder mesh;
    mesh.box(low, high, repeatPerUnit);
    mesh.endSubset(look);
    return mesh.build();
}

ModelSpec crate(const Look& look, std::vector<ControllerSpec> more = {}) {
    more.insert(more.begin(), spin({0, 1, 0}, 6000));
    return single(boxObject({-0.8f, 0, -0.8f}, {0.8f, 1.6f, 0.8f}, 0.625f, look), std::move(more));
}

// The glowing bands climb: the glow layer's (4) v offset runs from 0 to one
// repeat, which shows the same picture again, once in four seconds.
ControllerSpec climbingGlow() {
    constexpr uint32_t kGlowLayer = 4;
    ControllerKeySpec key;
    key.record.duration = 4000;
    key.record.values[5 + kGlowLayer] = std::bit_cast<uint32_t>(1.0f);
    return controller(kUvOffsetController, {0}, {key});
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

// A pane seen from both sides, its tint drifting from white to amber to
// sea green and back.
ModelSpec glass() {
    MeshBuilder mesh;
    mesh.quad({-1.5f, 3, 0}, {1.5f, 3, 0}, {1.5f, 0, 0}, {-1.5f, 0, 0});
    mesh.quad({1.5f, 3, 0}, {-1.5f, 3, 0}, {-1.5f, 0, 0}, {1.5f, 0, 0});
    Look look{kTexGlass, kTexWhite, kTexFlatNormal, kTexDull, kTexNoGlow, platform::D3DTOP_MODULATE, false};
    look.transparent = true;
    look.srcBlend = platform::D3DBLEND_SRCALPHA;
    look.destBlend = platform::D3DBLEND_INVSRCALPHA;
    mesh.endSubset(look);
    const std::vector<ControllerKeySpec> tints = {colourKey(3000, 255, 190, 110), colourKey(3000, 120, 230, 200),
                                                  colourKey(3000, 255, 255, 255)};
    return single(mesh.build(), {controller(kColourController, {0}, tints)});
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

// A tube bound ring by ring to a framed path: each vertex keeps its angle
// around the path and its distance from it. A path key controller swings
// the path's keys (and its side curve's, which fixes the frame) up and down
// in a travelling wave, so the tube writhes and its normals and tangent
// frames are rebuilt every frame.
ModelSpec snake() {
    constexpr int kKeys = 6, kRings = 48, kSegments = 12;
    constexpr float kRadius = 0.35f, kHeight = 1.5f, kStartX = -2.5f;
    constexpr uint32_t kStepMs = 1000;
    MeshBuilder mesh;
    mesh.tube({kStartX, kHeight, 0}, kKeys - 1, kRadius, kRings, kSegments, 2, 5);
    Look look = kMetal;
    look.glow = kTexGlowStripes;
    mesh.endSubset(look);
    ObjectSpec tube = mesh.build();

    // The path through the tube's axis, a key a unit; the side curve runs a
    // unit above it.
    CurveSpec& path = tube.path.curve;
    path.mode = 2;
    for (int k = 0; k < kKeys; ++k)
        path.keys.push_back(CurveKeySpec{kStartX + k, kHeight, 0, 0, 0, 0, static_cast<float>(k)});
    path.side = std::make_shared<CurveSpec>();
    for (CurveKeySpec key : path.keys) {
        key.y += 1;
        path.side->keys.push_back(key);
    }
    tube.path.present = true;
    for (int r = 0; r <= kRings; ++r)
        for (int c = 0; c <= kSegments; ++c) {
            const float around = kTurn * c / kSegments;
            VertexAnimFileRecord record{};
            record.param = static_cast<float>(kKeys - 1) * r / kRings;
            record.cosTerm = 1 - std::cos(around);
            record.sinTerm = std::sin(around);
            record.offset = {kRadius, 0, 0};
            tube.path.records.push_back(record);
        }

    // Key g lifts path key k by sin(phase) with phase = (k - g) quarter
    // turns: a wave that runs along the tube.
    std::vector<ControllerKeySpec> wave;
    for (int g = 1; g <= 4; ++g) {
        ControllerKeySpec step;
        step.record.duration = kStepMs;
        for (int side = 0; side < 2; ++side)
            for (int k = 0; k < kKeys; ++k) {
                step.x.push_back(kStartX + k);
                step.y.push_back(kHeight + side + 0.8f * std::sin(kTurn / 4 * (k - g)));
                step.z.push_back(0.4f * std::cos(kTurn / 4 * (k - g)));
            }
        wave.push_back(step);
    }
    return single(std::move(tube), {controller(kPathKeyController, {0}, wave)});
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
    models[kModelGlowCrate] = crate(glowMetal, {climbingGlow()});
    models[kModelSnake] = snake();
    return models;
}
