/*
 * Checks how loading a scene builds its light list from the light subsets of its own and placed
 * models, how a later update refreshes those lights, and in what order a model's controllers run.
 * The light tests share a fixture: each describes a scene, loads it and inspects the resulting
 * lights, some after changing a vertex colour and updating. The controller tests load a model
 * directly, advance a timeline, and compare the vertices that RunModelControllers leaves with
 * those from applying chosen controllers by hand. Those vertices are overwritten in place, so
 * results are copied out between runs.
 */
#include "scene/scene.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "scene/controller.h"
#include "support/memory_device.h"
#include "support/message_capture.h"
#include "support/model_fixtures.h"
#include "support/scene_fixtures.h"

namespace {

constexpr uint32_t kAmbientColour = 0xFF336699u;  // red 0x33, green 0x66, blue 0x99

void expectColour(const platform::D3DCOLORVALUE& c, float r, float g, float b, float a) {
    EXPECT_FLOAT_EQ(c.r, r);
    EXPECT_FLOAT_EQ(c.g, g);
    EXPECT_FLOAT_EQ(c.b, b);
    EXPECT_FLOAT_EQ(c.a, a);
}

// Each test gets a fresh fixture. Members are destroyed in reverse order, so the scene goes before
// the capture and the device; keep it declared last.
class SceneLights : public testing::Test {
protected:
    MemoryDevice device;
    MessageCapture capture;
    TestScene scene;
};

TEST_F(SceneLights, AmbientEntryFirstThenOnePointLightPerKindTwoSubset) {
    LoadedLibrary library{{ModelSpec{{lightSourceSpec(kSubsetAmbientLight, 0xFFFFFFFFu)}, {}}}};
    SceneSpec spec;
    // Duplicating both the material and the range gives this one object two subsets of the same
    // kind, told apart only by colour: blue, then red with alpha 0x80.
    ObjectSpec twoLights = lightSourceSpec(kSubsetPointLight, 0xFF0000FFu);
    twoLights.materials.push_back(twoLights.materials[0]);
    twoLights.materials[1].colour = 0x80FF0000u;
    twoLights.ranges.push_back(twoLights.ranges[0]);
    spec.own.objects = {squareSpec(), twoLights, lightSourceSpec(kSubsetAmbientLight, kAmbientColour)};
    // The library's ambient source comes later in slot order: no second ambient entry.
    spec.placements = {{0, 0, identityMatrix()}};
    ASSERT_TRUE(loadSceneSpec(spec, *scene));

    // One ambient entry plus two point lights.
    ASSERT_EQ(scene->lightCount, 3u);
    const SceneLight& ambient = scene->lights[0];
    EXPECT_EQ(ambient.isAmbient, 1);
    EXPECT_EQ(ambient.model, &scene->own);
    // The ambient source is the last of the three own objects, yet it must land in entry 0.
    EXPECT_EQ(ambient.object, &scene->own.objects[2]);
    // The colour bytes scale to 0.2, 0.4 and 0.6.
    expectColour(ambient.light.Ambient, 0x33 / 255.0f, 0x66 / 255.0f, 0x99 / 255.0f, 1.0f);
    expectColour(ambient.light.Diffuse, 0, 0, 0, 0);
    EXPECT_EQ(ambient.light.Range, 0.0f);

    for (uint32_t i = 1; i <= 2; ++i) {
        const SceneLight& point = scene->lights[i];
        EXPECT_EQ(point.isAmbient, 0);
        EXPECT_EQ(point.light.Type, platform::D3DLIGHT_POINT);
        EXPECT_EQ(point.light.Range, 10.0f);
        EXPECT_FLOAT_EQ(point.light.Attenuation1, 0.1f);
        EXPECT_EQ(point.light.Attenuation0, 0.0f);
        // Both lights point to the same object because they come from its two subsets.
        EXPECT_EQ(point.object, &scene->own.objects[1]);
    }
    expectColour(scene->lights[1].light.Diffuse, 0, 0, 1, 1);
    // The material's alpha of 0x80 does not reach the light: the diffuse alpha is still 1.
    expectColour(scene->lights[2].light.Diffuse, 1, 0, 0, 1);
}

TEST_F(SceneLights, WithoutAKindThreeSubsetTheFirstLightIsAPointLight) {
    LoadedLibrary library{{ModelSpec{{squareSpec(), lightSourceSpec(kSubsetPointLight, 0xFF00FF00u)}, {}}}};
    SceneSpec spec;
    spec.placements = {{0, 1, identityMatrix()}, {0, 0, identityMatrix()}};  // slot 0 shares slot 0's empty model
    ASSERT_TRUE(loadSceneSpec(spec, *scene));
    ASSERT_EQ(scene->lightCount, 1u);
    EXPECT_EQ(scene->lights[0].isAmbient, 0);
    // The light belongs to the second placement; the first contributes none.
    EXPECT_EQ(scene->lights[0].model, &scene->placed[1]);
    EXPECT_EQ(scene->lights[0].object, &scene->placed[1].objects[1]);
}

TEST_F(SceneLights, AmbientFromAPlacedModelWhenTheOwnModelHasNone) {
    LoadedLibrary library{{ModelSpec{{lightSourceSpec(kSubsetAmbientLight, kAmbientColour)}, {}}}};
    SceneSpec spec;
    spec.own.objects = {lightSourceSpec(kSubsetPointLight, 0xFFFFFFFFu)};
    spec.placements = {{0, 0, identityMatrix()}};
    ASSERT_TRUE(loadSceneSpec(spec, *scene));
    // The placed model's ambient source goes ahead of the own model's point light, so being
    // ambient outranks the order of the models.
    ASSERT_EQ(scene->lightCount, 2u);
    EXPECT_EQ(scene->lights[0].isAmbient, 1);
    EXPECT_EQ(scene->lights[0].model, &scene->placed[0]);
    EXPECT_EQ(scene->lights[1].model, &scene->own);
}

TEST_F(SceneLights, UpdateAppliesOnlyTheDiagonalScaleAndTranslation) {
    LoadedLibrary library{{ModelSpec{{lightSourceSpec(kSubsetPointLight, 0xFFFFFFFFu, {1, 2, 3})}, {}}}};
    SceneSpec spec;
    Matrix4 m = identityMatrix();
    // A rotation part off the diagonal, which the light ignores.
    m.m[0][0] = 2;
    // With these two terms a full transform would give x = 1.5 * 2 - 2.5 * 5 + 10 = 0.5 instead of
    // the expected 13, so the test can tell the two apart.
    m.m[0][1] = 5;
    m.m[1][0] = -5;
    m.m[1][1] = 3;
    m.m[2][2] = 4;
    m.m[3][0] = 10;
    m.m[3][1] = 20;
    m.m[3][2] = 30;
    spec.placements = {{0, 0, m}};
    ASSERT_TRUE(loadSceneSpec(spec, *scene));
    ASSERT_EQ(scene->lightCount, 1u);
    UpdateScene(*scene, 0);  // the working arrays of placed models are filled per frame
    SceneObject& source = scene->placed[0].objects[0];
    // Must follow UpdateScene, which fills this array, and precede UpdateSceneLight, which reads
    // the colour.
    source.workingVertices[0].diffuse = 0x80402010u;  // alpha 128, red 64, green 32, blue 16
    SceneLight& light = scene->lights[0];
    UpdateSceneLight(light);
    // Centroid of the square at (1, 2, 3): (1.5, 2.5, 3).
    EXPECT_FLOAT_EQ(light.light.Position.x, 1.5f * 2 + 10);
    EXPECT_FLOAT_EQ(light.light.Position.y, 2.5f * 3 + 20);
    EXPECT_FLOAT_EQ(light.light.Position.z, 3.0f * 4 + 30);
    // Vertex alpha drives the range, here about 10.04, which is why the diffuse alpha below stays
    // 1 rather than 128 / 255.
    EXPECT_FLOAT_EQ(light.light.Range, 128 / 255.0f * 20);
    expectColour(light.light.Diffuse, 64 / 255.0f, 32 / 255.0f, 16 / 255.0f, 1.0f);
    expectColour(light.light.Ambient, 0, 0, 0, 0);
}

TEST_F(SceneLights, UpdateOfTheAmbientEntrySetsItsAmbientColour) {
    SceneSpec spec;
    spec.own.objects = {lightSourceSpec(kSubsetAmbientLight, kAmbientColour)};
    ASSERT_TRUE(loadSceneSpec(spec, *scene));
    // Black replaces the colour the light was loaded with, so the zeros expected below can only
    // come from the update. Alpha 255 gives the full range of 20.
    scene->own.objects[0].workingVertices[0].diffuse = 0xFF000000u;
    UpdateSceneLight(scene->lights[0]);
    expectColour(scene->lights[0].light.Ambient, 0, 0, 0, 1.0f);
    EXPECT_FLOAT_EQ(scene->lights[0].light.Range, 20.0f);
    expectColour(scene->lights[0].light.Diffuse, 0, 0, 0, 0);
}

TEST_F(SceneLights, ExactlyThirtyLightsFit) {
    SceneSpec spec;
    for (int i = 0; i < 29; ++i) spec.own.objects.push_back(lightSourceSpec(kSubsetPointLight, 0xFFFFFFFFu));
    spec.own.objects.push_back(lightSourceSpec(kSubsetAmbientLight, 0xFFFFFFFFu));
    ASSERT_TRUE(loadSceneSpec(spec, *scene));
    EXPECT_EQ(scene->lightCount, 30u);
    // The ambient source was added last, at index 29, and must still come first when there are
    // thirty lights.
    EXPECT_EQ(scene->lights[0].object, &scene->own.objects[29]);
}

// Rotation (3) listed before a non-uniform scale (2): they do not commute,
// so the result shows the order they ran in.
ModelSpec rotateThenScaleListed() {
    ModelSpec spec;
    spec.objects = {squareSpec()};
    ControllerSpec rotate = controllerSpec(kRotateController, {0});
    rotate.keys = {vectorKey(100, {0, 0, 1.0f})};
    ControllerSpec scale = controllerSpec(kScaleController, {0});
    scale.keys = {vectorKey(100, {3.0f, 1.0f, 1.0f})};
    spec.controllers = {rotate, scale};
    return spec;
}

// Applies the controllers at the given indices, in that order, straight to the model without a
// timeline. The reset makes each call start from the same undeformed vertices, since each
// controller builds on the previous one's result. The model stays deformed afterwards.
std::vector<Vec3> positionsAfter(Model& model, const std::vector<uint32_t>& order, uint32_t time) {
    ResetModelDeformation(model);
    for (uint32_t i : order) model.controllers[i].controller->Apply(time, model);
    std::vector<Vec3> positions;
    for (const MeshVertex& v : model.objects[0].workingVertices) positions.push_back(v.position);
    return positions;
}

// Compares the largest distance between matching vertices. The two limits leave a gap on purpose:
// a distance of 0.001 fails whether equality or difference is expected, so a borderline result
// never passes.
void expectNear(const std::vector<Vec3>& a, const std::vector<Vec3>& b, bool equal) {
    ASSERT_EQ(a.size(), b.size());
    float largest = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        const Vec3 d = a[i] - b[i];
        largest = std::max(largest, std::sqrt(dot(d, d)));
    }
    if (equal)
        EXPECT_LT(largest, 1e-5f);
    else
        EXPECT_GT(largest, 1e-2f);
}

