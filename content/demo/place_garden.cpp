// The glass garden: a turned porcelain sculpture that grows and breathes on
// a bronze plinth at the origin, two rings of tinted panes round it, on
// limestone slabs, in the soft light of two coloured lamps.
#include <algorithm>
#include <cmath>

#include "bevel_frame.h"
#include "demo_scenes.h"
#include "lathe.h"
#include "place_garden_textures.h"
#include "painting.h"
#include "placing.h"
#include "platform/gfx/d3d9_types.h"
#include "scene/controller.h"
#include "scene_building.h"

namespace {

// Everything in the garden loops over two patterns, the length of a shot,
// so that a new shot (which starts the scene's time again) does not jump.
constexpr double kLoopRows = 2 * kPatternRows;
constexpr int kLoopSteps = 16;
constexpr float kPlinthTop = 0.55f;

// The sculpture at a moment of its loop (0..1): from a closed bud it rises
// and opens into a tall vase with a lip, and sinks back; it breathes once a
// bar, and ripples run up it. Rows from the tip down to the foot.
Profile sculptureAt(float phase) {
    constexpr int kRows = 28;
    const float grow = 0.5f - 0.5f * std::cos(kTurn * phase);
    const float breath = std::sin(kTurn * 8 * phase);
    const float height = 2.3f + 1.5f * grow + 0.06f * breath;
    Profile profile;
    for (int r = 0; r <= kRows; ++r) {
        const float up = 1 - static_cast<float>(r) / kRows;  // 1 at the tip, 0 at the foot
        const float belly = std::pow(std::sin(kPi * (0.15f + 0.8f * up)), 1.5f);
        const float ripple = 0.07f * std::sin(kTurn * (3 * up - 2 * phase)) * (0.4f + 0.6f * grow);
        const float lip = (0.15f + 0.55f * grow) * std::exp(-std::pow((up - 0.93f) / 0.06f, 2));
        const float radius = (0.28f + (0.75f + 0.06f * breath) * belly + ripple + lip) * std::pow(1 - up, 0.25f);
        profile.push_back({std::fmax(radius, 0.0f), kPlinthTop + height * up});
    }
    return profile;
}

ModelSpec sculpture(const GardenTextures& t, const SongMetre& metre) {
    constexpr int kSegments = 48;
    const Profile rest = sculptureAt(0);
    MeshBuilder mesh;
    lathe(mesh, rest, kSegments, {0, 0, 0}, 3, 2);
    mesh.endSubset({t.porcelain, kTexWhite, t.porcelainNormal, kTexWhite, kTexNoGlow, platform::D3DTOP_MODULATE});
    ObjectSpec body = mesh.build();
    bindLathe(body, rest, kSegments, 0);
    std::vector<ControllerKeySpec> keys;
    KeyTimes times(metre);
    for (int k = 1; k <= kLoopSteps; ++k)
        keys.push_back(
            latheKey(times.until(kLoopRows * k / kLoopSteps), sculptureAt(static_cast<float>(k) / kLoopSteps)));
    return single(std::move(body), {controller(kLatheKeyController, {0}, keys)});
}

Look bronzeLook(const GardenTextures& t) {
    return {t.bronze, kTexWhite, kTexFlatNormal, t.bronze, kTexNoGlow, platform::D3DTOP_MODULATE};
}

// A turned plinth with hard steps; open at the bottom, where it meets the floor.
ObjectSpec plinth(const GardenTextures& t) {
    const Profile steps = {{0, kPlinthTop},      {1.05f, kPlinthTop},  {1.05f, kPlinthTop},  {1.15f, 0.48f},
                           {1.15f, 0.48f},      {1.15f, 0.4f},        {1.15f, 0.4f},        {1.45f, 0.36f},
                           {1.45f, 0.36f},      {1.55f, 0.28f},       {1.55f, 0.28f},       {1.55f, 0}};
    MeshBuilder mesh;
    lathe(mesh, steps, 64, {0, 0, 0}, 6, 1);
    mesh.endSubset(bronzeLook(t));
    return mesh.build();
}

// A pane in a bronze frame, glass seen from both sides, its tint drifting
// through the colours given over the loop. Object 0 is the glass.
ModelSpec pane(const GardenTextures& t, const SongMetre& metre, float width, float height,
               const std::vector<uint32_t>& tints) {
    const float w = width / 2;
    MeshBuilder glass;
    glass.quad({-w, height, 0}, {w, height, 0}, {w, 0, 0}, {-w, 0, 0});
    glass.quad({w, height, 0}, {-w, height, 0}, {-w, 0, 0}, {w, 0, 0});
    glass.endSubset(seeThrough({t.glass, kTexWhite, kTexFlatNormal, kTexWhite, kTexNoGlow, platform::D3DTOP_MODULATE}));

    // The frame's two halves back to back; the back half is the front one
    // turned half round.
    const FrameShape shape{{0, height / 2, 0}, width, height, 0.09f, 0.04f, 0.015f};
    MeshBuilder front, back;
    bevelFrame(front, shape, 2);
    front.endSubset(bronzeLook(t));
    bevelFrame(back, shape, 2);
    back.endSubset(bronzeLook(t));
    ObjectSpec backHalf = back.build();
    const Matrix4 turn = facing({0, 0, 0}, kPi);
    for (MeshVertex& v : backHalf.vertices) v.position = placed(turn, v.position);
    // A foot under each side of the frame, so that it stands.
    MeshBuilder feet;
    for (float side : {-1.0f, 1.0f}) {
        const float x = side * (w + 0.045f);
        feet.box({x - 0.12f, -0.15f, -0.12f}, {x + 0.12f, -0.09f, 0.12f}, 2);
    }
    feet.endSubset(bronzeLook(t));

    std::vector<ControllerKeySpec> steps;
    KeyTimes times(metre);
    const auto count = static_cast<uint32_t>(tints.size());
    for (uint32_t k = 1; k <= count; ++k) {
        const uint32_t c = tints[k % count];
        steps.push_back(colourKey(times.until(kLoopRows * k / count), c >> 16 & 0xFF, c >> 8 & 0xFF, c & 0xFF));
    }
    ModelSpec model;
    ObjectSpec glassObject = glass.build();
    for (MeshVertex& v : glassObject.vertices) v.diffuse = 0xFF000000u | tints[0];
    glassObject.materials[0].colour = 0xFF000000u | tints[0];
    model.objects = {std::move(glassObject), front.build(), std::move(backHalf), feet.build()};
    model.controllers = {controller(kColourController, {0}, steps)};
    return model;
}

// A small turned urn of bronze, set round the garden.
ModelSpec urn(const GardenTextures& t) {
    // Closed at the top by a shallow dish.
    const Profile body = {{0, 0.84f}, {0.2f, 0.87f}, {0.3f, 0.9f}, {0.3f, 0.9f}, {0.26f, 0.82f}, {0.34f, 0.62f},
                          {0.36f, 0.45f}, {0.26f, 0.22f}, {0.16f, 0.12f}, {0.16f, 0.12f}, {0.26f, 0.08f},
                          {0.26f, 0.08f}, {0.26f, 0}};
    MeshBuilder mesh;
    lathe(mesh, body, 24, {0, 0, 0}, 2, 1);
    mesh.endSubset(bronzeLook(t));
    return single(mesh.build());
}

// A lamp drifting on a slow ellipse, a soft light with shadows. Range =
// alpha / 255 x 20.
ModelSpec lamp(const SongMetre& metre, uint32_t colour, Vec3 centre, Vec3 reach) {
    constexpr int kKeys = 8;
    const auto at = [&](float turn) {
        return centre + Vec3{reach.x * std::cos(kTurn * turn), reach.y * std::sin(2 * kTurn * turn),
                             reach.z * std::sin(kTurn * turn)};
    };
    ModelSpec model;
    model.objects = {lightMarker(at(0), kSubsetPointLight, colour)};
    std::vector<ControllerKeySpec> steps;
    KeyTimes times(metre);
    for (int k = 1; k <= kKeys; ++k)
        steps.push_back(vectorKey(times.until(kLoopRows * k / kKeys), at(static_cast<float>(k) / kKeys)));
    model.controllers = {controller(kMoveController, {0}, steps)};
    return model;
}

// The evening sky over the garden: a dome seen from inside, warm at the
// horizon and deep blue overhead, in its vertices' colours. It is lit like
// any surface, since the layer shows only where lit surfaces wrote alpha
// (the trails keep no other), and the glass needs a sky to be seen against.
ObjectSpec sky() {
    constexpr int kRows = 10;
    constexpr float kRadius = 22;
    Profile dome;  // from the horizon up: the inside faces the axis
    for (int r = 0; r <= kRows; ++r) {
        const float polar = kPi / 2 * static_cast<float>(r) / kRows;
        dome.push_back({kRadius * std::cos(polar), -0.5f + kRadius * std::sin(polar)});
    }
    MeshBuilder mesh;
    lathe(mesh, dome, 48, {0, 0, 0}, 1, 1);
    Look look{kTexWhite, kTexWhite, kTexFlatNormal, kTexNoGlow, kTexNoGlow};
    look.castsShadow = false;
    mesh.endSubset(look);
    ObjectSpec object = mesh.build();
    const Rgb horizon{1.0f, 0.7f, 0.58f}, middle{0.45f, 0.45f, 0.72f}, zenith{0.12f, 0.14f, 0.32f};
    for (MeshVertex& v : object.vertices) {
        const float up = std::clamp(v.position.y / kRadius, 0.0f, 1.0f);
        const Rgb c = up < 0.3f ? mix(horizon, middle, up / 0.3f) : mix(middle, zenith, (up - 0.3f) / 0.7f);
        const auto byte = [](float x) { return static_cast<uint32_t>(std::clamp(x, 0.0f, 1.0f) * 255); };
        v.diffuse = 0xFF000000u | byte(c.r) << 16 | byte(c.g) << 8 | byte(c.b);
    }
    return object;
}

ObjectSpec floorOf(const GardenTextures& t) {
    MeshBuilder mesh;
    constexpr float h = 24;
    mesh.quad({-h, 0, h}, {h, 0, h}, {h, 0, -h}, {-h, 0, -h}, 2 * h / 6, 2 * h / 6);
    mesh.endSubset({t.stone, kTexWhite, t.stoneNormal, t.stone, kTexNoGlow, platform::D3DTOP_MODULATE});
    return mesh.build();
}

Vec3 around(float turn, float distance, float height) {
    return {distance * std::sin(kTurn * turn), height, -distance * std::cos(kTurn * turn)};
}

// A shot lasts as long as the loop.
CurveSpec shot(const SongMetre& metre, int keys, Vec3 (*eye)(float f), Vec3 (*target)(float f)) {
    const auto lengthMs = static_cast<float>(metre.ms(kLoopRows));
    std::vector<CameraKey> path;
    for (int k = 0; k <= keys; ++k) {
        const float f = static_cast<float>(k) / keys;
        path.push_back({lengthMs * f, eye(f), target(f)});
    }
    return cameraPath(path);
}
float ease(float f) { return f * f * (3 - 2 * f); }

}  // namespace

