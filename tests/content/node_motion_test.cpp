/*
 * Checks how a hierarchy of animated nodes is evaluated and turned into motion the engine can run.
 * Small scenes are built by hand, and worldMatricesAt is first tested against numbers worked out
 * on paper, then serves as the reference for the engine tests. Those load controllers or a camera
 * curve into engine structures, step them one millisecond at a time and measure how far the result
 * strays from the reference. A failure in the channel tests should therefore be settled first,
 * since the later ones lean on the same evaluation. Scene points go through enginePoint before
 * they are compared with engine output.
 */
#include "node_motion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "archive/model_section.h"
#include "scene/camera.h"
#include "scene/deform.h"
#include "scene/scene.h"
#include "scene_building.h"
#include "support/memory_device.h"
#include "support/model_fixtures.h"
#include "support/scene_fixtures.h"

namespace {

// The sine and the cosine of 45 degrees, so it appears both in quaternions of 90 degree turns,
// which hold the half angle, and in axes turned by 45 degrees.
constexpr float kHalfRoot2 = 0.70710678f;

// Values lie flat, key after key: three floats a key for translation and scale, four for rotation.
// A cubicSpline key takes three such groups, the arriving tangent, the value and the leaving
// tangent, so two translation keys need 18 floats.
ImportedChannel channelOf(uint32_t node, AnimatedProperty property, Interpolation interpolation,
                          std::vector<float> times, std::vector<float> values) {
    return {node, property, interpolation, std::move(times), std::move(values)};
}

// A parent of -1 makes a root; otherwise it is the index of a node in the same scene. The rotation
// is x, y, z, w, so the default with w = 1 is no turn.
ImportedNode nodeAt(int32_t parent, Float3 translation = {0, 0, 0}, Float4 rotation = {0, 0, 0, 1},
                    Float3 scale = {1, 1, 1}) {
    ImportedNode node;
    node.parent = parent;
    node.transform.translation = translation;
    node.transform.rotation = rotation;
    node.transform.scale = scale;
    return node;
}

// One animation per channel list, so that the period spans animations.
ImportedScene sceneOf(std::vector<ImportedNode> nodes, std::vector<std::vector<ImportedChannel>> animations) {
    ImportedScene scene;
    scene.nodes = std::move(nodes);
    for (auto& channels : animations) scene.animations.push_back({"", std::move(channels)});
    return scene;
}

// The quaternion of a turn by degrees about a unit axis.
Float4 turn(float degrees, Float3 axis) {
    // A quaternion holds half the angle, hence 360 and not 180: for 90 degrees, half is 45 degrees
    // and both sine and cosine are 0.7071. Nothing is reduced to one turn, so 360 degrees gives w
    // = -1, the same orientation as 0 degrees with the opposite sign.
    const float half = degrees * 3.14159265f / 360;
    return {axis[0] * std::sin(half), axis[1] * std::sin(half), axis[2] * std::sin(half), std::cos(half)};
}

// Lays quaternions out as channelOf expects rotation values, four floats a key in x, y, z, w
// order.
std::vector<float> flat(const std::vector<Float4>& quaternions) {
    std::vector<float> values;
    for (const Float4& q : quaternions) values.insert(values.end(), q.begin(), q.end());
    return values;
}

Float3 scenePoint(const ColumnMatrix& m, Float3 p) {
    Float3 r;
    // The matrix is stored column by column, so entries 12 to 14 are the translation and a step of
    // 4 moves along a row. The point counts as having w = 1, which is why the translation is added
    // whole.
    for (size_t row = 0; row < 3; ++row) r[row] = m[row] * p[0] + m[4 + row] * p[1] + m[8 + row] * p[2] + m[12 + row];
    return r;
}

float distance(Vec3 a, Vec3 b) { return std::sqrt(dot(a - b, a - b)); }

// Evaluations of single channels of one root node, read from its matrix:
// the translation column, the image of the x axis, or the diagonal.
struct ChannelCase {
    std::string name;
    ImportedChannel channel;
    double seconds;
    Float3 expected;
};

// The scale is read from the diagonal, which holds it only while the node is not turned. That is
// so here because a case animates a single property of a root at rest.
Float3 animatedPart(const ColumnMatrix& m, AnimatedProperty property) {
    switch (property) {
        case AnimatedProperty::translation: return {m[12], m[13], m[14]};
        case AnimatedProperty::rotation: return {m[0], m[1], m[2]};
        case AnimatedProperty::scale: return {m[0], m[5], m[10]};
    }
    return {};
}

TEST(NodeMotion, ChannelsEvaluateAsTheFileDefinesThem) {
    using enum AnimatedProperty;
    using enum Interpolation;
    // Three keys of x = 0, x = 2 and (5, 1, 0). The first is at 1 s and not at 0, so that times
    // before the first key can be tried as well.
    const ImportedChannel stepped = channelOf(0, translation, step, {1, 2, 3}, {0, 0, 0, 2, 0, 0, 5, 1, 0});
    const ImportedChannel linearMove = channelOf(0, translation, linear, {1, 3}, {0, 0, 0, 4, -2, 8});
    // 270 degrees about z: the shorter arc is -90 degrees.
    const ImportedChannel longWay = channelOf(0, rotation, linear, {0, 1}, {0, 0, 0, 1, 0, 0, kHalfRoot2, -kHalfRoot2});
    // The angle must grow evenly: a quarter of the way is 30 degrees, which takes the x axis to
    // (cos 30, 0, -sin 30) = (0.866, 0, -0.5).
    const ImportedChannel aboutY =
        channelOf(0, rotation, linear, {0, 1}, flat({turn(0, {0, 1, 0}), turn(120, {0, 1, 0})}));
    // Key 0 leaves with slope 1 per second; key 1 arrives flat.
    const ImportedChannel cubicMove =
        channelOf(0, translation, cubicSpline, {0, 2}, {0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0});
    // Flat tangents: the halfway sum of the two quaternions is not unit.
    const ImportedChannel cubicTurn = channelOf(0, rotation, cubicSpline, {0, 1},
                                                {0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0,  //
                                                 0, 0, 0, 0, 0, 0, kHalfRoot2, kHalfRoot2, 0, 0, 0, 0});
    const ImportedChannel grow = channelOf(0, scale, linear, {0, 1}, {1, 1, 1, 2, 3, 4});
    // For cubicMove the slope of 1 per second counts as 2 over the 2 s interval. Halfway that
    // gives 0.125 * 2 + 0.5 * 1 = 0.75, where an unscaled tangent would give 0.625; at a quarter
    // it is 0.140625 * 2 + 0.15625 = 0.4375. For cubicTurn the halfway sum is about (0, 0, 0.354,
    // 0.854), which is a 45 degree turn once brought to unit length.
    const std::vector<ChannelCase> cases = {
        {"step before its first key", stepped, 0.5, {0, 0, 0}},
        {"step just before a key", stepped, 1.999, {0, 0, 0}},
        {"step on a key", stepped, 2, {2, 0, 0}},
        {"step between keys", stepped, 2.7, {2, 0, 0}},
        {"step after its last key", stepped, 9, {5, 1, 0}},
        {"linear a quarter in", linearMove, 1.5, {1, -0.5f, 2}},
        {"linear after its last key", linearMove, 3.5, {4, -2, 8}},
        {"slerp along the shorter arc, half", longWay, 0.5, {kHalfRoot2, -kHalfRoot2, 0}},
        {"slerp along the shorter arc, a quarter", longWay, 0.25, {0.92387953f, -0.38268343f, 0}},
        {"slerp a quarter of 120 degrees is 30", aboutY, 0.25, {0.8660254f, 0, -0.5f}},
        {"cubic tangents scaled by the interval, half", cubicMove, 1, {0.75f, 0, 0}},
        {"cubic tangents scaled by the interval, a quarter", cubicMove, 0.5, {0.4375f, 0, 0}},
        {"cubic rotation normalised", cubicTurn, 0.5, {kHalfRoot2, kHalfRoot2, 0}},
        {"scale after its last key", grow, 7, {2, 3, 4}},
    };
    for (const ChannelCase& c : cases) {
        const ImportedScene scene = sceneOf({nodeAt(-1)}, {{c.channel}});
        const Float3 got = animatedPart(worldMatricesAt(scene, c.seconds)[0], c.channel.property);
        for (size_t i = 0; i < 3; ++i) EXPECT_NEAR(got[i], c.expected[i], 2e-6f) << c.name << ", entry " << i;
    }
}

// Node 0 turns about y and carries node 1 one unit along x; node 2 has a
// channel whose values are all equal, in a second, longer animation; node 3
// has none.
ImportedScene parentAndChild() {
    using enum AnimatedProperty;
    // The first animation ends at 2 s and the second at 2.5 s, so for the last half second node 0
    // must hold its final turn.
    return sceneOf({nodeAt(-1), nodeAt(0, {1, 0, 0}), nodeAt(-1), nodeAt(-1)},
                   {{channelOf(0, rotation, Interpolation::linear, {0, 2},
                               flat({turn(0, {0, 1, 0}), turn(90, {0, 1, 0})}))},
                    {channelOf(2, translation, Interpolation::linear, {0, 2.5f}, {3, 0, 0, 3, 0, 0})}});
}

TEST(NodeMotion, AParentMovesItsChildAndTheLongestChannelSetsThePeriod) {
    const ImportedScene scene = parentAndChild();
    // 2.5 has an exact binary form, so the comparison needs no tolerance.
    EXPECT_EQ(motionPeriod(scene), 2.5);
    EXPECT_EQ(motionPeriodMs(scene), 2500u);
    // Node 1 has no channel but moves with its parent. Node 2 has one, yet its two keys are equal,
    // so it counts as still.
    EXPECT_EQ(movingNodes(scene), (std::vector<bool>{true, true, false, false}));
    const struct {
        double seconds;
        // Halfway, at 1 s, the parent has turned 45 degrees and the child sits at (0.707, 0,
        // -0.707). At 2.4 s the turn's last key is held, although the period is not over.
        Float3 child;
    } cases[] = {{0, {1, 0, 0}}, {1, {kHalfRoot2, 0, -kHalfRoot2}}, {2, {0, 0, -1}}, {2.4, {0, 0, -1}}};
    for (const auto& c : cases) {
        const std::vector<ColumnMatrix> world = worldMatricesAt(scene, c.seconds);
        for (size_t i = 0; i < 3; ++i) EXPECT_NEAR(world[1][12 + i], c.child[i], 1e-6f) << c.seconds << " s";
        EXPECT_EQ(world[2][12], 3) << "the constant channel's value replaces the rest translation";
    }
    // A still node gets no controllers, whether its channel is constant or it has none, while a
    // camera curve needs one key even at rest to say where the camera stands.
    EXPECT_TRUE(motionControllers(scene, 2, {0, 0, 0}, {0, 0, 0}, {0}).empty());
    EXPECT_TRUE(motionControllers(scene, 3, {0, 0, 0}, {0, 0, 0}, {0}).empty());
    EXPECT_EQ(cameraCurve(scene, 3).keys.size(), 1u);

    // Without animations the period is zero, and code that divides by it or wraps time with it has
    // to check first.
    const ImportedScene still = sceneOf({nodeAt(-1)}, {});
    EXPECT_EQ(motionPeriod(still), 0);
    EXPECT_EQ(motionPeriodMs(still), 0u);
    EXPECT_EQ(movingNodes(still), std::vector<bool>{false});
}

TEST(NodeMotion, SampleTimesFollowTheStepAndSurroundEveryKey) {
    using enum AnimatedProperty;
    // Keys at 0.1 s (not a whole ms as a float: 100.0000015 ms) and 0.2505 s.
    const ImportedScene scene = sceneOf(
        {nodeAt(-1), nodeAt(0), nodeAt(-1)},
        {{channelOf(0, translation, Interpolation::step, {0, 0.1f, 0.2505f}, {0, 0, 0, 1, 0, 0, 2, 0, 0})},
         {channelOf(2, translation, Interpolation::linear, {0, 0.3f}, {0, 0, 0, 1, 0, 0})}});
    // The child samples its parent's keys: the start key gives 1 ms; the
    // jump at 0.1 s falls between 100 and 101 ms, the one at 0.2505 s
    // between 250 and 251. Node 2's channel is not the child's; it only
    // makes the period 300 ms, which ends the list.
    const std::vector<uint32_t> expected = {1,   33,  66,  99,  100, 101, 102, 132, 165,
                                            198, 231, 249, 250, 251, 252, 264, 297, 300};
    // The regular step is 33 ms. Around a jump the list also holds the whole milliseconds on both
    // sides and one further out each way: 99 to 102 for the key at 0.1 s. 99 is also a multiple of
    // 33 but is listed once, and 0 is not listed.
    EXPECT_EQ(motionSampleTimes(scene, 1), expected);
    // Node 2's last key (0.3 s, 300.0000119 ms as a float) gives the keys
    // before 301 ms that the period keeps.
    EXPECT_EQ(motionSampleTimes(scene, 2),
              (std::vector<uint32_t>{1, 33, 66, 99, 132, 165, 198, 231, 264, 297, 299, 300}));
}

// A mesh of six vertices one unit from the node's origin along its axes.
const Float3 kOctahedron[] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};

