/*
 * Checks how an imported mesh becomes a ModelSpec, and that the written result can be loaded
 * again. Small scenes built by hand go through modelOfMesh(), and the tests compare vertices,
 * indices, colours, texture layers and blending with values worked out from the source. Long
 * strips show how a primitive with too many vertices is divided among objects. The last test
 * writes models with writeModelSection(), reads them with LoadModels() into the global modelTable
 * and compares them with what was written.
 */
#include "mesh_model.h"

#include <gtest/gtest.h>

#include <cstring>

#include "archive/model_section.h"
#include "painting.h"
#include "platform/gfx/d3d9_types.h"
#include "scene/model_table.h"
#include "support/memory_device.h"
#include "support/message_capture.h"

namespace {

// Textures of the scene are numbered from this slot: the one at index 2 of SceneTextures is
// expected as kFirstSlot + 2 in a material's layer.
constexpr uint32_t kFirstSlot = kStandardTextureCount;

// A quad in the z = 1 plane whose front faces +z (anticlockwise seen from
// there), with colours, normals and two UV sets; drawn with material 0, which
// uses every kind of texture, and a triangle with the default material.
ImportedScene quadAndTriangle() {
    ImportedScene scene;
    ImportedPrimitive quad;
    quad.material = 0;
    quad.positions = {{0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
    quad.normals = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
    // Four different colours, so that a vertex put in the wrong place shows up in its diffuse
    // value.
    quad.colours = {{1, 1, 1, 1}, {0.5f, 0.5f, 0.5f, 1}, {1, 0, 0, 0.5f}, {0, 1, 0, 1}};
    quad.uvSets[0] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    // Differs from set 0 at all four corners, so a layer that takes the wrong set is caught.
    quad.uvSets[1] = {{0.25f, 0}, {0.5f, 0}, {0.5f, 0.5f}, {0.25f, 0.5f}};
    quad.indices = {0, 1, 2, 0, 2, 3};
    // No material, normals, colours or UV sets are given here, which makes this primitive the test
    // of the defaults.
    ImportedPrimitive triangle;
    triangle.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    triangle.indices = {0, 1, 2};
    scene.meshes = {{"Sign", {quad, triangle}}};

    ImportedMaterial painted;
    painted.baseColourFactor = {1, 0.5f, 0, 0.8f};
    // The pair is the image and then the UV set: image 3 laid by set 1.
    painted.baseColourTexture = {3, 1};
    painted.normalTexture = {0, 0};
    painted.metallicRoughnessTexture = {2, 0};
    painted.emissiveTexture = {3, 1};
    painted.emissiveFactor = {1, 1, 1};
    painted.alphaMode = AlphaMode::blend;
    scene.materials = {painted};
    return scene;
}

// Textures of images 0, 2 and 3 as pictures (1 unused) and of image 0 as a
// normal map, made apart after them.
SceneTextures texturesOfImages() {
    SceneTextures textures;
    textures.textures.resize(4);
    // Indexed by image, with -1 for an image that has no texture. Image 3 leads to texture 2, and
    // image 0 has two: texture 0 as a picture and texture 3 as a normal map.
    textures.textureOfImage = {0, -1, 1, 2};
    textures.normalTextureOfImage = {3, -1, -1, -1};
    return textures;
}

// The cross product is not normalised, so its length depends on the triangle's size; the caller
// looks only at the sign of z.
Vec3 faceNormalOf(const ObjectSpec& object, size_t triangle) {
    const Vec3 p0 = object.vertices[object.indices[3 * triangle]].position;
    const Vec3 p1 = object.vertices[object.indices[3 * triangle + 1]].position;
    const Vec3 p2 = object.vertices[object.indices[3 * triangle + 2]].position;
    return cross(p1 - p0, p2 - p0);
}

TEST(MeshModel, PrimitivesBecomeObjectsMirroredIntoTheEnginesCoordinates) {
    const ImportedScene scene = quadAndTriangle();
    const ModelSpec model = modelOfMesh(scene, 0, texturesOfImages(), kFirstSlot);
    ASSERT_EQ(model.objects.size(), 2u);
    const ObjectSpec& quad = model.objects[0];
    // Triangles turned round, vertices in the order the turned triangles use them.
    EXPECT_EQ(quad.indices, (std::vector<uint16_t>{0, 1, 2, 0, 3, 1}));
    // Source vertex of each object vertex. The quad's triangles (0, 1, 2) and (0, 2, 3) turn into
    // (0, 2, 1) and (0, 3, 2); numbering the vertices by first use gives the order 0, 2, 1, 3 and
    // the indices 0, 1, 2, 0, 3, 1 above.
    const uint32_t source[] = {0, 2, 1, 3};
    const ImportedPrimitive& from = scene.meshes[0].primitives[0];
    ASSERT_EQ(quad.vertices.size(), 4u);
    for (uint32_t v = 0; v < 4; ++v) {
        const MeshVertex& vertex = quad.vertices[v];
        const uint32_t s = source[v];
        // Mirroring negates z, here 1 to -1, and leaves x and y alone; the normal follows the same
        // rule.
        EXPECT_EQ(vertex.position, (Vec3{from.positions[s][0], from.positions[s][1], -1})) << v;
        EXPECT_EQ(vertex.normal, (Vec3{0, 0, -1})) << v;
        // The base colour texture lays layers 0 and 1 by UV set 1; normal,
        // specular by set 0; the glow by set 1.
        const float* expectedSets[5] = {from.uvSets[1][s].data(), from.uvSets[1][s].data(), from.uvSets[0][s].data(),
                                        from.uvSets[0][s].data(), from.uvSets[1][s].data()};
        for (int layer = 0; layer < 5; ++layer) {
            EXPECT_EQ(vertex.uv[layer][0], expectedSets[layer][0]) << v << " layer " << layer;
            EXPECT_EQ(vertex.uv[layer][1], expectedSets[layer][1]) << v << " layer " << layer;
        }
    }
    // Vertex colour times the factor (1, 0.5, 0, 0.8), as A8R8G8B8.
    EXPECT_EQ(quad.vertices[0].diffuse, 0xCCFF8000u);
    // Object vertices 1 and 2 are source vertices 2 and 1. Alpha here is 0.5 * 0.8 = 0.4, or 102 =
    // 0x66; the next line's green is 0.5 * 0.5 = 0.25, or 63.75, rounded to 0x40.
    EXPECT_EQ(quad.vertices[1].diffuse, 0x66FF0000u);  // (1, 0, 0, 0.5)
    EXPECT_EQ(quad.vertices[2].diffuse, 0xCC804000u);  // (0.5, 0.5, 0.5, 1)
    EXPECT_EQ(quad.vertices[3].diffuse, 0xCC008000u);  // (0, 1, 0, 1)
    // The front stays the front: the engine's face normal points where the
    // scene's did, mirrored.
    for (size_t t = 0; t < 2; ++t) EXPECT_LT(faceNormalOf(quad, t).z, 0) << t;

    ASSERT_EQ(quad.materials.size(), 1u);
    const SubsetMaterial& m = quad.materials[0];
    // The material holds the factor alone, without vertex colours. It equals the diffuse of vertex
    // 0 because that vertex is white.
    EXPECT_EQ(m.colour, 0xCCFF8000u);
    EXPECT_EQ(m.kind, kSubsetSurface);
    EXPECT_EQ(m.lit, 1);
    // Layers in order: base colour, second map, normal, specular, glow. Image 3 is texture 2,
    // image 0 as a normal map is texture 3 and image 2 is texture 1. Nothing in the scene fills
    // the second map, so it is white.
    const uint32_t expectedTextures[5] = {kFirstSlot + 2, kTexWhite, kFirstSlot + 3, kFirstSlot + 1, kFirstSlot + 2};
    for (int layer = 0; layer < 5; ++layer) EXPECT_EQ(m.layers[layer].texture, expectedTextures[layer]) << layer;
    EXPECT_EQ(m.layers[1].colourOp, platform::D3DTOP_MODULATE) << "white second map leaves the first as it is";
    // Blend mode brings all four settings together: the transparent flag, the two alpha blend
    // factors and no shadow. The default material further down has neither the flag nor noShadow.
    EXPECT_EQ(m.transparent, 1);
    EXPECT_EQ(m.srcBlend, platform::D3DBLEND_SRCALPHA);
    EXPECT_EQ(m.destBlend, platform::D3DBLEND_INVSRCALPHA);
    EXPECT_EQ(m.noShadow, 1);
    ASSERT_EQ(quad.ranges.size(), 1u);
    // Range ends count triangles and vertices, not indices: 2 triangles stand for 6 indices.
    EXPECT_EQ(quad.ranges[0].endTriangle, 2u);
    EXPECT_EQ(quad.ranges[0].endVertex, 4u);
    // For each vertex, the triangles that use it: vertices 0 and 1 lie on the shared diagonal and
    // belong to both, 2 and 3 to one each.
    EXPECT_EQ(quad.vertexTriangles, (std::vector<std::vector<uint32_t>>{{0, 1}, {0, 1}, {0}, {1}}));

    // The default material: white, opaque, no maps; no normals given.
    const ObjectSpec& triangle = model.objects[1];
    // The indices look unturned because vertices are renumbered by first use: (0, 1, 2) becomes
    // (0, 2, 1), so object vertex 1 is source vertex 2 at (0, 1, 0).
    EXPECT_EQ(triangle.indices, (std::vector<uint16_t>{0, 1, 2}));
    EXPECT_EQ(triangle.vertices[1].position, (Vec3{0, 1, 0}));
    // Missing normals are left as zero at this stage, not worked out from the face.
    EXPECT_EQ(triangle.vertices[1].normal, (Vec3{0, 0, 0}));
    EXPECT_EQ(triangle.vertices[1].diffuse, 0xFFFFFFFFu);
    const SubsetMaterial& plain = triangle.materials[0];
    EXPECT_EQ(plain.colour, 0xFFFFFFFFu);
    EXPECT_EQ(plain.transparent, 0);
    EXPECT_EQ(plain.noShadow, 0);
    const uint32_t plainTextures[5] = {kTexWhite, kTexWhite, kTexFlatNormal, kTexNoGlow, kTexNoGlow};
    for (int layer = 0; layer < 5; ++layer) EXPECT_EQ(plain.layers[layer].texture, plainTextures[layer]) << layer;
}

// Which texture takes the specular and glow layers, and the alpha modes.
TEST(MeshModel, MaterialChoices) {
    struct Case {
        const char* what;
        void (*change)(ImportedMaterial&);
        uint32_t specular, glow;
        bool transparent;
    };
    const Case cases[] = {
        {"specular texture before metallic-roughness",
         [](ImportedMaterial& m) {
             // Both textures are set, so the expected slot of image 0, and not that of image 2,
             // shows which one wins.
             m.specularTexture = {0, 0};
             m.metallicRoughnessTexture = {2, 0};
         },
         kFirstSlot + 0, kTexNoGlow, false},
        {"emission with a zero factor does not glow", [](ImportedMaterial& m) { m.emissiveTexture = {3, 0}; },
         kTexNoGlow, kTexNoGlow, false},
        {"emission glows", [](ImportedMaterial& m) {
             // Needs the texture and a factor above zero in some channel; green alone is enough
             // here.
             m.emissiveTexture = {3, 0};
             m.emissiveFactor = {0, 0.5f, 0};
         },
         kTexNoGlow, kFirstSlot + 2, false},
        {"mask is drawn opaque", [](ImportedMaterial& m) { m.alphaMode = AlphaMode::mask; }, kTexNoGlow, kTexNoGlow,
         false},
        {"blend", [](ImportedMaterial& m) { m.alphaMode = AlphaMode::blend; }, kTexNoGlow, kTexNoGlow, true},
    };
    for (const Case& c : cases) {
        ImportedScene scene = quadAndTriangle();
        // Starts from a default material, so that nothing of the painted one affects the case.
        scene.materials[0] = ImportedMaterial{};
        c.change(scene.materials[0]);
        const SubsetMaterial m = modelOfMesh(scene, 0, texturesOfImages(), kFirstSlot).objects[0].materials[0];
        EXPECT_EQ(m.layers[3].texture, c.specular) << c.what;
        EXPECT_EQ(m.layers[4].texture, c.glow) << c.what;
        EXPECT_EQ(m.transparent != 0, c.transparent) << c.what;
    }
}

// A strip of triangles (i, i + 1, i + 2) over vertexCount vertices at (i, i % 2, 0).
ImportedScene stripOf(uint32_t vertexCount) {
    // x equals the vertex number, so a position tells which source vertex it came from even after
    // renumbering. The alternating y keeps the triangles from collapsing into a line.
    ImportedPrimitive strip;
    for (uint32_t i = 0; i < vertexCount; ++i)
        strip.positions.push_back({static_cast<float>(i), static_cast<float>(i % 2), 0});
    // Written as i + 2 < vertexCount because the unsigned vertexCount - 2 would wrap for fewer
    // than two vertices. The strip has vertexCount - 2 triangles.
    for (uint32_t i = 0; i + 2 < vertexCount; ++i) strip.indices.insert(strip.indices.end(), {i, i + 1, i + 2});
    ImportedScene scene;
    scene.meshes = {{"Strip", {strip}}};
    return scene;
}

TEST(MeshModel, LargePrimitivesAreSplitWithEveryTriangleWhole) {
    // 65535 vertices still fit one object and one more forces a second. Two full objects hold
    // 131070, so 140000 need a third. Triangles next to a cut share vertices, which both objects
    // must then hold.
    const std::pair<uint32_t, size_t> cases[] = {{65535, 1}, {65536, 2}, {70000, 2}, {140000, 3}};
    for (const auto& [vertexCount, objectCount] : cases) {
        const ModelSpec model = modelOfMesh(stripOf(vertexCount), 0, {}, kFirstSlot);
        EXPECT_EQ(model.objects.size(), objectCount) << vertexCount;
        // The triangles in order, across the objects: triangle t is (t, t + 2, t + 1), turned round.
        uint32_t t = 0;
        for (const ObjectSpec& object : model.objects) {
            EXPECT_LE(object.vertices.size(), kMaxObjectVertices);
            ASSERT_EQ(object.ranges.size(), 1u);
            // The single range must cover the whole object, with no triangles or vertices left
            // outside it.
            EXPECT_EQ(object.ranges[0].endTriangle * 3, object.indices.size());
            EXPECT_EQ(object.ranges[0].endVertex, object.vertices.size());
            EXPECT_EQ(object.vertexTriangles.size(), object.vertices.size());
            for (size_t i = 0; i < object.indices.size(); i += 3, ++t) {
                // Compared through the positions, since indices start afresh in each object while
                // t runs on across them.
                const uint32_t expected[3] = {t, t + 2, t + 1};
                for (int k = 0; k < 3; ++k)
                    ASSERT_EQ(object.vertices[object.indices[i + k]].position.x, static_cast<float>(expected[k]))
                        << vertexCount << " triangle " << t;
            }
        }
        // Together with the order checked above, this shows that no triangle was lost or drawn
        // twice at a cut.
        EXPECT_EQ(t, vertexCount - 2) << vertexCount;
    }
}

TEST(MeshModel, WrittenModelsLoadWithTheEnginesLoader) {
    MemoryDevice memory;
    MessageCapture capture;
    const ModelSpec signs = modelOfMesh(quadAndTriangle(), 0, texturesOfImages(), kFirstSlot);
    const ModelSpec strip = modelOfMesh(stripOf(70000), 0, {}, kFirstSlot);
    ByteWriter out;
    writeModelSection(out, {signs, strip});
    // The cursor points into the writer's own bytes, so out must stay alive and unchanged until
    // loading is done.
    DataCursor cursor{static_cast<uint32_t>(out.size()), 0, out.bytes().data()};
    ASSERT_TRUE(LoadModels(cursor));
    // The loader must stop exactly at the end; bytes left over would mean that writer and loader
    // disagree on the layout.
    EXPECT_EQ(cursor.position, out.size());
    EXPECT_TRUE(capture.messages.empty());
    ASSERT_EQ(modelTable.count, 2u);
    const Model& loaded = modelTable.models[0];
    ASSERT_EQ(loaded.objectCount, 2u);
    const SceneObject& quad = loaded.objects[0];
    ASSERT_EQ(quad.vertexCount, 4u);
    EXPECT_EQ(quad.indices, signs.objects[0].indices);
    for (uint32_t v = 0; v < 4; ++v) {
        MeshVertex expected = signs.objects[0].vertices[v];
        EXPECT_EQ(quad.restVertices[v].normal, (Vec3{0, 0, -1})) << "the face normal the loader makes";
        // Takes over the loaded normal, already checked above, because memcmp compares bits: 0 and
        // -0 are equal as floats but not as bytes.
        expected.normal = quad.restVertices[v].normal;
        EXPECT_EQ(std::memcmp(&quad.restVertices[v], &expected, sizeof expected), 0) << v;
    }
    EXPECT_EQ(std::memcmp(&quad.subsetMaterials[0], &signs.objects[0].materials[0], sizeof(SubsetMaterial)), 0);
    EXPECT_EQ(modelTable.models[1].objectCount, 2u);
    // The strip's 70000 - 2 triangles, summed over the two objects it was split into.
    EXPECT_EQ(modelTable.models[1].objects[0].triangleCount + modelTable.models[1].objects[1].triangleCount, 69998u);
    // The loaded models sit in a global table and would otherwise outlast this test.
    for (uint32_t i = 0; i < modelTable.count; ++i) ReleaseModel(modelTable.models[i]);
}

}  // namespace
