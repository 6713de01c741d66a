/*
 * Turns small imported scenes, built in memory, into engine scenes and checks the models,
 * placements, lights, cameras and controllers that result. The first tests cover the change of
 * space alone: z is mirrored, and matrices must agree with that. The others pass a scene to
 * addImportedScene with a ShowBuilder, then call finish and read the archive; where the import is
 * refused, they read the collected problems instead and, in some cases, check that the builder
 * stayed empty.
 */
#include "show_scene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "mesh_builder.h"
#include "placing.h"
#include "scene/scene.h"
#include "scene/scene_object.h"
#include "scene_space.h"

namespace {

constexpr float kClose = 1e-5f;

void expectNear(Vec3 actual, Vec3 expected, float tolerance = kClose) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// Where a glTF matrix takes a point of the scene's space.
Float3 transformed(const ColumnMatrix& m, Float3 p) {
    // Elements run column by column: 0 to 2 scale x, 4 to 6 y, 8 to 10 z, and 12 to 14 hold the
    // translation. The bottom row is not read, so the matrix must be affine. The matrix in the
    // next test takes (1, 0, 0) to (0 + 3, 1 + 4, 0 + 5) = (3, 5, 5).
    Float3 out{};
    for (size_t row = 0; row < 3; ++row)
        out[row] = m[row] * p[0] + m[4 + row] * p[1] + m[8 + row] * p[2] + m[12 + row];
    return out;
}

// The rotation is a quaternion in the order x, y, z, w, so {0, 0, 0, 1} means no turn.
ImportedTransform trs(Float3 translation, Float4 rotation, Float3 scale) {
    ImportedTransform t;
    t.translation = translation;
    t.rotation = rotation;
    t.scale = scale;
    return t;
}

// A point moved in the scene's space and then mirrored lands where the
// engine's matrix takes the mirrored point.
TEST(SceneSpace, EngineMatricesMoveMirroredPointsAsTheSceneMovesItsOwn) {
    // A quaternion holds the sine and cosine of half the angle. For a quarter turn that is 45°,
    // where both are the square root of one half.
    const float h = std::sqrt(0.5f);
    ImportedTransform matrix;
    matrix.isMatrix = true;
    // Read by columns: x goes to y, y goes to -2x, z stays, and everything then moves by (3, 4,
    // 5).
    matrix.matrix = {0, 1, 0, 0, -2, 0, 0, 0, 0, 0, 1, 0, 3, 4, 5, 1};
    const ImportedTransform cases[] = {
        trs({1, 2, 3}, {0, 0, 0, 1}, {1, 1, 1}),
        trs({0, 0, 0}, {h, 0, 0, h}, {1, 1, 1}),    // a quarter turn about x
        trs({0, 0, 0}, {0, h, 0, h}, {1, 1, 1}),    // about y
        trs({0, 0, 0}, {0, 0, h, h}, {1, 1, 1}),    // about z
        trs({-1, 0.5f, 2}, {0.1f, 0.7f, -0.1f, 0.7f}, {2, 0.5f, 3}),
        matrix,
    };
    // The unit points test one axis each; the last mixes all three, with a negative part.
    const Float3 points[] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0.3f, -2, 5}};
    for (const ImportedTransform& t : cases) {
        const ColumnMatrix m = localMatrix(t);
        for (const Float3& p : points)
            expectNear(placed(engineMatrix(m), enginePoint(p)), enginePoint(transformed(m, p)), 1e-4f);
    }
}

// The test above uses the same local matrix on both sides, so it would still pass if every
// rotation turned the wrong way. This one pins the direction.
TEST(SceneSpace, AQuarterTurnAboutYTakesXToMinusZ) {
    const float h = std::sqrt(0.5f);
    const ColumnMatrix m = localMatrix(trs({0, 0, 0}, {0, h, 0, h}, {1, 1, 1}));
    const Float3 p = transformed(m, {1, 0, 0});
    EXPECT_NEAR(p[0], 0, kClose);
    EXPECT_NEAR(p[2], -1, kClose);
}

