#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "bevel_frame.h"
#include "lathe.h"
#include "painting.h"
#include "scene/controller.h"
#include "scene/scene_object.h"
#include "scene_building.h"
#include "support/memory_device.h"
#include "support/model_fixtures.h"
#include "sweep.h"

namespace {

const Look kPlain{kTexWhite, kTexWhite, kTexFlatNormal, kTexNoGlow, kTexNoGlow};

Vec3 faceNormal(const ObjectSpec& mesh, size_t triangle) {
    const Vec3 p0 = mesh.vertices[mesh.indices[3 * triangle]].position;
    const Vec3 p1 = mesh.vertices[mesh.indices[3 * triangle + 1]].position;
    const Vec3 p2 = mesh.vertices[mesh.indices[3 * triangle + 2]].position;
    return cross(p1 - p0, p2 - p0);
}

Vec3 faceCentre(const ObjectSpec& mesh, size_t triangle) {
    Vec3 sum{0, 0, 0};
    for (int k = 0; k < 3; ++k) sum = sum + mesh.vertices[mesh.indices[3 * triangle + k]].position;
    return (1.0f / 3) * sum;
}

// A vase from the top down: closed at the top to a point, open at the foot.
const Profile kVase = {{0, 3}, {0.5f, 2.8f}, {0.8f, 2}, {0.4f, 1}, {0.6f, 0}};

TEST(LatheTest, TurnedSurfaceFacesAwayFromItsAxis) {
    MeshBuilder mesh;
    lathe(mesh, kVase, 12, {2, 0, 0}, 1, 1);
    mesh.endSubset(kPlain);
    const ObjectSpec vase = mesh.build();
    ASSERT_GT(vase.indices.size(), 0u);
    for (size_t t = 0; t < vase.indices.size() / 3; ++t) {
        Vec3 away = faceCentre(vase, t) - Vec3{2, 0, 0};
        away.y = 0;
        EXPECT_GT(dot(faceNormal(vase, t), away), 0) << "triangle " << t;
    }
}

// The lathe curve of the binding must put every vertex back where the
// builder turned it, and a key that moves the profile must move the rows.
TEST(LatheTest, BindingRevolvesTheProfileOntoTheSurfaceAndFollowsItsKeys) {
    constexpr int kSegments = 8;
    MeshBuilder mesh;
    mesh.quad({-5, 1, 0}, {-4, 1, 0}, {-4, 0, 0}, {-5, 0, 0});  // an unbound square before the surface
    const size_t first = mesh.vertexCount();
    lathe(mesh, kVase, kSegments, {0, 0, 0}, 1, 1);
    mesh.endSubset(kPlain);
    ObjectSpec vase = mesh.build();
    bindLathe(vase, kVase, kSegments, first);

    Profile wide = kVase;
    for (ProfilePoint& p : wide) p.radius *= 2;
    MemoryDevice memory;
    LoadedModel model;
    ASSERT_TRUE(loadModelSpec(
        single(vase, {controller(kLatheKeyController, {0}, {latheKey(1000, kVase), latheKey(1000, wide)})}), *model));
    SceneObject& object = model->objects[0];
    const auto run = [&](uint32_t time) {
        ResetModelDeformation(*model);
        model->controllers[0].controller->Apply(time, *model);
    };
    // On a key the curve holds the key's profile exactly.
    run(1000);
    for (size_t v = 0; v < vase.vertices.size(); ++v) {
        const Vec3 built = vase.vertices[v].position, placed = object.workingVertices[v].position;
        EXPECT_NEAR(placed.x, built.x, 1e-4f) << "vertex " << v;
        EXPECT_NEAR(placed.y, built.y, 1e-4f) << "vertex " << v;
        EXPECT_NEAR(placed.z, built.z, 1e-4f) << "vertex " << v;
    }
    run(1999);  // all but at the last key
    for (size_t v = first; v < vase.vertices.size(); ++v) {
        const Vec3 built = vase.vertices[v].position, placed = object.workingVertices[v].position;
        EXPECT_NEAR(placed.x, 2 * built.x, 1e-2f) << "vertex " << v;
        EXPECT_NEAR(placed.y, built.y, 1e-2f) << "vertex " << v;
        EXPECT_NEAR(placed.z, 2 * built.z, 1e-2f) << "vertex " << v;
    }
    EXPECT_EQ(object.workingVertices[0].position.x, -5) << "the unbound square stays";
}

// Whether p lies inside the solid of the frame: its offset from the opening
// (mitred at the corners) and its height before the back plane inside the
// bevelled section.
bool insideFrame(const FrameShape& f, Vec3 p) {
    const Vec3 d = p - f.centre;
    const float out = std::max(std::fabs(d.x) - f.width / 2, std::fabs(d.y) - f.height / 2), front = -d.z;
    return out > 0 && out < f.border && front > 0 && front < f.depth && front < f.depth - f.bevel + out &&
           front < f.depth - f.bevel + (f.border - out);
}

TEST(BevelFrameTest, EveryFaceLooksOutOfTheSolid) {
    const FrameShape frame{{1, 2, 3}, 2, 1.5f, 0.3f, 0.2f, 0.05f};
    MeshBuilder mesh;
    bevelFrame(mesh, frame, 1);
    mesh.endSubset(kPlain);
    const ObjectSpec built = mesh.build();
    EXPECT_EQ(built.indices.size(), 4u * 5 * 6) << "four sides of five faces";
    for (size_t t = 0; t < built.indices.size() / 3; ++t) {
        const Vec3 n = normalised(faceNormal(built, t)), c = faceCentre(built, t);
        EXPECT_FALSE(insideFrame(frame, c + 0.01f * n)) << "triangle " << t << " in front";
        EXPECT_TRUE(insideFrame(frame, c - 0.01f * n)) << "triangle " << t << " behind";
    }
}

TEST(SweepTest, TubeAlongACurveFacesAwayFromIt) {
    const auto curve = [](float t) { return bezier({0, 2, 0}, {0, 0, 0}, {1, 0, 0}, {3, 0, 1}, t); };
    MeshBuilder mesh;
    tubeAlong(mesh, curve, 0.1f, 16, 6, {0, 0, 1}, 1, 4);
    mesh.endSubset(kPlain);
    const ObjectSpec cable = mesh.build();
    for (size_t t = 0; t < cable.indices.size() / 3; ++t) {
        // The nearest of many points of the curve to the face.
        const Vec3 c = faceCentre(cable, t);
        Vec3 nearest = curve(0);
        for (int k = 1; k <= 400; ++k) {
            const Vec3 q = curve(k / 400.0f);
            if (dot(c - q, c - q) < dot(c - nearest, c - nearest)) nearest = q;
        }
        EXPECT_GT(dot(faceNormal(cable, t), c - nearest), 0) << "triangle " << t;
    }
}

}  // namespace
