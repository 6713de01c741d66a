// Load-time preparation of meshes: centre, flat normals, tangent frames.
#include <cmath>
#include <cstring>

#include "scene/scene_object.h"

namespace {

Vec3 faceNormal(const Vec3& p0, const Vec3& p1, const Vec3& p2) { return normalize(cross(p1 - p0, p2 - p0)); }

// Triangle t's three vertex numbers.
void triangleIndices(const uint16_t* indices, uint32_t t, uint32_t i[3]) {
    for (int k = 0; k < 3; ++k) i[k] = indices[3 * t + k];
}

float& component(Vec3& v, int c) { return c == 0 ? v.x : (c == 1 ? v.y : v.z); }
float component(const Vec3& v, int c) { return c == 0 ? v.x : (c == 1 ? v.y : v.z); }

}  // namespace

void ComputeCentre(SceneObject& object) {
    void* vertexMemory = nullptr;
    void* indexMemory = nullptr;
    LockMeshBuffers(object, &vertexMemory, &indexMemory);
    const auto* vertices = static_cast<const MeshVertex*>(vertexMemory);
    double sum[3] = {0, 0, 0};
    for (uint32_t v = 0; v < object.vertexCount; ++v) {
        sum[0] += vertices[v].position.x;
        sum[1] += vertices[v].position.y;
        sum[2] += vertices[v].position.z;
    }
    const float scale = 1.0f / static_cast<float>(object.vertexCount);
    object.centre = {static_cast<float>(sum[0]) * scale, static_cast<float>(sum[1]) * scale,
                     static_cast<float>(sum[2]) * scale};
    UnlockMeshBuffers(object);
}

void ComputeFaceNormals(SceneObject& object) {
    void* vertexMemory = nullptr;
    void* indexMemory = nullptr;
    LockMeshBuffers(object, &vertexMemory, &indexMemory);
    auto* vertices = static_cast<MeshVertex*>(vertexMemory);
    const auto* indices = static_cast<const uint16_t*>(indexMemory);
    for (uint32_t t = 0; t < object.triangleCount; ++t) {
        uint32_t i[3];
        triangleIndices(indices, t, i);
        const Vec3 n = faceNormal(vertices[i[0]].position, vertices[i[1]].position, vertices[i[2]].position);
        for (uint32_t k : i) vertices[k].normal = n;  // the last triangle using a vertex wins
    }
    UnlockMeshBuffers(object);
}

void ComputeTriangleTangents(const Vec3 p[3], const float uv[3][2], Vec3& tangent, Vec3& binormal) {
    // Per component c, (A, B, C) = normalise(e1 x e2) with e1 = (dP1.c, dU1,
    // dV1) and e2 = (dP2.c, dU2, dV2). A does not depend on c, and the ratios
    // -B/A and -C/A do not depend on the normalisation; |A| > 0.00001 of the
    // normalised vector is A^2 > 1e-10 (A^2 + B^2 + C^2).
    const float du1 = uv[1][0] - uv[0][0], dv1 = uv[1][1] - uv[0][1];
    const float du2 = uv[2][0] - uv[0][0], dv2 = uv[2][1] - uv[0][1];
    const float a = du1 * dv2 - dv1 * du2;
    for (int c = 0; c < 3; ++c) {
        const float d1 = component(p[1], c) - component(p[0], c);
        const float d2 = component(p[2], c) - component(p[0], c);
        const float b = dv1 * d2 - d1 * dv2;
        const float cc = d1 * du2 - du1 * d2;
        if (a * a > 1e-10f * (a * a + b * b + cc * cc)) {
            component(tangent, c) = -b / a;
            component(binormal, c) = -cc / a;
        }
    }
    tangent = normalize(tangent);
    binormal = normalize(binormal);
}

void PrepareMesh(SceneObject& object) {
    ComputeCentre(object);
    ComputeFaceNormals(object);

    void* vertexMemory = nullptr;
    void* indexMemory = nullptr;
    LockMeshBuffers(object, &vertexMemory, &indexMemory);
    const auto* vertices = static_cast<const MeshVertex*>(vertexMemory);
    const auto* indices = static_cast<const uint16_t*>(indexMemory);
    object.indices.assign(indices, indices + 3 * static_cast<size_t>(object.triangleCount));
    std::memcpy(object.restVertices.data(), vertices, object.vertexCount * sizeof(MeshVertex));

    void* tangentMemory = nullptr;
    object.tangentBuffer->Lock(0, 0, &tangentMemory, 0);
    auto* tangents = static_cast<VertexTangents*>(tangentMemory);
    // Components with a degenerate mapping keep the previous triangle's value.
    Vec3 tangent{0, 0, 0};
    Vec3 binormal{0, 0, 0};
    for (uint32_t t = 0; t < object.triangleCount; ++t) {
        uint32_t i[3];
        triangleIndices(indices, t, i);
        const Vec3 p[3] = {vertices[i[0]].position, vertices[i[1]].position, vertices[i[2]].position};
        const float uv[3][2] = {{vertices[i[0]].uv[2][0], vertices[i[0]].uv[2][1]},
                                {vertices[i[1]].uv[2][0], vertices[i[1]].uv[2][1]},
                                {vertices[i[2]].uv[2][0], vertices[i[2]].uv[2][1]}};
        ComputeTriangleTangents(p, uv, tangent, binormal);
        for (uint32_t k : i) tangents[k] = VertexTangents{tangent, binormal};
    }
    std::memcpy(object.restTangents.data(), tangents, object.vertexCount * sizeof(VertexTangents));
    object.tangentBuffer->Unlock();
    UnlockMeshBuffers(object);
}

Vec3 ReferencePoint(const SceneObject& object) {
    if (!object.isGroup) return object.centre;
    Vec3 sum{0, 0, 0};
    for (const SceneObject* child : object.children) sum = sum + ReferencePoint(*child);
    return sum;
}
