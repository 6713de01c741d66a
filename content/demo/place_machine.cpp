// "machine": a machine room of turning, twisting parts with glowing seams.
// Brass gears mesh on a wall of steel plates, a shaft wrings itself below
// them, pistons pump, a caged core of energy pulses on the beat and lights
// the room orange through its bars; a violet lamp sweeping over the gears is
// the second shadow-casting light, and a cool blue ambient fills the rest.
#include <cmath>

#include "demo_scenes.h"
#include "glowing_look.h"
#include "place_machine.h"
#include "prism.h"
#include "scene/controller.h"
#include "scene_building.h"

namespace {

// A gear's teeth: the large wheel has 24, the small 12, with the same
// spacing, so their pitch circles touch at this distance.
constexpr float kLargeRoot = 2.0f, kLargeTip = 2.3f, kSmallRoot = 0.925f, kSmallTip = 1.225f;
constexpr float kMeshDistance = (kLargeRoot + kLargeTip) / 2 + (kSmallRoot + kSmallTip) / 2;
constexpr Vec3 kGearCentre{-kMeshDistance, 3.2f, 5};

constexpr float kRoomHalf = 12, kRoomHeight = 10;

Vec3 centreOf(const ObjectSpec& object) {
    Vec3 sum{0, 0, 0};
    for (const MeshVertex& v : object.vertices) sum = sum + v.position;
    return (1.0f / static_cast<float>(object.vertices.size())) * sum;
}

// A wheel of brass on a steel hub and axle, with bolts round the hub; it
// turns about its axle (local z) `turns` times a pattern.
ModelSpec gear(const MachineLooks& looks, const SongMetre& metre, int teeth, float root, float tip, float turnTeeth,
               float depth, float turns) {
    MeshBuilder mesh;
    prism(mesh, gearOutline(teeth, root, tip, turnTeeth), depth, 0.05f, Axes{}, 0.5f);
    mesh.endSubset(looks.brass);
    prism(mesh, circleOutline(0.45f * root, 24), depth + 0.3f, 0.06f, Axes{}, 1);
    prism(mesh, circleOutline(0.18f * root, 16), depth + 1.0f, 0.03f, Axes{}, 1);
    constexpr int kBolts = 6;
    for (int b = 0; b < kBolts; ++b) {
        const float a = kTurn * (b + 0.5f) / kBolts;
        const Axes at{{0.65f * root * std::cos(a), 0.65f * root * std::sin(a), 0}};
        prism(mesh, circleOutline(0.07f * root, 8), depth + 0.12f, 0.02f, at, 1);
    }
    mesh.endSubset(looks.steel);
    return single(mesh.build(), {spin({0, 0, turns}, metre.ms(kPatternRows))});
}

// An octagonal shaft along x with collars, wrung one way and the other
// once a bar.
ModelSpec shaft(const MachineLooks& looks, const SongMetre& metre) {
    constexpr float kLength = 14;
    MeshBuilder mesh;
    prism(mesh, circleOutline(0.35f, 8), kLength, 0.04f, alongX({0, 0, 0}), 0.25f, 28);
    mesh.endSubset(looks.plate);
    for (float x : {-5.0f, -1.5f, 1.5f, 5.0f}) prism(mesh, circleOutline(0.5f, 16), 0.3f, 0.05f, alongX({x, 0, 0}), 1, 1);
    mesh.endSubset(looks.steel);
    KeyTimes times(metre);
    const std::vector<ControllerKeySpec> wring = {
        vectorKey(times.until(kBarRows / 2), {1.4f, 0, 0}), vectorKey(times.until(kBarRows), {0, 0, 0}),
        vectorKey(times.until(1.5 * kBarRows), {-1.4f, 0, 0}), vectorKey(times.until(2 * kBarRows), {0, 0, 0})};
    return single(mesh.build(), {controller(kTwistController, {0}, wring)});
}

// Four pistons in a row along x, each a head on a rod, pumping once a bar,
// a quarter bar after its neighbour.
ModelSpec pistons(const MachineLooks& looks, const SongMetre& metre) {
    constexpr int kPistons = 4, kSteps = 8;
    constexpr float kLift = 0.8f;
    ModelSpec model;
    for (int p = 0; p < kPistons; ++p) {
        const float x = 1.2f * p - 1.8f, phase = 0.25f * p;
        const auto height = [&](float barFraction) {
            return kLift * (0.5f - 0.5f * std::cos(kTurn * (barFraction + phase)));
        };
        const float y = 1.4f + height(0);
        MeshBuilder mesh;
        prism(mesh, circleOutline(0.42f, 20), 1.6f, 0.05f, alongY({x, y, 0}), 1, 1);
        prism(mesh, circleOutline(0.16f, 12), 3.0f, 0.02f, alongY({x, y + 1.6f, 0}), 1, 1);
        prism(mesh, rectangleOutline(0.3f, 0.3f), 0.25f, 0.05f, alongY({x, y + 3.1f, 0}), 1, 1);
        mesh.endSubset(looks.steel);
        ObjectSpec piston = mesh.build();
        const Vec3 centre = centreOf(piston);
        std::vector<ControllerKeySpec> pump;
        KeyTimes times(metre);
        for (int k = 1; k <= kSteps; ++k) {
            const float lift = height(static_cast<float>(k) / kSteps) - height(0);
            pump.push_back(vectorKey(times.until(kBarRows * k / kSteps), centre + Vec3{0, lift, 0}));
        }
        model.objects.push_back(std::move(piston));
        model.controllers.push_back(controller(kMoveController, {static_cast<uint32_t>(p)}, pump));
    }
    return model;
}

// The core: a ball of energy that swells for the first row of every beat,
// inside two steel rings turning on different axes.
ModelSpec core(const MachineLooks& looks, const SongMetre& metre) {
    MeshBuilder ball;
    ball.sphere({0, 0, 0}, 1.0f, 16, 24, 2, 1);
    ball.endSubset(glowingLook(looks.hotTexture, looks.hotTexture, 0xFFFFFFFFu));
    MeshBuilder inner, outer;
    inner.torus({0, 0, 0}, 1.35f, 0.08f, 8, 40);
    inner.endSubset(looks.steel);
    outer.torus({0, 0, 0}, 1.6f, 0.1f, 8, 48);
    outer.endSubset(looks.steel);
    std::vector<ControllerKeySpec> swell;
    KeyTimes times(metre);
    for (int beat = 0; beat < 4; ++beat) {
        swell.push_back(vectorKey(times.until(beat * kBeatRows + 1), {1.18f, 1.18f, 1.18f}));
        swell.push_back(vectorKey(times.until((beat + 1) * kBeatRows), {1, 1, 1}));
    }
    ModelSpec model;
    model.objects = {ball.build(), inner.build(), outer.build()};
    const uint32_t patternMs = metre.ms(kPatternRows);
    model.controllers = {controller(kScaleController, {0}, swell), spin({1, 0, 0.5f}, patternMs, {1}),
                         spin({0.5f, 0, -1}, patternMs, {2})};
    return model;
}

// A row of six indicator lamps along z, each running through its own
// sequence of colours, a beat a step.
ModelSpec indicators(const SongMetre& metre) {
    constexpr int kLamps = 6;
    const uint32_t palette[4][3] = {{255, 40, 20}, {255, 170, 20}, {40, 255, 90}, {30, 140, 255}};
    ModelSpec model;
    for (int l = 0; l < kLamps; ++l) {
        MeshBuilder bulb;
        bulb.sphere({0, 0, 0.5f * l}, 0.11f, 8, 12);
        bulb.endSubset(glowingLook(kTexWhite, kTexWhite, 0xFFFFFFFFu));
        model.objects.push_back(bulb.build());
        std::vector<ControllerKeySpec> blink;
        KeyTimes times(metre);
        for (int step = 1; step <= 8; ++step) {
            const uint32_t* c = palette[(l * 3 + step * (l % 2 ? 1 : 3)) % 4];
            const float dim = (step + l) % 3 == 0 ? 0.25f : 1.0f;
            blink.push_back(colourKey(times.until(step * kBeatRows), static_cast<uint32_t>(c[0] * dim),
                                      static_cast<uint32_t>(c[1] * dim), static_cast<uint32_t>(c[2] * dim)));
        }
        model.controllers.push_back(controller(kColourController, {static_cast<uint32_t>(l)}, blink));
    }
    return model;
}

// The conveyor: a belt running over two rollers, one roller's turn a bar.
// The belt repeats its texture once per roller circumference, so a whole
// repeat of offset a bar moves it as fast as the rollers' rim.
ModelSpec conveyor(const MachineLooks& looks, const SongMetre& metre) {
    constexpr float kHalfLength = 5, kHalfWidth = 0.8f, kTop = 0.9f, kRoller = 0.3f;
    const float repeats = 2 * kHalfLength / (kTurn * kRoller);
    MeshBuilder belt;
    belt.quad({-kHalfLength, kTop, -kHalfWidth}, {-kHalfLength, kTop, kHalfWidth}, {kHalfLength, kTop, kHalfWidth},
              {kHalfLength, kTop, -kHalfWidth}, 1, repeats);
    belt.endSubset(looks.belt);
    ModelSpec model;
    model.objects.push_back(belt.build());
    for (float x : {-kHalfLength, kHalfLength}) {
        MeshBuilder roller;
        prism(roller, circleOutline(kRoller, 20), 2 * kHalfWidth + 0.2f, 0.04f, Axes{{x, kTop - kRoller - 0.02f, 0}}, 1);
        roller.endSubset(looks.steel);
        model.objects.push_back(roller.build());
    }
    const float detail = looks.belt.detailRepeat;
    const uint32_t barMs = metre.ms(kBarRows);
    model.controllers = {
        controller(kUvOffsetController, {0}, {layersKey(barMs, {0, 0, 0, 0, 0}, {1, detail, 1, 1, 1})}),
        spin({0, 0, 1}, barMs, {1}), spin({0, 0, 1}, barMs, {2})};
    return model;
}

// A glass conduit along x with energy flowing through it: the texture runs
// along (offset) and its waves bunch and spread on every bar (scale).
ModelSpec conduit(const MachineLooks& looks, const SongMetre& metre) {
    MeshBuilder pipe;
    prism(pipe, circleOutline(0.22f, 16), 20, 0.02f, alongX({0, 0, 0}), 0.5f, 1);
    pipe.endSubset(glowingLook(looks.hotTexture, looks.hotTexture, 0xFFFFB080u));
    KeyTimes times(metre);
    const std::vector<ControllerKeySpec> breathe = {
        layersKey(times.until(kBarRows / 2), {1, 1, 1, 1, 1}, {1.6f, 1, 1, 1, 1.6f}),
        layersKey(times.until(kBarRows), {1, 1, 1, 1, 1}, {1, 1, 1, 1, 1})};
    const std::vector<ControllerKeySpec> flow = {layersKey(metre.ms(kBarRows), {0, 0, 0, 0, 0}, {-1, 0, 0, 0, -1})};
    return single(pipe.build(), {controller(kUvScaleController, {0}, breathe), controller(kUvOffsetController, {0}, flow)});
}

// A violet lamp sweeping over the gears and back in two patterns.
ModelSpec sweepingLamp(const SongMetre& metre) {
    const Vec3 from{-6, 7.2f, 0.5f}, to{6, 7.2f, 0.5f};
    constexpr uint32_t kColour = 0x7048A8;
    MeshBuilder bulb;
    bulb.sphere(from, 0.18f, 8, 12);
    bulb.endSubset(glowingLook(kTexWhite, kTexWhite, kColour | 0xFF000000u));
    ModelSpec model;
    model.objects = {lightMarker(from, kSubsetPointLight, kColour | 0xE0000000u), bulb.build()};
    KeyTimes times(metre);
    model.controllers = {controller(kMoveController, {0, 1}, {vectorKey(times.until(kPatternRows), to),
                                                               vectorKey(times.until(2 * kPatternRows), from)})};
    return model;
}

// The room, seen from inside: plates on the floor and walls with glowing
// seams, a dark ceiling.
ObjectSpec room(const MachineLooks& looks) {
    const float h = kRoomHalf, y = kRoomHeight;
    const float wallU = 2 * h / 5, wallV = y / 5;
    MeshBuilder mesh;
    mesh.quad({-h, 0, h}, {h, 0, h}, {h, 0, -h}, {-h, 0, -h}, h / 2, h / 2);
    Look floor = looks.plate;
    floor.vertexColour = 0xFFB0B0B8u;
    mesh.endSubset(floor);
    mesh.quad({-h, y, h}, {h, y, h}, {h, 0, h}, {-h, 0, h}, wallU, wallV);
    mesh.quad({h, y, -h}, {-h, y, -h}, {-h, 0, -h}, {h, 0, -h}, wallU, wallV);
    mesh.quad({-h, y, -h}, {-h, y, h}, {-h, 0, h}, {-h, 0, -h}, wallU, wallV);
    mesh.quad({h, y, h}, {h, y, -h}, {h, 0, -h}, {h, 0, h}, wallU, wallV);
    mesh.endSubset(looks.plate);
    mesh.quad({h, y, h}, {-h, y, h}, {-h, y, -h}, {h, y, -h}, h / 3, h / 3);
    mesh.endSubset(looks.darkPlate);
    return mesh.build();
}

// What the moving parts stand on and in: the plate behind the gears, the
// shaft's bearings, the pistons' cylinders, the core's cage, the belt's
// frame and the indicators' consoles.
ObjectSpec fittings(const MachineLooks& looks) {
    MeshBuilder mesh;
    const auto block = [&](Vec3 low, Vec3 high, float bevel) {
        const Vec3 size = high - low;
        prism(mesh, rectangleOutline(size.x / 2, size.y / 2), size.z, bevel, Axes{0.5f * (low + high)}, 0.25f);
    };
    block({-7.2f, 0, 5.6f}, {7.2f, 8.6f, 6.6f}, 0.12f);                       // gear wall
    for (float x : {-7.0f, -1.0f, 5.0f}) block({x - 0.4f, 0, 2.1f}, {x + 0.4f, 1.35f, 2.9f}, 0.06f);  // bearings
    block({-10.8f, 0, -2}, {-6.2f, 0.5f, 0}, 0.08f);                            // piston base
    for (int p = 0; p < 4; ++p)
        prism(mesh, circleOutline(0.55f, 20), 1.8f, 0.06f, alongY({-10.3f + 1.2f * p, 1.4f, -1}), 0.5f);
    prism(mesh, circleOutline(2.0f, 24), 0.4f, 0.08f, alongY({7, 0.2f, -1}), 0.3f);   // core base
    prism(mesh, circleOutline(2.0f, 24), 0.4f, 0.08f, alongY({7, 4.8f, -1}), 0.3f);   // core lid
    for (int b = 0; b < 8; ++b) {
        const float a = kTurn * b / 8;
        prism(mesh, circleOutline(0.09f, 8), 4.2f, 0.02f, alongY({7 + 1.85f * std::cos(a), 2.5f, -1 + 1.85f * std::sin(a)}),
              1);
    }
    block({-5.4f, 0, -6.7f}, {5.4f, 0.5f, -5.3f}, 0.06f);                       // belt frame
    block({-12, 0, 1.5f}, {-10.9f, 2.2f, 5.5f}, 0.08f);                         // consoles
    block({10.9f, 0, -5.5f}, {12, 2.2f, -1.5f}, 0.08f);
    mesh.endSubset(looks.darkPlate);
    return mesh.build();
}

CurveSpec glide(uint32_t lengthMs, Vec3 fromEye, Vec3 fromTarget, Vec3 toEye, Vec3 toTarget) {
    constexpr int kKeys = 4;
    std::vector<CameraKey> keys;
    for (int k = 0; k <= kKeys; ++k) {
        // Eased at both ends, so that the camera starts and settles gently.
        const float f = static_cast<float>(k) / kKeys, e = f * f * (3 - 2 * f);
        keys.push_back({lengthMs * f, fromEye + e * (toEye - fromEye), fromTarget + e * (toTarget - fromTarget)});
    }
    return cameraPath(keys);
}

CurveSpec orbit(uint32_t lengthMs, Vec3 target, float radius, float fromHeight, float toHeight, float fromTurn,
                float toTurn) {
    constexpr int kKeys = 10;
    std::vector<CameraKey> keys;
    for (int k = 0; k <= kKeys; ++k) {
        const float f = static_cast<float>(k) / kKeys, angle = kTurn * (fromTurn + (toTurn - fromTurn) * f);
        const float height = fromHeight + (toHeight - fromHeight) * f;
        keys.push_back({lengthMs * f, {target.x + radius * std::sin(angle), height, target.z - radius * std::cos(angle)},
                        target});
    }
    return cameraPath(keys);
}

}  // namespace