TEST(RunModelControllers, AppliesTheRunningControllersInTypeOrder) {
    MemoryDevice device;
    LoadedModel model;
    ASSERT_TRUE(loadModelSpec(rotateThenScaleListed(), *model));
    TestScene scene;
    AddTimelineEntry(scene->timeline, timelineEntry(0, 1, 2));
    UpdateTimeline(scene->timeline, 60);

    // Index 1 is the scale and index 0 the rotation.
    const std::vector<Vec3> scaleFirst = positionsAfter(*model, {1, 0}, 60);
    const std::vector<Vec3> rotateFirst = positionsAfter(*model, {0, 1}, 60);
    // Guards the final comparison: if both orders gave the same shape, it would pass whichever
    // order ran.
    expectNear(scaleFirst, rotateFirst, false);

    // The last positionsAfter call left its deformation in the working vertices.
    ResetModelDeformation(*model);
    RunModelControllers(*model, scene->timeline);
    EXPECT_EQ(model->controllers[0].localTime, 60u);
    EXPECT_EQ(model->controllers[1].localTime, 60u);
    std::vector<Vec3> run;
    for (const MeshVertex& v : model->objects[0].workingVertices) run.push_back(v.position);
    // The scale ran first although it is listed second, as type 2 comes before type 3.
    expectNear(run, scaleFirst, true);
}

TEST(RunModelControllers, ControllersOnAChannelThatIsOffDoNotRun) {
    MemoryDevice device;
    LoadedModel model;
    ASSERT_TRUE(loadModelSpec(rotateThenScaleListed(), *model));
    // Moves the scale to another channel, so only the rotation at index 0 should still run.
    model->controllers[1].channelB = 3;
    TestScene scene;
    AddTimelineEntry(scene->timeline, timelineEntry(0, 1, 2));
    UpdateTimeline(scene->timeline, 60);
    ResetModelDeformation(*model);
    RunModelControllers(*model, scene->timeline);
    std::vector<Vec3> run;
    for (const MeshVertex& v : model->objects[0].workingVertices) run.push_back(v.position);
    // The run was copied beforehand because positionsAfter resets and rewrites the same vertices.
    expectNear(run, positionsAfter(*model, {0}, 60), true);
}

}  // namespace
