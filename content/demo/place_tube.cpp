// "tube": a flight through a tube that writhes along its path. The tube is
// bound ring by ring to a framed path whose keys a travelling wave moves;
// the camera, two guide lights and their bulbs follow the same path and
// the same wave, so they stay on the tube's axis while it writhes.
#include <cmath>
#include <functional>

#include "demo_scenes.h"
#include "glowing_look.h"
#include "place_tube.h"
#include "scene/controller.h"
#include "scene_building.h"

namespace {

// The path: a key every kKeySpacing units, its time the key's number.
constexpr int kKeys = 31;
constexpr float kKeySpacing = 5, kLength = kKeySpacing * (kKeys - 1);
constexpr float kRadius = 3, kSkin = 0.25f;
// The wave runs along the tube once in two bars of the song, in eight
// steps of a beat; its height stays well inside the radius.
constexpr int kWaveSteps = 8;
constexpr double kWaveRows = 2 * kBarRows;
constexpr float kWaveHeight = 1.1f, kWaveLength = 36;
// The flight inside lasts two patterns, the camera and the guide lights
// taking sixty keys along it; the view from outside lasts four patterns.
constexpr int kFlightSteps = 60;
constexpr double kFlightRows = 2 * kPatternRows, kStepRows = kFlightRows / kFlightSteps;
constexpr double kOutsideRows = 4 * kPatternRows;

// The axis at distance s along the tube when the wave has run `phase`
// (0..1) of its cycle: a slow meander with the wave on it.
Vec3 axisAt(float s, float phase) {
    const float w = kTurn * (s / kWaveLength - phase);
    return {7 * std::sin(s / 21) + kWaveHeight * std::sin(w), 2.5f * std::sin(s / 13 + 1) + 0.7f * kWaveHeight * std::cos(w),
            s};
}
Vec3 axisAtRow(float s, double row) { return axisAt(s, static_cast<float>(std::fmod(row, kWaveRows) / kWaveRows)); }

// How far along the flight is `row` rows after its start: from 5 units to
// 125 at its end, speeding up as the music builds.
float flightAt(double row) {
    const auto f = static_cast<float>(row / kFlightRows);
    return 5 + 75 * f + 45 * f * f;
}

// The tube's object: every vertex placed by its distance along the axis,
// its angle around and its radius, and bound to the path the same way.
class BoundMesh {
public:
    uint16_t vertex(float s, float angle, float radius, float u, float v) {
        const Vec3 centre = axisAt(s, 0);
        const Vec3 t = normalised(axisAt(s + 0.01f, 0) - axisAt(s - 0.01f, 0));
        const Vec3 n = normalised(cross({0, 1, 0}, t));
        const float c = 1 - std::cos(angle), sn = std::sin(angle);
        const Vec3 m = n + sn * cross(t, n) + c * cross(t, cross(t, n));
        VertexAnimFileRecord record{};
        record.param = s / kKeySpacing;
        record.cosTerm = c;
        record.sinTerm = sn;
        record.offset = {radius, 0, 0};
        records_.push_back(record);
        positions_.push_back(centre - radius * m);
        return mesh_.vertex(positions_.back(), u, v);
    }

    enum Facing { kInwards, kOutwards, kBackwards };
    // Rings of points: ring i at distance along(i), the points of a ring
    // evenly round it at radius radiusOf(i). The quads face the axis
    // (inwards), away from it, or back along it (towards the start).
    void rings(int ringCount, int pointCount, const std::function<float(int)>& along,
               const std::function<float(int)>& radiusOf, const std::function<float(int)>& v, float uRepeat,
               Facing facing) {
        const auto first = static_cast<uint16_t>(records_.size());
        for (int i = 0; i <= ringCount; ++i)
            for (int j = 0; j <= pointCount; ++j)
                vertex(along(i), kTurn * j / pointCount, radiusOf(i), uRepeat * j / pointCount, v(i));
        const int stride = pointCount + 1;
        // Which winding faces inwards, from the first quad whose corners
        // differ (a disc's first ring is its centre).
        int probe = first;
        while (dot(positions_[probe + 1] - positions_[probe], positions_[probe + 1] - positions_[probe]) < 1e-8f)
            probe += stride;
        const Vec3 a = positions_[probe], b = positions_[probe + 1], c = positions_[probe + stride + 1];
        const float s = along((probe - first) / stride);
        const Vec3 towards = facing == kBackwards ? axisAt(s - 1, 0) - axisAt(s, 0)
                             : facing == kInwards ? axisAt(s, 0) - a
                                                  : a - axisAt(s, 0);
        const bool keep = dot(cross(b - a, c - a), towards) > 0;
        for (int i = 0; i < ringCount; ++i)
            for (int j = 0; j < pointCount; ++j) {
                const auto p = static_cast<uint16_t>(first + i * stride + j);
                const auto q = static_cast<uint16_t>(p + 1), r = static_cast<uint16_t>(p + stride + 1),
                           w = static_cast<uint16_t>(p + stride);
                if (keep) {
                    mesh_.triangle(p, q, r);
                    mesh_.triangle(p, r, w);
                } else {
                    mesh_.triangle(p, r, q);
                    mesh_.triangle(p, w, r);
                }
            }
    }

