#include "scene/deform.h"

#include <algorithm>
#include <cmath>

Rotation RotationXYZ(Vec3 a) {
    float sx, cx, sy, cy, sz, cz;
    ::sincosf(a.x, &sx, &cx);
    ::sincosf(a.y, &sy, &cy);
    ::sincosf(a.z, &sz, &cz);
    // Rz * Ry * Rx written out.
    return Rotation{{{cz * cy, cz * sy * sx - sz * cx, cz * sy * cx + sz * sx},
                     {sz * cy, sz * sy * sx + cz * cx, sz * sy * cx - cz * sx},
                     {-sy, cy * sx, cy * cx}}};
}

Vec3 Centroid(const SceneObject& object) {
    if (object.isGroup) {
        Vec3 sum{0, 0, 0};
        for (const SceneObject* child : object.children) sum = sum + Centroid(*child);
        return object.childCount > 0 ? (1.0f / static_cast<float>(object.childCount)) * sum : sum;
    }
    double s[3] = {0, 0, 0};
    for (const MeshVertex& v : object.workingVertices) {
        s[0] += v.position.x;
        s[1] += v.position.y;
        s[2] += v.position.z;
    }
    if (object.workingVertices.empty()) return {0, 0, 0};
    const double n = static_cast<double>(object.workingVertices.size());
    return {static_cast<float>(s[0] / n), static_cast<float>(s[1] / n), static_cast<float>(s[2] / n)};
}

float RadiusSquared(const SceneObject& object, Vec3 centre) {
    float largest = 0.0f;
    if (object.isGroup) {
        for (const SceneObject* child : object.children) largest = std::max(largest, RadiusSquared(*child, centre));
        return largest;
    }
    for (const MeshVertex& v : object.workingVertices) {
        const Vec3 d = v.position - centre;
        largest = std::max(largest, dot(d, d));
    }
    return largest;
}

namespace {

// Runs change on every mesh under object (the object itself or, through
// group nodes, its descendants) that has working arrays, marking it modified.
template <typename Change>
void forEachMesh(SceneObject& object, const Change& change) {
    if (object.isGroup) {
        for (SceneObject* child : object.children) forEachMesh(*child, change);
        return;
    }
    object.modified = 1;
    change(object);
}

void rotateVertex(const Rotation& r, Vec3 centre, MeshVertex& v, VertexTangents& t) {
    v.position = centre + Rotate(r, v.position - centre);
    v.normal = Rotate(r, v.normal);
    t.tangent = Rotate(r, t.tangent);
    t.binormal = Rotate(r, t.binormal);
}

}  // namespace

void Translate(SceneObject& object, Vec3 d) {
    forEachMesh(object, [&](SceneObject& mesh) {
        for (MeshVertex& v : mesh.workingVertices) v.position = v.position + d;
    });
}

void ScaleAbout(SceneObject& object, Vec3 s, Vec3 centre) {
    forEachMesh(object, [&](SceneObject& mesh) {
        for (MeshVertex& v : mesh.workingVertices) {
            const Vec3 d = v.position - centre;
            v.position = centre + Vec3{s.x * d.x, s.y * d.y, s.z * d.z};
        }
    });
}

void RotateAbout(SceneObject& object, Vec3 a, Vec3 centre) {
    const Rotation r = RotationXYZ(a);
    forEachMesh(object, [&](SceneObject& mesh) {
        for (size_t i = 0; i < mesh.workingVertices.size(); ++i)
            rotateVertex(r, centre, mesh.workingVertices[i], mesh.workingTangents[i]);
    });
}

void Twist(SceneObject& object, Vec3 a, Vec3 centre, float radiusSquared) {
    // With every vertex at the centre there is no distance to weight by: no
    // vertex turns.
    const float inverse = radiusSquared > 0.0f ? 1.0f / radiusSquared : 0.0f;
    forEachMesh(object, [&](SceneObject& mesh) {
        for (size_t i = 0; i < mesh.workingVertices.size(); ++i) {
            const Vec3 d = mesh.workingVertices[i].position - centre;
            const float w = std::sqrt(std::sqrt(dot(d, d) * inverse));
            rotateVertex(RotationXYZ(w * a), centre, mesh.workingVertices[i], mesh.workingTangents[i]);
        }
    });
}
