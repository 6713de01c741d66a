/*
 * Builds small models from hand-written specs with loadModelSpec and checks what loading derives
 * from the raw triangles: normals, tangent frames, centres and the bytes placed in the device
 * buffers. Later tests read reference points off a loaded model and copy one to see that the two
 * share nothing they should own separately. Each test declares its MemoryDevice before its models,
 * so C++ destroys the models first, while the device still exists. Loading is asserted because the
 * lines after it index into the model's objects.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "support/memory_device.h"
#include "support/model_fixtures.h"
#include "scene/curve.h"
#include "scene/scene_object.h"

namespace {

// Compares each component on its own with an absolute tolerance, which absorbs the rounding of
// normalised vectors. A NaN component fails too, since no comparison with NaN holds.
void expectNear(Vec3 actual, Vec3 expected, const char* what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-5f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-5f) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-5f) << what;
}

TEST(PrepareMesh, SharedVerticesKeepTheNormalOfTheLastTriangle) {
    MemoryDevice memory;
    LoadedModel model;
    ModelSpec spec;
    // Triangle 0 lies in z = 0; triangle 1 shares vertices 0 and 2 and rises in z.
    spec.objects = {meshSpec({vertexAt({0, 0, 0}), vertexAt({1, 0, 0}), vertexAt({1, 1, 0}), vertexAt({0, 1, 1})},
                             {0, 1, 2, 0, 2, 3})};
    ASSERT_TRUE(loadModelSpec(spec, *model));
    const SceneObject& mesh = model->objects[0];
    // Triangle 1 has the edges (1, 1, 0) and (0, 1, 1) from vertex 0; their cross product is (1,
    // -1, 1), of length sqrt(3).
    const float s = 1.0f / std::sqrt(3.0f);
    expectNear(mesh.restVertices[1].normal, {0, 0, 1}, "vertex 1, only in triangle 0");
    for (int v : {0, 2, 3}) expectNear(mesh.restVertices[v].normal, {s, -s, s}, "vertex of triangle 1");
    // The centre is the mean of the vertices, not the middle of their bounding box: only one of
    // four has z = 1, giving 0.25 where the box would give 0.5.
    expectNear(mesh.centre, {0.5f, 0.5f, 0.25f}, "centre");
    // The device buffer holds the prepared vertices.
    EXPECT_EQ(std::memcmp(MemoryDevice::contents(mesh.vertexBuffer).data(), mesh.restVertices.data(),
                          4 * sizeof(MeshVertex)),
              0);
}

TEST(PrepareMesh, DegenerateMappingKeepsThePreviousTriangleFrame) {
    MemoryDevice memory;
    LoadedModel model;
    ModelSpec spec;
    // Triangle 0 maps set 2 as u = x, v = y: tangent (1, 0, 0), binormal
    // (0, 1, 0). Triangle 1 stands in another plane with one coordinate for
    // all three vertices, so it has no frame of its own.
    spec.objects = {meshSpec({vertexAt({0, 0, 0}, 0, 0), vertexAt({1, 0, 0}, 1, 0), vertexAt({0, 1, 0}, 0, 1),
                              vertexAt({0, 0, 5}, 0.5f, 0.5f), vertexAt({0, 3, 5}, 0.5f, 0.5f),
                              vertexAt({0, 0, 9}, 0.5f, 0.5f)},
                             {0, 1, 2, 3, 4, 5})};
    ASSERT_TRUE(loadModelSpec(spec, *model));
    const SceneObject& mesh = model->objects[0];
    // Vertices 0 to 2 have this frame from their own mapping, 3 to 5 by carry-over. Triangle 1
    // lies in the plane x = 0, so the inherited tangent points along its normal: the frame is
    // taken over unchanged, not fitted to the new plane.
    for (int v = 0; v < 6; ++v) {
        expectNear(mesh.restTangents[v].tangent, {1, 0, 0}, "tangent");
        expectNear(mesh.restTangents[v].binormal, {0, 1, 0}, "binormal");
    }
    EXPECT_EQ(std::memcmp(MemoryDevice::contents(mesh.tangentBuffer).data(), mesh.restTangents.data(),
                          6 * sizeof(VertexTangents)),
              0);
}

TEST(PrepareMesh, FirstTriangleWithoutMappingHasAZeroFrame) {
    MemoryDevice memory;
    LoadedModel model;
    ModelSpec spec;
    // All three vertices share the coordinate (2, 2), so the mapping has no area, and no earlier
    // triangle can lend a frame. The result must be zeros, not the NaN a division by that area
    // could give.
    spec.objects = {meshSpec({vertexAt({0, 0, 0}, 2, 2), vertexAt({1, 0, 0}, 2, 2), vertexAt({0, 1, 0}, 2, 2)},
                             {0, 1, 2})};
    ASSERT_TRUE(loadModelSpec(spec, *model));
    expectNear(model->objects[0].restTangents[0].tangent, {0, 0, 0}, "tangent");
    expectNear(model->objects[0].restTangents[0].binormal, {0, 0, 0}, "binormal");
}

TEST(ReferencePoint, GroupSumsItsChildrensCentres) {
    MemoryDevice memory;
    LoadedModel model;
    ModelSpec spec;
    spec.objects = {squareSpec({0.5f, -0.5f, 0}), squareSpec({2.5f, -0.5f, 0}), groupSpec({0, 1})};
    ASSERT_TRUE(loadModelSpec(spec, *model));
    expectNear(ReferencePoint(model->objects[0]), {1, 0, 0}, "first mesh");
    expectNear(ReferencePoint(model->objects[1]), {3, 0, 0}, "second mesh");
    // The sum is (1, 0, 0) + (3, 0, 0); an average would give x = 2.
    expectNear(ReferencePoint(model->objects[2]), {4, 0, 0}, "group");
}

TEST(CopyModel, CopiesMeshesCurvesAndControllersIndependently) {
    MemoryDevice memory;
    LoadedModel source;
    ModelSpec spec;
    ObjectSpec square = squareSpec();
    square.lathe.present = true;
    square.lathe.curve.keys = {{1, 0, 0, 0, 0, 0, 0}, {1, 2, 0, 0, 0, 0, 1}};
    // One record for each of the square's four vertices.
    for (int v = 0; v < 4; ++v) {
        VertexAnimFileRecord r{};
        r.param = -1.0f;
        square.lathe.records.push_back(r);
    }
    spec.objects = {square};
    ControllerSpec move = controllerSpec(4, {0});
    move.keys = {vectorKey(1000, {1, 0, 0})};
    spec.controllers = {move};
    ASSERT_TRUE(loadModelSpec(spec, *source));

    LoadedModel copy;
    CopyModel(*copy, *source);
    const SceneObject& a = source->objects[0];
    const SceneObject& b = copy->objects[0];
    ASSERT_EQ(b.vertexCount, 4u);
    // Different buffers with equal bytes show a deep copy; a shared handle would pass the content
    // checks alone.
    EXPECT_NE(b.vertexBuffer, a.vertexBuffer);
    EXPECT_EQ(MemoryDevice::contents(b.vertexBuffer), MemoryDevice::contents(a.vertexBuffer));
    EXPECT_EQ(MemoryDevice::contents(b.indexBuffer), MemoryDevice::contents(a.indexBuffer));
    EXPECT_EQ(MemoryDevice::contents(b.tangentBuffer), MemoryDevice::contents(a.tangentBuffer));
    EXPECT_EQ(b.indices, a.indices);
    EXPECT_EQ(b.vertexTriangleList, a.vertexTriangleList);
    ASSERT_NE(b.latheCurve, nullptr);
    EXPECT_NE(b.latheCurve, a.latheCurve);
    EXPECT_EQ(b.latheRecords[0].curve, b.latheCurve);  // rebound to the copy's own tree
    EXPECT_EQ(b.latheCurve->keyCount, 2u);
    ASSERT_EQ(copy->controllerCount, 1u);
    EXPECT_NE(copy->controllers[0].controller, source->controllers[0].controller);
    EXPECT_EQ(copy->controllers[0].channelB, 2);
    EXPECT_EQ(b.subsetMaterials.size(), 1u);
}

}  // namespace