    void endSubset(const Look& look) { mesh_.endSubset(look); }

    ObjectSpec build() const {
        ObjectSpec object = mesh_.build();
        object.path.present = true;
        object.path.records = records_;
        return object;
    }

private:
    MeshBuilder mesh_;
    std::vector<VertexAnimFileRecord> records_;
    std::vector<Vec3> positions_;
};

// The framed path at a phase of the wave, main keys then the side keys a
// unit above them.
void pathKeys(float phase, std::vector<float>* x, std::vector<float>* y, std::vector<float>* z) {
    for (int side = 0; side < 2; ++side)
        for (int k = 0; k < kKeys; ++k) {
            const Vec3 p = axisAt(kKeySpacing * k, phase);
            x->push_back(p.x);
            y->push_back(p.y + side);
            z->push_back(p.z);
        }
}

ModelSpec tube(const TubeLooks& looks, const SongMetre& metre) {
    BoundMesh mesh;
    // The inside: a ring every 0.6 units, one repeat of the cells every 6.
    constexpr int kWallRings = 250, kWallPoints = 24;
    mesh.rings(kWallRings, kWallPoints, [](int i) { return kLength * i / kWallRings; }, [](int) { return kRadius; },
               [](int i) { return kLength * i / kWallRings / 6; }, 2, BoundMesh::kInwards);
    mesh.endSubset(looks.wall);
    // The outside, coarser.
    constexpr int kSkinRings = 125, kSkinPoints = 16;
    mesh.rings(kSkinRings, kSkinPoints, [](int i) { return kLength * i / kSkinRings; },
               [](int) { return kRadius + kSkin; }, [](int i) { return kLength * i / kSkinRings / 6; }, 2, BoundMesh::kOutwards);
    mesh.endSubset(looks.skin);
    // Ribs: a band round the inside halfway between the cyan rings, its
    // profile a trapezoid standing out of the wall.
    constexpr int kRibs = 25, kRibPoints = 32;
    for (int r = 0; r < kRibs; ++r) {
        const float at = 3 + 6 * r;
        const float along[4] = {at - 0.4f, at - 0.15f, at + 0.15f, at + 0.4f};
        const float depth[4] = {kRadius - 0.01f, kRadius - 0.35f, kRadius - 0.35f, kRadius - 0.01f};
        mesh.rings(3, kRibPoints, [&](int i) { return along[i]; }, [&](int i) { return depth[i]; },
                   [](int) { return kRibBandV; }, 4, BoundMesh::kInwards);
    }
    mesh.endSubset(looks.rib);
    // The far end: a white disc closing the tube, light at the end of it;
    // and the rim between inside and outside at the near end. The disc is an
    // opaque lit surface, four times the dim ambient, that glows: the streak
    // fades the coverage of unlit surfaces, which would leave it grey.
    constexpr int kDiscPoints = 24;
    mesh.rings(4, kDiscPoints, [](int) { return kLength; }, [](int i) { return (kRadius + kSkin) * i / 4; },
               [](int) { return 0.5f; }, 1, BoundMesh::kBackwards);
    Look farEnd{kTexWhite, kTexWhite, kTexFlatNormal, kTexNoGlow, kTexWhite, platform::D3DTOP_MODULATE4X};
    farEnd.vertexColour = 0xFFFFF0F8u;
    mesh.endSubset(farEnd);
    mesh.rings(1, kDiscPoints, [](int) { return 0.0f; }, [](int i) { return kRadius + kSkin * i; },
               [](int) { return 0.5f; }, 1, BoundMesh::kBackwards);
    mesh.endSubset(looks.skin);
    ObjectSpec object = mesh.build();

    CurveSpec& path = object.path.curve;
    path.mode = 2;
    path.side = std::make_shared<CurveSpec>();
    for (int k = 0; k < kKeys; ++k) {
        const Vec3 p = axisAt(kKeySpacing * k, 0);
        path.keys.push_back({p.x, p.y, p.z, 0, 0, 0, static_cast<float>(k)});
        path.side->keys.push_back({p.x, p.y + 1, p.z, 0, 0, 0, static_cast<float>(k)});
    }
    std::vector<ControllerKeySpec> wave;
    KeyTimes times(metre);
    for (int g = 1; g <= kWaveSteps; ++g) {
        ControllerKeySpec step;
        step.record.duration = times.until(kWaveRows * g / kWaveSteps);
        pathKeys(static_cast<float>(g) / kWaveSteps, &step.x, &step.y, &step.z);
        wave.push_back(step);
    }
    return single(std::move(object), {controller(kPathKeyController, {0}, wave)});
}

// Two lights with their bulbs flying ahead of the camera on the axis.
ModelSpec guideLights(const SongMetre& metre) {
    constexpr float kAhead[2] = {6, 18};
    constexpr uint32_t kColours[2] = {0xC03090, 0x30A0C8};
    ModelSpec model;
    for (int l = 0; l < 2; ++l) {
        const auto at = [&](double row) { return axisAtRow(flightAt(row) + kAhead[l], row); };
        MeshBuilder bulb;
        bulb.sphere(at(0), 0.15f, 8, 12);
        bulb.endSubset(glowingLook(kTexWhite, kTexWhite, kColours[l] | 0xFF000000u));
        model.objects.push_back(lightMarker(at(0), kSubsetPointLight, kColours[l] | 0xFF000000u));
        model.objects.push_back(bulb.build());
        std::vector<ControllerKeySpec> flight;
        KeyTimes times(metre);
        for (int k = 1; k <= kFlightSteps; ++k)
            flight.push_back(vectorKey(times.until(k * kStepRows), at(k * kStepRows)));
        const auto marker = static_cast<uint32_t>(2 * l);
        model.controllers.push_back(controller(kMoveController, {marker, marker + 1}, flight));
    }
    // Above the tube, a pale light drifting with the outside camera, so that
    // the skin shows where the guide lights cannot reach it.
    const Vec3 from{8, 13, 40}, to{8, 13, 95};
    model.objects.push_back(lightMarker(from, kSubsetPointLight, 0xFF8090C0u));
    model.controllers.push_back(controller(kMoveController, {4}, {vectorKey(metre.ms(kOutsideRows), to)}));
    return model;
}

// Inside: on the axis, looking at the axis a little further on.
CurveSpec flight(const SongMetre& metre) {
    std::vector<CameraKey> keys;
    for (int k = 0; k <= kFlightSteps; ++k) {
        const double row = k * kStepRows;
        const float s = flightAt(row);
        keys.push_back({static_cast<float>(metre.ms(row)), axisAtRow(s, row), axisAtRow(s + 8, row)});
    }
    return cameraPath(keys);
}

// Outside: drifting along beside the tube, above it, looking down on a
// stretch of it writhing.
CurveSpec alongside(const SongMetre& metre) {
    const auto lengthMs = static_cast<float>(metre.ms(kOutsideRows));
    std::vector<CameraKey> keys;
    for (int k = 0; k <= 6; ++k) {
        const float f = k / 6.0f, s = 30 + 50 * f;
        keys.push_back({lengthMs * f, {24 - 4 * f, 12 - 3 * f, s - 12}, axisAt(s + 14, 0) + Vec3{-2, -1, 0}});
    }
    return cameraPath(keys);
}

}  // namespace

void addTube(ShowBuilder& demo, const SongMetre& metre) {
    const TubeLooks looks = tubeLooks(demo);
    const uint32_t writhing = demo.model(tube(looks, metre));
    const uint32_t lights = demo.model(guideLights(metre));
    SceneSpec scene;
    scene.own = ownModel(0xFF282436u, {});
    scene.placements = {copyOf(writhing, {0, 0, 0}), copyOf(lights, {0, 0, 0})};
    scene.cameraCurves = {flight(metre), alongside(metre)};
    demo.scene("tube", std::move(scene));
}
