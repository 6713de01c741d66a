#include "scene/deform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

Vec3 randomVector(std::mt19937& random, float size) {
    std::uniform_real_distribution<float> d(-size, size);
    const float x = d(random), y = d(random), z = d(random);
    return {x, y, z};
}

// A mesh of n vertices scattered about (1, 2, 3), each with a normal and a
// tangent frame of its own, so that a mixed-up component or vertex shows.
SceneObject scatteredMesh(size_t n) {
    std::mt19937 random(static_cast<unsigned>(n));
    SceneObject mesh{};
    for (size_t i = 0; i < n; ++i) {
        MeshVertex v{};
        v.position = Vec3{1, 2, 3} + randomVector(random, 4.0f);
        v.normal = randomVector(random, 1.0f);
        mesh.workingVertices.push_back(v);
        mesh.workingTangents.push_back({randomVector(random, 1.0f), randomVector(random, 1.0f)});
    }
    mesh.vertexCount = static_cast<uint32_t>(n);
    return mesh;
}

void expectNear(Vec3 actual, Vec3 expected, const char* what, size_t vertex) {
    constexpr float kTolerance = 2e-5f;
    EXPECT_NEAR(actual.x, expected.x, kTolerance) << what << " of vertex " << vertex;
    EXPECT_NEAR(actual.y, expected.y, kTolerance) << what << " of vertex " << vertex;
    EXPECT_NEAR(actual.z, expected.z, kTolerance) << what << " of vertex " << vertex;
}

// The twist computes its vertices in blocks; every vertex, in a full block,
// a second one or the part-filled last one, must come out as RotateAbout
// with its own weighted angles would turn it.
TEST(Twist, EveryVertexTurnsLikeARotationByItsWeightedAngles) {
    const Vec3 angles{0.7f, -1.3f, 2.1f};
    for (size_t n : {2, 5, 64, 150}) {
        SceneObject mesh = scatteredMesh(n);
        const SceneObject before = mesh;
        const Vec3 centre = Centroid(mesh);
        const float radiusSquared = RadiusSquared(mesh, centre);
        Twist(mesh, angles, centre, radiusSquared);
        EXPECT_EQ(mesh.modified, 1) << n;
        for (size_t i = 0; i < n; ++i) {
            SceneObject one{};
            one.workingVertices = {before.workingVertices[i]};
            one.workingTangents = {before.workingTangents[i]};
            const Vec3 d = before.workingVertices[i].position - centre;
            const float weight = std::sqrt(std::sqrt(dot(d, d) / radiusSquared));
            RotateAbout(one, weight * angles, centre);
            expectNear(mesh.workingVertices[i].position, one.workingVertices[0].position, "position", i);
            expectNear(mesh.workingVertices[i].normal, one.workingVertices[0].normal, "normal", i);
            expectNear(mesh.workingTangents[i].tangent, one.workingTangents[0].tangent, "tangent", i);
            expectNear(mesh.workingTangents[i].binormal, one.workingTangents[0].binormal, "binormal", i);
            EXPECT_EQ(mesh.workingVertices[i].diffuse, before.workingVertices[i].diffuse);
        }
    }
}

TEST(Twist, AMeshWithAllVerticesAtTheCentreStaysPut) {
    SceneObject mesh = scatteredMesh(3);
    for (MeshVertex& v : mesh.workingVertices) v.position = {1, 1, 1};
    const SceneObject before = mesh;
    Twist(mesh, {1, 2, 3}, {1, 1, 1}, 0.0f);
    for (size_t i = 0; i < 3; ++i) {
        expectNear(mesh.workingVertices[i].position, {1, 1, 1}, "position", i);
        expectNear(mesh.workingVertices[i].normal, before.workingVertices[i].normal, "normal", i);
    }
}

// The farthest vertex may sit anywhere in the mesh; a vertex with a NaN
// coordinate never counts, wherever it sits.
TEST(RadiusSquared, FindsTheFarthestVertexWhereverItIs) {
    const Vec3 centre{1, 0, 0};
    for (size_t n = 1; n <= 5; ++n) {
        for (size_t far = 0; far < n; ++far) {
            SceneObject mesh{};
            for (size_t i = 0; i < n; ++i) {
                MeshVertex v{};
                v.position = i == far ? Vec3{1, 2, 3} : Vec3{0.5f, 0, static_cast<float>(i) * 0.1f};
                mesh.workingVertices.push_back(v);
            }
            EXPECT_EQ(RadiusSquared(mesh, centre), 13.0f) << n << " vertices, farthest " << far;

            // Without the farthest vertex, the one of the highest other index
            // is farthest: (-0.5, 0, 0.1 i) from the centre.
            const size_t runnerUp = far == n - 1 ? n - 2 : n - 1;
            const float runnerUpDistance =
                n == 1 ? 0.0f : 0.25f + 0.01f * static_cast<float>(runnerUp) * static_cast<float>(runnerUp);
            for (size_t broken = 0; broken < n; ++broken) {
                SceneObject damaged = mesh;
                damaged.workingVertices[broken].position.y = std::nanf("");
                const float expected = broken == far ? runnerUpDistance : 13.0f;
                EXPECT_FLOAT_EQ(RadiusSquared(damaged, centre), expected)
                    << n << " vertices, farthest " << far << ", NaN at " << broken;
            }
        }
    }
}

}  // namespace
