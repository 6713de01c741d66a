#include "scene/deform.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/simd_clones.h"
#include "scene/trig_block.h"
#include "scene/vector_lanes.h"

namespace {

// Rz * Ry * Rx written out, from the sines and cosines of the three angles.
Rotation rotationOf(float sx, float cx, float sy, float cy, float sz, float cz) {
    return Rotation{{{cz * cy, cz * sy * sx - sz * cx, cz * sy * cx + sz * sx},
                     {sz * cy, sz * sy * sx + cz * cx, sz * sy * cx - cz * sx},
                     {-sy, cy * sx, cy * cx}}};
}

}  // namespace

Rotation RotationXYZ(Vec3 a) {
    float sx, cx, sy, cy, sz, cz;
    ::sincosf(a.x, &sx, &cx);
    ::sincosf(a.y, &sy, &cy);
    ::sincosf(a.z, &sz, &cz);
    return rotationOf(sx, cx, sy, cy, sz, cz);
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
    // Last vertex first: Centroid has just read the vertices from the first,
    // so the last ones are still in the cache, and the twist that follows
    // starts where this ends. Every squared distance is +0 or more and
    // std::max passes NaNs over, so the order does not change the result.
    const std::vector<MeshVertex>& vertices = object.workingVertices;
    for (auto v = vertices.rbegin(); v != vertices.rend(); ++v) {
        const Vec3 d = v->position - centre;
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

// Inlined into the vertex loops: r is a local copy there, so the compiler
// keeps it in registers instead of reloading it after every store.
inline void rotateVertex(const Rotation& r, Vec3 centre, MeshVertex& v, VertexTangents& t) {
    v.position = centre + Rotate(r, v.position - centre);
    v.normal = Rotate(r, v.normal);
    t.tangent = Rotate(r, t.tangent);
    t.binormal = Rotate(r, t.binormal);
}

static_assert(TrigBlock::kSize == kLaneCount, "a twist block is one block of lanes");

// Entry by entry: r * (x, y, z), with the sums in Rotate's order.
inline void rotateLanes(const Lanes (&r)[3][3], VectorLanes& a) {
    for (size_t i = 0; i < kLaneCount; ++i) {
        const float x = a.x.v[i], y = a.y.v[i], z = a.z.v[i];
        a.x.v[i] = r[0][0].v[i] * x + r[0][1].v[i] * y + r[0][2].v[i] * z;
        a.y.v[i] = r[1][0].v[i] * x + r[1][1].v[i] * y + r[1][2].v[i] * z;
        a.z.v[i] = r[2][0].v[i] * x + r[2][1].v[i] * y + r[2][2].v[i] * z;
    }
}

// The twist of vertices first .. first + count - 1 (count <= the block
// size); the same arithmetic as rotateVertex with a rotation per vertex.
SIMD_CLONES void twistBlock(SceneObject& mesh, size_t first, size_t count, Vec3 a, Vec3 centre,
                            float inverseRadiusSquared) {
    MeshVertex* vertices = mesh.workingVertices.data() + first;
    VertexTangents* tangents = mesh.workingTangents.data() + first;
    // Positions relative to the centre.
    VectorLanes p, n, t, b;
    for (size_t i = 0; i < count; ++i) {
        p.set(i, vertices[i].position - centre);
        n.set(i, vertices[i].normal);
        t.set(i, tangents[i].tangent);
        b.set(i, tangents[i].binormal);
    }
    for (VectorLanes* vectors : {&p, &n, &t, &b}) vectors->clearFrom(count);

    TrigBlock x, y, z;
    for (size_t i = 0; i < kLaneCount; ++i) {
        const float d = p.x.v[i] * p.x.v[i] + p.y.v[i] * p.y.v[i] + p.z.v[i] * p.z.v[i];
        const float w = std::sqrt(std::sqrt(d * inverseRadiusSquared));
        x.angle[i] = w * a.x;
        y.angle[i] = w * a.y;
        z.angle[i] = w * a.z;
    }
    x.compute();
    y.compute();
    z.compute();
    Lanes r[3][3];
    for (size_t i = 0; i < kLaneCount; ++i) {
        const Rotation m = rotationOf(x.sine[i], x.cosine[i], y.sine[i], y.cosine[i], z.sine[i], z.cosine[i]);
        r[0][0].v[i] = m.m[0][0], r[0][1].v[i] = m.m[0][1], r[0][2].v[i] = m.m[0][2];
        r[1][0].v[i] = m.m[1][0], r[1][1].v[i] = m.m[1][1], r[1][2].v[i] = m.m[1][2];
        r[2][0].v[i] = m.m[2][0], r[2][1].v[i] = m.m[2][1], r[2][2].v[i] = m.m[2][2];
    }
    for (VectorLanes* vectors : {&p, &n, &t, &b}) rotateLanes(r, *vectors);

    for (size_t i = 0; i < count; ++i) {
        vertices[i].position = centre + p[i];
        vertices[i].normal = n[i];
        tangents[i].tangent = t[i];
        tangents[i].binormal = b[i];
    }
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
    const Rotation rotation = RotationXYZ(a);
    forEachMesh(object, [&](SceneObject& mesh) {
        const Rotation r = rotation;
        for (size_t i = 0; i < mesh.workingVertices.size(); ++i)
            rotateVertex(r, centre, mesh.workingVertices[i], mesh.workingTangents[i]);
    });
}

void Twist(SceneObject& object, Vec3 a, Vec3 centre, float radiusSquared) {
    // With every vertex at the centre there is no distance to weight by: no
    // vertex turns.
    const float inverse = radiusSquared > 0.0f ? 1.0f / radiusSquared : 0.0f;
    forEachMesh(object, [&](SceneObject& mesh) {
        const size_t n = mesh.workingVertices.size();
        for (size_t first = 0; first < n; first += TrigBlock::kSize) {
            twistBlock(mesh, first, std::min(TrigBlock::kSize, n - first), a, centre, inverse);
        }
    });
}