std::vector<Vec3> octahedronAt(const ColumnMatrix& world) {
    std::vector<Vec3> points;
    // The node's matrix works in scene coordinates, so it is applied first and the change to
    // engine coordinates comes last.
    for (const Float3& p : kOctahedron) points.push_back(enginePoint(scenePoint(world, p)));
    return points;
}

// The pose is baked into the vertices, so the mesh at rest already stands where the node is at the
// time of the matrix.
ObjectSpec octahedronSpec(const ColumnMatrix& world) {
    std::vector<MeshVertex> vertices;
    for (Vec3 p : octahedronAt(world)) vertices.push_back(vertexAt(p));
    // Eight triangles, each with one vertex from every axis: the first four share +z (index 4),
    // the last four -z (index 5).
    return meshSpec(vertices, {0, 2, 4, 2, 1, 4, 1, 3, 4, 3, 0, 4, 2, 0, 5, 1, 2, 5, 3, 1, 5, 0, 3, 5});
}

struct EngineCase {
    std::string name;
    ImportedScene scene;
    uint32_t node;
    std::vector<uint32_t> types;  // the controllers expected, in order
    float tolerance;              // largest distance of a vertex from its place
};

std::vector<EngineCase> engineCases() {
    using enum AnimatedProperty;
    using enum Interpolation;
    // A unit vector, as turn needs: 1/9 + 4/9 + 4/9 = 1. It lies along no coordinate axis, so
    // mixed up axes would show.
    const Float3 tilted{1.0f / 3, 2.0f / 3, 2.0f / 3};
    std::vector<EngineCase> cases;
    cases.push_back({"linear path and turn",
                     sceneOf({nodeAt(-1, {0.5f, 0, 0})},
                             {{channelOf(0, translation, linear, {0, 0.6f, 1.5f}, {0, 0, 0, 2, 1, 0, 2, -1, 3}),
                               channelOf(0, rotation, linear, {0, 1.5f}, flat({turn(0, tilted), turn(150, tilted)}))}}),
                     0,
                     {kRotateController, kMoveController},
                     3e-4f});
    // The scale is the same on all three axes. This case has the loosest tolerance of the five.
    cases.push_back({"cubic path, growing evenly",
                     sceneOf({nodeAt(-1)},
                             {{channelOf(0, translation, cubicSpline, {0, 0.5f, 1.25f},
                                         {0, 0, 0, 0, 0, 0, 4, 0, 0,  //
                                          0, 0, 3, 1, 1, 1, 0, 0, 3,  //
                                          -2, 0, 0, 0, 2, 2, 0, 0, 0}),
                               channelOf(0, scale, linear, {0, 1.25f}, {1, 1, 1, 2, 2, 2})}}),
                     0,
                     {kScaleController, kMoveController},
                     2.5e-3f});
    // Keys are 120 degrees apart because linear rotation takes the shorter arc, and a step of over
    // 180 degrees would run backwards. The mesh is centred on the node's origin, so the turn moves
    // no centre and no move controller is expected.
    cases.push_back({"spinning past a whole turn about its centre",
                     sceneOf({nodeAt(-1)}, {{channelOf(0, rotation, linear, {0, 0.25f, 0.5f, 0.75f, 1},
                                                       flat({turn(0, {0, 1, 0}), turn(120, {0, 1, 0}),
                                                             turn(240, {0, 1, 0}), turn(360, {0, 1, 0}),
                                                             turn(480, {0, 1, 0})}))}}),
                     0,
                     {kRotateController},
                     1e-5f});
    // The child has no channel, so all its motion comes from the parent, whose first rotation key
    // equals its rest turn. The child's scale of 0.5 is constant, sits in the baked vertices and
    // calls for no scale controller.
    cases.push_back({"child of a turning, moving parent",
                     sceneOf({nodeAt(-1, {0, 0, 0}, turn(30, {1, 0, 0})),
                              nodeAt(0, {0, 1, 0}, {0, 0, 0, 1}, {0.5f, 0.5f, 0.5f})},
                             {{channelOf(0, translation, linear, {0, 1}, {0, 0, 0, 1, 0, -2}),
                               channelOf(0, rotation, linear, {0, 1},
                                         flat({turn(30, {1, 0, 0}), turn(-60, {0, 0, 1})}))}}),
                     1,
                     {kRotateController, kMoveController},
                     3e-4f});
    // The last key lies on the end of the period. With time wrapped at 1000 ms the reference runs
    // from 0 to 999 and never reaches it, so only the first two positions are compared.
    cases.push_back({"steps",
                     sceneOf({nodeAt(-1)},
                             {{channelOf(0, translation, step, {0, 0.5f, 1}, {0, 0, 0, 1, 2, 0, 1, 2, -3})}}),
                     0,
                     {kMoveController},
                     1e-5f});
    return cases;
}

