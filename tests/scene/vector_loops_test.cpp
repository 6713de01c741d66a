// The vertex loops that run in SIMD lanes must give the same bits whichever
// version of them the processor runs (baseline, AVX2, AVX-512) and however
// the build vectorises them: their outputs over fixed meshes hash to values
// committed here. A machine or build whose loops round differently fails
// with the hash it got. One version can be forced by building deform.cpp,
// surface_frames.cpp and trig_block.cpp with -U__ELF__ (no clones) and the
// -march of that version, and linking them before the engine library.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "model_writer.h"
#include "support/model_fixtures.h"
#include "scene/curve_binding.h"
#include "scene/deform.h"
#include "scene/scene_object.h"

namespace {

// A value in [-1, 1) with 24 significant bits from an integer, the same on
// every machine (no library distribution involved).
float wobble(uint32_t i, uint32_t salt) {
    uint32_t h = i * 0x9E3779B9u ^ salt * 0x85EBCA6Bu;
    h ^= h >> 16;
    h *= 0x7FEB352Du;
    h ^= h >> 15;
    h *= 0x846CA68Bu;
    h ^= h >> 16;
    return static_cast<float>(h >> 8) * 0x1p-23f - 1.0f;
}

Vec3 wobbleVector(uint32_t i, uint32_t salt, float size) {
    return {size * wobble(i, salt), size * wobble(i, salt + 1), size * wobble(i, salt + 2)};
}

// n vertices scattered about (1, 2, 3), each with its own normal and frame.
SceneObject wobbledMesh(uint32_t n) {
    SceneObject mesh{};
    for (uint32_t i = 0; i < n; ++i) {
        MeshVertex v{};
        v.position = Vec3{1, 2, 3} + wobbleVector(i, 10, 4.0f);
        v.normal = wobbleVector(i, 20, 1.0f);
        mesh.workingVertices.push_back(v);
        mesh.workingTangents.push_back({wobbleVector(i, 30, 1.0f), wobbleVector(i, 40, 1.0f)});
    }
    mesh.vertexCount = n;
    return mesh;
}

// Triangles whose mapping from texture set 2 is usable on some axes only:
// nearly collinear coordinates against edges long on the other axes.
struct MixedTriangle {
    Vec3 p[3];
    float v2;  // v of the third corner's coordinate; the corners' u are 0, 1, 1 and the others' v 0
};
constexpr MixedTriangle kMixedTriangles[] = {
    {{{0, 0, 5}, {1, 0, 5}, {0, 1, 5}}, 1e-6f},    // z usable only
    {{{0, 5, 0}, {1, 5, 0}, {0, 5, 1}}, 1e-6f},    // y usable only
    {{{0, 0, 0}, {100, 0, 0}, {0, 1, 0}}, 1e-4f},  // y and z usable
};

// A bumpy grid of columns x rows vertices, then the mixed triangles. Texture
// set 2 of the grid is flat in v on every fifth vertex and on a whole row,
// so that some triangles have no usable axis; one triangle has no area, and
// the last vertex belongs to no triangle.
SceneObject bumpyGrid(uint32_t columns, uint32_t rows) {
    SceneObject mesh{};
    for (uint32_t r = 0; r < rows; ++r) {
        for (uint32_t c = 0; c < columns; ++c) {
            const uint32_t i = r * columns + c;
            MeshVertex v{};
            v.position = {static_cast<float>(c) + 0.3f * wobble(i, 50), static_cast<float>(r), 0.3f * wobble(i, 51)};
            v.uv[2][0] = static_cast<float>(c) + 0.3f * wobble(i, 52);
            v.uv[2][1] = i % 5 == 0 || r == 1 ? 0.0f : static_cast<float>(r) + 0.3f * wobble(i, 53);
            mesh.workingVertices.push_back(v);
        }
    }
    mesh.indices = gridTriangles(columns, rows);
    for (const MixedTriangle& t : kMixedTriangles) {
        for (int k = 0; k < 3; ++k) {
            MeshVertex v{};
            v.position = t.p[k];
            v.uv[2][0] = k == 0 ? 0.0f : 1.0f;
            v.uv[2][1] = k == 2 ? t.v2 : 0.0f;
            mesh.indices.push_back(static_cast<uint16_t>(mesh.workingVertices.size()));
            mesh.workingVertices.push_back(v);
        }
    }
    mesh.workingVertices.push_back(MeshVertex{});
    mesh.indices[2] = mesh.indices[0];  // no area
    prepareForFrameRebuild(mesh);
    return mesh;
}

// FNV-1a over the bits of every vector of the mesh the loops write.
uint64_t hashOutputs(const SceneObject& mesh) {
    uint64_t hash = 0xCBF29CE484222325u;
    auto add = [&](Vec3 v) {
        for (float f : {v.x, v.y, v.z}) {
            const uint32_t bits = std::bit_cast<uint32_t>(f);
            for (int shift = 0; shift < 32; shift += 8) {
                hash ^= (bits >> shift) & 0xFF;
                hash *= 0x100000001B3u;
            }
        }
    };
    for (const MeshVertex& v : mesh.workingVertices) {
        add(v.position);
        add(v.normal);
    }
    for (const VertexTangents& t : mesh.workingTangents) {
        add(t.tangent);
        add(t.binormal);
    }
    for (Vec3 n : mesh.faceNormals) add(n);
    return hash;
}

void twist(SceneObject& mesh) {
    const Vec3 centre = Centroid(mesh);
    Twist(mesh, {0.7f, -1.3f, 2.1f}, centre, RadiusSquared(mesh, centre));
}

struct VectorLoopCase {
    const char* name;
    std::function<SceneObject()> mesh;
    void (*run)(SceneObject&);
    uint64_t hash;
};

class VectorLoops : public testing::TestWithParam<VectorLoopCase> {};

TEST_P(VectorLoops, GiveTheCommittedBits) {
    SceneObject mesh = GetParam().mesh();
    GetParam().run(mesh);
    EXPECT_EQ(hashOutputs(mesh), GetParam().hash) << std::hex << "0x" << hashOutputs(mesh);
}

// The lanes come in blocks of 64: one full block, a part-filled one, and
// several with a part-filled last.
INSTANTIATE_TEST_SUITE_P(
    Meshes, VectorLoops,
    testing::Values(VectorLoopCase{"TwistFullBlock", [] { return wobbledMesh(64); }, twist, 0x7C9E9E2C66B64438u},
                    VectorLoopCase{"TwistPartBlock", [] { return wobbledMesh(37); }, twist, 0x567F9C850DA23D67u},
                    VectorLoopCase{"TwistSeveralBlocks", [] { return wobbledMesh(200); }, twist, 0x1D614675BEDFA551u},
                    VectorLoopCase{"NormalsPartBlock", [] { return bumpyGrid(5, 4); }, RecomputeNormals, 0x8E7BC4E0416F9C59u},
                    VectorLoopCase{"NormalsSeveralBlocks", [] { return bumpyGrid(13, 11); }, RecomputeNormals, 0xB0A585DB0B64F3B0u}),
    [](const testing::TestParamInfo<VectorLoopCase>& info) { return std::string(info.param.name); });

}  // namespace
