/*
 * Checks that models, curves and controllers load back from their stored bytes, and that broken
 * data is refused with a message naming the bad value. A test builds a spec, writes it to bytes
 * and loads it through a cursor; librarySpec is the large valid model, and several refused cases
 * change one value in it. Tests that load meshes first make a MemoryDevice, whose count of live
 * buffers shows what was not released. The loaded model is declared after the device, so it is
 * destroyed while the device still exists.
 */
#include "archive/model_section.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <string>
#include <vector>

#include "support/memory_device.h"
#include "support/message_capture.h"
#include "support/model_fixtures.h"
#include "scene/controller.h"
#include "scene/curve.h"

namespace {

// The three fields between z and the time stay zero, and no test here looks at them.
CurveKeySpec key(float x, float y, float z, float time) { return CurveKeySpec{x, y, z, 0, 0, 0, time}; }

// A path curve of four keys along x, with one branch from key 2.
CurveSpec branchingCurve() {
    CurveSpec curve;
    curve.keys = {key(0, 0, 0, 0), key(1, 0, 0, 1), key(2, 0, 0, 2), key(3, 0, 0, 3)};
    CurveSpec branch;
    branch.sharesFirstKey = 1;
    // Record 0 is dropped because the branch shares its first key with its parent. The 99s would
    // show up in the loaded curve if the record were used after all.
    branch.keys = {key(99, 99, 99, 0), key(2, 1, 0, 1), key(2, 2, 0, 2)};
    // The number in the pair is the key of the parent at which the branch starts, so key 2 of the
    // four.
    curve.children.emplace_back(2, branch);
    return curve;
}

VertexAnimFileRecord pathRecord(float param, uint32_t branchIndex = 0, uint8_t useBranch = 0) {
    VertexAnimFileRecord r{};
    r.param = param;
    r.curveSlot = 0xDEADBEEF;  // run-time slots hold arbitrary bytes in files
    r.branchSlot = 0xFEEDF00D;
    r.branchIndex = branchIndex;
    r.useBranch = useBranch;
    return r;
}

// Two meshes under a group node that carries the path curve; the meshes
// follow it (from parent). Controllers: move (4) on the group, path key (1)
// on the group, and one of an unsupported type (6).
ModelSpec librarySpec() {
    ModelSpec spec;
    ObjectSpec square = squareSpec();
    square.path.present = true;
    // The mesh brings no curve of its own. Its parent is object 2, stored after it, so the curve
    // can only be linked once the later objects are known.
    square.path.fromParent = 1;
    // The parameters are 0, 0.5, 1 and 1.5. All four records name branch 1, but only the last one
    // sets the flag to use it, so the first three must load without a branch.
    for (int v = 0; v < 4; ++v) square.path.records.push_back(pathRecord(0.5f * v, 1, v == 3));
    ObjectSpec bare = squareSpec({2, 0, 0});
    bare.materials.clear();
    bare.ranges.clear();
    ObjectSpec group = groupSpec({0, 1});
    group.path.present = true;
    group.path.curve = branchingCurve();
    spec.objects = {square, bare, group};

    ControllerSpec move = controllerSpec(kMoveController, {2});
    // The first argument is the duration: 1000 and 500 add up to the 1500 the load test expects.
    move.keys = {vectorKey(1000, {1, 0, 0}), vectorKey(500, {1, 1, 0})};
    ControllerSpec unsupported = controllerSpec(6, {0});
    unsupported.keys = {vectorKey(10, {0, 0, 0})};
    ControllerSpec path = controllerSpec(kPathKeyController, {2});
    for (uint32_t duration : {100u, 200u}) {
        ControllerKeySpec k;
        k.record.duration = duration;
        // Six values are the four keys of the group's curve plus the two keys its branch owns.
        // Five are refused, as pathControllerWithTooFewValues shows.
        for (int s = 0; s < 6; ++s) {
            k.x.push_back(static_cast<float>(s));
            k.y.push_back(static_cast<float>(duration));
            k.z.push_back(0);
        }
        path.keys.push_back(k);
    }
    // The unsupported controller sits in the middle, so leaving it out moves the path controller
    // from index 2 here to index 1 in the loaded model.
    spec.controllers = {move, unsupported, path};
    return spec;
}

TEST(ModelSection, ModelLoadsBackAsWritten) {
    MemoryDevice memory;
    MessageCapture capture;
    LoadedModel model;
    const ModelSpec spec = librarySpec();
    uint32_t consumed = 0, written = 0;
    ASSERT_TRUE(loadModelSpec(spec, *model, &consumed, &written));
    EXPECT_EQ(consumed, written);
    // A controller type that is not supported costs one message but not the load, which has
    // returned true above.
    EXPECT_EQ(capture.messages, std::vector<std::string>{"ERROR|Animation not supported"});

    ASSERT_EQ(model->objectCount, 3u);
    for (uint32_t i = 0; i < 2; ++i) {
        const SceneObject& mesh = model->objects[i];
        const ObjectSpec& source = spec.objects[i];
        ASSERT_EQ(mesh.vertexCount, 4u);
        ASSERT_EQ(mesh.triangleCount, 2u);
        EXPECT_EQ(mesh.indices, source.indices);
        for (uint32_t v = 0; v < 4; ++v) {
            MeshVertex expected = source.vertices[v];
            // Taking over the loaded normal lets memcmp cover all the other bytes of the vertex.
            // The normal has its own check two lines below.
            expected.normal = mesh.restVertices[v].normal;  // replaced by face normals
            EXPECT_EQ(std::memcmp(&mesh.restVertices[v], &expected, sizeof expected), 0) << "vertex " << v;
            EXPECT_EQ(mesh.restVertices[v].normal, (Vec3{0, 0, 1}));
        }
        const auto& buffer = MemoryDevice::contents(mesh.vertexBuffer);
        // The buffer must hold the recomputed normals too, so it has to be filled after they are
        // worked out.
        EXPECT_EQ(std::memcmp(buffer.data(), mesh.restVertices.data(), buffer.size()), 0);
        // Two triangles of three 16-bit indices take 12 bytes.
        EXPECT_EQ(MemoryDevice::contents(mesh.indexBuffer).size(), 12u);
        // Entries start[v] up to start[v + 1] of the list are the triangles around vertex v, so
        // there is one more start than there are vertices. Vertex 2 has entries 3 and 4, which are
        // triangles 0 and 1; vertex 3 has only entry 5, triangle 1.
        EXPECT_EQ(mesh.vertexTriangleStart, (std::vector<uint32_t>{0, 2, 3, 5, 6}));
        EXPECT_EQ(mesh.vertexTriangleList, (std::vector<uint32_t>{0, 1, 0, 0, 1, 1}));
        // The parent is a pointer into the model's own object array, derived from the child
        // indices that the group stores.
        EXPECT_EQ(mesh.parent, &model->objects[2]);
    }
    const SceneObject& square = model->objects[0];
    ASSERT_EQ(square.subsetCount, 1u);
    EXPECT_EQ(std::memcmp(&square.subsetMaterials[0], &spec.objects[0].materials[0], sizeof(SubsetMaterial)), 0);
    // Both numbers are ends, not last indices: the single subset covers triangles 0 and 1 and
    // vertices 0 to 3.
    EXPECT_EQ(square.subsetRanges[0].endTriangle, 2u);
    EXPECT_EQ(square.subsetRanges[0].endVertex, 4u);
    EXPECT_EQ(model->objects[1].subsetCount, 0u);  // S = 0: no material or range arrays

    const SceneObject& group = model->objects[2];
    EXPECT_TRUE(group.isGroup);
    EXPECT_EQ(group.childIndices, (std::vector<uint32_t>{0, 1}));
    ASSERT_NE(group.pathCurve, nullptr);
    EXPECT_EQ(group.pathCurve->keyCount, 4u);
    ASSERT_EQ(group.pathCurve->childCount, 1u);
    const CurveNode& branch = *group.pathCurve->children[0];
    EXPECT_EQ(branch.keyCount, 3u);  // the shared key and the records 1 and 2
    // This compares pointers, not numbers: the branch's first key is the parent's own record, so a
    // change to one is a change to both.
    EXPECT_EQ(branch.keysX[0].value, group.pathCurve->keysX[2].value);
    EXPECT_EQ(branch.keysY[1].value->value, 1.0f);
    EXPECT_EQ(branch.keysY[2].value->value, 2.0f);

    // The meshes follow their parent's curve; the fourth vertex its branch.
    EXPECT_TRUE(square.pathFromParent);
    // The mesh points at the same curve as the group and has no copy of it.
    EXPECT_EQ(square.pathCurve, group.pathCurve);
    ASSERT_EQ(square.pathRecords.size(), 4u);
    EXPECT_EQ(square.pathRecords[2].param, 1.0f);
    EXPECT_EQ(square.pathRecords[0].curve, group.pathCurve);
    // The stored slot held 0xFEEDF00D and the index named branch 1, yet the cleared flag alone
    // decides that there is no branch.
    EXPECT_EQ(square.pathRecords[0].branch, nullptr);
    EXPECT_EQ(square.pathRecords[3].branch, &branch);
    EXPECT_TRUE(model->objects[1].pathRecords.empty());

    // The unsupported controller is left out; the others keep their order.
    ASSERT_EQ(model->controllerCount, 2u);
    const ControllerEntry& move = model->controllers[0];
    EXPECT_EQ(move.type, kMoveController);
    EXPECT_EQ(move.channelA, 1);
    EXPECT_EQ(move.channelB, 2);
    ASSERT_NE(move.controller, nullptr);
    EXPECT_EQ(move.controller->targets, std::vector<uint32_t>{2});
    ASSERT_EQ(move.controller->records.size(), 2u);
    EXPECT_EQ(ControllerDuration(*move.controller), 1500u);
    // The values are kept as raw 32-bit words, so a float is read back through its bits. This is
    // the y of the second key.
    EXPECT_EQ(std::bit_cast<float>(move.controller->records[1].values[1]), 1.0f);

    const ControllerEntry& path = model->controllers[1];
    EXPECT_EQ(path.type, kPathKeyController);
    ASSERT_EQ(path.controller->records.size(), 2u);
    // The slots follow the order in which the values were written, and the y slots of this second
    // key all hold its duration, 200.
    EXPECT_EQ(path.controller->records[1].slotX, (std::vector<float>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(path.controller->records[1].slotY[0], 200.0f);
}

TEST(ModelSection, GroupWithPathFromParentReadsTwoBytesForThePathSet) {
    MemoryDevice memory;
    ModelSpec spec;
    ObjectSpec group = groupSpec({});
    group.path.present = true;
    group.path.fromParent = 1;
    spec.objects = {group};
    LoadedModel model;
    uint32_t consumed = 0, written = 0;
    ASSERT_TRUE(loadModelSpec(spec, *model, &consumed, &written));
    // objectCount, isGroup, hasPath + pathFromParent, hasLathe, childCount, controllerCount
    EXPECT_EQ(written, 4u + 1 + 2 + 1 + 4 + 4);
    EXPECT_EQ(consumed, written);
    EXPECT_TRUE(model->objects[0].pathFromParent);
    // This group has no parent to take a curve from. That is accepted: the flag stays set and the
    // curve stays null.
    EXPECT_EQ(model->objects[0].pathCurve, nullptr);
}

TEST(ModelSection, CurveThatSharesItsFirstKeyDropsRecordZero) {
    ByteWriter out;
    CurveSpec root;
    root.keys = {key(0, 0, 0, 0), key(1, 1, 1, 1)};
    CurveSpec child;
    child.sharesFirstKey = 1;
    child.mode = 2;
    // The 7s mark the record that must be dropped. Key 0 then comes from key 1 of the root, and
    // the keys 5 and 6 follow it.
    child.keys = {key(7, 7, 7, 0), key(5, 0, 0, 1), key(6, 0, 0, 2)};
    child.side = std::make_shared<CurveSpec>();
    child.side->keys = {key(0, 1, 0, 0)};
    root.children.emplace_back(1, child);
    root.up = std::make_shared<CurveSpec>();
    root.up->axisType = 2;
    root.up->keys = {key(0, 0, 1, 0)};
    // A curve without keys is valid and loads with a key count of 0.
    root.up->up = std::make_shared<CurveSpec>();
    root.up->up->axisType = 0;
    writeCurve(out, root);

    CurveNode* node = NewCurve();
    // The cursor only points at the writer's bytes, so the writer has to stay alive and unchanged
    // until loading is done.
    DataCursor cursor{static_cast<uint32_t>(out.size()), 0, out.bytes().data()};
    ASSERT_TRUE(LoadCurve(cursor, *node));
    // Ending exactly at the last byte shows that the child, side and up curves were each read in
    // full, with nothing skipped or read twice.
    EXPECT_EQ(cursor.position, out.size());
    ASSERT_EQ(node->childCount, 1u);
    const CurveNode& branch = *node->children[0];
    ASSERT_EQ(branch.keyCount, 3u);
    EXPECT_EQ(branch.keysX[0].value, node->keysX[1].value);
    EXPECT_EQ(branch.keysX[1].value->value, 5.0f);
    EXPECT_EQ(branch.keysX[2].value->value, 6.0f);
    EXPECT_EQ(branch.mode, 2);
    ASSERT_NE(branch.side, nullptr);
    EXPECT_EQ(branch.side->keyCount, 1u);
    ASSERT_NE(node->up, nullptr);
    EXPECT_EQ(node->up->axisType, 2);
    EXPECT_EQ(node->up->axis[2], 1.0f);
    ASSERT_NE(node->up->up, nullptr);
    EXPECT_EQ(node->up->up->axisType, 0);
    EXPECT_EQ(node->up->up->keyCount, 0u);
    DeleteCurve(node);
}

TEST(ModelSection, CurvesNestedToTheLimitLoad) {
    CurveSpec root;
    CurveSpec* node = &root;
    // The root is level 0 and each side curve adds one, so the deepest one sits exactly at the
    // limit. Its level is stored as the x of its key, which lets the last check tell that no level
    // was lost.
    for (uint32_t level = 1; level <= kMaxCurveNesting; ++level) {
        node->side = std::make_shared<CurveSpec>();
        node->side->keys = {key(static_cast<float>(level), 0, 0, 0)};
        node = node->side.get();
    }
    ByteWriter out;
    writeCurve(out, root);
    CurveNode* curve = NewCurve();
    DataCursor cursor{static_cast<uint32_t>(out.size()), 0, out.bytes().data()};
    ASSERT_TRUE(LoadCurve(cursor, *curve));
    EXPECT_EQ(cursor.position, out.size());
    const CurveNode* deepest = curve;
    while (deepest->side != nullptr) deepest = deepest->side;
    EXPECT_EQ(deepest->keysX[0].value->value, static_cast<float>(kMaxCurveNesting));
    DeleteCurve(curve);
}

// A root has no parent to share key 0 with: it drops record 0 as stored but
// owns the records of its keys, so a copy gets records of its own (and the
// sanitizer build sees every record released).
TEST(ModelSection, RootCurveStoredAsSharingItsFirstKeyOwnsItsKeys) {
    CurveSpec root;
    root.sharesFirstKey = 1;
    root.keys = {key(9, 9, 9, 0), key(1, 2, 3, 1), key(4, 5, 6, 2)};
    ByteWriter out;
    writeCurve(out, root);
    CurveNode* curve = NewCurve();
    DataCursor cursor{static_cast<uint32_t>(out.size()), 0, out.bytes().data()};
    ASSERT_TRUE(LoadCurve(cursor, *curve));
    // Three records are stored and the first is dropped, so key 0 is now the one with x = 1.
    ASSERT_EQ(curve->keyCount, 2u);
    EXPECT_EQ(curve->keysX[0].value->value, 1.0f);
    CurveNode* copy = NewCurve();
    copy->CopyCurve(*curve);
    EXPECT_NE(copy->keysX[0].value, curve->keysX[0].value);
    // If the copy shared its records with the original, this would turn the original's first x
    // from 1 into 7.
    copy->SetKeyValue(0, 7, 7, 7);
    EXPECT_EQ(curve->keysX[0].value->value, 1.0f);
    DeleteCurve(copy);
    DeleteCurve(curve);
}

struct MeshBufferFailure {
    const char* operation;
    // How many calls of the operation succeed before one fails: 0 fails the first call, 1 the
    // second.
    int after;
    const char* message;
};

class ModelSectionBufferFailure : public ::testing::TestWithParam<MeshBufferFailure> {};

TEST_P(ModelSectionBufferFailure, ShowsItsMessageAndFailsTheModel) {
    MemoryDevice memory;
    MessageCapture capture;
    // The failure has to be set up before the load, which makes the buffers.
    memory.failOperation(GetParam().operation, GetParam().after);
    LoadedModel model;
    ModelSpec spec;
    spec.objects = {squareSpec()};
    EXPECT_FALSE(loadModelSpec(spec, *model));
    // Exactly one message is expected, so a failed buffer must not also be reported as an invalid
    // section.
    EXPECT_EQ(capture.messages, std::vector<std::string>{std::string("ERROR|") + GetParam().message});
}

// A mesh makes its vertex buffer first and its additional data buffer through the same call later,
// so letting one CreateVertexBuffer pass reaches the third buffer.
INSTANTIATE_TEST_SUITE_P(
    ThreeBuffers, ModelSectionBufferFailure,
    ::testing::Values(MeshBufferFailure{"CreateVertexBuffer", 0, "fucking error when creating vertex buffer"},
                      MeshBufferFailure{"CreateIndexBuffer", 0, "fucking error when creating index buffer"},
                      MeshBufferFailure{"CreateVertexBuffer", 1, "fucking error when creating aditional Data buffer"}));

// Invalid data: each case breaks one table or index and names its value.
struct InvalidModel {
    // This also becomes the last part of the test's name, so it must be unique and made of
    // letters, digits or underscores only.
    const char* name;
    // A function instead of a finished spec, so the model is built when its test runs and not when
    // the tests are registered.
    ModelSpec (*make)();
    const char* value;  // appears in the message
};

ModelSpec tooManyObjects() {
    ModelSpec spec;
    // Empty groups need no vertices or buffers, so nothing but the count can be the reason for the
    // refusal.
    spec.objects.assign(51, groupSpec({}));
    return spec;
}
ModelSpec tooManyControllers() {
    ModelSpec spec;
    spec.objects = {squareSpec()};
    // Each controller has a valid target, object 0, which leaves the count as the only thing
    // wrong.
    spec.controllers.assign(21, controllerSpec(kScaleController, {0}));
    return spec;
}
ModelSpec childBeyondObjects() {
    ModelSpec spec;
    spec.objects = {squareSpec(), groupSpec({0, 7})};
    return spec;
}
ModelSpec childOfTwoGroups() {
    ModelSpec spec;
    // An object has room for one parent, so the second group that claims object 0 must be refused.
    spec.objects = {squareSpec(), groupSpec({0}), groupSpec({0})};
    return spec;
}
ModelSpec groupCycle() {
    ModelSpec spec;
    // Each index is in range and each object has just one parent, so only following the parents
    // round reveals the problem.
    spec.objects = {groupSpec({1}), groupSpec({0})};
    return spec;
}
ModelSpec targetBeyondObjects() {
    ModelSpec spec;
    spec.objects = {squareSpec()};
    spec.controllers = {controllerSpec(kRotateController, {0, 9})};
    return spec;
}
ModelSpec indexBeyondVertices() {
    ModelSpec spec;
    spec.objects = {squareSpec()};
    // Entry 4 is the second corner of the second triangle, so a check of the first triangle alone
    // would miss it. The square has only vertices 0 to 3.
    spec.objects[0].indices[4] = 40;
    return spec;
}
ModelSpec triangleBeyondTriangles() {
    ModelSpec spec;
    spec.objects = {squareSpec()};
    // Vertex 1 touches one triangle in the valid square too, so the length of the list stays right
    // and only the number in it is wrong.
    spec.objects[0].vertexTriangles[1] = {30};
    return spec;
}
ModelSpec subsetBeyondVertices() {
    ModelSpec spec;
    spec.objects = {squareSpec()};
    spec.objects[0].ranges[0].endVertex = 50;
    return spec;
}
// Subset k covers the triangles from subset k - 1's end to its own.
ModelSpec subsetRangesDecreasing(SubsetRange second) {
    ModelSpec spec;
    spec.objects = {squareSpec()};
    ObjectSpec& square = spec.objects[0];
    // One material for each range, so the two counts agree and the second range is the only thing
    // at issue.
    square.materials.push_back(square.materials[0]);
    // The first range already ends at triangle 2 and vertex 4, the whole square. A second one of
    // (1, 4) goes back in triangles, and (2, 3) goes back in vertices.
    square.ranges = {SubsetRange{2, 4}, second};
    return spec;
}
ModelSpec subsetTrianglesDecreasing() { return subsetRangesDecreasing({1, 4}); }
ModelSpec subsetVerticesDecreasing() { return subsetRangesDecreasing({2, 3}); }
ModelSpec branchNamingNoNode() {
    ModelSpec spec = librarySpec();
    // Record 3 is the one that uses its branch, so its index is the one that has to name a curve.
    spec.objects[0].path.records[3].branchIndex = 60;
    // Without controllers the message about the unsupported type cannot appear, and no path
    // controller depends on the changed curve.
    spec.controllers.clear();
    return spec;
}
ModelSpec branchCurveNotShared() {
    ModelSpec spec = librarySpec();
    spec.objects[2].path.curve.children[0].second.sharesFirstKey = 0;
    spec.controllers.clear();
    return spec;
}
ModelSpec branchAtMissingKey() {
    ModelSpec spec = librarySpec();
    // The curve has keys 0 to 3, so there is nothing to attach a branch to at key 70.
    spec.objects[2].path.curve.children[0].first = 70;
    spec.controllers.clear();
    return spec;
}
// Side curves nested one level past the limit, under a branch curve.
ModelSpec curvesNestedTooDeep() {
    ModelSpec spec = librarySpec();
    CurveSpec* node = &spec.objects[2].path.curve.children[0].second;
    // The branch is itself at level 1, one below the root. The loop adds 256 side curves below it,
    // which gives the 257 levels that the expected message names.
    for (uint32_t level = 1; level <= kMaxCurveNesting; ++level) {
        node->side = std::make_shared<CurveSpec>();
        node = node->side.get();
    }
    spec.controllers.clear();
    return spec;
}
ModelSpec pathControllerWithTooFewValues() {
    ModelSpec spec = librarySpec();
    // Controller 2 is the path controller. All three coordinates shrink to five values together,
    // so they still agree with each other and only fall short of the six needed.
    spec.controllers[2].keys[1].x.resize(5);
    spec.controllers[2].keys[1].y.resize(5);
    spec.controllers[2].keys[1].z.resize(5);
    return spec;
}
ModelSpec colourOnGroup() {
    ModelSpec spec;
    spec.objects = {squareSpec(), groupSpec({0})};
    // Object 1 is the group; the same controller on object 0 would have a mesh as its target.
    spec.controllers = {controllerSpec(kColourController, {1})};
    return spec;
}

class ModelSectionRejects : public ::testing::TestWithParam<InvalidModel> {};

TEST_P(ModelSectionRejects, WithAMessageNamingTheValue) {
    MemoryDevice memory;
    MessageCapture capture;
    LoadedModel model;
    EXPECT_FALSE(loadModelSpec(GetParam().make(), *model));
    ASSERT_FALSE(capture.messages.empty());
    // The last message is the one checked, because a model that keeps its unsupported controller
    // may show that message first.
    const std::string& message = capture.messages.back();
    EXPECT_NE(message.find("ERROR|The model section is invalid"), std::string::npos) << message;
    EXPECT_NE(message.find(GetParam().value), std::string::npos) << message;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ModelSectionRejects,
    ::testing::Values(InvalidModel{"TooManyObjects", tooManyObjects, "51 objects"},
                      InvalidModel{"TooManyControllers", tooManyControllers, "21 controllers"},
                      InvalidModel{"ChildBeyondObjects", childBeyondObjects, "child index 7"},
                      InvalidModel{"ChildOfTwoGroups", childOfTwoGroups, "object 0"},
                      InvalidModel{"GroupCycle", groupCycle, "cycle"},
                      InvalidModel{"TargetBeyondObjects", targetBeyondObjects, "controller target 9"},
                      InvalidModel{"IndexBeyondVertices", indexBeyondVertices, "vertex index 40"},
                      InvalidModel{"TriangleBeyondTriangles", triangleBeyondTriangles, "triangle 30"},
                      InvalidModel{"SubsetBeyondVertices", subsetBeyondVertices, "subset range (2, 50)"},
                      InvalidModel{"SubsetTrianglesDecreasing", subsetTrianglesDecreasing, "subset range (1, 4)"},
                      InvalidModel{"SubsetVerticesDecreasing", subsetVerticesDecreasing, "subset range (2, 3)"},
                      InvalidModel{"BranchNamingNoNode", branchNamingNoNode, "branch index 60"},
                      InvalidModel{"BranchCurveNotShared", branchCurveNotShared, "does not share"},
                      InvalidModel{"BranchAtMissingKey", branchAtMissingKey, "key 70"},
                      InvalidModel{"CurvesNestedTooDeep", curvesNestedTooDeep, "nested 257 levels deep"},
                      InvalidModel{"PathControllerWithTooFewValues", pathControllerWithTooFewValues, "fewer values"},
                      InvalidModel{"ColourOnGroup", colourOnGroup, "not a mesh"}),
    [](const ::testing::TestParamInfo<InvalidModel>& info) { return std::string(info.param.name); });

TEST(ModelSection, SectionFillsTheTableSlotsInOrder) {
    MemoryDevice memory;
    MessageCapture capture;
    ModelSpec first;
    first.objects = {squareSpec()};
    ModelSpec second = librarySpec();
    second.controllers.erase(second.controllers.begin() + 1);  // no unsupported type here
    ByteWriter out;
    writeModelSection(out, {first, second});
    DataCursor cursor{static_cast<uint32_t>(out.size()), 0, out.bytes().data()};
    EXPECT_TRUE(LoadModels(cursor));
    EXPECT_EQ(cursor.position, out.size());
    EXPECT_TRUE(capture.messages.empty());
    EXPECT_EQ(modelTable.count, 2u);
    EXPECT_EQ(modelTable.models[0].objectCount, 1u);
    EXPECT_EQ(modelTable.models[1].objectCount, 3u);
    EXPECT_EQ(modelTable.models[1].controllerCount, 2u);
    // The table is global and outlives the test, so its models are released here while the device
    // that made their buffers still exists.
    for (uint32_t i = 0; i < modelTable.count; ++i) ReleaseModel(modelTable.models[i]);
    EXPECT_EQ(memory.liveBuffers(), 0);
}

// Releasing a loaded model frees all it holds and leaves every slot as
// InitModel does, so that the slot loads again like a fresh one.
TEST(ModelSection, ReleasedModelIsEmptyAndLoadsAgain) {
    MemoryDevice memory;
    MessageCapture capture;
    LoadedModel model;
    ModelSpec library = librarySpec();
    library.controllers.erase(library.controllers.begin() + 1);  // no unsupported type here
    ASSERT_TRUE(loadModelSpec(library, *model));
    // The source and the placement get values that a fresh model does not have, so that the checks
    // below can tell a reset from a field that was never touched.
    model->source = &modelTable.models[0];
    model->placement.m[3][0] = 5;
    ReleaseModel(*model);

    EXPECT_EQ(memory.liveBuffers(), 0);
    EXPECT_EQ(model->objectCount, 0u);
    EXPECT_EQ(model->controllerCount, 0u);
    EXPECT_EQ(model->source, nullptr);
    const Matrix4 identity = identityMatrix();
    EXPECT_EQ(std::memcmp(&model->placement, &identity, sizeof(Matrix4)), 0);
    // This walks all the slots, not just the three that were filled, since objectCount is already
    // 0.
    for (const SceneObject& object : model->objects) {
        EXPECT_EQ(object.vertexBuffer, nullptr);
        EXPECT_EQ(object.pathCurve, nullptr);
        EXPECT_EQ(object.isGroup, 0);
        EXPECT_TRUE(object.workingVertices.empty() && object.childIndices.empty() && object.pathRecords.empty());
    }
    for (const ControllerEntry& entry : model->controllers) EXPECT_EQ(entry.controller, nullptr);

    ModelSpec square;
    square.objects = {squareSpec()};
    ASSERT_TRUE(loadModelSpec(square, *model));
    EXPECT_EQ(model->objectCount, 1u);
    EXPECT_EQ(model->controllerCount, 0u);
    EXPECT_EQ(model->objects[0].vertexCount, 4u);
    // Slot 2 held the group with two children. The smaller model does not fill it, so anything
    // left over from the first load would show here.
    EXPECT_TRUE(model->objects[2].childIndices.empty());
    // One mesh has three buffers: vertices, indices and the additional data.
    EXPECT_EQ(memory.liveBuffers(), 3);
}

TEST(ModelSection, RejectsMoreModelsThanTheTableHolds) {
    MessageCapture capture;
    ByteWriter out;
    // The count is the whole of the data. It must be refused by itself, before a model is read, so
    // that just one message appears.
    out.u32(51);
    DataCursor cursor{static_cast<uint32_t>(out.size()), 0, out.bytes().data()};
    EXPECT_FALSE(LoadModels(cursor));
    ASSERT_EQ(capture.messages.size(), 1u);
    EXPECT_NE(capture.messages[0].find("51 models"), std::string::npos) << capture.messages[0];
}

TEST(ModelSection, RejectsCountsLargerThanTheDataLeft) {
    MemoryDevice memory;
    MessageCapture capture;
    ByteWriter out;
    out.u32(1);           // one object
    out.u8(0);            // a mesh
    out.u32(2);           // two triangles
    out.u32(0x7FFFFFFF);  // and far more vertices than the data hold
    // Six 16-bit values match the three indices of each of the two triangles, so the triangle
    // count is believable and only the vertex count is out of range.
    for (int i = 0; i < 6; ++i) out.u16(0);
    DataCursor cursor{static_cast<uint32_t>(out.size()), 0, out.bytes().data()};
    LoadedModel model;
    EXPECT_FALSE(LoadModel(cursor, *model));
    // The model is still in scope here, so the refused load itself must leave no buffer behind,
    // without help from the model's destruction.
    EXPECT_EQ(memory.liveBuffers(), 0);
    ASSERT_EQ(capture.messages.size(), 1u);
    EXPECT_NE(capture.messages[0].find("2147483647"), std::string::npos) << capture.messages[0];
}

}  // namespace
