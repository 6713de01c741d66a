#include <gtest/gtest.h>

#include <bit>
#include <iterator>
#include <limits>
#include <random>

#include "model_writer.h"
#include "support/model_fixtures.h"
#include "scene/curve_binding.h"
#include "scene/scene_object.h"
#include "scene/vector_lanes.h"

namespace {

constexpr uint32_t kColumns = 13, kRows = 11;

// A bumpy grid of 240 triangles (several blocks and a part-filled one), with
// texture set 2 jittered and, for some vertices, flattened so that the
// mapping of their triangles degenerates on some axes; one triangle has no
// area, and the last vertex belongs to no triangle.
SceneObject bumpyGrid() {
    std::mt19937 random(11);
    std::uniform_real_distribution<float> jitter(-0.3f, 0.3f);
    SceneObject mesh{};
    for (uint32_t r = 0; r < kRows; ++r)
        for (uint32_t c = 0; c < kColumns; ++c) {
            MeshVertex v{};
            v.position = {static_cast<float>(c) + jitter(random), static_cast<float>(r), jitter(random)};
            v.uv[2][0] = static_cast<float>(c) + jitter(random);
            v.uv[2][1] = (r * kColumns + c) % 5 == 0 ? 0.0f : static_cast<float>(r) + jitter(random);
            mesh.workingVertices.push_back(v);
        }
    mesh.workingVertices.push_back(MeshVertex{});
    mesh.indices = gridTriangles(kColumns, kRows);
    mesh.indices[3 * 70 + 2] = mesh.indices[3 * 70];  // no area
    prepareForFrameRebuild(mesh);
    return mesh;
}

// The rebuild as defined, one triangle or vertex at a time.
void rebuildOneByOne(SceneObject& mesh) {
    auto position = [&](uint32_t t, int k) { return mesh.workingVertices[mesh.indices[3 * t + k]].position; };
    std::vector<Vec3> faces(mesh.triangleCount);
    for (uint32_t t = 0; t < mesh.triangleCount; ++t)
        faces[t] = normalize(cross(position(t, 1) - position(t, 0), position(t, 2) - position(t, 0)));
    for (uint32_t v = 0; v < mesh.vertexCount; ++v) {
        Vec3 sum{0, 0, 0};
        const uint32_t begin = mesh.vertexTriangleStart[v], end = mesh.vertexTriangleStart[v + 1];
        for (uint32_t k = begin; k < end; ++k) sum = sum + faces[mesh.vertexTriangleList[k]];
        const float scale = end > begin ? 1.0f / static_cast<float>(end - begin) : 0.0f;
        mesh.workingVertices[v].normal = normalize(scale * sum);
    }
    float tangent[3] = {0, 0, 0}, binormal[3] = {0, 0, 0};
    for (uint32_t t = 0; t < mesh.triangleCount; ++t) {
        const MeshVertex* v[3];
        for (int k = 0; k < 3; ++k) v[k] = &mesh.workingVertices[mesh.indices[3 * t + k]];
        const float du1 = v[1]->uv[2][0] - v[0]->uv[2][0], dv1 = v[1]->uv[2][1] - v[0]->uv[2][1];
        const float du2 = v[2]->uv[2][0] - v[0]->uv[2][0], dv2 = v[2]->uv[2][1] - v[0]->uv[2][1];
        const float a = du1 * dv2 - dv1 * du2;
        const float p[3][3] = {{v[0]->position.x, v[0]->position.y, v[0]->position.z},
                               {v[1]->position.x, v[1]->position.y, v[1]->position.z},
                               {v[2]->position.x, v[2]->position.y, v[2]->position.z}};
        for (int axis = 0; axis < 3; ++axis) {
            const float d1 = p[1][axis] - p[0][axis], d2 = p[2][axis] - p[0][axis];
            const float b = dv1 * d2 - d1 * dv2, c = d1 * du2 - du1 * d2;
            if (a * a > 1e-10f * (a * a + b * b + c * c)) tangent[axis] = -b / a, binormal[axis] = -c / a;
        }
        const Vec3 unitTangent = normalize({tangent[0], tangent[1], tangent[2]});
        const Vec3 unitBinormal = normalize({binormal[0], binormal[1], binormal[2]});
        tangent[0] = unitTangent.x, tangent[1] = unitTangent.y, tangent[2] = unitTangent.z;
        binormal[0] = unitBinormal.x, binormal[1] = unitBinormal.y, binormal[2] = unitBinormal.z;
        for (int k = 0; k < 3; ++k) mesh.workingTangents[mesh.indices[3 * t + k]] = {unitTangent, unitBinormal};
    }
}

void expectSameBits(Vec3 actual, Vec3 expected, const char* what, uint32_t vertex) {
    const float a[3] = {actual.x, actual.y, actual.z}, e[3] = {expected.x, expected.y, expected.z};
    for (int axis = 0; axis < 3; ++axis)
        EXPECT_EQ(std::bit_cast<uint32_t>(a[axis]), std::bit_cast<uint32_t>(e[axis]))
            << what << " of vertex " << vertex << ", axis " << axis;
}

// The block-wise rebuild must give every normal and frame bit for bit as the
// definition does, including degenerate axes, a triangle without area and a
// vertex no triangle uses.
TEST(RecomputeNormals, EqualsTheRebuildOneTriangleAndVertexAtATime) {
    SceneObject mesh = bumpyGrid();
    SceneObject expected = mesh;
    RecomputeNormals(mesh);
    rebuildOneByOne(expected);
    for (uint32_t v = 0; v < mesh.vertexCount; ++v) {
        expectSameBits(mesh.workingVertices[v].normal, expected.workingVertices[v].normal, "normal", v);
        expectSameBits(mesh.workingTangents[v].tangent, expected.workingTangents[v].tangent, "tangent", v);
        expectSameBits(mesh.workingTangents[v].binormal, expected.workingTangents[v].binormal, "binormal", v);
    }
    EXPECT_EQ(mesh.workingVertices.back().normal, (Vec3{0, 0, 0}));  // the unused vertex
    EXPECT_EQ(mesh.workingTangents.back().tangent, (Vec3{9, 9, 9}));  // no triangle writes its frame
}

// Lanes must normalise exactly as normalize does, also where the squared
// length underflows to 0 (a zero vector) or is not a number.
TEST(NormalizeLanes, EveryLaneAsNormalizeGivesIt) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Vec3 cases[] = {{3, 4, 0},     {0, 0, 0},  {-0.0f, 0, 0}, {1e-30f, 0, 0}, {1e-30f, -1e-25f, 1e-22f},
                          {1e20f, 1, 2}, {nan, 1, 1}, {0.1f, 0.2f, 0.3f}};
    VectorLanes lanes;
    for (size_t i = 0; i < kLaneCount; ++i) lanes.set(i, cases[i % std::size(cases)]);
    normalizeLanes(lanes);
    for (size_t i = 0; i < kLaneCount; ++i)
        expectSameBits(lanes[i], normalize(cases[i % std::size(cases)]), "lane", static_cast<uint32_t>(i));
}

}  // namespace