void addGarden(ShowBuilder& demo, const SongMetre& metre) {
    const GardenTextures t = addGardenTextures(demo);
    const uint32_t body = demo.model(sculpture(t, metre));
    const uint32_t warm = demo.model(pane(t, metre, 1.8f, 2.6f, {0xFFB070u, 0xFF7A8Cu, 0xFFD890u}));
    const uint32_t cool = demo.model(pane(t, metre, 1.8f, 2.6f, {0x70D8C8u, 0x9A88FFu, 0x80C0FFu}));
    const uint32_t vessel = demo.model(urn(t));
    const uint32_t keyLight = demo.model(lamp(metre, 0x80FFC89Au, {-3.5f, 6.0f, -3.0f}, {1.5f, 0.3f, 1.0f}));
    const uint32_t fillLight = demo.model(lamp(metre, 0x6A5AA0FFu, {4.5f, 3.5f, 3.5f}, {1.0f, 0.4f, 1.5f}));

    SceneSpec scene;
    scene.own = ownModel(0xFF34343Cu, {floorOf(t), plinth(t), sky()});
    scene.placements = {copyOf(body, {0, 0, 0}), copyOf(keyLight, {0, 0, 0}), copyOf(fillLight, {0, 0, 0})};
    // The two kinds of pane stand by turns; a slot of each is the copy the
    // others share.
    std::optional<uint32_t> copies[2];
    const auto addPane = [&](int kind, Vec3 at, float yaw, float size) {
        scene.placements.push_back(repeatOf(kind == 0 ? warm : cool, copies[kind], scene.placements.size(),
                                            facing(at + Vec3{0, 0.15f * size, 0}, yaw, size)));
    };
    // The inner ring faces the sculpture, close round it.
    constexpr int kInner = 7;
    for (int p = 0; p < kInner; ++p) {
        const float turn = (p + 0.5f) / kInner;
        addPane(p % 2, around(turn, 3.6f, 0), kTurn * turn + kPi, 1.0f);
    }
    // The outer ring, taller, leaves a way in from -z.
    constexpr int kOuter = 11;
    for (int p = 1; p < kOuter; ++p) {
        const float turn = static_cast<float>(p) / kOuter;
        addPane((p + 1) % 2, around(turn, 10.5f, 0), kTurn * turn + kPi, 1.6f);
    }
    std::optional<uint32_t> urnCopy;
    for (int u = 0; u < 9; ++u)
        scene.placements.push_back(
            repeatOf(vessel, urnCopy, scene.placements.size(), translation(around((u + 0.5f) / 9, 8.2f, 0))));

    // 0: walking in through the gap in the outer ring towards the sculpture.
    scene.cameraCurves.push_back(shot(
        metre, 10,
        [](float f) {
            const float e = ease(f);
            return Vec3{0.6f * std::sin(kPi * f), 1.75f + 0.04f * std::sin(kTurn * 5 * f), -16.0f + 9.5f * e};
        },
        [](float f) { return Vec3{0.3f * std::sin(kPi * f), 2.2f, 0}; }));
    // 1: half round the sculpture, seen through the inner panes.
    scene.cameraCurves.push_back(shot(
        metre, 12, [](float f) { return around(0.08f + 0.5f * f, 6.4f, 2.5f + 0.5f * std::sin(kPi * f)); },
        [](float) { return Vec3{0, 2.3f, 0}; }));
    // 2: climbing round it until the garden lies below.
    scene.cameraCurves.push_back(shot(
        metre, 14,
        [](float f) {
            const float e = ease(f);
            return around(0.6f + 0.55f * f, 5.6f + 2.4f * e, 1.2f + 8.0f * e);
        },
        [](float f) { return Vec3{0, 2.4f - 1.2f * ease(f), 0}; }));
    demo.scene("garden", std::move(scene));
}
