// The hall: a nave of bevelled pillars carrying round arches, under a
// coffered dark ceiling, with a tall door at its far end. At night one
// lantern drifts down the nave and throws the pillars' shadows across the
// flagstones; at dawn the sun rises beyond the door and lays long warm
// shadows back towards the viewer.
#include <cmath>
#include <functional>

#include "bevelled_shapes.h"
#include "demo_scenes.h"
#include "place_hall_textures.h"
#include "platform/gfx/d3d9_types.h"
#include "scene_building.h"
#include "travelling_lamp.h"

namespace {

// The nave: pillar rows at x = +-kRowX, a pillar every kBay along z.
constexpr float kRowX = 3, kBay = 3;
constexpr int kBaysEachSide = 3;  // pillars at z = -9 ... 9
constexpr float kSpring = 4.5f;   // where the arches spring, on the pillars' abaci
constexpr float kWallX = 7, kEndZ = 12, kCeiling = 8.4f;
constexpr float kDoorHalf = 2.6f, kDoorTop = 5.6f;
// Models run their controllers on this long period, so that they arrive
// and then stay for as long as any camera watches.
constexpr double kHoldRows = 8 * kPatternRows;

struct HallLooks {
    Look stone, floor, sky;
};

HallLooks looksOf(const HallTextures& t) {
    HallLooks l{Look{t.blocks, t.grain, t.blocksNormal, kTexNoGlow, kTexNoGlow},
                Look{t.flagstones, t.grain, t.flagNormal, t.flagstones, kTexNoGlow},
                Look{t.sky, kTexWhite, kTexFlatNormal, kTexNoGlow, kTexNoGlow, platform::D3DTOP_MODULATE}};
    l.floor.detailRepeat = 4;
    return l;
}

// A pillar standing on the origin: plinth, a moulded ring, a shaft with
// cut edges, capital and abacus.
ModelSpec pillar(const Look& stone) {
    MeshBuilder mesh;
    bevelBox(mesh, {-0.5f, 0, -0.5f}, {0.5f, 0.35f, 0.5f}, 0.06f, 0.5f);
    mesh.torus({0, 0.43f, 0}, 0.31f, 0.09f, 8, 24);
    const auto shaft = planarPath({{0, 0.3f}, {0, 4.05f}}, false, {0, 0, 0}, {1, 0, 0}, {0, 1, 0});
    sweep(mesh, chamferedRectangle(0.56f, 0.56f, 0.1f), shaft, SweepEdges::kAll, false, 0.5f);
    bevelBox(mesh, {-0.4f, 4.0f, -0.4f}, {0.4f, 4.3f, 0.4f}, 0.08f, 0.5f);
    bevelBox(mesh, {-0.5f, 4.3f, -0.5f}, {0.5f, kSpring, 0.5f}, 0.05f, 0.5f);
    mesh.endSubset(stone);
    return single(mesh.build());
}

// A round arch of the given span in the plane of `along` and y, springing
// at the origin's height: its feet sink a little into the abaci.
ModelSpec arch(const Look& stone, float span, float thickness, float depth, Vec3 along, int segments) {
    MeshBuilder mesh;
    const float radius = span / 2, sink = 0.05f;
    const auto frames = planarPath(arcPoints({0, 0}, radius, radius, -sink, kPi + sink, segments), false,
                                   {0, 0, 0}, along, {0, 1, 0});
    sweep(mesh, chamferedRectangle(thickness, depth, 0.06f), frames, SweepEdges::kAll, true, 0.5f);
    mesh.endSubset(stone);
    return single(mesh.build());
}

// The lantern of the night: in at the door, weaving down the nave between
// the rows, slowing as it nears the viewer.
std::vector<Vec3> lanternPath() {
    std::vector<Vec3> path;
    for (int k = 0; k <= 6; ++k) {
        const float f = k / 6.0f;
        const float along = 1 - (1 - f) * (1 - f);  // slowing down
        path.push_back({1.7f * std::sin(kPi * 1.5f * f), 2.3f + 0.4f * std::sin(kPi * f), 10.5f - 15 * along});
    }
    return path;
}

// The sun beyond the door, rising from one point to another; at dawn it
// comes up from under the horizon fast at first and slows, in the morning
// it goes on climbing evenly from where dawn left it.
constexpr Vec3 kSunrise{1.2f, -1.5f, 22}, kSunUp{0, 4.0f, 22}, kMorning{-0.3f, 4.8f, 22};
std::vector<Vec3> sunPath(Vec3 from, Vec3 to, bool slowing) {
    std::vector<Vec3> path;
    for (int k = 0; k <= 6; ++k) {
        const float f = k / 6.0f;
        path.push_back(from + (slowing ? 1 - (1 - f) * (1 - f) : f) * (to - from));
    }
    return path;
}

// The building itself, which no controller moves: floor and ground,
// walls with the door, the ceiling, the beams over the arcades, the sky.
ObjectSpec building(const HallLooks& looks) {
    const float w = kWallX, e = kEndZ, c = kCeiling, d = kDoorHalf, t = kDoorTop;
    MeshBuilder mesh;
    // Floor inside and the ground outside the door, one plane.
    // A repeat of the flagstones is four units square.
    const float slabs = 0.25f;
    mesh.quad({-w, 0, 40}, {w, 0, 40}, {w, 0, -e}, {-w, 0, -e}, 2 * w * slabs, (40 + e) * slabs);
    mesh.quad({-40, 0, 40}, {-w, 0, 40}, {-w, 0, e}, {-40, 0, e}, (40 - w) * slabs, (40 - e) * slabs);
    mesh.quad({w, 0, 40}, {40, 0, 40}, {40, 0, e}, {w, 0, e}, (40 - w) * slabs, (40 - e) * slabs);
    mesh.endSubset(looks.floor);
    const float uPer = 0.25f;
    mesh.quad({-w, c, -e}, {-w, c, e}, {-w, 0, e}, {-w, 0, -e}, 2 * e * uPer, c * uPer);      // left
    mesh.quad({w, c, e}, {w, c, -e}, {w, 0, -e}, {w, 0, e}, 2 * e * uPer, c * uPer);          // right
    mesh.quad({w, c, -e}, {-w, c, -e}, {-w, 0, -e}, {w, 0, -e}, 2 * w * uPer, c * uPer);      // near
    mesh.quad({-w, c, e}, {-d, c, e}, {-d, 0, e}, {-w, 0, e}, (w - d) * uPer, c * uPer);      // far, left of the door
    mesh.quad({d, c, e}, {w, c, e}, {w, 0, e}, {d, 0, e}, (w - d) * uPer, c * uPer);          // right of it
    mesh.quad({-d, c, e}, {d, c, e}, {d, t, e}, {-d, t, e}, 2 * d * uPer, (c - t) * uPer);    // over it
    mesh.quad({w, c, -e}, {w, c, e}, {-w, c, e}, {-w, c, -e}, 2 * w * uPer, 2 * e * uPer);    // ceiling
    // The door's jambs and lintel stand proud of the wall.
    bevelBox(mesh, {-d - 0.5f, 0, e - 0.3f}, {-d, t, e + 0.3f}, 0.06f, 0.5f);
    bevelBox(mesh, {d, 0, e - 0.3f}, {d + 0.5f, t, e + 0.3f}, 0.06f, 0.5f);
    bevelBox(mesh, {-d - 0.75f, t, e - 0.35f}, {d + 0.75f, t + 0.6f, e + 0.35f}, 0.08f, 0.5f);
    // Beams on the arcades, and a cornice along each side wall.
    for (float s : {-1.0f, 1.0f}) {
        const float x = s * kRowX;
        bevelBox(mesh, {x - 0.3f, 6.1f, -e}, {x + 0.3f, 6.6f, e}, 0.07f, 0.5f);
        bevelBox(mesh, {s * w - 0.35f, 6.0f, -e + 0.01f}, {s * w + 0.35f, 6.35f, e - 0.01f}, 0.08f, 0.5f);
    }
    mesh.endSubset(looks.stone);
    // The sky far beyond the door, lit only by the sun.
    mesh.quad({-60, 40, 60}, {60, 40, 60}, {60, -2, 60}, {-60, -2, 60}, 2, 1);
    mesh.endSubset(looks.sky);
    return mesh.build();
}

// The cameras every version of the hall has. 0: creeping in down the
// middle of the nave (two patterns). 1: along the left aisle, the pillars
// passing between the viewer and the door (two patterns). 2: still, in the
// middle, the door and its light at the end of the nave (a pattern).
std::vector<CurveSpec> hallCameras(const SongMetre& metre) {
    const auto patternMs = static_cast<float>(metre.ms(kPatternRows));
    const auto twoPatternsMs = static_cast<float>(metre.ms(2 * kPatternRows));
    return {
        cameraPath({{0, {0.6f, 1.4f, -11.2f}, {0.2f, 2.1f, 6}},
                    {patternMs, {0.3f, 1.65f, -9.2f}, {0.1f, 2.2f, 6}},
                    {twoPatternsMs, {0, 1.9f, -7.2f}, {0, 2.3f, 6}}}),
        cameraPath({{0, {-5.2f, 1.5f, -10.5f}, {0.5f, 2.4f, 12}},
                    {patternMs, {-5.1f, 1.85f, -6.2f}, {0.4f, 2.5f, 12}},
                    {twoPatternsMs, {-5.0f, 2.2f, -2.0f}, {0.3f, 2.6f, 12}}}),
        cameraPath({{0, {0, 1.7f, -9.5f}, {0, 2.9f, 12}}, {patternMs, {0, 1.85f, -8.3f}, {0, 3.0f, 12}}}),
    };
}

struct HallModels {
    uint32_t pillar, bayArch, naveArch, lantern, rising, risen;
};

// The hall at night (the lantern alone), at dawn (the lantern and the sun
// rising) and in the morning (the sun alone, higher).
enum class HallHour { kNight, kDawn, kMorning };

SceneSpec hallScene(const SongMetre& metre, const HallLooks& looks, const HallModels& m, HallHour hour) {
    SceneSpec scene;
    scene.own = ownModel(hour == HallHour::kNight ? 0xFF07080Cu : 0xFF241A12u, {building(looks)});
    // Pillar first (slot 0), then every other pillar shares it.
    bool first = true;
    for (int i = -kBaysEachSide; i <= kBaysEachSide; ++i)
        for (float s : {-1.0f, 1.0f}) {
            const Vec3 at{s * kRowX, 0, i * kBay};
            scene.placements.push_back(first ? copyOf(m.pillar, at) : sharedOf(0, at));
            first = false;
        }
    const uint32_t bayArchSlot = static_cast<uint32_t>(scene.placements.size());
    for (int i = -kBaysEachSide; i < kBaysEachSide; ++i)
        for (float s : {-1.0f, 1.0f}) {
            const Vec3 at{s * kRowX, kSpring, (i + 0.5f) * kBay};
            scene.placements.push_back(scene.placements.size() == bayArchSlot ? copyOf(m.bayArch, at)
                                                                             : sharedOf(bayArchSlot, at));
        }
    const uint32_t naveArchSlot = static_cast<uint32_t>(scene.placements.size());
    for (int i = -kBaysEachSide; i <= kBaysEachSide; ++i) {
        const Vec3 at{0, kSpring, static_cast<float>(i * kBay)};
        scene.placements.push_back(i == -kBaysEachSide ? copyOf(m.naveArch, at) : sharedOf(naveArchSlot, at));
    }
    if (hour != HallHour::kMorning) scene.placements.push_back(copyOf(m.lantern, {0, 0, 0}));
    if (hour != HallHour::kNight)
        scene.placements.push_back(copyOf(hour == HallHour::kDawn ? m.rising : m.risen, {0, 0, 0}));
    scene.cameraCurves = hallCameras(metre);
    return scene;
}

}  // namespace

