// The wall of screens: a tower of eighteen screens at the origin before a
// curved bank of twenty-one that together show one picture, in a dark room
// on polished tiles, lit as if by the screens themselves.
#include <cmath>

#include "bevel_frame.h"
#include "demo_scenes.h"
#include "lathe.h"
#include "place_screens_textures.h"
#include "placing.h"
#include "platform/gfx/d3d9_types.h"
#include "scene/controller.h"
#include "scene_building.h"
#include "sweep.h"

namespace {

constexpr uint32_t kPlasmaClip = 1;

// A screen at size 1: its opening, frame and housing behind.
constexpr float kOpeningWidth = 1.6f, kOpeningHeight = 0.9f, kBorder = 0.12f, kFrameDepth = 0.08f;
constexpr float kHousingDepth = 0.2f;
// The tower: six screens round, three high, their backs this far from the axis.
constexpr int kTowerColumns = 6, kTowerRows = 3;
constexpr float kTowerApothem = 1.62f, kTowerRowPitch = 1.2f, kTowerFirstRow = 1.0f;
// The bank: seven columns, three rows of screens half as large again, on an
// arc round the origin behind the tower (towards +z).
constexpr int kBankColumns = 7, kBankRows = 3;
constexpr float kBankSize = 1.5f, kBankRadius = 9, kBankRowPitch = 1.8f, kBankFirstRow = 1.25f;
constexpr float kBankColumnTurn = 0.3f;  // radians between columns

Look casingLook(const ScreensTextures& t) {
    return {t.casing, kTexWhite, t.casingNormal, t.casing, kTexNoGlow, platform::D3DTOP_MODULATE};
}

// The picture itself: the clip, added over the dark housing behind it and
// shining without light. Its alpha is the share of it the glow blooms.
Look screenLook() {
    Look look{kPlasmaClip, kTexWhite, kTexFlatNormal, kTexNoGlow, kTexNoGlow, platform::D3DTOP_MODULATE, false};
    look.video = true;
    look.transparent = true;
    look.srcBlend = platform::D3DBLEND_ONE;
    look.destBlend = platform::D3DBLEND_ONE;
    look.vertexColour = 0x28FFFFFFu;
    return look;
}

// Frame and housing, with the status lights under the picture; with the
// picture too when withPicture is set.
ModelSpec screenUnit(const ScreensTextures& t, bool withPicture) {
    const float w = kOpeningWidth / 2, h = kOpeningHeight / 2, outerW = w + kBorder, outerH = h + kBorder;
    MeshBuilder mesh;
    bevelFrame(mesh, {{0, 0, 0}, kOpeningWidth, kOpeningHeight, kBorder, kFrameDepth, 0.03f}, 2);
    mesh.endSubset(casingLook(t));
    // Black and dull: the picture is added over its front, so any detail
    // there (the casing's screw heads) would show through the picture.
    mesh.box({-outerW + 0.03f, -outerH + 0.03f, 0}, {outerW - 0.03f, outerH - 0.03f, kHousingDepth}, 2);
    mesh.endSubset(Look{kTexNoGlow, kTexWhite, kTexFlatNormal, kTexNoGlow, kTexNoGlow, platform::D3DTOP_MODULATE});
    // On the lower border's front face, a little before it.
    const float ledTop = -h - 0.045f, ledBottom = -h - 0.075f, ledZ = -kFrameDepth - 0.01f;
    mesh.quad({0.25f, ledTop, ledZ}, {0.75f, ledTop, ledZ}, {0.75f, ledBottom, ledZ}, {0.25f, ledBottom, ledZ}, 1, 1);
    Look leds = casingLook(t);
    leds.glow = t.leds;
    mesh.endSubset(leds);
    if (withPicture) {
        const float z = -0.015f;
        mesh.quad({-w, h, z}, {w, h, z}, {w, -h, z}, {-w, -h, z});
        mesh.endSubset(screenLook());
    }
    return single(mesh.build());
}

// Where bank screen (column, row) stands: column 0 on the left as the tower sees it.
Matrix4 bankPlace(int column, int row) {
    const float angle = kBankColumnTurn * (column - (kBankColumns - 1) / 2.0f);
    const Vec3 at{kBankRadius * std::sin(angle), kBankFirstRow + kBankRowPitch * row, kBankRadius * std::cos(angle)};
    return facing(at, -angle, kBankSize);
}

// The bank's pictures, one quad per screen, which together show the clip
// once: screen (column, row) shows its share of it.
ObjectSpec bankPictures() {
    const float w = kOpeningWidth / 2, h = kOpeningHeight / 2, z = -0.015f;
    MeshBuilder mesh;
    for (int row = 0; row < kBankRows; ++row)
        for (int column = 0; column < kBankColumns; ++column) {
            const Matrix4 m = bankPlace(column, row);
            mesh.quad(placed(m, {-w, h, z}), placed(m, {w, h, z}), placed(m, {w, -h, z}), placed(m, {-w, -h, z}));
        }
    mesh.endSubset(screenLook());
    ObjectSpec pictures = mesh.build();
    // Quad by quad, corners clockwise from the top left; the top row of
    // screens shows the top of the picture.
    for (size_t v = 0; v < pictures.vertices.size(); ++v) {
        const size_t quad = v / 4, corner = v % 4;
        const auto column = static_cast<float>(quad % kBankColumns);
        const auto rowFromTop = static_cast<float>(kBankRows - 1 - static_cast<int>(quad / kBankColumns));
        const float u = (column + (corner == 1 || corner == 2 ? 1.0f : 0.0f)) / kBankColumns;
        const float vv = (rowFromTop + (corner >= 2 ? 1.0f : 0.0f)) / kBankRows;
        for (auto& set : pictures.vertices[v].uv) {
            set[0] = u;
            set[1] = vv;
        }
    }
    return pictures;
}

// The tower's core: a plinth, a drum behind the screens and a cap, turned.
ObjectSpec towerCore(const ScreensTextures& t) {
    // Points repeated where the surface breaks into a hard edge.
    const Profile core = {{0, 4.22f},    {1.9f, 4.22f},  {1.9f, 4.22f},  {2.02f, 4.14f}, {2.02f, 4.14f},
                          {2.02f, 4.04f}, {2.02f, 4.04f}, {1.3f, 4.0f},   {1.3f, 4.0f},   {1.3f, 0.36f},
                          {1.3f, 0.36f}, {2.1f, 0.32f},  {2.1f, 0.32f},  {2.22f, 0.22f}, {2.22f, 0.22f},
                          {2.22f, 0.0f}};
    MeshBuilder mesh;
    lathe(mesh, core, 48, {0, 0, 0}, 8, 2);
    mesh.endSubset(casingLook(t));
    return mesh.build();
}

// Cables from under every bank column down to the floor and over it to the
// tower's plinth, each in its own lazy curve.
ObjectSpec cables(const ScreensTextures& t) {
    constexpr float kFloor = 0.045f;  // the cable's radius: it lies on the tiles
    MeshBuilder mesh;
    for (int column = 0; column < kBankColumns; ++column)
        for (int strand = 0; strand < 2; ++strand) {
            const Matrix4 m = bankPlace(column, 0);
            const Vec3 start = placed(m, {strand == 0 ? -0.35f : 0.4f, -0.5f, 0.1f});
            const float angle = std::atan2(start.x, start.z) + (strand == 0 ? -0.08f : 0.07f);
            const float bend = 0.4f * (hash(static_cast<uint32_t>(column), static_cast<uint32_t>(strand), 351) - 0.5f);
            const Vec3 inward{-std::sin(angle), 0, -std::cos(angle)};
            const Vec3 landing = Vec3{start.x, kFloor, start.z} + 0.8f * inward;
            const Vec3 middle{6 * std::sin(angle + bend), kFloor, 6 * std::cos(angle + bend)};
            const Vec3 plinth{2.3f * std::sin(angle), kFloor, 2.3f * std::cos(angle)};
            const auto curve = [=](float s) {
                // Down from the housing to the floor, then along it to the plinth.
                if (s < 0.3f) return bezier(start, Vec3{start.x, 0.2f, start.z}, landing, middle, s / 0.3f);
                return bezier(middle, middle + 0.6f * (middle - landing), plinth - 1.2f * inward, plinth,
                              (s - 0.3f) / 0.7f);
            };
            // The seams of the rings keep to the side, across the cable's plane.
            tubeAlong(mesh, curve, kFloor, 40, 6, {std::cos(angle), 0, -std::sin(angle)}, 1, 24);
        }
    mesh.endSubset({t.cable, kTexWhite, kTexFlatNormal, t.cable, kTexNoGlow, platform::D3DTOP_MODULATE});
    return mesh.build();
}

ObjectSpec floorOf(const ScreensTextures& t) {
    MeshBuilder mesh;
    constexpr float h = 20;
    mesh.quad({-h, 0, h}, {h, 0, h}, {h, 0, -h}, {-h, 0, -h}, 2 * h / 4, 2 * h / 4);
    mesh.endSubset({t.floor, kTexWhite, t.floorNormal, kTexWhite, kTexNoGlow, platform::D3DTOP_MODULATE});
    return mesh.build();
}

// A light that circles with the picture's colours, once in periodRows; no
// bulb, as if the light came off the screens. Range = alpha / 255 x 20.
ModelSpec screenLight(const SongMetre& metre, uint32_t colour, Vec3 (*path)(float turn), double periodRows) {
    constexpr int kKeys = 8;
    ModelSpec model;
    model.objects = {lightMarker(path(0), kSubsetPointLight, colour)};
    std::vector<ControllerKeySpec> steps;
    KeyTimes times(metre);
    for (int k = 1; k <= kKeys; ++k)
        steps.push_back(vectorKey(times.until(periodRows * k / kKeys), path(static_cast<float>(k) / kKeys)));
    model.controllers = {controller(kMoveController, {0}, steps)};
    return model;
}

// Around the origin at a distance and height, angle in turns from -z.
Vec3 around(float turn, float distance, float height) {
    return {distance * std::sin(kTurn * turn), height, -distance * std::cos(kTurn * turn)};
}

// Cameras: keys from a function of the shot's progress 0..1.
CurveSpec shot(uint32_t lengthMs, int keys, Vec3 (*eye)(float f), Vec3 (*target)(float f)) {
    std::vector<CameraKey> path;
    for (int k = 0; k <= keys; ++k) {
        const float f = static_cast<float>(k) / keys;
        path.push_back({static_cast<float>(lengthMs) * f, eye(f), target(f)});
    }
    return cameraPath(path);
}
float ease(float f) { return f * f * (3 - 2 * f); }

}  // namespace

