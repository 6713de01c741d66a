#include "lathe.h"

#include <cmath>

#include "scene_building.h"

namespace {
// Column b of a row at the angle the lathe binding turns it by: the binding
// revolves (radius, height, 0) about +y by theta right-handed, which puts it
// at (radius cos theta, height, -radius sin theta); the columns run the other
// way round, as the sphere's do, so theta = -b turns.
Vec3 turned(ProfilePoint p, float b) {
    const float angle = kTurn * b;
    return {p.radius * std::cos(angle), p.height, p.radius * std::sin(angle)};
}
}  // namespace

void lathe(MeshBuilder& mesh, const Profile& profile, int segments, Vec3 centre, float uRepeat, float vRepeat) {
    const int rows = static_cast<int>(profile.size()) - 1;
    mesh.surface(
        rows, segments,
        [&](float a, float b) {
            const auto row = static_cast<size_t>(std::lround(a * static_cast<float>(rows)));
            return centre + turned(profile[row], b);
        },
        uRepeat, vRepeat);
}

void bindLathe(ObjectSpec& object, const Profile& profile, int segments, size_t firstVertex) {
    AnimationSetSpec& set = object.lathe;
    set.present = true;
    set.curve = CurveSpec{};
    set.curve.axisType = 1;
    for (size_t k = 0; k < profile.size(); ++k)
        set.curve.keys.push_back({profile[k].radius, profile[k].height, 0, 0, 0, 0, static_cast<float>(k)});
    VertexAnimFileRecord unbound{};
    unbound.param = -1.0f;
    set.records.assign(object.vertices.size(), unbound);
    size_t v = firstVertex;
    for (size_t row = 0; row < profile.size(); ++row)
        for (int c = 0; c <= segments; ++c, ++v) {
            const float angle = kTurn * static_cast<float>(c) / static_cast<float>(segments);
            VertexAnimFileRecord& r = set.records[v];
            r = VertexAnimFileRecord{};
            r.param = static_cast<float>(row);
            r.cosTerm = std::cos(angle);
            r.sinTerm = -std::sin(angle);
        }
}

ControllerKeySpec latheKey(uint32_t durationMs, const Profile& profile) {
    ControllerKeySpec key;
    key.record.duration = durationMs;
    for (const ProfilePoint& p : profile) {
        key.x.push_back(p.radius);
        key.y.push_back(p.height);
        key.z.push_back(0);
    }
    return key;
}