void addHall(ShowBuilder& demo, const SongMetre& metre) {
    const HallLooks looks = looksOf(addHallTextures(demo));
    HallModels m;
    m.pillar = demo.model(pillar(looks.stone));
    m.bayArch = demo.model(arch(looks.stone, kBay, 0.36f, 0.46f, {0, 0, 1}, 24));
    m.naveArch = demo.model(arch(looks.stone, 2 * kRowX, 0.4f, 0.52f, {1, 0, 0}, 40));
    // The lantern comes down the nave in two patterns, a shot of camera 0
    // or 1; the sun rises for six bars, then climbs on through a shot of
    // camera 2.
    m.lantern = demo.model(
        travellingLamp(0x8898D8, 0x22, 0.12f, lanternPath(), metre, 2 * kPatternRows, kHoldRows));
    m.rising = demo.model(
        travellingLamp(0xFFA050, 0xFF, 1.1f, sunPath(kSunrise, kSunUp, true), metre, 6 * kBarRows, kHoldRows));
    m.risen = demo.model(
        travellingLamp(0xFFA050, 0xFF, 1.1f, sunPath(kSunUp, kMorning, false), metre, kPatternRows, kHoldRows));
    demo.scene("hall", hallScene(metre, looks, m, HallHour::kNight));
    demo.scene("dawn", hallScene(metre, looks, m, HallHour::kDawn));
    demo.scene("morning", hallScene(metre, looks, m, HallHour::kMorning));
}