TEST(SceneSpace, ChildrenMoveWithTheirParents) {
    ImportedScene scene;
    scene.nodes.resize(2);
    // The parent doubles and then moves by 1 along x, so the child's origin lands at 2 * (0, 1, 0)
    // + (1, 0, 0) = (1, 2, 0). Multiplying in the wrong order would give y = 1.
    scene.nodes[0].transform = trs({1, 0, 0}, {0, 0, 0, 1}, {2, 2, 2});
    scene.nodes[0].children = {1};
    scene.nodes[1].parent = 0;
    scene.nodes[1].transform = trs({0, 1, 0}, {0, 0, 0, 1}, {1, 1, 1});
    const std::vector<ColumnMatrix> world = restWorldMatrices(scene);
    const Float3 origin = transformed(world[1], {0, 0, 0});
    EXPECT_FLOAT_EQ(origin[0], 1);
    EXPECT_FLOAT_EQ(origin[1], 2);
}

struct RangeCase {
    float intensity, range, expected;
};

TEST(ShowScene, LightRangesFollowTheIntensityWithinTheirOwnRangeAndTheEngines) {
    // The range is the square root of the intensity, cut to the light's own range and to 20. A
    // range of 0 sets no limit: 100 cd gives 10, or 5 when the light's own range is 5, and 1e6 cd
    // gives 1000, cut to 20.
    const RangeCase cases[] = {
        {4, 0, 2},          // full strength out to where 4 cd light 1 lux
        {100, 5, 5},        // its own range is shorter
        {100, 50, 10},      // its own range is longer
        {1e6f, 0, 20},      // the engine's longest
        {0, 0, 0},
    };
    for (const RangeCase& c : cases) {
        ImportedPointLight light;
        light.intensity = c.intensity;
        light.range = c.range;
        EXPECT_FLOAT_EQ(lightRange(light), c.expected) << c.intensity << " cd, range " << c.range;
    }
}

// One triangle per material given, in one mesh.
ImportedMesh triangles(const std::string& name, const std::vector<int32_t>& materials) {
    // The triangles coincide; only their material differs. Their leftmost corner is at x = 0, so
    // on a node that only moves, the smallest x equals the node's own.
    ImportedMesh mesh{name, {}};
    for (int32_t material : materials) {
        ImportedPrimitive p;
        p.material = material;
        p.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
        p.indices = {0, 1, 2};
        mesh.primitives.push_back(p);
    }
    return mesh;
}

ImportedNode meshNode(int32_t mesh, Float3 at) {
    // Every node gets this same name, which the warnings expected further down quote.
    ImportedNode node;
    node.name = "node";
    node.mesh = mesh;
    node.transform.translation = at;
    return node;
}

// Two materials, one mesh of both, on `count` nodes along x.
ImportedScene rowOfMeshes(size_t count) {
    ImportedScene scene;
    scene.materials.resize(2);
    scene.materials[1].baseColourFactor = {1, 0, 0, 1};
    scene.meshes = {triangles("Pair", {0, 1})};
    for (size_t n = 0; n < count; ++n) scene.nodes.push_back(meshNode(0, {static_cast<float>(n), 0, 0}));
    return scene;
}

// Fails the test if finishing reports an error, but still returns the archive. The check is an
// EXPECT because GoogleTest's ASSERT macros cannot be used in a function that returns a value.
ArchiveSpec finished(ShowBuilder& show) {
    std::string error;
    ArchiveSpec archive = show.finish({}, 0, &error);
    EXPECT_EQ(error, "");
    return archive;
}

// The pointers lead into the model passed in, so the archive holding it must outlive them. Only an
// object's first material is looked at, and objects without materials are skipped.
std::vector<const ObjectSpec*> markers(const ModelSpec& own, uint32_t kind) {
    std::vector<const ObjectSpec*> found;
    for (const ObjectSpec& object : own.objects)
        if (!object.materials.empty() && object.materials[0].kind == kind) found.push_back(&object);
    return found;
}

// The mean of the vertices. An object without vertices would divide by zero and give a result that
// is not a number.
Vec3 centreOf(const ObjectSpec& object) {
    Vec3 sum{0, 0, 0};
    for (const MeshVertex& v : object.vertices) sum = sum + v.position;
    return (1.0f / static_cast<float>(object.vertices.size())) * sum;
}

