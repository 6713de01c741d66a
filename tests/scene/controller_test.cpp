/*
 * Runs controllers on small models built in memory and compares the deformed vertices with
 * positions worked out by hand. A spec describes objects, curves and keys; loading turns it into a
 * model, and a frame resets the working data, applies the controllers at one local time and
 * uploads the result. Rest data stays as the reference, so frames don't build on each other. The
 * later tests cover vertices bound to lathe and path curves, the numbering of key slots across a
 * tree of curves, and the separation of a copied model from its source.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <numbers>

#include "scene/controller.h"
#include "scene/controller_classes.h"
#include "scene/curve.h"
#include "scene/curve_binding.h"
#include "scene/scene_object.h"
#include "support/memory_device.h"
#include "support/model_fixtures.h"

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

void expectNear(Vec3 actual, Vec3 expected, const std::string& what, float tolerance = 1e-5f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

// Loads a model and runs its frames: reset, every controller in entry order
// at one local time, upload.
class ControllerTest : public ::testing::Test {
protected:
    void load(const ModelSpec& spec) { ASSERT_TRUE(loadModelSpec(spec, *model)); }
    // The reset has to come first: controllers change the working vertices in place, so without it
    // a second frame would start from the first one's result.
    void frame(uint32_t time) {
        ResetModelDeformation(*model);
        for (uint32_t i = 0; i < model->controllerCount; ++i) model->controllers[i].controller->Apply(time, *model);
        UploadModelDeformation(*model);
    }
    Controller& controller(uint32_t i) { return *model->controllers[i].controller; }
    // Working vertices hold the current deformation, rest vertices the loaded shape that
    // expectations are measured from.
    const MeshVertex& vertex(uint32_t object, uint32_t v) { return model->objects[object].workingVertices[v]; }
    const MeshVertex& rest(uint32_t object, uint32_t v) { return model->objects[object].restVertices[v]; }

    // Declared before model, so it is constructed first and destroyed last, and the device
    // outlives the model that uses its buffers.
    MemoryDevice memory;
    LoadedModel model;
};

// A star of vertices around c: c ± (r, 0, 0) and c ± (0, r, 0).
ObjectSpec starSpec(Vec3 c, float r) {
    return meshSpec({vertexAt(c + Vec3{r, 0, 0}, 1, 0), vertexAt(c + Vec3{-r, 0, 0}, 0, 0),
                     vertexAt(c + Vec3{0, r, 0}, 0, 1), vertexAt(c + Vec3{0, -r, 0}, 1, 1)},
                    {0, 2, 1, 0, 1, 3});
}

// The controller targets object 0. Tests of groups add objects afterwards and point the target at
// the group's index instead.
ModelSpec oneController(const ObjectSpec& object, uint32_t type, std::vector<ControllerKeySpec> keys) {
    ModelSpec spec;
    spec.objects = {object};
    ControllerSpec controller = controllerSpec(type, {0});
    controller.keys = std::move(keys);
    spec.controllers = {controller};
    return spec;
}

TEST_F(ControllerTest, MoveIsHalfWayAtTheMidpointOfItsKey) {
    // A single key describes the end of the movement. The start is implied, so halfway through
    // 1000 the shift is half of (1, 0, 0).
    load(oneController(starSpec({0, 0, 0}, 1), kMoveController, {vectorKey(1000, {1, 0, 0})}));
    EXPECT_EQ(ControllerDuration(controller(0)), 1000u);
    frame(0);
    for (uint32_t v = 0; v < 4; ++v) expectNear(vertex(0, v).position, rest(0, v).position, "time 0");
    frame(500);
    for (uint32_t v = 0; v < 4; ++v)
        expectNear(vertex(0, v).position, rest(0, v).position + Vec3{0.5f, 0, 0}, "time 500", 1e-6f);
    EXPECT_TRUE(model->objects[0].modified);
    // The upload put the working vertices into the device buffer.
    const auto* uploaded = reinterpret_cast<const MeshVertex*>(MemoryDevice::contents(model->objects[0].vertexBuffer).data());
    EXPECT_EQ(uploaded[0].position.x, vertex(0, 0).position.x);
}

TEST_F(ControllerTest, MoveOfAGroupStartsFromItsReferencePoint) {
    ModelSpec spec = oneController(starSpec({1, 0, 0}, 1), kMoveController, {});
    spec.objects.push_back(starSpec({3, 0, 0}, 1));
    spec.objects.push_back(groupSpec({0, 1}));
    spec.controllers[0].targets = {2};
    // The key is a position, not a shift: (4, 2, 0) - (4, 0, 0) moves both children by (0, 2, 0).
    spec.controllers[0].keys = {vectorKey(100, {4, 2, 0})};  // from the reference point (4, 0, 0)
    load(spec);
    frame(100);
    expectNear(vertex(0, 0).position, rest(0, 0).position + Vec3{0, 2, 0}, "first child");
    expectNear(vertex(1, 0).position, rest(1, 0).position + Vec3{0, 2, 0}, "second child");
}

TEST_F(ControllerTest, RotateTurnsPositionsNormalsAndFramesAboutTheCentroid) {
    // Off the origin on purpose. A rotation about the origin instead of the centroid would put the
    // vertices elsewhere.
    const Vec3 c{2, 3, 4};
    load(oneController(starSpec(c, 1), kRotateController, {vectorKey(1000, {0, kPi / 2, 0})}));
    frame(1000);
    expectNear(vertex(0, 0).position, c + Vec3{0, 0, -1}, "centroid + (1, 0, 0)");
    // About Y by 90 degrees: (x, y, z) -> (z, y, -x).
    auto turned = [](Vec3 v) { return Vec3{v.z, v.y, -v.x}; };
    const SceneObject& mesh = model->objects[0];
    for (uint32_t v = 0; v < 4; ++v) {
        // Directions turn without the centroid being added. They are compared with the turned rest
        // values, so tangent and binormal must follow the same rotation as the normal.
        expectNear(mesh.workingVertices[v].normal, turned(mesh.restVertices[v].normal), "normal");
        expectNear(mesh.workingTangents[v].tangent, turned(mesh.restTangents[v].tangent), "tangent");
        expectNear(mesh.workingTangents[v].binormal, turned(mesh.restTangents[v].binormal), "binormal");
    }
}

TEST_F(ControllerTest, RotateAppliesXThenYThenZ) {
    load(oneController(starSpec({0, 0, 0}, 1), kRotateController, {vectorKey(10, {kPi / 2, 0, kPi / 2})}));
    frame(10);
    // (0, 1, 0): about X to (0, 0, 1), which Z leaves. In the other order
    // it would go to (-1, 0, 0) first and stay there.
    expectNear(vertex(0, 2).position, {0, 0, 1}, "vertex (0, 1, 0)");
}

TEST_F(ControllerTest, ScaleStartsAtOneAndScalesAboutTheCentroid) {
    const Vec3 c{1, 1, 1};
    // The implied start of a scale is 1 on each axis, not 0, so time 0 shows the rest shape. At
    // the end the offset (0, 1, 0) from the centroid becomes (0, 3, 0).
    load(oneController(starSpec(c, 1), kScaleController, {vectorKey(1000, {2, 3, 1})}));
    frame(0);
    for (uint32_t v = 0; v < 4; ++v) expectNear(vertex(0, v).position, rest(0, v).position, "time 0");
    frame(1000);
    expectNear(vertex(0, 0).position, c + Vec3{2, 0, 0}, "x");
    expectNear(vertex(0, 2).position, c + Vec3{0, 3, 0}, "y");
}

TEST_F(ControllerTest, TwistKeepsTheCentreAndTurnsTheOutermostByTheFullAngle) {
    const Vec3 c{0, 0, 0};
    ObjectSpec mesh = meshSpec({vertexAt(c), vertexAt(c + Vec3{2, 0, 0}), vertexAt(c + Vec3{-2, 0, 0}),
                                vertexAt(c + Vec3{0, 1, 0}), vertexAt(c + Vec3{0, -1, 0})},
                               {0, 1, 3, 0, 2, 4});
    load(oneController(mesh, kTwistController, {vectorKey(1000, {0, 0, kPi / 2})}));
    frame(1000);
    expectNear(vertex(0, 0).position, c, "centre");
    expectNear(vertex(0, 1).position, {0, 2, 0}, "outermost");
    // The angle grows with the square root of distance / radius: sqrt(1 / 2) * 90 is about 63.6
    // degrees. The vertex (0, 1, 0) then turns to (-sin, cos, 0).
    const float angle = std::sqrt(0.5f) * kPi / 2;  // distance 1 of 2
    expectNear(vertex(0, 3).position, {-std::sin(angle), std::cos(angle), 0}, "half-way vertex");
}

TEST_F(ControllerTest, TwistOfAGroupUsesTheRadiusOverAllChildren) {
    // Group centroid (0, 0, 0); the far mesh reaches 4, the near one 1.
    ModelSpec spec = oneController(starSpec({0, 0, 0}, 1), kTwistController, {vectorKey(1000, {0, 0, kPi / 2})});
    spec.objects.push_back(starSpec({0, 0, 0}, 4));
    spec.objects.push_back(groupSpec({0, 1}));
    spec.controllers[0].targets = {2};
    load(spec);
    frame(1000);
    // The radius is the 4 of the far mesh, so the near one at distance 1 turns by sqrt(1 / 4) * 90
    // = 45 degrees. With its own radius it would turn the full 90.
    const float angle = std::sqrt(0.25f) * kPi / 2;
    expectNear(vertex(0, 0).position, {std::cos(angle), std::sin(angle), 0}, "near mesh");
    expectNear(vertex(1, 0).position, {0, 4, 0}, "far mesh");
}

// A colour key packs its channels into the first value word, red in the lowest byte, then green,
// then blue.
ControllerKeySpec colourKey(uint32_t duration, uint32_t word) {
    ControllerKeySpec key;
    key.record.duration = duration;
    key.record.values[0] = word;
    return key;
}

TEST_F(ControllerTest, ColourIgnoresTheFourthByteAndKeepsVertexAlpha) {
    // Bytes 10 20 30 02: red 10, green 20, blue 30.
    load(oneController(starSpec({0, 0, 0}, 1), kColourController, {colourKey(100, 0x021E140Au)}));
    frame(0);
    EXPECT_EQ(vertex(0, 0).diffuse, 0x80102030u);  // the subset colour at time 0, vertex alpha 0x80
    frame(100);
    // The key word is read from the low byte upwards, while diffuse holds alpha, red, green and
    // blue from the high byte down: 0A, 14, 1E end up as 0x800A141E.
    for (uint32_t v = 0; v < 4; ++v) EXPECT_EQ(vertex(0, v).diffuse, 0x800A141Eu);
    EXPECT_EQ(model->objects[0].subsetMaterials[0].colour, 0x800A141Eu);
}

TEST_F(ControllerTest, ColourChannelsAreClampedAndTruncated) {
    load(oneController(starSpec({0, 0, 0}, 1), kColourController, {colourKey(100, 0)}));
    // Written straight into the curve because a packed byte can't hold such values. 300 clamps to
    // FF, -5 to 00, and 127.9 truncates to 7F.
    controller(0).curve->SetKeyValue(1, 300.0f, -5.0f, 127.9f);
    frame(100);
    EXPECT_EQ(vertex(0, 0).diffuse, 0x80FF007Fu);
}

TEST_F(ControllerTest, ColourReachesEverySubsetAndItsVertexRange) {
    ObjectSpec mesh = starSpec({0, 0, 0}, 1);
    // The second subset copies the first one's material, so both start with the same colour and
    // alpha. Between them, the two ranges must reach all four vertices.
    mesh.materials.push_back(mesh.materials[0]);
    mesh.ranges = {SubsetRange{1, 3}, SubsetRange{2, 4}};
    load(oneController(mesh, kColourController, {colourKey(100, 0x000000FFu)}));
    frame(100);
    for (uint32_t v = 0; v < 4; ++v) EXPECT_EQ(vertex(0, v).diffuse, 0x80FF0000u) << v;
    for (const SubsetMaterial& material : model->objects[0].subsetMaterials) EXPECT_EQ(material.colour, 0x80FF0000u);
}

// A texture-coordinate key with the same (u, v) for all five layers.
ControllerKeySpec layerKey(uint32_t duration, float u, float v) {
    ControllerKeySpec key;
    key.record.duration = duration;
    for (int i = 0; i < 5; ++i) {
        // The record holds raw 32-bit words, so the floats are stored by bit pattern: words 0 to 4
        // take u, words 5 to 9 take v, one per layer.
        key.record.values[i] = std::bit_cast<uint32_t>(u);
        key.record.values[5 + i] = std::bit_cast<uint32_t>(v);
    }
    return key;
}

struct UvCase {
    const char* name;
    uint32_t type;
    float restScale, restOffsetU;  // of every layer
    float restU, restV;            // of every coordinate set
    float keyU, keyV;
    float expectU, expectV;
    float expectScaleU, expectOffsetU;  // stored into the layers
};

// Each case gives the same rest values to all layers and coordinate sets, so a single expected
// pair serves the five animated sets.
class UvControllerTest : public ControllerTest, public ::testing::WithParamInterface<UvCase> {};

TEST_P(UvControllerTest, MapsCoordinatesFromTheRestValues) {
    const UvCase& c = GetParam();
    ObjectSpec mesh = starSpec({0, 0, 0}, 1);
    for (TextureLayer& layer : mesh.materials[0].layers) {
        layer.uScale = layer.vScale = c.restScale;
        layer.uOffset = c.restOffsetU;
        layer.vOffset = 0;
    }
    for (MeshVertex& v : mesh.vertices)
        for (int set = 0; set < 7; ++set) {
            v.uv[set][0] = c.restU;
            v.uv[set][1] = c.restV;
        }
    load(oneController(mesh, c.type, {layerKey(100, c.keyU, c.keyV)}));
    frame(100);
    for (int set = 0; set < 5; ++set) {
        EXPECT_FLOAT_EQ(vertex(0, 0).uv[set][0], c.expectU) << set;
        EXPECT_FLOAT_EQ(vertex(0, 0).uv[set][1], c.expectV) << set;
    }
    // A vertex has seven coordinate sets but only five layers are animated, so the last two must
    // keep their rest values.
    for (int set = 5; set < 7; ++set) EXPECT_EQ(vertex(0, 0).uv[set][0], c.restU) << "set " << set << " is not animated";
    const TextureLayer& layer = model->objects[0].subsetMaterials[0].layers[4];
    EXPECT_FLOAT_EQ(layer.uScale, c.expectScaleU);
    EXPECT_FLOAT_EQ(layer.uOffset, c.expectOffsetU);
}

// An offset is added: 0.3 + 0.5 = 0.8. A scale works about the layer's offset: (0.75 - 0.25) * 2 +
// 0.25 = 1.25. A key value of 0 counts as scale 1, so those coordinates stay unchanged and 1 is
// stored.
INSTANTIATE_TEST_SUITE_P(
    Cases, UvControllerTest,
    ::testing::Values(UvCase{"OffsetShiftsU", kUvOffsetController, 1, 0, 0.3f, 0.6f, 0.5f, 0, 0.8f, 0.6f, 1, 0.5f},
                      UvCase{"ScaleAboutTheOffset", kUvScaleController, 1, 0.25f, 0.75f, 0.5f, 2, 1, 1.25f, 0.5f, 2,
                             0.25f},
                      UvCase{"ScaleZeroIsOne", kUvScaleController, 1, 0, 0.75f, 0.5f, 0, 0, 0.75f, 0.5f, 1, 0}),
    [](const ::testing::TestParamInfo<UvCase>& info) { return std::string(info.param.name); });

CurveKeySpec curveKey(Vec3 p, float time) { return CurveKeySpec{p.x, p.y, p.z, 0, 0, 0, time}; }

// Value-initialising r zeroes the remaining fields, among them the reference point, which the
// lathe test sets itself.
VertexAnimFileRecord binding(float param, float cosTerm, float sinTerm, Vec3 offset) {
    VertexAnimFileRecord r{};
    r.param = param;
    r.cosTerm = cosTerm;
    r.sinTerm = sinTerm;
    r.offset = offset;
    return r;
}

// A key controller record: one (x, y, z) per slot.
ControllerKeySpec slotKey(uint32_t duration, const std::vector<Vec3>& values) {
    ControllerKeySpec key;
    key.record.duration = duration;
    for (Vec3 v : values) {
        key.x.push_back(v.x);
        key.y.push_back(v.y);
        key.z.push_back(v.z);
    }
    return key;
}

TEST_F(ControllerTest, LatheRevolvesBoundVerticesAndLeavesUnboundOnes) {
    ObjectSpec mesh = starSpec({7, 7, 7}, 1);
    mesh.lathe.present = true;
    mesh.lathe.curve.keys = {curveKey({1, 5, 0}, 0), curveKey({1, 5, 0}, 1)};
    // The param picks the point on the curve, and a negative one marks a vertex as unbound. Both
    // curve keys are (1, 5, 0), so the bound vertices start from that same point.
    mesh.lathe.records = {binding(0, 0, 1, {0, 0, 0}), binding(-1.0f, 0, 1, {0, 0, 0}), binding(0, 1, 0, {0, 0, 0}),
                          binding(0, 0, 1, {0, 0, 1})};
    // The path set of the mesh: its offsets follow the revolved positions.
    mesh.path.present = true;
    mesh.path.curve.keys = {curveKey({0, 0, 0}, 0)};
    for (int v = 0; v < 4; ++v) {
        VertexAnimFileRecord r = binding(0, 0, 0, {0, 0, 0});
        r.reference = {10, 10, 10};
        mesh.path.records.push_back(r);
    }
    load(oneController(mesh, kLatheKeyController, {slotKey(100, {{1, 5, 0}, {1, 5, 0}})}));
    frame(100);
    expectNear(vertex(0, 0).position, {0, 5, -1}, "90 degrees about Y");
    expectNear(vertex(0, 1).position, rest(0, 1).position, "unbound vertex stays");
    expectNear(vertex(0, 2).position, {1, 5, 0}, "0 degrees");
    // The offset is subtracted after the turn: (0, 5, -1) - (0, 0, 1) = (0, 5, -2).
    expectNear(vertex(0, 3).position, {0, 5, -2}, "with offset");
    // (10, 10, 10) - (0, 5, -1) = (10, 5, 11). Vertex 1 is unbound, so its record keeps the loaded
    // zero; working it out from the rest position (6, 7, 7) would give (4, 3, 3).
    expectNear(model->objects[0].pathRecords[0].offset, {10, 5, 11}, "path offset = reference - position");
    expectNear(model->objects[0].pathRecords[1].offset, {0, 0, 0}, "unbound vertex's path record");
}

TEST_F(ControllerTest, PlainPathPlacesVerticesOnTheCurveAndFollowsItsKeys) {
    ObjectSpec mesh = starSpec({0, 0, 0}, 1);
    mesh.path.present = true;
    mesh.path.curve.keys = {curveKey({0, 0, 0}, 0), curveKey({10, 0, 0}, 1), curveKey({20, 0, 0}, 2)};
    // The param is a time on the curve, so 1 lands on key 1 and 2 on key 2. The third vertex ends
    // at (20, 0, 0) - (1, 1, 1).
    mesh.path.records = {binding(1, 0, 0, {0, 0, 0}), binding(0, 0, 0, {0, 0, 0}), binding(2, 0, 0, {1, 1, 1}),
                         binding(1, 0, 0, {0, 0, 0})};
    // The controller record gives one position per curve key. Only key 1 differs from the loaded
    // curve, so vertices bound to key 0 must not move.
    load(oneController(mesh, kPathKeyController, {slotKey(100, {{0, 0, 0}, {10, 5, 0}, {20, 0, 0}})}));
    frame(0);
    expectNear(vertex(0, 0).position, {10, 0, 0}, "on key 1");
    expectNear(vertex(0, 2).position, {19, -1, -1}, "key 2 minus offset");
    frame(100);
    expectNear(vertex(0, 0).position, {10, 5, 0}, "key 1 moved");
    expectNear(vertex(0, 1).position, {0, 0, 0}, "key 0 kept");
}

struct FramedCase {
    const char* name;
    float cosTerm, sinTerm;
    Vec3 expected;
};

class FramedPathTest : public ControllerTest, public ::testing::WithParamInterface<FramedCase> {};

TEST_P(FramedPathTest, PlacesTheVertexAtItsRadiusTurnedAboutTheTangent) {
    ObjectSpec mesh = starSpec({0, 0, 0}, 1);
    mesh.path.present = true;
    mesh.path.curve.mode = 2;
    mesh.path.curve.keys = {curveKey({0, 0, 0}, 0), curveKey({10, 0, 0}, 1)};
    mesh.path.curve.side = std::make_shared<CurveSpec>();
    mesh.path.curve.side->keys = {curveKey({0, 1, 0}, 0), curveKey({10, 1, 0}, 1)};
    // Here offset.x is the radius 0.5. Param 0.5 lies midway between the keys, at (5, 0, 0) on the
    // path and (5, 1, 0) on the side curve.
    for (int v = 0; v < 4; ++v) mesh.path.records.push_back(binding(0.5f, GetParam().cosTerm, GetParam().sinTerm, {0.5f, 0, 0}));
    ModelSpec spec;
    spec.objects = {mesh};
    load(spec);
    ResetModelDeformation(*model);
    // Called directly, as the model has no controller. The reset beforehand supplies the working
    // vertices that it places.
    FollowPath(model->objects[0]);
    expectNear(vertex(0, 0).position, GetParam().expected, GetParam().name);
}

// Tangent (1, 0, 0), side direction (0, 1, 0): n = normalise(S x t) = (0, 0, -1).
INSTANTIATE_TEST_SUITE_P(Cases, FramedPathTest,
                         ::testing::Values(FramedCase{"ThetaZero", 0, 0, {5, 0, 0.5f}},
                                           FramedCase{"ThetaNinety", 1, 1, {5, -0.5f, 0}}),
                         [](const ::testing::TestParamInfo<FramedCase>& info) { return std::string(info.param.name); });

TEST_F(ControllerTest, DeformedMeshGetsSmoothNormals) {
    ObjectSpec mesh = meshSpec({vertexAt({0, 0, 0}), vertexAt({1, 0, 0}), vertexAt({1, 1, 0}), vertexAt({0, 1, 1})},
                               {0, 1, 2, 0, 2, 3});
    ModelSpec spec;
    spec.objects = {mesh};
    load(spec);
    ResetModelDeformation(*model);
    RecomputeNormals(model->objects[0]);
    const float s = 1.0f / std::sqrt(3.0f);
    // The triangles have unit normals (0, 0, 1) and (s, -s, s). They count equally although the
    // second triangle is larger; weighting by area would give the direction (1, -1, 2) instead.
    const Vec3 shared = normalize(0.5f * (Vec3{0, 0, 1} + Vec3{s, -s, s}));
    expectNear(vertex(0, 0).normal, shared, "shared vertex 0");
    expectNear(vertex(0, 2).normal, shared, "shared vertex 2");
    expectNear(vertex(0, 1).normal, {0, 0, 1}, "vertex of one triangle");
}

// A root of four keys with one branch of three keys from key 1.
CurveSpec fourPlusThree(uint32_t mode) {
    CurveSpec root;
    root.mode = mode;
    root.keys = {curveKey({0, 0, 0}, 0), curveKey({1, 0, 0}, 1), curveKey({2, 0, 0}, 2), curveKey({3, 0, 0}, 3)};
    CurveSpec branch;
    // The branch's first key stands for the root key it grows from, so it gets no slot of its own.
    branch.sharesFirstKey = 1;
    branch.keys = {curveKey({0, 0, 0}, 0), curveKey({1, 1, 0}, 1), curveKey({1, 2, 0}, 2)};
    root.children.emplace_back(1, branch);
    return root;
}

TEST(KeySlots, TreeOfFourAndThreeKeysHasSixMainSlots) {
    MemoryDevice memory;
    LoadedModel model;
    ObjectSpec mesh = starSpec({0, 0, 0}, 1);
    mesh.path.present = true;
    mesh.path.curve = fourPlusThree(0);
    for (int v = 0; v < 4; ++v) mesh.path.records.push_back(binding(0, 0, 0, {0, 0, 0}));
    ModelSpec spec = oneController(mesh, kPathKeyController,
                                   {slotKey(10, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {1, 1, 0}, {7, 8, 9}})});
    ASSERT_TRUE(loadModelSpec(spec, *model));
    auto& path = static_cast<PathKeyController&>(*model->controllers[0].controller);
    EXPECT_EQ(path.slotCount, 6u);
    EXPECT_EQ(path.sideSlotCount, 0u);
    // Slots run through the root first and then the branch: 4 + (3 - 1) = 6. Slots 4 and 5 belong
    // to node 1 and drive the branch's keys 1 and 2.
    EXPECT_EQ(path.slotNodes, (std::vector<uint32_t>{0, 0, 0, 0, 1, 1}));
    path.Apply(10, *model);
    float x, y, z;
    model->objects[0].pathCurve->children[0]->GetKeyValue(2, &x, &y, &z);  // slot 5: the branch's key 2
    EXPECT_EQ((Vec3{x, y, z}), (Vec3{7, 8, 9}));
}

TEST(KeySlots, FramedTreeOfFourKeysHasFourMainAndFourSideSlots) {
    MemoryDevice memory;
    LoadedModel model;
    ObjectSpec mesh = starSpec({0, 0, 0}, 1);
    mesh.path.present = true;
    mesh.path.curve = fourPlusThree(2);
    mesh.path.curve.children.clear();
    mesh.path.curve.side = std::make_shared<CurveSpec>();
    mesh.path.curve.side->keys = mesh.path.curve.keys;
    // Lifts the side curve one unit off the path, so each side point gives a direction away from
    // the path point with the same index.
    for (CurveKeySpec& k : mesh.path.curve.side->keys) k.y = 1;
    for (int v = 0; v < 4; ++v) mesh.path.records.push_back(binding(1, 0, 0, {0.5f, 0, 0}));
    std::vector<Vec3> values = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {0, 1, 0}, {1, 1, 0}, {2, 3, 0}, {3, 1, 0}};
    ASSERT_TRUE(loadModelSpec(oneController(mesh, kPathKeyController, {slotKey(10, values)}), *model));
    auto& path = static_cast<PathKeyController&>(*model->controllers[0].controller);
    EXPECT_EQ(path.slotCount, 4u);
    EXPECT_EQ(path.sideSlotCount, 4u);
    // Side slots follow the main ones in the same arrays, 4 + 4 = 8. Side key 2 is therefore entry
    // 4 + 2 = 6 of the values, (2, 3, 0).
    EXPECT_EQ(path.records[0].slotX.size(), 8u);
    path.Apply(10, *model);
    float x, y, z;
    model->objects[0].pathCurve->side->GetKeyValue(2, &x, &y, &z);  // side slot 2
    EXPECT_EQ(y, 3.0f);
}

TEST_F(ControllerTest, CloneIsBuiltOnTheCopysOwnTree) {
    ObjectSpec mesh = starSpec({0, 0, 0}, 1);
    mesh.path.present = true;
    mesh.path.curve.keys = {curveKey({0, 0, 0}, 0), curveKey({10, 0, 0}, 1)};
    for (int v = 0; v < 4; ++v) mesh.path.records.push_back(binding(1, 0, 0, {0, 0, 0}));
    load(oneController(mesh, kPathKeyController, {slotKey(100, {{0, 0, 0}, {10, 6, 0}})}));
    LoadedModel copy;
    CopyModel(*copy, *model);
    // Applying the copied controller writes the keys of the copy's own curve. If it still referred
    // to the source's tree, the source's key 1 would read y = 6 below.
    copy->controllers[0].controller->Apply(100, *copy);
    expectNear(copy->objects[0].workingVertices[0].position, {10, 6, 0}, "copy follows its tree");
    float x, y, z;
    model->objects[0].pathCurve->GetKeyValue(1, &x, &y, &z);
    EXPECT_EQ(y, 0.0f) << "the library model's tree is untouched";
}

}  // namespace
