/*
 * Writes scenes to bytes, loads them back and compares what the loader built with what was
 * written. Scenes place copies of library models, so the library is loaded before a scene that
 * uses it, and both create buffers on a memory device that a test can tell to refuse. The first
 * tests load sound scenes and step them with UpdateScene. The parameterised ones load scenes with
 * one bad value and expect a single message. The last ones call LoadScenes directly on the global
 * scene table, and have to empty it again where the load succeeds.
 */
#include "archive/scene_section.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "archive/model_section.h"
#include "support/memory_device.h"
#include "support/message_capture.h"
#include "support/model_fixtures.h"
#include "support/scene_fixtures.h"

namespace {

// A square that a move controller on channel (0, 1) shifts by +1 in x over
// 100 ms.
ModelSpec movingSquare() {
    ModelSpec spec;
    spec.objects = {squareSpec()};
    ControllerSpec move = controllerSpec(kMoveController, {0});
    // The pair has to match a timeline entry for the controller to run; the tests start it with
    // timelineEntry(0, 0, 1).
    move.header.channelA = 0;
    move.header.channelB = 1;
    // The single key at 100 also sets the length of the loop: UpdateScene wraps the local time
    // there.
    move.keys = {vectorKey(100, {1.5f, 0.5f, 0})};
    spec.controllers = {move};
    return spec;
}

// The offset goes into the fourth row, the row-vector layout of Direct3D, which is why the tests
// read it back from m[3][0] to m[3][2].
Matrix4 translation(Vec3 t) {
    Matrix4 m = identityMatrix();
    m.m[3][0] = t.x;
    m.m[3][1] = t.y;
    m.m[3][2] = t.z;
    return m;
}

class SceneSection : public testing::Test {
protected:
    // The order of these members matters: they are built from top to bottom and destroyed in
    // reverse. The device is there before the library creates buffers on it, and the scene with
    // its copies goes before the library and the device.
    MemoryDevice device;
    MessageCapture capture;
    // Library model 0 is the moving square; model 1 has two squares and no controllers, so object
    // counts tell copies of the two apart.
    LoadedLibrary library{{movingSquare(), ModelSpec{{squareSpec(), squareSpec({2, 0, 0})}, {}}}};
    TestScene scene;
};

TEST_F(SceneSection, SceneLoadsBackAsWritten) {
    ASSERT_TRUE(library.loaded);
    SceneSpec spec;
    spec.own.objects = {squareSpec()};
    // The first number of a placement is a library model when the second is 0, and the slot to
    // share when the second is 1. The third placement therefore shares slot 0 and does not copy
    // model 0.
    spec.placements = {{0, 0, translation({10, 0, 0})}, {1, 0, translation({0, 5, 0})}, {0, 1, translation({0, 0, 7})}};
    spec.cameraCurves = {cameraCurve({0, 0, -5})};
    spec.timeline = {timelineEntry(0, 0, 1), timelineEntry(500, 0, 1, false)};
    // Slot key 0 means the scene's own model and key k means placed[k - 1]. Key 2 with object 1 is
    // the second square of placed[1]. Key 3 is the shared slot, whose object 0 has to be looked up
    // in its source, since the slot holds no objects itself.
    spec.drawItems = {drawItem(0, 0, 0), drawItem(2, 1, 0), drawItem(3, 0, 0)};
    uint32_t consumed = 0;
    uint32_t written = 0;
    ASSERT_TRUE(loadSceneSpec(spec, *scene, &consumed, &written));
    // Equal counts show that reader and writer agree on the layout to the last byte; a field read
    // too short or too long would shift the scene that follows.
    EXPECT_EQ(consumed, written);
    EXPECT_TRUE(capture.messages.empty());

    EXPECT_EQ(scene->own.objectCount, 1u);
    ASSERT_EQ(scene->placedCount, 3u);
    // Copies have objects and controllers of their own.
    EXPECT_EQ(scene->placed[0].objectCount, 1u);
    EXPECT_EQ(scene->placed[0].controllerCount, 1u);
    EXPECT_NE(scene->placed[0].objects[0].vertexBuffer, modelTable.models[0].objects[0].vertexBuffer);
    EXPECT_NE(scene->placed[0].controllers[0].controller, modelTable.models[0].controllers[0].controller);
    EXPECT_EQ(scene->placed[1].objectCount, 2u);
    EXPECT_EQ(scene->placed[0].placement.m[3][0], 10.0f);
    EXPECT_EQ(scene->placed[1].placement.m[3][1], 5.0f);
    // A shared slot draws slot 0's objects through its own matrix.
    EXPECT_EQ(scene->placed[2].source, &scene->placed[0]);
    EXPECT_EQ(scene->placed[2].objectCount, 0u);
    EXPECT_EQ(scene->placed[2].controllerCount, 0u);
    EXPECT_EQ(scene->placed[2].placement.m[3][2], 7.0f);

    // One camera curve: camera 0 filled, cameras 1 to 4 empty.
    EXPECT_EQ(scene->cameras[0].curve->keyCount, 1u);
    EXPECT_NE(scene->cameras[0].curve->side, nullptr);
    EXPECT_NE(scene->cameras[0].curve->up, nullptr);
    // A camera without a curve in the data still points to a curve with zero keys, so the key
    // count can be read without a null check.
    for (uint32_t c = 1; c < kSceneCameras; ++c) {
        EXPECT_EQ(scene->cameras[c].curve->keyCount, 0u) << "camera " << c;
        EXPECT_EQ(scene->cameras[c].curve->side, nullptr) << "camera " << c;
    }

    EXPECT_EQ(scene->timeline.entryCount, 2u);
    ASSERT_EQ(scene->drawItemCount, 3u);
    EXPECT_EQ(scene->drawItems[1].slotKey, 2u);
    EXPECT_EQ(scene->drawItems[1].object, 1u);
    EXPECT_TRUE(scene->channelOverrides.empty());
}

TEST_F(SceneSection, SceneWithoutDrawItemsStillAnimatesItsModels) {
    SceneSpec spec;
    spec.placements = {{0, 0, identityMatrix()}};
    spec.timeline = {timelineEntry(0, 0, 1)};
    ASSERT_TRUE(loadSceneSpec(spec, *scene));
    EXPECT_EQ(scene->drawItemCount, 0u);
    EXPECT_TRUE(scene->drawItems.empty());
    // The first update already lies in the second pass of the loop. Wrapped times of 1 and then 50
    // give a growing x, while a controller that stopped at its last key would give the same x
    // twice.
    UpdateScene(*scene, 101);  // local time 101 mod 100 = 1
    const float moved = scene->placed[0].objects[0].workingVertices[0].position.x;
    EXPECT_GT(moved, 0.0f);
    UpdateScene(*scene, 150);
    EXPECT_GT(scene->placed[0].objects[0].workingVertices[0].position.x, moved);
}

TEST_F(SceneSection, CopiesRunInStepUnlessAnOverrideGivesOneAnotherChannel) {
    SceneSpec spec;
    spec.placements = {{0, 0, identityMatrix()}, {0, 0, identityMatrix()}, {0, 0, identityMatrix()}};
    // Both entries start at time 0, but the one for channel (0, 2) begins 25 ms into the motion.
    spec.timeline = {timelineEntry(0, 0, 1), timelineEntry(0, 0, 2, true, 1.0f, 25)};
    // Reads as slot 2, controller 0, new channel (0, 2). Slots count placements from 0, unlike the
    // slot keys of draw items.
    spec.overrides = {ChannelOverride{2, 0, 0, 2, {}}};
    ASSERT_TRUE(loadSceneSpec(spec, *scene));
    EXPECT_EQ(scene->placed[0].controllers[0].channelB, 1);
    EXPECT_EQ(scene->placed[2].controllers[0].channelB, 2);
    UpdateScene(*scene, 51);
    const float x0 = scene->placed[0].objects[0].workingVertices[0].position.x;
    EXPECT_GT(x0, 0.0f);
    EXPECT_EQ(scene->placed[1].objects[0].workingVertices[0].position.x, x0);
    EXPECT_EQ(scene->placed[0].controllers[0].localTime, 51u);
    // 51 plus the offset of 25 is 76, still below the loop length of 100. An offset of 49 or more
    // would wrap, and the comparison of positions below would no longer hold.
    EXPECT_EQ(scene->placed[2].controllers[0].localTime, 76u);
    EXPECT_GT(scene->placed[2].objects[0].workingVertices[0].position.x, x0);
}

TEST_F(SceneSection, OwnModelIsNotAnimated) {
    SceneSpec spec;
    // Same model and same channel as in the tests where a placed copy moves, so being the scene's
    // own model is the one difference that keeps the vertex at x = 0.
    spec.own = movingSquare();
    spec.timeline = {timelineEntry(0, 0, 1)};
    ASSERT_TRUE(loadSceneSpec(spec, *scene));
    UpdateScene(*scene, 50);
    EXPECT_EQ(scene->own.objects[0].workingVertices[0].position.x, 0.0f);
}

// The message holds just the part that differs between cases; the test adds the common beginning
// and the full stop. The name becomes part of the test name, so googletest needs it unique and
// made of letters, digits or underscores.
struct MalformedScene {
    const char* name;
    SceneSpec scene;
    std::string message;
};

SceneSpec withPlacements(std::vector<PlacementSpec> placements) {
    SceneSpec spec;
    spec.placements = std::move(placements);
    return spec;
}

std::vector<MalformedScene> malformedScenes() {
    std::vector<MalformedScene> cases;
    cases.push_back({"TooManyPlacements", withPlacements(std::vector<PlacementSpec>(51)),
                     "51 placements (at most 50)"});
    // The library of the rejecting test holds models 0 and 1, so 2 is the first index past its
    // end. Placement 0 is valid, which shows that the message counts from 0.
    cases.push_back({"LibraryModelMissing", withPlacements({{}, {2, 0, identityMatrix()}}),
                     "placement 1 copies library model 2, but the library holds 2"});
    // Slot 50 stands for the own model, which makes 51 the first value that can't be shared.
    cases.push_back({"SharedSlotOutside", withPlacements({{51, 1, identityMatrix()}}),
                     "placement 0 shares slot 51 (slots 0 to 49, 50 for the own model)"});
    SceneSpec cameras;
    cameras.cameraCurves = std::vector<CurveSpec>(6, cameraCurve({0, 0, 0}));
    cases.push_back({"TooManyCameras", cameras, "6 camera curves (at most 5)"});
    SceneSpec timeline;
    timeline.timeline = {timelineEntry(0, 31, 255)};
    cases.push_back({"TimelineChannel", timeline, "timeline entry 0 names channel (31, 255) beyond the channel table"});
    SceneSpec overrideSlot = withPlacements({{}});
    overrideSlot.overrides = {ChannelOverride{51, 0, 0, 0, {}}};
    cases.push_back({"OverrideSlot", overrideSlot, "a channel override names controller 0 of slot 51, which has none such"});
    SceneSpec overrideController = withPlacements({{}});
    // The copied moving square has one controller, so index 1 is the first one missing.
    overrideController.overrides = {ChannelOverride{0, 1, 0, 0, {}}};
    cases.push_back({"OverrideController", overrideController,
                     "a channel override names controller 1 of slot 0, which has none such"});
    // Slot 1 shares slot 0 and has no controllers of its own. The override is refused although
    // slot 0 does have a controller 0.
    SceneSpec overrideShared = withPlacements({{}, {0, 1, identityMatrix()}});
    overrideShared.overrides = {ChannelOverride{1, 0, 0, 0, {}}};
    cases.push_back({"OverrideOnSharedSlot", overrideShared,
                     "a channel override names controller 0 of slot 1, which has none such"});
    SceneSpec overrideChannel = withPlacements({{}});
    overrideChannel.overrides = {ChannelOverride{0, 0, 40, 0, {}}};
    cases.push_back({"OverrideChannel", overrideChannel,
                     "a channel override gives channel (40, 0) beyond the channel table"});
    SceneSpec drawSlot = withPlacements({{}});
    // With one placement the valid keys are 0 and 1. Item 0 uses key 1 and passes, so the message
    // has to name item 1.
    drawSlot.drawItems = {drawItem(1, 0, 0), drawItem(2, 0, 0)};
    cases.push_back({"DrawItemSlot", drawSlot, "draw item 1 names slot key 2 of a scene with 1 placements"});
    SceneSpec drawObject;
    // The index is in range here: object 1 exists, but it is a group and has nothing to draw.
    drawObject.own.objects = {squareSpec(), groupSpec({0})};
    drawObject.drawItems = {drawItem(0, 1, 0)};
    cases.push_back({"DrawItemGroup", drawObject, "draw item 0 names object 1, which is no mesh"});
    // Placement 0 shares itself, so looking up its source ends at a slot without objects. The draw
    // item is then refused for lacking a mesh.
    SceneSpec drawSharedEmpty = withPlacements({{0, 1, identityMatrix()}});
    drawSharedEmpty.drawItems = {drawItem(1, 0, 0)};
    cases.push_back({"DrawItemThroughEmptyShare", drawSharedEmpty, "draw item 0 names object 0, which is no mesh"});
    SceneSpec drawSubset = withPlacements({{}});
    drawSubset.drawItems = {drawItem(1, 0, 1)};
    cases.push_back({"DrawItemSubset", drawSubset, "draw item 0 names subset 1 of an object with 1 subsets"});
    SceneSpec lights;
    // All lights sit in the own model, one more than a scene may have.
    for (int i = 0; i < 31; ++i) lights.own.objects.push_back(lightSourceSpec(kSubsetPointLight, 0xFFFFFFFFu));
    lights.own.objects.resize(31);
    cases.push_back({"TooManyLights", lights, "31 lights (at most 30)"});
    return cases;
}

class SceneSectionRejects : public testing::TestWithParam<MalformedScene> {};

TEST_P(SceneSectionRejects, WithAMessageNamingTheValue) {
    MemoryDevice device;
    MessageCapture capture;
    LoadedLibrary library{{movingSquare(), movingSquare()}};
    TestScene scene;
    EXPECT_FALSE(loadSceneSpec(GetParam().scene, *scene));
    // Exactly one message means that loading stops at the first fault. The assertion also guards
    // the index below.
    ASSERT_EQ(capture.messages.size(), 1u);
    EXPECT_EQ(capture.messages[0], "ERROR|The scene section is invalid: " + GetParam().message + ".");
}

INSTANTIATE_TEST_SUITE_P(Cases, SceneSectionRejects, testing::ValuesIn(malformedScenes()),
                         [](const testing::TestParamInfo<MalformedScene>& info) { return std::string(info.param.name); });

// A copy of a library model whose buffer the device refuses fails the scene
// with the device's message, before anything of the copy is built on (its
// texture coordinate controller reads the copied subsets).
struct RefusedCopyBuffer {
    // The number of calls of this operation that succeed before one is refused. Each object makes
    // a vertex buffer and then an additional data buffer, so 2 reaches the vertex buffer of the
    // second object.
    const char* operation;
    int after;
    const char* message;
};

TEST(SceneSectionCopies, RefusedBufferFailsTheScene) {
    ModelSpec textured;
    textured.objects = {squareSpec(), squareSpec({2, 0, 0})};
    textured.controllers = {controllerSpec(kUvScaleController, {0})};
    const RefusedCopyBuffer cases[] = {
        {"CreateVertexBuffer", 0, "fucking error when creating vertex buffer"},
        {"CreateIndexBuffer", 0, "fucking error when creating index buffer"},
        {"CreateVertexBuffer", 1, "fucking error when creating aditional Data buffer"},
        {"CreateVertexBuffer", 2, "fucking error when creating vertex buffer"},  // the second object's
    };
    for (const RefusedCopyBuffer& c : cases) {
        MemoryDevice device;
        MessageCapture capture;
        LoadedLibrary library{{textured}};
        ASSERT_TRUE(library.loaded);
        // Set after the library has loaded, so that the count begins with the scene's copy and not
        // with the library's own buffers. The device is new for each case, so no refusal carries
        // over.
        device.failOperation(c.operation, c.after);
        TestScene scene;
        EXPECT_FALSE(loadSceneSpec(withPlacements({{0, 0, identityMatrix()}}), *scene)) << c.message;
        // The device's message has to stand alone, with no second one about an invalid section.
        EXPECT_EQ(capture.messages, std::vector<std::string>{std::string("ERROR|") + c.message});
    }
}

TEST(SceneSectionCounts, RejectsMoreScenesThanTheTable) {
    MessageCapture capture;
    ByteWriter out;
    out.u32(11);
    // Two scenes follow a count of 11, yet the message is about the count: it is checked against
    // the table before the data runs out.
    for (int i = 0; i < 2; ++i) writeScene(out, SceneSpec{});
    DataCursor cursor{static_cast<uint32_t>(out.size()), 0, out.bytes().data()};
    EXPECT_FALSE(LoadScenes(cursor));
    EXPECT_EQ(capture.messages,
              std::vector<std::string>{"ERROR|The scene section is invalid: 11 scenes (at most 10)."});
}

// A section cut short loads what it has: the scenes after the cut read as
// empty ones, a timeline takes its whole entries.
TEST(SceneSectionCounts, CountsBeyondTheDataLoadWhatIsThere) {
    MessageCapture capture;
    ByteWriter out;
    out.u32(3);
    writeModel(out, ModelSpec{});
    // The timeline comes after the own model and two more counts, both zero here.
    out.u32(0);
    out.u32(0);
    out.u32(0x0FFFFFFFu);  // timeline entries: two and a half follow
    out.record(timelineEntry(0, 1, 1));
    out.record(timelineEntry(700, 1, 1, false));
    out.record(timelineEntry(900, 1, 1));
    std::vector<uint8_t> bytes = out.take();
    bytes.resize(bytes.size() - 10);
    DataCursor cursor{static_cast<uint32_t>(bytes.size()), 0, bytes.data()};
    EXPECT_TRUE(LoadScenes(cursor));
    // The bytes of the incomplete third entry are consumed although the entry is dropped, leaving
    // the cursor at the end.
    EXPECT_EQ(cursor.position, bytes.size());
    // The count keeps the 3 that the data announced, even though the data ends inside scene 0.
    EXPECT_EQ(sceneTable().count, 3u);
    EXPECT_EQ(sceneTable().scenes[0].timeline.entryCount, 2u);
    EXPECT_EQ(sceneTable().scenes[1].timeline.entryCount, 0u);
    EXPECT_TRUE(capture.messages.empty());
    // The table is global and outlives the test, so the scenes are released and the count reset
    // before another test loads into it.
    for (Scene& scene : sceneTable().scenes) ReleaseScene(scene);
    sceneTable().count = 0;
}

TEST(SceneSectionCounts, ScenesLoadIntoTheTableInOrder) {
    MemoryDevice device;
    MessageCapture capture;
    ByteWriter out;
    SceneSpec first;
    first.own.objects = {squareSpec()};
    SceneSpec second;
    // The two scenes differ in what they contain, so a swapped order would fail the checks on the
    // table.
    second.timeline = {timelineEntry(0, 1, 1)};
    writeSceneSection(out, {first, second});
    DataCursor cursor{static_cast<uint32_t>(out.size()), 0, out.bytes().data()};
    ASSERT_TRUE(LoadScenes(cursor));
    EXPECT_EQ(cursor.position, out.size());
    EXPECT_EQ(sceneTable().count, 2u);
    EXPECT_EQ(sceneTable().scenes[0].own.objectCount, 1u);
    EXPECT_EQ(sceneTable().scenes[1].timeline.entryCount, 1u);
    for (Scene& scene : sceneTable().scenes) ReleaseScene(scene);
    sceneTable().count = 0;
}

}  // namespace