TEST(NodeMotion, TheEngineRunningTheControllersFollowsTheNode) {
    MemoryDevice memory;
    for (const EngineCase& c : engineCases()) {
        SCOPED_TRACE(c.name);
        const uint32_t period = motionPeriodMs(c.scene);
        // The mesh is built from the pose at time 0, and the controllers have to describe motion
        // relative to it.
        const ObjectSpec object = octahedronSpec(worldMatricesAt(c.scene, 0)[c.node]);
        LoadedModel rest;
        ASSERT_TRUE(loadModelSpec(single(object), *rest));
        ResetModelDeformation(*rest);  // the centroid is taken of the working vertices
        // The centroid and the reference point are taken from the mesh as the engine loaded it, so
        // the keys are made for the same points the engine will work with.
        const std::vector<ControllerSpec> controllers = motionControllers(
            c.scene, c.node, Centroid(rest->objects[0]), ReferencePoint(rest->objects[0]), {0});
        std::vector<uint32_t> types;
        for (const ControllerSpec& spec : controllers) {
            types.push_back(spec.header.type);
            uint32_t total = 0;
            for (const ControllerKeySpec& key : spec.keys) {
                EXPECT_GT(key.record.duration, 0u);
                total += key.record.duration;
            }
            // Every controller must last exactly one period; a shorter or longer one would drift
            // against the others when the motion repeats.
            EXPECT_EQ(total, period) << "type " << spec.header.type;
        }
        EXPECT_EQ(types, c.types);

        LoadedModel model;
        ASSERT_TRUE(loadModelSpec(single(object, controllers), *model));
        TestScene scene;
        AddTimelineEntry(scene->timeline, timelineEntry(0, kAnimationChannelA, kAnimationChannelB));
        float largest = 0;
        uint32_t worstTime = 0;
        // Through the period and on into the next one.
        for (uint32_t t = 0; t < period + period / 3; ++t) {
            // The order matters: the timeline is set to t, the working vertices go back to rest,
            // and only then do the controllers run. Without the reset each millisecond would
            // deform the result of the one before.
            UpdateTimeline(scene->timeline, t);
            ResetModelDeformation(*model);
            RunModelControllers(*model, scene->timeline);
            // The reference wraps at the period: with a period of 1500 ms, t = 1600 is compared
            // with the node at 0.1 s.
            const std::vector<Vec3> expected = octahedronAt(worldMatricesAt(c.scene, (t % period) / 1000.0)[c.node]);
            for (size_t v = 0; v < expected.size(); ++v) {
                const float error = distance(model->objects[0].workingVertices[v].position, expected[v]);
                if (error > largest) largest = error, worstTime = t;
            }
        }
        EXPECT_LT(largest, c.tolerance) << "at " << worstTime << " ms";
    }
}