TEST(ShowScene, AMeshOnSeveralNodesIsOneModelPlacedAtEach) {
    ShowBuilder show;
    SceneProblems problems;
    ASSERT_TRUE(addImportedScene(show, "row", "row.gltf", rowOfMeshes(3), &problems));
    const ArchiveSpec archive = finished(show);
    ASSERT_EQ(archive.models.size(), 1u);
    EXPECT_EQ(archive.models[0].objects.size(), 2u);  // one per material
    const std::vector<PlacementSpec>& placements = archive.scenes[0].placements;
    ASSERT_EQ(placements.size(), 3u);
    // The index has two readings: with shared at 0 it counts in the archive's models, with shared
    // at 1 it names an earlier placement of the scene. Both happen to be 0 here.
    EXPECT_EQ(placements[0].shared, 0);
    EXPECT_EQ(placements[0].index, 0u);
    for (size_t p = 1; p < 3; ++p) {
        EXPECT_EQ(placements[p].shared, 1);
        EXPECT_EQ(placements[p].index, 0u);  // the first placement's slot
        // The engine's matrix keeps its translation in the fourth row, so m[3][0] is x, which
        // mirroring z leaves alone.
        EXPECT_FLOAT_EQ(placements[p].placement.m[3][0], static_cast<float>(p));
    }
}

TEST(ShowScene, MoreNodesThanPlacementsAreMergedIntoTheOwnModelByMaterial) {
    ShowBuilder show;
    SceneProblems problems;
    // One node more than can be placed. All of them are then merged, not just the last, so no
    // model or placement is left.
    ASSERT_TRUE(addImportedScene(show, "row", "row.gltf", rowOfMeshes(kOwnModelSlot + 1), &problems));
    const ArchiveSpec archive = finished(show);
    EXPECT_TRUE(archive.models.empty());
    EXPECT_TRUE(archive.scenes[0].placements.empty());
    const std::vector<const ObjectSpec*> surfaces = markers(archive.scenes[0].own, kSubsetSurface);
    ASSERT_EQ(surfaces.size(), 2u);
    for (const ObjectSpec* object : surfaces) {
        // Each node adds its own three vertices and one triangle per material: 51 nodes make 153
        // vertices and 51 triangles in each surface.
        EXPECT_EQ(object->vertices.size(), 3 * (kOwnModelSlot + 1));
        EXPECT_EQ(object->ranges[0].endTriangle, kOwnModelSlot + 1);
        // The last node's triangle, baked in where the node puts it.
        const auto last = object->vertices.end() - 3;
        // The corner is searched for by its x, so the check does not depend on the order in which
        // the import writes a triangle's corners.
        const auto left = std::min_element(last, object->vertices.end(), [](const MeshVertex& a, const MeshVertex& b) {
            return a.position.x < b.position.x;
        });
        EXPECT_FLOAT_EQ(left->position.x, static_cast<float>(kOwnModelSlot));
    }
}

TEST(ShowScene, ASceneWithoutCameraOrLightsIsSeenFromItsFrontAndLit) {
    ShowBuilder show;
    SceneProblems problems;
    ImportedScene scene = rowOfMeshes(1);
    scene.nodes[0].transform.translation = {0, 0, 4};  // the triangle spans (0..1, 0..1, 4)
    ASSERT_TRUE(addImportedScene(show, "one", "one.gltf", scene, &problems));
    const ArchiveSpec archive = finished(show);
    const SceneSpec& spec = archive.scenes[0];
    ASSERT_EQ(spec.cameraCurves.size(), 1u);
    // The eye is centred on the triangle's bounds, which run from 0 to 1 in x and y, hence 0.5 for
    // both.
    const CurveKeySpec& eye = spec.cameraCurves[0].keys[0];
    EXPECT_NEAR(eye.x, 0.5f, kClose);
    EXPECT_NEAR(eye.y, 0.5f, kClose);
    // In front of it: the scene's +z, the engine's -z.
    EXPECT_LT(eye.z, -4.0f);
    const auto points = markers(spec.own, kSubsetPointLight);
    const auto ambient = markers(spec.own, kSubsetAmbientLight);
    ASSERT_EQ(points.size(), 1u);
    ASSERT_EQ(ambient.size(), 1u);
    EXPECT_EQ(ambient[0]->vertices[0].diffuse, kLonelyAmbient);
    EXPECT_LT(centreOf(*points[0]).z, eye.z + 1.0f);  // beside the camera, not behind the scene
    EXPECT_TRUE(problems.warnings.empty());
}

