// Load-time preparation of meshes: centre, flat normals, tangent frames.
#include <cmath>
#include <cstring>

#include "scene/scene_object.h"

namespace {

// The direction follows the order of the corners: (0,0,0), (1,0,0), (0,1,0) gives (0,0,1), and
// swapping two corners flips it. A triangle without area gives a zero normal.
Vec3 faceNormal(const Vec3& p0, const Vec3& p1, const Vec3& p2) { return normalize(cross(p1 - p0, p2 - p0)); }

// Triangle t's three vertex numbers.
void triangleIndices(const uint16_t* indices, uint32_t t, uint32_t i[3]) {
    for (int k = 0; k < 3; ++k) i[k] = indices[3 * t + k];
}

}  // namespace

// Needs at least one vertex, because the sum is scaled by one over the vertex count.
void ComputeCentre(SceneObject& object) {
    void* vertexMemory = nullptr;
    void* indexMemory = nullptr;
    LockMeshBuffers(object, &vertexMemory, &indexMemory);
    const auto* vertices = static_cast<const MeshVertex*>(vertexMemory);
    // Summed in double so that rounding doesn't build up over many vertices; only the totals are
    // narrowed to float.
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

// The face normals go into the vertex buffer before it is copied, so the rest vertices, from which
// ResetDeformation restores each object, hold them too. restVertices and restTangents must already
// have room for vertexCount entries, whereas indices is sized here.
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
    BuildTangentFrames(vertices, indices, object.triangleCount, tangents);
    std::memcpy(object.restTangents.data(), tangents, object.vertexCount * sizeof(VertexTangents));
    object.tangentBuffer->Unlock();
    UnlockMeshBuffers(object);
}

// A group adds up its children's points without dividing: children at (1,0,0) and (3,0,0) give
// (4,0,0), and no children give zero. Child pointers must be linked and mesh centres computed
// beforehand.
Vec3 ReferencePoint(const SceneObject& object) {
    if (!object.isGroup) return object.centre;
    Vec3 sum{0, 0, 0};
    for (const SceneObject* child : object.children) sum = sum + ReferencePoint(*child);
    return sum;
}