void addMachine(ShowBuilder& demo, const SongMetre& metre) {
    const MachineLooks looks = machineLooks(demo);
    const uint32_t largeGear = demo.model(gear(looks, metre, 24, kLargeRoot, kLargeTip, 0, 0.5f, -1));
    const uint32_t smallGear = demo.model(gear(looks, metre, 12, kSmallRoot, kSmallTip, 0.5f, 0.6f, 2));
    const uint32_t wrungShaft = demo.model(shaft(looks, metre));
    const uint32_t pistonRow = demo.model(pistons(looks, metre));
    const uint32_t energyCore = demo.model(core(looks, metre));
    const uint32_t lamps = demo.model(indicators(metre));
    const uint32_t belt = demo.model(conveyor(looks, metre));
    const uint32_t pipe = demo.model(conduit(looks, metre));
    const uint32_t sweeper = demo.model(sweepingLamp(metre));

    SceneSpec scene;
    scene.own = ownModel(0xFF405078u, {room(looks), fittings(looks),
                                       lightMarker({7, 2.5f, -1}, kSubsetPointLight, 0xE6C86020u)});
    const float d = kMeshDistance;
    const Vec3 g = kGearCentre;
    scene.placements = {
        copyOf(largeGear, g),                                   // slot 0
        sharedOf(0, g + Vec3{2 * d, 0, 0}),
        copyOf(smallGear, g + Vec3{d, 0, 0}),                   // slot 2
        sharedOf(2, g + Vec3{0, d, 0}),
        sharedOf(2, g + Vec3{2 * d, d, 0}),
        copyOf(wrungShaft, {-1, 1.0f, 2.5f}),
        copyOf(pistonRow, {-8.5f, 0, -1}),
        copyOf(energyCore, {7, 2.5f, -1}),
        copyOf(lamps, {-10.85f, 1.6f, 2.25f}),                  // slot 8
        sharedOf(8, {10.85f, 1.6f, -4.75f}),
        copyOf(belt, {0, 0, -6}),
        copyOf(pipe, {0, 8.6f, 11.6f}),                         // slot 11
        sharedOf(11, {0, 9.3f, 11.6f}),
        copyOf(sweeper, {0, 0, 0}),
    };
    const uint32_t patternMs = metre.ms(kPatternRows), twoPatternsMs = metre.ms(2 * kPatternRows);
    scene.cameraCurves = {
        glide(twoPatternsMs, {-6, 6.5f, -10.5f}, {0, 3, 3}, {3, 4.8f, -9}, {1, 3, 4}),
        glide(twoPatternsMs, {-4.2f, 5.2f, -2.0f}, {-2.4f, 3.8f, 5}, {1.5f, 4.4f, -1.6f}, {1.2f, 3.6f, 5}),
        glide(patternMs, {-10.6f, 2.3f, 1.0f}, {-2, 1.0f, 2.5f}, {-9.4f, 2.0f, 1.2f}, {0, 1.0f, 2.5f}),
        orbit(metre.ms(4 * kPatternRows), {0, 3, 2}, 10.5f, 7.5f, 5.5f, -0.17f, 0.17f),
    };
    demo.scene("machine", std::move(scene));
}