TEST(NodeMotion, TheEngineCameraFollowsTheCameraNode) {
    using enum AnimatedProperty;
    // A camera node under a moving parent, turning about y and rolling.
    const ImportedScene scene = sceneOf(
        {nodeAt(-1, {0, 1, 0}), nodeAt(0, {0, 0, 2}, turn(20, {1, 0, 0}))},
        {{channelOf(0, translation, Interpolation::linear, {0, 2}, {0, 1, 0, 3, 1, -4}),
          channelOf(1, rotation, Interpolation::linear, {0, 1, 2},
                    flat({turn(20, {1, 0, 0}), turn(90, {0, 1, 0}), turn(45, {0, 0, 1})}))}});
    ByteWriter out;
    writeCurve(out, cameraCurve(scene, 1));
    Camera camera;
    // The cursor points into the writer's bytes and owns nothing, so the writer must stay alive
    // and unchanged until the curve is loaded.
    DataCursor cursor{static_cast<uint32_t>(out.size()), 0, out.bytes().data()};
    ASSERT_TRUE(LoadCurve(cursor, *camera.curve));

    // Where the node is and which way its -z and +y point, in the engine.
    const auto pose = [&](uint32_t ms) {
        const ColumnMatrix world = worldMatricesAt(scene, ms / 1000.0)[1];
        const Vec3 eye = enginePoint(scenePoint(world, {0, 0, 0}));
        // Each direction is the difference of two converted points, so the position cancels out,
        // and normalising removes any change of length.
        return std::array<Vec3, 3>{eye, normalize(enginePoint(scenePoint(world, {0, 0, -1})) - eye),
                                   normalize(enginePoint(scenePoint(world, {0, 1, 0})) - eye)};
    };
    // The view's third column is the viewing direction, its second the up.
    const auto viewed = [&](uint32_t ms) {
        // The eye and the view matrix are read only after this call, as they belong to the time
        // last passed in.
        camera.UpdateCamera(ms);
        const Matrix4& v = camera.view;
        return std::array<Vec3, 3>{camera.eye, Vec3{v.m[0][2], v.m[1][2], v.m[2][2]},
                                   Vec3{v.m[0][1], v.m[1][1], v.m[2][1]}};
    };
    float largest[3] = {0, 0, 0};
    // The end is included and the time is not wrapped, so at 2000 ms the reference is the last
    // pose and not the first.
    for (uint32_t t = 0; t <= 2000; ++t) {
        const auto expected = pose(t), got = viewed(t);
        for (size_t i = 0; i < 3; ++i) largest[i] = std::max(largest[i], distance(got[i], expected[i]));
    }
    EXPECT_LT(largest[0], 1e-3f) << "eye";
    EXPECT_LT(largest[1], 1e-3f) << "viewing direction";
    EXPECT_LT(largest[2], 1e-3f) << "up";

    // Past the period the camera holds where its curve ends, 1 ms on.
    const auto held = viewed(60000), end = viewed(2001);
    // Exact equality is meant: past its end the curve must give the very same numbers, however
    // late the time.
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(distance(held[i], end[i]), 0) << "vector " << i;
    // The parent covers (3, 0, -4), 5 units in 2 s or 0.0025 a millisecond, so the bound leaves
    // room for the extra millisecond.
    EXPECT_LT(distance(end[0], pose(2000)[0]), 1e-2f);
}

}  // namespace