TEST(ShowScene, LightsAreMarkersAtTheirNodesWithColourAndRange) {
    ShowBuilder show;
    SceneProblems problems;
    ImportedScene scene = rowOfMeshes(1);
    // With no range of its own, 25 cd reaches the square root of 25, which is 5. A quarter of 255
    // rounds to 64, the 0x40 in the alpha below, and the half green becomes 0x80.
    scene.lights = {{"Lamp", {1, 0.5f, 0}, 25, 0}};
    ImportedNode lamp;
    lamp.name = "Lamp";
    lamp.light = 0;
    lamp.transform.translation = {1, 2, 3};
    scene.nodes.push_back(lamp);
    ASSERT_TRUE(addImportedScene(show, "lit", "lit.gltf", scene, &problems));
    const ArchiveSpec archive = finished(show);
    const ModelSpec& own = archive.scenes[0].own;
    const auto points = markers(own, kSubsetPointLight);
    ASSERT_EQ(points.size(), 1u);
    expectNear(centreOf(*points[0]), {1, 2, -3});
    // Range 5 of 20 in the alpha, the colour in the rest.
    EXPECT_EQ(points[0]->vertices[0].diffuse, 0x40FF8000u);
    // A scene that brings its own lamp gets a different ambient constant from the one without
    // lights above.
    const auto ambient = markers(own, kSubsetAmbientLight);
    ASSERT_EQ(ambient.size(), 1u);
    EXPECT_EQ(ambient[0]->vertices[0].diffuse, kSceneAmbient);
}

TEST(ShowScene, CamerasBeyondTheFifthAndOtherFieldsOfViewAreWarnedOfByName) {
    ShowBuilder show;
    SceneProblems problems;
    ImportedScene scene = rowOfMeshes(1);
    scene.cameras = {{"lens", kPi / 4, 0, 0.1f, 0}, {"wide", kPi / 3, 0, 0.1f, 0}};
    for (int c = 0; c < 6; ++c) {
        ImportedNode node;
        node.name = "cam" + std::to_string(c);
        // Only cam1 uses the second lens, of kPi / 3 or 60°; the rest have the engine's 45° and
        // must not be warned of.
        node.camera = c == 1 ? 1 : 0;
        // Each camera has its own depth, so the curves reveal their order: cam0 at 5 becomes -5 in
        // the engine, cam4 at 9 becomes -9.
        node.transform.translation = {0, 0, static_cast<float>(5 + c)};
        scene.nodes.push_back(node);
    }
    ASSERT_TRUE(addImportedScene(show, "cams", "cams.gltf", scene, &problems));
    const ArchiveSpec archive = finished(show);
    const SceneSpec& spec = archive.scenes[0];
    ASSERT_EQ(spec.cameraCurves.size(), kSceneCameras);
    // In node order, each at its node.
    EXPECT_NEAR(spec.cameraCurves[0].keys[0].z, -5.0f, kClose);
    EXPECT_NEAR(spec.cameraCurves[4].keys[0].z, -9.0f, kClose);
    const std::vector<std::string> expected = {
        "cams.gltf: camera 'cam1': drawn with the engine's 45° field of view, not 60°",
        "cams.gltf: camera 'cam5': a scene has at most 5 cameras; left out"};
    EXPECT_EQ(problems.warnings, expected);
}

