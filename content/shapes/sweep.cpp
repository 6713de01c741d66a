#include "sweep.h"

#include <algorithm>
#include <cmath>

#include "scene_building.h"

void tubeAlong(MeshBuilder& mesh, const std::function<Vec3(float t)>& centre, float radius, int rings, int segments,
               Vec3 reference, float uRepeat, float vRepeat) {
    constexpr float kStep = 1e-3f;
    mesh.surface(
        rings, segments,
        [&](float a, float b) {
            const float t0 = std::max(a - kStep, 0.0f), t1 = std::min(a + kStep, 1.0f);
            const Vec3 along = normalised(centre(t1) - centre(t0));
            // The ring's frame: normal, and binormal = along x normal, so that
            // the surface faces outwards the way the builder's tube does.
            const Vec3 normal = normalised(reference - dot(reference, along) * along);
            const Vec3 binormal = cross(along, normal);
            const float angle = kTurn * b;
            return centre(a) + radius * std::cos(angle) * normal + radius * std::sin(angle) * binormal;
        },
        uRepeat, vRepeat);
}

Vec3 bezier(Vec3 p0, Vec3 p1, Vec3 p2, Vec3 p3, float t) {
    const float s = 1 - t;
    return s * s * s * p0 + 3 * s * s * t * p1 + 3 * s * t * t * p2 + t * t * t * p3;
}
