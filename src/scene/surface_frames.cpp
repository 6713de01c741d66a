// Normals and tangent frames rebuilt from deformed positions, a block of
// triangles or vertices at a time: the divisions and square roots run in
// SIMD lanes, the gathers through the index list and the writes to the
// vertices stay scalar.
#include <algorithm>
#include <cstdint>

#include "scene/curve_binding.h"
#include "scene/scene_object.h"
#include "platform/simd_clones.h"
#include "scene/vector_lanes.h"

namespace {

// Unit normals of triangles first .. first + count - 1 (zero when
// degenerate): normalize(cross(p1 - p0, p2 - p0)).
SIMD_CLONES void faceNormalBlock(const MeshVertex* vertices, const uint16_t* indices, size_t first, size_t count,
                                 Vec3* normals) {
    VectorLanes e1, e2, n;
    for (size_t i = 0; i < count; ++i) {
        const uint16_t* t = indices + 3 * (first + i);
        const Vec3 p0 = vertices[t[0]].position;
        e1.set(i, vertices[t[1]].position - p0);
        e2.set(i, vertices[t[2]].position - p0);
    }
    e1.clearFrom(count);
    e2.clearFrom(count);
    for (size_t i = 0; i < kLaneCount; ++i) {
        n.x.v[i] = e1.y.v[i] * e2.z.v[i] - e1.z.v[i] * e2.y.v[i];
        n.y.v[i] = e1.z.v[i] * e2.x.v[i] - e1.x.v[i] * e2.z.v[i];
        n.z.v[i] = e1.x.v[i] * e2.y.v[i] - e1.y.v[i] * e2.x.v[i];
    }
    normalizeLanes(n);
    for (size_t i = 0; i < count; ++i) normals[first + i] = n[i];
}

// Normals of vertices first .. first + count - 1: the normalised mean of the
// face normals of the triangles using each (zero for a vertex no triangle
// uses).
SIMD_CLONES void vertexNormalBlock(SceneObject& object, size_t first, size_t count) {
    VectorLanes n;
    Lanes uses;
    for (size_t i = 0; i < count; ++i) {
        const uint32_t begin = object.vertexTriangleStart[first + i];
        const uint32_t end = object.vertexTriangleStart[first + i + 1];
        Vec3 sum{0, 0, 0};
        for (uint32_t k = begin; k < end; ++k) sum = sum + object.faceNormals[object.vertexTriangleList[k]];
        n.set(i, sum);
        uses.v[i] = static_cast<float>(static_cast<int32_t>(end - begin));
    }
    n.clearFrom(count);
    for (size_t i = count; i < kLaneCount; ++i) uses.v[i] = 0.0f;
    for (size_t i = 0; i < kLaneCount; ++i) {
        // 1 / uses, or 0 without uses (then the sum is zero as well).
        const int32_t unused = uses.v[i] == 0.0f;
        const float scale = keptLane(1.0f / (uses.v[i] + static_cast<float>(unused)), !unused);
        n.x.v[i] = scale * n.x.v[i];
        n.y.v[i] = scale * n.y.v[i];
        n.z.v[i] = scale * n.z.v[i];
    }
    normalizeLanes(n);
    MeshVertex* vertices = object.workingVertices.data() + first;
    for (size_t i = 0; i < count; ++i) vertices[i].normal = n[i];
}

// One coordinate axis of the tangent candidates of a block of triangles.
// Per axis the mapping from texture set 2 gives (A, B, C) = e1 x e2 with
// e1 = (dP1, dU1, dV1) and e2 = (dP2, dU2, dV2); the axis is usable when
// |A| > 0.00001 of |(A, B, C)|, and then tangent = -B / A, binormal = -C / A.
// A does not depend on the axis.
struct AxisCandidates {
    Lanes tangent, binormal;
    int32_t usable[kLaneCount];
};

inline void axisCandidates(const Lanes& d1, const Lanes& d2, const Lanes& a, const Lanes (&uv)[4],
                           AxisCandidates& out) {
    const Lanes &du1 = uv[0], &dv1 = uv[1], &du2 = uv[2], &dv2 = uv[3];
    for (size_t i = 0; i < kLaneCount; ++i) {
        const float b = dv1.v[i] * d2.v[i] - d1.v[i] * dv2.v[i];
        const float c = d1.v[i] * du2.v[i] - du1.v[i] * d2.v[i];
        const float aa = a.v[i] * a.v[i];
        out.usable[i] = aa > 1e-10f * (aa + b * b + c * c);
        // Lanes where A is 0 are not usable; their quotients are not read.
        out.tangent.v[i] = -b / a.v[i];
        out.binormal.v[i] = -c / a.v[i];
    }
}

// The running tangent and binormal of BuildTangentFrames over one block of
// triangles, written to their vertices.
SIMD_CLONES void tangentBlock(const MeshVertex* vertices, const uint16_t* indices, size_t first, size_t count,
                              VertexTangents& frame, VertexTangents* tangents) {
    VectorLanes d1, d2;
    Lanes uv[4];  // du1, dv1, du2, dv2 of set 2
    for (size_t i = 0; i < count; ++i) {
        const uint16_t* t = indices + 3 * (first + i);
        const MeshVertex &v0 = vertices[t[0]], &v1 = vertices[t[1]], &v2 = vertices[t[2]];
        d1.set(i, v1.position - v0.position);
        d2.set(i, v2.position - v0.position);
        uv[0].v[i] = v1.uv[2][0] - v0.uv[2][0];
        uv[1].v[i] = v1.uv[2][1] - v0.uv[2][1];
        uv[2].v[i] = v2.uv[2][0] - v0.uv[2][0];
        uv[3].v[i] = v2.uv[2][1] - v0.uv[2][1];
    }
    d1.clearFrom(count);
    d2.clearFrom(count);
    for (Lanes& lanes : uv) {
        for (size_t i = count; i < kLaneCount; ++i) lanes.v[i] = 0.0f;
    }
    Lanes a;
    for (size_t i = 0; i < kLaneCount; ++i) a.v[i] = uv[0].v[i] * uv[3].v[i] - uv[1].v[i] * uv[2].v[i];
    AxisCandidates axes[3];
    axisCandidates(d1.x, d2.x, a, uv, axes[0]);
    axisCandidates(d1.y, d2.y, a, uv, axes[1]);
    axisCandidates(d1.z, d2.z, a, uv, axes[2]);
    // Triangles with all three axes usable take the normalised candidates.
    VectorLanes unitTangent{axes[0].tangent, axes[1].tangent, axes[2].tangent};
    VectorLanes unitBinormal{axes[0].binormal, axes[1].binormal, axes[2].binormal};
    normalizeLanes(unitTangent);
    normalizeLanes(unitBinormal);

    for (size_t i = 0; i < count; ++i) {
        if (axes[0].usable[i] && axes[1].usable[i] && axes[2].usable[i]) {
            frame = {unitTangent[i], unitBinormal[i]};
        } else {
            float* tangent[3] = {&frame.tangent.x, &frame.tangent.y, &frame.tangent.z};
            float* binormal[3] = {&frame.binormal.x, &frame.binormal.y, &frame.binormal.z};
            for (int axis = 0; axis < 3; ++axis) {
                if (!axes[axis].usable[i]) continue;
                *tangent[axis] = axes[axis].tangent.v[i];
                *binormal[axis] = axes[axis].binormal.v[i];
            }
            frame = {normalize(frame.tangent), normalize(frame.binormal)};
        }
        const uint16_t* t = indices + 3 * (first + i);
        for (int k = 0; k < 3; ++k) tangents[t[k]] = frame;
    }
}

}  // namespace

void BuildTangentFrames(const MeshVertex* vertices, const uint16_t* indices, uint32_t triangleCount,
                        VertexTangents* tangents) {
    VertexTangents frame{{0, 0, 0}, {0, 0, 0}};
    for (size_t first = 0; first < triangleCount; first += kLaneCount) {
        tangentBlock(vertices, indices, first, std::min(kLaneCount, triangleCount - first), frame, tangents);
    }
}

void RecomputeNormals(SceneObject& object) {
    const MeshVertex* vertices = object.workingVertices.data();
    const uint16_t* indices = object.indices.data();
    for (size_t first = 0; first < object.triangleCount; first += kLaneCount) {
        faceNormalBlock(vertices, indices, first, std::min<size_t>(kLaneCount, object.triangleCount - first),
                        object.faceNormals.data());
    }
    for (size_t first = 0; first < object.vertexCount; first += kLaneCount) {
        vertexNormalBlock(object, first, std::min<size_t>(kLaneCount, object.vertexCount - first));
    }
    BuildTangentFrames(vertices, indices, object.triangleCount, object.workingTangents.data());
}