TEST(ShowScene, AMeshOfMoreObjectsThanAModelHoldsIsAnErrorAndNothingIsAdded) {
    ShowBuilder show;
    SceneProblems problems;
    ImportedScene scene;
    scene.materials.resize(kModelObjectSlots);
    std::vector<int32_t> materials;
    for (int32_t m = 0; m < static_cast<int32_t>(kModelObjectSlots); ++m) {
        // Each material gets its own shade of red, from 0 to 49/64, so no two look alike. One
        // object per material makes 50, as many as there are slots, and that is already refused.
        scene.materials[m].baseColourFactor = {static_cast<float>(m) / 64, 0, 0, 1};
        materials.push_back(m);
    }
    scene.meshes = {triangles("Patchwork", materials)};
    scene.nodes = {meshNode(0, {0, 0, 0})};
    EXPECT_FALSE(addImportedScene(show, "patch", "patch.gltf", scene, &problems));
    ASSERT_EQ(problems.errors.size(), 1u);
    EXPECT_EQ(problems.errors[0].rfind("patch.gltf: mesh 'Patchwork' makes 50 objects", 0), 0u) << problems.errors[0];
    // The refusal must leave the builder as it was, with neither a model in the library nor a
    // scene name.
    EXPECT_TRUE(show.library().empty());
    EXPECT_TRUE(show.names(0).scenes.empty());
}

}  // namespace

namespace {

// Values are flattened, three to a key: (2, 0, 0) at time 0 and (2, 3, 0) at time 1. The node
// therefore rises by 3 while its x stays at 2.
ImportedChannel slide(uint32_t node) {
    ImportedChannel channel;
    channel.node = node;
    channel.property = AnimatedProperty::translation;
    channel.times = {0, 1};
    channel.values = {2, 0, 0, 2, 3, 0};
    return channel;
}

TEST(ShowScene, AMovingNodeHasAModelOfItsOwnWhereItStartsMovedByControllers) {
    ShowBuilder show;
    SceneProblems problems;
    ImportedScene scene = rowOfMeshes(2);
    scene.animations = {{"slide", {slide(1)}}};
    ASSERT_TRUE(addImportedScene(show, "slide", "slide.gltf", scene, &problems));
    const ArchiveSpec archive = finished(show);
    // Both nodes use one mesh, but the moving one cannot share its model: its vertices are baked
    // elsewhere and it carries controllers.
    ASSERT_EQ(archive.models.size(), 2u);  // the still node's, the moving node's
    const std::vector<PlacementSpec>& placements = archive.scenes[0].placements;
    ASSERT_EQ(placements.size(), 2u);
    const ModelSpec& moving = archive.models[placements[1].index];
    EXPECT_FLOAT_EQ(placements[1].placement.m[3][0], 0.0f);
    // Its two objects (one per material) move as one group.
    ASSERT_EQ(moving.objects.size(), 3u);
    EXPECT_TRUE(moving.objects[2].isGroup);
    // Baked where the animation starts: x = 2, not the node's own 1.
    float left = 1e9f;
    for (const MeshVertex& v : moving.objects[0].vertices) left = std::min(left, v.position.x);
    EXPECT_FLOAT_EQ(left, 2.0f);
    ASSERT_FALSE(moving.controllers.empty());
    // Target 2 is the group object, through which both surfaces, 0 and 1, are moved together.
    for (const ControllerSpec& c : moving.controllers) EXPECT_EQ(c.targets, std::vector<uint32_t>{2});
    EXPECT_TRUE(archive.models[placements[0].index].controllers.empty());
}

TEST(ShowScene, CustomPropertiesAnimateAndLookAndAreWarnedOfWhenUnreadable) {
    ShowBuilder show;
    SceneProblems problems;
    ImportedScene scene = rowOfMeshes(3);
    // The first two nodes carry readable properties. The third has two faulty ones, a twist with
    // two numbers instead of four and an unknown look, which must cost a warning each but not the
    // import.
    scene.nodes[0].extras = {{"ostrel_spin", std::string("0 1 0 2")}, {"ostrel_look", std::string("glow")}};
    scene.nodes[1].extras = {{"ostrel_colour", std::string("FF0000 0.5 00FF00 0.5")},
                             {"ostrel_uv_scroll", std::string("1 0 4")}};
    scene.nodes[2].extras = {{"ostrel_twist", std::string("0 90")}, {"ostrel_look", std::string("shiny")}};
    ASSERT_TRUE(addImportedScene(show, "props", "props.gltf", scene, &problems));
    const ArchiveSpec archive = finished(show);
    const std::vector<PlacementSpec>& placements = archive.scenes[0].placements;
    ASSERT_EQ(placements.size(), 3u);
    const auto typesOf = [&](size_t p) {
        std::vector<uint32_t> types;
        for (const ControllerSpec& c : archive.models[placements[p].index].controllers) types.push_back(c.header.type);
        return types;
    };
    // A look changes materials and adds no controller, so only the spin shows up here.
    EXPECT_EQ(typesOf(0), std::vector<uint32_t>{kRotateController});
    EXPECT_EQ(typesOf(1), (std::vector<uint32_t>{kColourController, kUvOffsetController}));
    EXPECT_TRUE(typesOf(2).empty());
    const ControllerSpec& spinning = archive.models[placements[0].index].controllers[0];
    // The spin's fourth number is its seconds; 2 become 2000 in the key's duration.
    EXPECT_EQ(spinning.keys[0].record.duration, 2000u);
    // Glow means unlit and blended with a destination factor of one, which keeps what is already
    // drawn and adds to it.
    const SubsetMaterial& glowing = archive.models[placements[0].index].objects[0].materials[0];
    EXPECT_EQ(glowing.transparent, 1);
    EXPECT_EQ(glowing.lit, 0);
    EXPECT_EQ(glowing.destBlend, static_cast<uint32_t>(platform::D3DBLEND_ONE));
    const std::vector<std::string> expected = {
        "props.gltf: node 'node': ostrel_look: is glow or unlit",
        "props.gltf: node 'node': ostrel_twist: needs X Y Z SECONDS (degrees) (SECONDS from 0.001 to 3600)"};
    EXPECT_EQ(problems.warnings, expected);
}

}  // namespace