void addScreens(ShowBuilder& demo, const SongMetre& metre) {
    const ScreensTextures t = addScreensTextures(demo);
    const uint32_t tower = demo.model(screenUnit(t, true));
    const uint32_t casing = demo.model(screenUnit(t, false));
    const uint32_t magenta = demo.model(screenLight(
        metre, 0xFF38C8u | 0x70000000u, [](float turn) { return around(turn, 4.6f, 3.2f); }, kPatternRows));
    const uint32_t cyan = demo.model(screenLight(
        metre, 0x30C8FFu | 0x70000000u,
        [](float turn) { return Vec3{5.5f * std::sin(kTurn * turn), 1.4f, 4.5f + 0.8f * std::cos(kTurn * turn)}; },
        2 * kPatternRows));

    SceneSpec scene;
    scene.own = ownModel(0xFF1A1A24u, {floorOf(t), towerCore(t), cables(t), bankPictures()});
    scene.placements.push_back(copyOf(magenta, {0, 0, 0}));
    scene.placements.push_back(copyOf(cyan, {0, 0, 0}));
    std::optional<uint32_t> towerCopy, casingCopy;
    for (int row = 0; row < kTowerRows; ++row)
        for (int column = 0; column < kTowerColumns; ++column) {
            const float yaw = kTurn * (column + 0.5f * (row % 2)) / kTowerColumns;
            const Vec3 at = around(static_cast<float>(column + 0.5f * (row % 2)) / kTowerColumns, kTowerApothem,
                                   kTowerFirstRow + kTowerRowPitch * row);
            scene.placements.push_back(repeatOf(tower, towerCopy, scene.placements.size(), facing(at, yaw)));
        }
    for (int row = 0; row < kBankRows; ++row)
        for (int column = 0; column < kBankColumns; ++column)
            scene.placements.push_back(repeatOf(casing, casingCopy, scene.placements.size(), bankPlace(column, row)));

    // A shot lasts a pattern.
    const uint32_t shotMs = metre.ms(kPatternRows);
    // 0: a fast low sweep past the tower, the bank sliding behind it (on
    // for a pattern in the drop, two in the finale's window).
    scene.cameraCurves.push_back(shot(
        metre.ms(2 * kPatternRows), 12,
        [](float f) { return around(-0.14f + 0.42f * f, 7.2f - 1.2f * f, 1.1f + 2.2f * f * f); },
        [](float f) { return Vec3{0, 2.1f + 0.4f * f, 0}; }));
    // 1: down from above the tower's cap to the floor, looking up at it.
    scene.cameraCurves.push_back(shot(
        shotMs, 10,
        [](float f) {
            const float e = ease(f);
            return around(-0.05f + 0.12f * e, 5.0f - 0.6f * e, 9.5f - 8.7f * e);
        },
        [](float f) { return Vec3{0, 3.0f - 0.4f * ease(f), 0}; }));
    // 2: a rush in from the left and once a third round the tower, close.
    scene.cameraCurves.push_back(shot(
        shotMs, 12,
        [](float f) {
            const float e = 1 - (1 - f) * (1 - f);
            return around(-0.25f + 0.4f * f, 11.0f - 7.2f * e, 2.6f - 0.4f * f);
        },
        [](float) { return Vec3{0, 2.2f, 0}; }));
    // 3: from the middle of the bank's picture back up over the tower.
    scene.cameraCurves.push_back(shot(
        shotMs, 12,
        [](float f) {
            const float e = ease(f);
            return Vec3{0.6f * std::sin(kTurn * 0.5f * f), 2.9f + 5.0f * std::sin(kPi / 2 * e), 5.6f - 15.0f * e};
        },
        [](float f) {
            const float e = ease(f);
            return Vec3{0, 2.9f - 0.8f * e, 9.0f - 7.0f * e};
        }));
    demo.scene("screens", std::move(scene));
}
