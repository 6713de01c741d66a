/*
 * Tests the glTF importer against a small scene built in memory. goodScene fills a Fixture with
 * JSON and raw bytes, a test may alter either, and gltfText or glb then serialises a copy into the
 * bytes handed to importGltf. The folder tests write real files instead and go through
 * importGltfFile. Results are judged by the exact error line, the ordered list of warnings and the
 * imported scene. The tests refer to nodes, accessors and views by their index in goodScene, so
 * reordering anything there shifts both the alterations and the expected messages.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "gltf_import.h"

namespace {

using nlohmann::json;

// A glTF scene under construction: its JSON and the bytes of its one buffer,
// laid out in buffer views as they are added.
struct Fixture {
    // Holds no "buffers" entry until gltfText, glb or a test adds one, because that entry needs
    // the final buffer size and depends on where the bytes are stored.
    json gltf = json::object();
    std::vector<uint8_t> buffer;

    // A buffer view of the values; returns its index.
    template <typename T>
    int addView(const std::vector<T>& values) {
        while (buffer.size() % 4 != 0) buffer.push_back(0);
        // Taken after the padding, so every view starts on a multiple of four and its floats are
        // aligned. In goodScene the indices fill bytes 72 to 77, two zero bytes follow, and the
        // times start at 80.
        const size_t offset = buffer.size();
        buffer.resize(offset + values.size() * sizeof(T));
        std::memcpy(buffer.data() + offset, values.data(), values.size() * sizeof(T));
        // The first push_back turns the missing entry into an array. The length recorded is that
        // of the values alone, so padding added before a later view belongs to no view.
        gltf["bufferViews"].push_back({{"buffer", 0}, {"byteOffset", offset}, {"byteLength", values.size() * sizeof(T)}});
        return static_cast<int>(gltf["bufferViews"].size()) - 1;
    }

    // An accessor of a whole view; returns its index.
    int addAccessor(int view, int componentType, size_t count, const char* type) {
        // Nothing is checked against the view here, so a test can describe an accessor that does
        // not fit its bytes.
        gltf["accessors"].push_back({{"bufferView", view}, {"componentType", componentType}, {"count", count}, {"type", type}});
        return static_cast<int>(gltf["accessors"].size()) - 1;
    }

    // A typed pointer to the first element of a view, for changing its values in place. It points
    // into the buffer, so a later addView may leave it dangling. T must match what the view was
    // filled with, since only the byte offset is looked up.
    template <typename T>
    T* viewData(int view) {
        return reinterpret_cast<T*>(buffer.data() + gltf["bufferViews"][view]["byteOffset"].get<size_t>());
    }
};

constexpr int kFloat = 5126;
constexpr int kUnsignedShort = 5123;

// Encodes the bytes for the data: URI, with = padding so the length is always a multiple of four.
// An empty buffer gives an empty string.
std::string base64(const std::vector<uint8_t>& bytes) {
    static const char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    for (size_t i = 0; i < bytes.size(); i += 3) {
        // Three bytes are packed into 24 bits, first byte highest, and bytes past the end count as
        // zero. A lone 0x89 gives 0x890000, whose top two groups of six bits are 34 and 16, so the
        // text is "iQ==".
        const uint32_t n = bytes[i] << 16 | (i + 1 < bytes.size() ? bytes[i + 1] << 8 : 0) |
                           (i + 2 < bytes.size() ? bytes[i + 2] : 0);
        text += kDigits[n >> 18 & 63];
        text += kDigits[n >> 12 & 63];
        text += i + 1 < bytes.size() ? kDigits[n >> 6 & 63] : '=';
        text += i + 2 < bytes.size() ? kDigits[n & 63] : '=';
    }
    return text;
}

std::vector<uint8_t> bytesOf(const std::string& text) { return {text.begin(), text.end()}; }

// The fixture as .gltf text, its buffer as a data: URI.
std::vector<uint8_t> gltfText(Fixture fixture) {
    // The fixture was taken by value, so the caller's copy gains no "buffers" entry and can be
    // serialised again with glb. json::array makes sure the single object is wrapped in an array.
    fixture.gltf["buffers"] = json::array(
        {{{"byteLength", fixture.buffer.size()}, {"uri", "data:application/octet-stream;base64," + base64(fixture.buffer)}}});
    return bytesOf(fixture.gltf.dump());
}

// Appends the word lowest byte first, as the binary glTF format requires, whatever the byte order
// of the host: 2 becomes 02 00 00 00.
void appendWord(std::vector<uint8_t>& bytes, uint32_t word) {
    for (int b = 0; b < 4; ++b) bytes.push_back(static_cast<uint8_t>(word >> (8 * b)));
}

// The fixture as a .glb: its JSON chunk and its buffer as the binary chunk.
std::vector<uint8_t> glb(Fixture fixture) {
    // A buffer without a uri stands for the binary chunk. Its byteLength is taken before the
    // padding below, so it can be up to three bytes shorter than the chunk: goodScene has 223
    // bytes in a chunk of 224.
    fixture.gltf["buffers"] = json::array({{{"byteLength", fixture.buffer.size()}}});
    // Chunk lengths must be multiples of four. The JSON is padded with spaces, which a parser
    // skips, and the binary chunk with zeros.
    std::string text = fixture.gltf.dump();
    while (text.size() % 4 != 0) text += ' ';
    while (fixture.buffer.size() % 4 != 0) fixture.buffer.push_back(0);
    std::vector<uint8_t> bytes;
    appendWord(bytes, 0x46546C67);  // "glTF"
    appendWord(bytes, 2);
    // The whole file's length: a header of 12 bytes, then two chunks that each have 8 bytes of
    // length and type before their data. Both paddings must be done by now, or the total would be
    // wrong.
    appendWord(bytes, static_cast<uint32_t>(12 + 8 + text.size() + 8 + fixture.buffer.size()));
    // This word lands at bytes 12 to 15, where the test of the 64 MB limit overwrites it.
    appendWord(bytes, static_cast<uint32_t>(text.size()));
    appendWord(bytes, 0x4E4F534A);  // "JSON"
    bytes.insert(bytes.end(), text.begin(), text.end());
    appendWord(bytes, static_cast<uint32_t>(fixture.buffer.size()));
    appendWord(bytes, 0x004E4942);  // "BIN"
    bytes.insert(bytes.end(), fixture.buffer.begin(), fixture.buffer.end());
    return bytes;
}

// The accessors of the scene below, by use.
enum : int { kPositions, kNormals, kIndices, kTimes, kTranslations, kRotations, kScales };
// Its views: one per accessor, in the same order, then the image's.
constexpr int kImageView = 7;

// A good scene: a triangle mesh of two primitives with one material, used by
// two nodes of a parent chain; a camera, a point light and a spot light; one
// image used by two textures under two names; an animation with each
// interpolation; extras of each kind.
Fixture goodScene() {
    Fixture f;
    f.gltf["asset"] = {{"version", "2.0"}};
    // These seven calls must stay in the order of the enum above, because addAccessor numbers
    // accessors as they come. Each makes one view and one accessor, so an enum value is a valid
    // index for both.
    f.addAccessor(f.addView<float>({0, 0, 0, 1, 0, 0, 0, 1, 0}), kFloat, 3, "VEC3");
    f.addAccessor(f.addView<float>({0, 0, 1, 0, 0, 1, 0, 0, 1}), kFloat, 3, "VEC3");
    f.addAccessor(f.addView<uint16_t>({0, 1, 2}), kUnsignedShort, 3, "SCALAR");
    f.addAccessor(f.addView<float>({0, 1}), kFloat, 2, "SCALAR");
    f.addAccessor(f.addView<float>({0, 0, 0, 4, 5, 6}), kFloat, 2, "VEC3");
    // Two quaternions in x, y, z, w order: no rotation, then half a turn about y.
    f.addAccessor(f.addView<float>({0, 0, 0, 1, 0, 1, 0, 0}), kFloat, 2, "VEC4");
    // A cubic spline stores in-tangent, value and out-tangent for each time, so two times need six
    // elements. The tangents are zero and the values are (1, 1, 1) and (2, 2, 2).
    f.addAccessor(f.addView<float>({0, 0, 0, 1, 1, 1, 0, 0, 0, 0, 0, 0, 2, 2, 2, 0, 0, 0}), kFloat, 6, "VEC3");
    // The image has a view but no accessor, so from here on the two counts differ: the next
    // accessor added is 7, on view 8.
    f.addView<uint8_t>({0x89, 'P', 'N', 'G', 1, 2, 3});
    // Used twice in the mesh below, so that the importer has two primitives of the same material
    // to merge.
    const json primitive = {{"attributes", {{"POSITION", kPositions}, {"NORMAL", kNormals}}},
                            {"indices", kIndices},
                            {"material", 0}};
    f.gltf["meshes"] = {{{"name", "Tri"}, {"primitives", {primitive, primitive}}}};
    f.gltf["materials"] = {{{"name", "Red"},
                            {"pbrMetallicRoughness", {{"baseColorFactor", {1, 0, 0, 1}}, {"baseColorTexture", {{"index", 0}}}}},
                            {"emissiveTexture", {{"index", 1}, {"texCoord", 1}}},
                            {"alphaMode", "MASK"}}};
    // Both entries name the same view, so their bytes are equal although their names differ.
    // Textures 0 and 1 each use one of them, which lets the test see both end up at the one image
    // that is kept.
    f.gltf["images"] = {{{"name", "paint"}, {"bufferView", kImageView}, {"mimeType", "image/png"}},
                        {{"name", "paint again"}, {"bufferView", kImageView}, {"mimeType", "image/png"}}};
    f.gltf["textures"] = {{{"source", 0}}, {{"source", 1}}};
    f.gltf["cameras"] = {
        {{"name", "Lens"}, {"type", "perspective"}, {"perspective", {{"yfov", 0.8}, {"aspectRatio", 1.5}, {"znear", 0.1}, {"zfar", 100}}}}};
    f.gltf["extensionsUsed"] = {"KHR_lights_punctual"};
    f.gltf["extensions"]["KHR_lights_punctual"]["lights"] = {
        {{"name", "Lamp"}, {"type", "point"}, {"color", {1, 0.5, 0.25}}, {"intensity", 10}, {"range", 5}},
        {{"name", "Spot"}, {"type", "spot"}, {"spot", json::object()}}};
    // Nodes 0, 1 and 2 form the chain Root, Child, Grandchild, while Eye (3) and Cone (4) have no
    // parent. Root's extras hold a number, a string, a boolean and a list, and the list is the one
    // kind the importer drops. Eye's matrix is stored column by column, which puts its translation
    // 7, 8, 9 at elements 12 to 14.
    f.gltf["nodes"] = {
        {{"name", "Root"}, {"children", {1}}, {"translation", {1, 2, 3}},
         {"extras", {{"speed", 2.5}, {"label", "intro"}, {"on", true}, {"list", {1, 2}}}}},
        {{"name", "Child"}, {"children", {2}}, {"mesh", 0}},
        {{"name", "Grandchild"}, {"mesh", 0}, {"extensions", {{"KHR_lights_punctual", {{"light", 0}}}}}},
        {{"name", "Eye"}, {"camera", 0}, {"matrix", {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 7, 8, 9, 1}}},
        {{"name", "Cone"}, {"extensions", {{"KHR_lights_punctual", {{"light", 1}}}}}}};
    // The three samplers share one accessor of times, so a fault put into the times is reported
    // for channel 0, the first to use them.
    f.gltf["animations"] = {{{"name", "Move"},
                             {"samplers", {{{"input", kTimes}, {"output", kTranslations}, {"interpolation", "LINEAR"}},
                                           {{"input", kTimes}, {"output", kRotations}, {"interpolation", "STEP"}},
                                           {{"input", kTimes}, {"output", kScales}, {"interpolation", "CUBICSPLINE"}}}},
                             {"channels", {{{"sampler", 0}, {"target", {{"node", 1}, {"path", "translation"}}}},
                                           {{"sampler", 1}, {"target", {{"node", 1}, {"path", "rotation"}}}},
                                           {{"sampler", 2}, {"target", {{"node", 2}, {"path", "scale"}}}}}}}};
    return f;
}

// Compares the import with what goodScene describes. The size assertions come before the indexing
// they protect, since a failed ASSERT returns from this function at once.
void expectGoodScene(const GltfImport& read) {
    ASSERT_EQ(read.error, "");
    // Compared whole, so order matters: the light's warning comes before the node's. The file name
    // is part of the text, so callers must import under the name "scene.gltf".
    EXPECT_EQ(read.warnings,
              (std::vector<std::string>{"scene.gltf: light 'Spot': spot lights are left out",
                                        "scene.gltf: node 'Root': extras 'list' is neither a number nor a string and is left out"}));
    const ImportedScene& scene = read.scene;

    ASSERT_EQ(scene.meshes.size(), 1u);
    EXPECT_EQ(scene.meshes[0].name, "Tri");
    ASSERT_EQ(scene.meshes[0].primitives.size(), 1u) << "the two primitives of one material are one";
    const ImportedPrimitive& triangles = scene.meshes[0].primitives[0];
    EXPECT_EQ(triangles.material, 0);
    // The second primitive's three vertices are appended to the first's, and its indices are
    // raised by the three vertices already there, so 0, 1, 2 become 3, 4, 5.
    EXPECT_EQ(triangles.positions, (std::vector<Float3>{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}}));
    EXPECT_EQ(triangles.normals, std::vector<Float3>(6, Float3{0, 0, 1}));
    EXPECT_EQ(triangles.indices, (std::vector<uint32_t>{0, 1, 2, 3, 4, 5}));
    EXPECT_TRUE(triangles.colours.empty());
    EXPECT_TRUE(triangles.uvSets[0].empty());

    ASSERT_EQ(scene.images.size(), 1u) << "two images of the same bytes are one";
    EXPECT_EQ(scene.images[0].bytes, (std::vector<uint8_t>{0x89, 'P', 'N', 'G', 1, 2, 3}));
    EXPECT_EQ(scene.images[0].mimeType, "image/png");
    ASSERT_EQ(scene.materials.size(), 1u);
    const ImportedMaterial& red = scene.materials[0];
    EXPECT_EQ(red.baseColourFactor, (Float4{1, 0, 0, 1}));
    EXPECT_EQ(red.baseColourTexture.image, 0);
    // The file gives texture 1 with image 1 here; after the equal images are merged, the reference
    // has to point at image 0.
    EXPECT_EQ(red.emissiveTexture.image, 0);
    EXPECT_EQ(red.emissiveTexture.uvSet, 1u);
    // -1 marks an absent reference, here and for parents and lights.
    EXPECT_EQ(red.normalTexture.image, -1);
    EXPECT_EQ(red.alphaMode, AlphaMode::mask);

    ASSERT_EQ(scene.nodes.size(), 5u);
    EXPECT_EQ(scene.nodes[0].parent, -1);
    EXPECT_EQ(scene.nodes[0].children, std::vector<uint32_t>{1});
    EXPECT_EQ(scene.nodes[2].parent, 1);
    EXPECT_EQ(scene.nodes[1].mesh, 0);
    EXPECT_EQ(scene.nodes[2].mesh, 0);
    EXPECT_EQ(scene.nodes[0].transform.translation, (Float3{1, 2, 3}));
    EXPECT_FALSE(scene.nodes[0].transform.isMatrix);
    EXPECT_TRUE(scene.nodes[3].transform.isMatrix);
    EXPECT_EQ(scene.nodes[3].transform.matrix[12], 7);
    // The boolean arrives as the number 1.0, and the list is absent, in line with the warning
    // above.
    EXPECT_EQ(scene.nodes[0].extras, (Extras{{"speed", 2.5}, {"label", std::string("intro")}, {"on", 1.0}}));

    ASSERT_EQ(scene.cameras.size(), 1u);
    EXPECT_EQ(scene.nodes[3].camera, 0);
    EXPECT_FLOAT_EQ(scene.cameras[0].yfov, 0.8f);
    EXPECT_FLOAT_EQ(scene.cameras[0].aspect, 1.5f);
    EXPECT_FLOAT_EQ(scene.cameras[0].znear, 0.1f);
    EXPECT_FLOAT_EQ(scene.cameras[0].zfar, 100);

    ASSERT_EQ(scene.lights.size(), 1u) << "the spot light is left out";
    EXPECT_EQ(scene.nodes[2].light, 0);
    // Cone's light was dropped, so its reference must be cleared and not left at an index past the
    // end of the lights.
    EXPECT_EQ(scene.nodes[4].light, -1);
    EXPECT_EQ(scene.lights[0].colour, (Float3{1, 0.5f, 0.25f}));
    EXPECT_EQ(scene.lights[0].intensity, 10);
    EXPECT_EQ(scene.lights[0].range, 5);

    ASSERT_EQ(scene.animations.size(), 1u);
    const std::vector<ImportedChannel>& channels = scene.animations[0].channels;
    ASSERT_EQ(channels.size(), 3u);
    EXPECT_EQ(channels[0].property, AnimatedProperty::translation);
    EXPECT_EQ(channels[0].interpolation, Interpolation::linear);
    EXPECT_EQ(channels[0].times, (std::vector<float>{0, 1}));
    EXPECT_EQ(channels[0].values, (std::vector<float>{0, 0, 0, 4, 5, 6}));
    EXPECT_EQ(channels[1].property, AnimatedProperty::rotation);
    EXPECT_EQ(channels[1].interpolation, Interpolation::step);
    // Two times with four numbers for each quaternion.
    EXPECT_EQ(channels[1].values.size(), 8u);
    EXPECT_EQ(channels[2].node, 2u);
    EXPECT_EQ(channels[2].interpolation, Interpolation::cubicSpline);
    EXPECT_EQ(channels[2].values.size(), 18u) << "in-tangent, value and out-tangent per time";
}

TEST(GltfImport, ReadsAGoodSceneFromText) { expectGoodScene(importGltf(gltfText(goodScene()), "scene.gltf", {})); }

// The bytes are binary although the name ends in .gltf. Keeping the name lets the same expected
// warnings serve both forms.
TEST(GltfImport, ReadsTheSameSceneFromABinaryFile) {
    expectGoodScene(importGltf(glb(goodScene()), "scene.gltf", {}));
}

// A fault of a file and the one line it is refused with.
struct Malformed {
    // Becomes part of the test's name through the lambda at the end of the suite, so it must be
    // unique and made of letters and digits only.
    const char* name;
    // Alters a fresh goodScene before it is serialised. It may touch the JSON, the buffer or both,
    // but not "buffers", which is written afterwards.
    std::function<void(Fixture&)> change;
    // The message without the "file name: " in front, which the test adds for each of the two
    // names it imports under.
    std::string error;
};

const float kNaN = std::numeric_limits<float>::quiet_NaN();

class GltfImportRefuses : public testing::TestWithParam<Malformed> {};

// Runs one fault through both the text and the binary form and expects the same message from each.
// The text form must also leave no nodes or meshes behind after an error.
TEST_P(GltfImportRefuses, WithOneLineNamingTheFile) {
    Fixture fixture = goodScene();
    GetParam().change(fixture);
    const GltfImport text = importGltf(gltfText(fixture), "scene.gltf", {});
    EXPECT_EQ(text.error, "scene.gltf: " + GetParam().error);
    EXPECT_TRUE(text.scene.nodes.empty() && text.scene.meshes.empty());
    EXPECT_EQ(importGltf(glb(fixture), "scene.glb", {}).error, "scene.glb: " + GetParam().error);
}

// Several cases sit just past a limit. The mesh has three vertices, so index 3 is the first bad
// one. Four positions need 48 bytes of a 36-byte view, and three positions starting at byte 4 need
// 40. Setting the second time to 0 makes it equal to the first, so equal times are refused as well
// as falling ones. A cubic spline over two times needs six output elements, and the translations
// have two.
INSTANTIATE_TEST_SUITE_P(
    Cases, GltfImportRefuses,
    testing::Values(
        Malformed{"IndexPastTheVertices", [](Fixture& f) { f.viewData<uint16_t>(kIndices)[1] = 3; },
                  "mesh 'Tri' primitive 0: index 3 is not a vertex"},
        Malformed{"AccessorPastItsView", [](Fixture& f) { f.gltf["accessors"][kPositions]["count"] = 4; },
                  "mesh 'Tri' primitive 0 POSITION: accessor 0 reaches past its buffer view"},
        Malformed{"AccessorOffsetPastItsView", [](Fixture& f) { f.gltf["accessors"][kPositions]["byteOffset"] = 4; },
                  "mesh 'Tri' primitive 0 POSITION: accessor 0 reaches past its buffer view"},
        Malformed{"ViewPastItsBuffer", [](Fixture& f) { f.gltf["bufferViews"][kPositions]["byteOffset"] = 1 << 20; },
                  "mesh 'Tri' primitive 0 POSITION: accessor 0: buffer view 0 reaches past its buffer"},
        Malformed{"PositionsOfIntegers", [](Fixture& f) { f.gltf["accessors"][kPositions]["componentType"] = 5125; },
                  "mesh 'Tri' primitive 0 POSITION: accessor 0 has the wrong component type"},
        Malformed{"PositionsOfTwoComponents", [](Fixture& f) { f.gltf["accessors"][kPositions]["type"] = "VEC2"; },
                  "mesh 'Tri' primitive 0 POSITION: accessor 0 has the wrong element type"},
        Malformed{"NormalsFewerThanVertices", [](Fixture& f) { f.gltf["accessors"][kNormals]["count"] = 2; },
                  "mesh 'Tri' primitive 0 NORMAL: not one element per vertex"},
        Malformed{"IndicesNotTriangles", [](Fixture& f) { f.gltf["accessors"][kIndices]["count"] = 2; },
                  "mesh 'Tri' primitive 0: its indices are not a whole number of triangles"},
        Malformed{"AccessorMissing", [](Fixture& f) { f.gltf["meshes"][0]["primitives"][1]["indices"] = 40; },
                  "primitive indices accessor out of bounds"},
        Malformed{"NaNPosition", [](Fixture& f) { f.viewData<float>(kPositions)[4] = kNaN; },
                  "mesh 'Tri' primitive 0 POSITION: accessor 0 holds a value that is not a finite number"},
        Malformed{"InfiniteNormal", [](Fixture& f) { f.viewData<float>(kNormals)[0] = INFINITY; },
                  "mesh 'Tri' primitive 0 NORMAL: accessor 1 holds a value that is not a finite number"},
        Malformed{"NaNUv",
                  [](Fixture& f) {
                      // goodScene has accessors 0 to 6, so the one added here is number 7, as the
                      // message says. It holds three pairs, one per vertex, so the NaN is the only
                      // fault.
                      f.gltf["meshes"][0]["primitives"][0]["attributes"]["TEXCOORD_0"] =
                          f.addAccessor(f.addView<float>({0, 0, 1, kNaN, 0, 1}), kFloat, 3, "VEC2");
                  },
                  "mesh 'Tri' primitive 0 TEXCOORD_0: accessor 7 holds a value that is not a finite number"},
        Malformed{"TranslationBeyondFloats", [](Fixture& f) { f.gltf["nodes"][0]["translation"] = {1e39, 0, 0}; },
                  "node 'Root': translation is not a finite number"},
        Malformed{"RotationOfThreeNumbers", [](Fixture& f) { f.gltf["nodes"][1]["rotation"] = {0, 0, 1}; },
                  "node 'Child': rotation does not have 4 numbers"},
        Malformed{"NaNAnimationValue", [](Fixture& f) { f.viewData<float>(kTranslations)[5] = kNaN; },
                  "animation 'Move' channel 0 output: accessor 4 holds a value that is not a finite number"},
        Malformed{"AnimationTimesFalling", [](Fixture& f) { f.viewData<float>(kTimes)[1] = 0; },
                  "animation 'Move' channel 0: its times do not rise"},
        Malformed{"AnimationTimesBeforeZero", [](Fixture& f) { f.viewData<float>(kTimes)[0] = -3.4e24f; },
                  "animation 'Move' channel 0: its times start before 0"},
        Malformed{"AnimationLongerThanTenMinutes", [](Fixture& f) { f.viewData<float>(kTimes)[1] = 600.5f; },
                  "animation 'Move' channel 0: its times run past 600 s"},
        Malformed{"CubicSplineWithoutTangents", [](Fixture& f) { f.gltf["animations"][0]["samplers"][0]["interpolation"] = "CUBICSPLINE"; },
                  "animation 'Move' channel 0: its output does not have the values of its times"},
        Malformed{"AnimatedNodeMissing", [](Fixture& f) { f.gltf["animations"][0]["channels"][1]["target"]["node"] = 9; },
                  "animation 'Move' channel 1: node 9 does not exist"},
        Malformed{"NodeCycle", [](Fixture& f) { f.gltf["nodes"][2]["children"] = {0}; },
                  "node 'Root' is its own ancestor"},
        Malformed{"NodeItsOwnChild", [](Fixture& f) { f.gltf["nodes"][4]["children"] = {4}; },
                  "node 'Cone' is its own ancestor"},
        Malformed{"NodeWithTwoParents", [](Fixture& f) { f.gltf["nodes"][3]["children"] = {2}; },
                  "node 'Grandchild' has two parents"},
        Malformed{"ChildMissing", [](Fixture& f) { f.gltf["nodes"][3]["children"] = {5}; },
                  "node 'Eye': child 5 does not exist"},
        Malformed{"NodeMeshMissing", [](Fixture& f) { f.gltf["nodes"][1]["mesh"] = 1; },
                  "node 'Child': mesh 1 does not exist"},
        Malformed{"NodeLightMissing", [](Fixture& f) { f.gltf["nodes"][2]["extensions"]["KHR_lights_punctual"]["light"] = 2; },
                  "node 'Grandchild': light 2 does not exist"},
        Malformed{"TextureImageMissing", [](Fixture& f) { f.gltf["textures"][1]["source"] = 2; },
                  "texture 1: image 2 does not exist"},
        Malformed{"MaterialTextureMissing", [](Fixture& f) { f.gltf["materials"][0]["emissiveTexture"]["index"] = 2; },
                  "material 'Red': texture 2 does not exist"},
        Malformed{"ImageViewPastItsBuffer", [](Fixture& f) { f.gltf["bufferViews"][kImageView]["byteLength"] = 1 << 20; },
                  "image 'paint': buffer view 7 reaches past its buffer"},
        Malformed{"ImageFileMissing",
                  [](Fixture& f) { f.gltf["images"][0] = {{"uri", "paint.png"}}; },
                  "URI 'paint.png' is not a file in the scene's folder"},
        Malformed{"ImageFileOutsideTheFolder", [](Fixture& f) { f.gltf["images"][0] = {{"uri", "textures/../../paint.png"}}; },
                  "URI 'textures/../../paint.png' leaves the scene's folder"},
        Malformed{"ImageAtAnAbsolutePath", [](Fixture& f) { f.gltf["images"][0] = {{"uri", "/etc/hostname"}}; },
                  "URI '/etc/hostname' is an absolute path"},
        Malformed{"ImageFromTheWeb", [](Fixture& f) { f.gltf["images"][0] = {{"uri", "http://example.com/a.png"}}; },
                  "URI 'http://example.com/a.png' is not a file name (only data: URIs and files beside the scene)"},
        Malformed{"CameraWithoutNear", [](Fixture& f) { f.gltf["cameras"][0]["perspective"]["znear"] = 0; },
                  "camera 'Lens': znear is not above 0"},
        Malformed{"CameraFarBeforeNear", [](Fixture& f) { f.gltf["cameras"][0]["perspective"]["zfar"] = 0.05; },
                  "camera 'Lens': zfar is not beyond znear"}),
    [](const testing::TestParamInfo<Malformed>& info) { return std::string(info.param.name); });

TEST(GltfImport, RefusesAMeshOfMoreThanAMillionVertices) {
    // 17 triangle fans of 65536 vertices each, which share one accessor.
    Fixture fixture = goodScene();
    // One accessor shared by all the fans keeps the buffer at 786432 bytes, yet each primitive
    // that uses it counts its 65536 vertices again.
    const int many = fixture.addAccessor(fixture.addView(std::vector<float>(65536 * 3, 0.5f)), kFloat, 65536, "VEC3");
    json& primitives = fixture.gltf["meshes"][0]["primitives"];
    primitives = json::array();
    // Mode 6 is a triangle fan. Seventeen of them make 1114112 vertices, which is 65536 over the
    // limit.
    for (int p = 0; p < 17; ++p) primitives.push_back({{"attributes", {{"POSITION", many}}}, {"mode", 6}});
    EXPECT_EQ(importGltf(glb(fixture), "big.glb", {}).error, "big.glb: mesh 'Tri' has more than 1048576 vertices");
    // Removes the last fan, leaving 16 × 65536 = 1048576 vertices. The reference still points into
    // the fixture, because glb worked on a copy.
    primitives.erase(16);
    EXPECT_EQ(importGltf(glb(fixture), "big.glb", {}).error, "") << "exactly 2^20 is allowed";
}

// The JSON text is held to 64 MB before it is parsed: a .gltf of that much
// text and more, and a .glb whose JSON chunk claims more.
TEST(GltfImport, RefusesJsonTextOver64Megabytes) {
    // Nothing but spaces, which is not valid JSON. Getting the size message and not a parse error
    // shows that the length is checked first.
    std::vector<uint8_t> text(kGltfMaxJsonBytes + 1, ' ');
    EXPECT_EQ(importGltf(text, "big.gltf", {}).error, "big.gltf: its JSON text is larger than 64 MB");
    std::vector<uint8_t> binary = glb(goodScene());
    const uint32_t claimed = static_cast<uint32_t>(kGltfMaxJsonBytes + 1);
    // Overwrites the length of the JSON chunk, lowest byte first. The file itself stays small, so
    // the claimed length alone must trigger the refusal, ahead of any complaint that the data is
    // cut short.
    for (int k = 0; k < 4; ++k) binary[12 + k] = static_cast<uint8_t>(claimed >> (8 * k));
    EXPECT_EQ(importGltf(binary, "big.glb", {}).error, "big.glb: its JSON text is larger than 64 MB");
}

TEST(GltfImport, RefusesWhatIsNotGltfWithTheLibrarysReason) {
    // JSON that breaks off, text that is not JSON, and a binary header that ends after its
    // version. The last needs an explicit length of 8, since a string built from the literal alone
    // would stop at its first zero byte.
    for (const std::string& text : {std::string("{\"asset\": "), std::string("not json at all"), std::string("glTF\2\0\0\0", 8)}) {
        const GltfImport read = importGltf(bytesOf(text), "broken.gltf", {});
        // The library's wording is not fixed here, only that some reason follows the file name and
        // that it all stays on one line.
        EXPECT_TRUE(read.error.starts_with("broken.gltf: ")) << read.error;
        EXPECT_GT(read.error.size(), std::string("broken.gltf: ").size());
        EXPECT_EQ(read.error.find('\n'), std::string::npos) << read.error;
    }
}

TEST(GltfImport, WarnsOnceAboutEachKindOfObjectLeftOut) {
    Fixture fixture = goodScene();
    json& primitives = fixture.gltf["meshes"][0]["primitives"];
    // Copies, not references, so they stay valid when the whole array is replaced below.
    json points = primitives[0];
    points["mode"] = 0;
    json lines = primitives[0];
    lines["mode"] = 1;
    json morphed = primitives[0];
    morphed["targets"] = {{{"POSITION", kNormals}}};
    // Two point primitives check that a repeated kind in one mesh gives one warning. The morphed
    // primitive is still made of triangles, so it is kept and loses only its targets.
    primitives = {points, points, lines, morphed};
    fixture.gltf["skins"] = {{{"joints", {0}}, {"inverseBindMatrices", kNormals}}};  // the library requires matrices
    fixture.gltf["nodes"][1]["skin"] = 0;
    // No node uses this light, and it is warned about all the same.
    fixture.gltf["extensions"]["KHR_lights_punctual"]["lights"].push_back({{"name", "Sun"}, {"type", "directional"}});
    const GltfImport read = importGltf(gltfText(fixture), "scene.gltf", {});
    ASSERT_EQ(read.error, "");
    // The order is meshes, then lights, then nodes, and within each the order in which the file
    // lists them.
    EXPECT_EQ(read.warnings, (std::vector<std::string>{
                                 "scene.gltf: mesh 'Tri': points are left out",
                                 "scene.gltf: mesh 'Tri': lines are left out",
                                 "scene.gltf: mesh 'Tri': morph targets are left out",
                                 "scene.gltf: light 'Spot': spot lights are left out",
                                 "scene.gltf: light 'Sun': directional lights are left out",
                                 "scene.gltf: node 'Root': extras 'list' is neither a number nor a string and is left out",
                                 "scene.gltf: node 'Child': its skin is left out",
                             }));
    ASSERT_EQ(read.scene.meshes[0].primitives.size(), 1u);
    // The three indices come from the morphed primitive. Points or lines let through by mistake
    // would show up as more primitives or more indices.
    EXPECT_EQ(read.scene.meshes[0].primitives[0].indices.size(), 3u) << "only the triangles are kept";
}

// A folder of its own for the files of one test, removed after it.
class GltfImportFolder : public testing::Test {
protected:
    void SetUp() override {
        // The process id and the test's name keep tests that run at the same time out of each
        // other's folders.
        folder_ = std::filesystem::temp_directory_path() /
                  ("gltf-import-" + std::to_string(::getpid()) + "-" + testing::UnitTest::GetInstance()->current_test_info()->name());
        // Scenes go one level down, so a test can put a file outside the scene's folder that is
        // still inside folder_ and removed with it.
        std::filesystem::create_directories(folder_ / "scene");
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    // Writes a file at a path relative to folder_. Its parent folder must exist already, because a
    // stream does not create one.
    void write(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before the importer opens the file.
        std::ofstream(folder_ / path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }

    std::filesystem::path folder_;
};

TEST_F(GltfImportFolder, ReadsBuffersAndImagesBesideTheFile) {
    Fixture fixture = goodScene();
    // The URI has an escaped space and the file on disk a real one, so the importer must decode
    // the name to find it, yet report the URI as written.
    fixture.gltf["images"][1] = {{"uri", "maps/paint%20b.png"}};
    // Set by hand and dumped directly below, since gltfText would replace it with a data: URI.
    fixture.gltf["buffers"] = {{{"byteLength", fixture.buffer.size()}, {"uri", "scene.bin"}}};
    std::filesystem::create_directories(folder_ / "scene/maps");
    write("scene/scene.bin", fixture.buffer);
    // These bytes differ from those of image 0, so the two images are not merged and the emissive
    // texture keeps image 1.
    write("scene/maps/paint b.png", {'J', 'P', 'G'});
    write("scene/scene.gltf", bytesOf(fixture.gltf.dump()));
    const GltfImport read = importGltfFile(folder_ / "scene/scene.gltf");
    ASSERT_EQ(read.error, "");
    ASSERT_EQ(read.scene.images.size(), 2u);
    EXPECT_EQ(read.scene.images[1].bytes, (std::vector<uint8_t>{'J', 'P', 'G'}));
    EXPECT_EQ(read.scene.images[1].uri, "maps/paint%20b.png");
    EXPECT_EQ(read.scene.materials[0].emissiveTexture.image, 1);
    EXPECT_EQ(read.scene.meshes[0].primitives[0].positions.size(), 6u);
}

TEST_F(GltfImportFolder, RefusesFilesOutsideTheFolderEvenWhenTheyExist) {
    Fixture fixture = goodScene();
    // The file exists and holds the right bytes, so the import can fail only because of where it
    // lies.
    write("outside.bin", fixture.buffer);
    // %2E is an escaped dot, so both URIs decode to the same path. The same message is expected
    // for both, which shows that the check works on the decoded name.
    for (const char* uri : {"../outside.bin", "%2E%2E/outside.bin"}) {
        fixture.gltf["buffers"] = {{{"byteLength", fixture.buffer.size()}, {"uri", uri}}};
        write("scene/scene.gltf", bytesOf(fixture.gltf.dump()));
        const std::string path = (folder_ / "scene/scene.gltf").string();
        // importGltfFile puts the full path it was given in front of the message, where importGltf
        // uses the name passed to it.
        EXPECT_EQ(importGltfFile(path).error, path + ": URI '../outside.bin' leaves the scene's folder");
    }
}

TEST_F(GltfImportFolder, RefusesAFileOver256MegabytesBeforeReadingIt) {
    const std::filesystem::path path = folder_ / "huge.glb";
    write("huge.glb", {});
    // One byte over the limit. The contents are zeros and not glTF, so the size message shows that
    // the length was checked before anything was parsed.
    std::filesystem::resize_file(path, kGltfMaxBytes + 1);  // sparse: takes no room
    EXPECT_EQ(importGltfFile(path).error, path.string() + ": larger than 256 MB");
    EXPECT_EQ(importGltfFile(folder_ / "none.gltf").error, (folder_ / "none.gltf").string() + ": not a file");
}

}  // namespace