namespace {

TEST(ShowScene, MoreAnimatedMeshesThanAScenePlacesAreAnErrorBeforeTheirModelsAreMade) {
    ShowBuilder show;
    SceneProblems problems;
    ImportedScene scene = rowOfMeshes(kOwnModelSlot + 1);
    // The same 51 nodes are merged when they stand still. With a spin on each they need models of
    // their own, so the scene is refused.
    for (ImportedNode& node : scene.nodes) node.extras = {{"ostrel_spin", std::string("0 1 0 1")}};
    EXPECT_FALSE(addImportedScene(show, "busy", "busy.gltf", scene, &problems));
    EXPECT_EQ(problems.errors, std::vector<std::string>{"busy.gltf: 51 animated meshes, more than a scene's 50 placed models"});
    EXPECT_TRUE(show.library().empty());
}

}  // namespace

namespace {

// Numbers that are finite can make infinite ones when a transform multiplies
// them (the default light beside a camera at 1e30 was not a number).
TEST(ShowScene, NodesAndMeshesBeyondAMillionUnitsAreAnError) {
    // 1e30 still fits in a float, but its square does not and becomes infinite.
    ImportedScene far = rowOfMeshes(1);
    ImportedNode camera;
    camera.name = "Far";
    camera.camera = 0;
    camera.transform.translation = {0, 0, 1e30f};
    far.cameras = {{"lens", kPi / 4, 0, 0.1f, 0}};
    far.nodes.push_back(camera);
    ImportedScene huge = rowOfMeshes(1);
    // The scale alone stays below the limit, so the node passes. Only the vertex moved to x = 100
    // breaks it: 100 * 1e5 is ten million.
    huge.nodes[0].transform.scale = {1e5f, 1e5f, 1e5f};
    huge.meshes[0].primitives[0].positions[1] = {100, 0, 0};
    struct Case {
        const ImportedScene& scene;
        const char* error;
    } cases[] = {
        {far, "far.gltf: node 'Far': its transform, with its parents', reaches beyond 1,000,000 units"},
        {huge, "far.gltf: its meshes, where their nodes put them, reach beyond 1,000,000 units"},
    };
    for (const Case& c : cases) {
        ShowBuilder show;
        SceneProblems problems;
        EXPECT_FALSE(addImportedScene(show, "far", "far.gltf", c.scene, &problems));
        EXPECT_EQ(problems.errors, std::vector<std::string>{c.error});
    }
}

}  // namespace
