// A scene written as glTF and read back by the import (importGltf, then
// modelOfMesh and the scene space rule) gives our models and placements
// again.
#include "gltf_export.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "demo_archive.h"
#include "gltf_import.h"
#include "mesh_builder.h"
#include "mesh_model.h"
#include "painting.h"
#include "scene/scene.h"
#include "scene_building.h"
#include "scene_space.h"
#include "scene_textures.h"
#include "texture_from_image.h"

namespace {

constexpr uint32_t kTextureSize = 16;
// The textures the fixture adds after the standard ones.
constexpr uint32_t kPictureSlot = kStandardTextureCount, kSeeThroughSlot = kPictureSlot + 1,
                   kNormalSlot = kPictureSlot + 2;

// Layer 3's UVs differ from layer 0's; layer 2's and layer 4's are layer 0's.
MeshVertex signVertex(Vec3 position, Vec3 normal, uint32_t colour, float u, float v) {
    MeshVertex vertex{};
    vertex.position = position;
    vertex.normal = normal;
    vertex.diffuse = colour;
    for (size_t layer = 0; layer < kTextureLayerCount; ++layer) {
        vertex.uv[layer][0] = u;
        vertex.uv[layer][1] = v;
    }
    vertex.uv[3][0] = 2 * u + 0.25f;
    vertex.uv[3][1] = -v;
    return vertex;
}

// One object of two subsets: a quad with every kind of texture and vertex
// colours at most the subset colour, then a transparent triangle without
// textures and with normals. Vertex 4 is in no triangle.
ModelSpec signModel() {
    ObjectSpec object;
    object.vertices = {signVertex({0, 0, 1}, {0, 0, 0}, 0xFFFF8040u, 0, 0),
                       signVertex({1, 0, 1}, {0, 0, 0}, 0x80402010u, 1, 0),
                       signVertex({1, 1, 1.5f}, {0, 0, 0}, 0xFF806020u, 1, 1),
                       signVertex({0, 1, 1.5f}, {0, 0, 0}, 0x00000000u, 0, 1),
                       signVertex({9, 9, 9}, {0, 0, 0}, 0xFFFFFFFFu, 0, 0),
                       signVertex({2, 0, -1}, {0.6f, 0, -0.8f}, 0x40FFFFFFu, 0.5f, 0),
                       signVertex({3, 0, -2}, {0, 1, 0}, 0x40FFFFFFu, 1, 0),
                       signVertex({2, 2, -3}, {0, 0, 1}, 0x40FFFFFFu, 1, 1)};
    object.indices = {0, 1, 2, 0, 2, 3, 5, 7, 6};
    Look painted{kPictureSlot, kTexWhite, kNormalSlot, kPictureSlot, kSeeThroughSlot};
    painted.vertexColour = 0xFFFF8040u;
    Look glass = seeThrough({kTexWhite, kTexWhite, kTexFlatNormal, kTexNoGlow, kTexNoGlow});
    glass.vertexColour = 0x40FFFFFFu;
    object.materials = {materialOf(painted), materialOf(glass)};
    object.ranges = {{2, 5}, {3, 8}};
    object.vertexTriangles = vertexTrianglesOf(object.indices, object.vertices.size());
    ModelSpec model;
    model.objects = {object};
    return model;
}

Matrix4 turnedAndMoved() {
    // A quarter turn about y, scaled by 2 along x, then moved.
    return {{{0, 0, -2, 0}, {0, 1, 0, 0}, {1, 0, 0, 0}, {3, -1, 4, 1}}};
}

// The sign placed twice (a copy and a placement sharing it), camera 0 with
// a key at (1, 2, -5) looking at the origin, and a point light in the own model.
ArchiveSpec signArchive() {
    ArchiveSpec archive;
    archive.textures = standardTextures(kTextureSize);
    archive.textures.push_back(encode(paint(kTextureSize, [](float u, float v) { return Rgb{u, v, 0.5f}; },
                                            [](float, float) { return 1.0f; })));
    archive.textures.push_back(encode(paint(kTextureSize, [](float u, float) { return Rgb{0.2f, u, 0.9f}; },
                                            [](float u, float v) { return 0.25f + 0.5f * u * v; })));
    const Field bumps = [](float u, float v) { return std::sin(6 * u) * v; };
    archive.textures.push_back(encode(normalMap(kTextureSize, bumps, 2)));
    archive.models = {signModel()};
    SceneSpec scene;
    scene.own.objects = {lightMarker({1, 2, 3}, kSubsetPointLight, 0x80FF8000u)};
    scene.placements = {{0, 0, turnedAndMoved()}, {0, 1, translation({0, 5, 0})}};
    scene.cameraCurves = {cameraPath({{0, {1, 2, -5}, {0, 0, 0}}, {1000, {1, 2, -4}, {0, 0, 0}}})};
    archive.scenes = {scene};
    return archive;
}

ImportedScene readBackGlb(const GltfExport& exported) {
    EXPECT_EQ(exported.error, "");
    const GltfImport imported = importGltf(exported.glb, "place.glb", {});
    EXPECT_EQ(imported.error, "");
    EXPECT_TRUE(imported.warnings.empty()) << imported.warnings.front();
    return imported.scene;
}

const ImportedNode& nodeNamed(const ImportedScene& scene, const std::string& name) {
    for (const ImportedNode& node : scene.nodes)
        if (node.name == name) return node;
    ADD_FAILURE() << "no node " << name;
    static const ImportedNode kNone;
    return kNone;
}

void expectSameMatrix(const Matrix4& a, const Matrix4& b) {
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) EXPECT_FLOAT_EQ(a.m[i][j], b.m[i][j]) << "entry " << i << ", " << j;
}

Matrix4 engineMatrixOf(const ImportedNode& node) { return engineMatrix(localMatrix(node.transform)); }

// Every corner of the subset's triangles, in order.
std::vector<MeshVertex> cornersOf(const ObjectSpec& object, size_t subset) {
    const uint32_t first = subset == 0 ? 0 : object.ranges[subset - 1].endTriangle;
    std::vector<MeshVertex> corners;
    for (size_t i = first * 3; i < object.ranges[subset].endTriangle * 3; ++i)
        corners.push_back(object.vertices[object.indices[i]]);
    return corners;
}

// The surface subsets of a model's objects, each as its corners, in order:
// what one glTF primitive each holds.
std::vector<std::vector<MeshVertex>> surfaceCorners(const ModelSpec& model) {
    std::vector<std::vector<MeshVertex>> subsets;
    for (const ObjectSpec& object : model.objects)
        for (size_t s = 0; s < object.materials.size(); ++s)
            if (object.materials[s].kind == kSubsetSurface && !cornersOf(object, s).empty())
                subsets.push_back(cornersOf(object, s));
    return subsets;
}

void expectSamePositions(const std::vector<MeshVertex>& a, const std::vector<MeshVertex>& b) {
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_FLOAT_EQ(a[i].position.x, b[i].position.x) << "corner " << i;
        EXPECT_FLOAT_EQ(a[i].position.y, b[i].position.y) << "corner " << i;
        EXPECT_FLOAT_EQ(a[i].position.z, b[i].position.z) << "corner " << i;
    }
}

// The mean difference of two pictures' channel (0 red .. 3 alpha) over all pixels.
double meanDifference(const DecodedPicture& a, const DecodedPicture& b, size_t channel) {
    EXPECT_EQ(a.width, b.width);
    EXPECT_EQ(a.height, b.height);
    double sum = 0;
    for (size_t k = channel; k < a.pixels.size() && k < b.pixels.size(); k += 4)
        sum += std::abs(static_cast<int>(a.pixels[k]) - static_cast<int>(b.pixels[k]));
    return sum / static_cast<double>(a.pixels.size() / 4);
}

DecodedPicture decodedJpeg(const std::vector<uint8_t>& jpeg) {
    DecodedPicture picture;
    std::string error;
    EXPECT_TRUE(decodeJpeg(jpeg, &picture, &error)) << error;
    return picture;
}

TEST(GltfExport, SignReadBackHasTheSameCornersAndLooks) {
    const ArchiveSpec archive = signArchive();
    const ImportedScene scene = readBackGlb(exportSceneGltf(archive, 0));
    SceneTextures textures;
    std::string error;
    ASSERT_TRUE(sceneTextures(scene, &textures, &error)) << error;
    const ImportedNode& node = nodeNamed(scene, "placement 0");
    ASSERT_GE(node.mesh, 0);
    const ModelSpec back = modelOfMesh(scene, static_cast<uint32_t>(node.mesh), textures, kStandardTextureCount);

    const ObjectSpec& original = archive.models[0].objects[0];
    ASSERT_EQ(back.objects.size(), 2u);
    for (size_t s = 0; s < 2; ++s) {
        SCOPED_TRACE("subset " + std::to_string(s));
        const std::vector<MeshVertex> want = cornersOf(original, s), got = cornersOf(back.objects[s], 0);
        expectSamePositions(want, got);
        for (size_t i = 0; i < want.size() && i < got.size(); ++i) {
            EXPECT_FLOAT_EQ(want[i].normal.x, got[i].normal.x);
            EXPECT_FLOAT_EQ(want[i].normal.y, got[i].normal.y);
            EXPECT_FLOAT_EQ(want[i].normal.z, got[i].normal.z);
            EXPECT_EQ(want[i].diffuse, got[i].diffuse) << std::hex << "corner " << i;
            for (size_t layer : {0, 2, 3, 4}) {
                // Read back, a layer without a texture takes layer 0's UVs.
                const bool textured = back.objects[s].materials[0].layers[layer].texture >= kStandardTextureCount;
                const size_t from = textured ? layer : 0;
                EXPECT_FLOAT_EQ(want[i].uv[from][0], got[i].uv[layer][0]) << "corner " << i << " layer " << layer;
                EXPECT_FLOAT_EQ(want[i].uv[from][1], got[i].uv[layer][1]) << "corner " << i << " layer " << layer;
            }
        }
        const SubsetMaterial &a = original.materials[s], &b = back.objects[s].materials[0];
        EXPECT_EQ(a.colour, b.colour);
        EXPECT_EQ(a.transparent, b.transparent);
    }

    // Each layer's texture again (the pictures made again of their files), or the standard one.
    struct LayerCase {
        size_t subset, layer;
        uint32_t slot;
        bool normalMap;
    };
    const LayerCase cases[] = {{0, 0, kPictureSlot, false},    {0, 2, kNormalSlot, true},
                               {0, 3, kPictureSlot, false},    {0, 4, kSeeThroughSlot, false},
                               {1, 0, kTexWhite, false},       {1, 2, kTexFlatNormal, true},
                               {1, 3, kTexNoGlow, false},      {1, 4, kTexNoGlow, false}};
    for (const LayerCase& c : cases) {
        SCOPED_TRACE("subset " + std::to_string(c.subset) + " layer " + std::to_string(c.layer));
        const uint32_t slot = back.objects[c.subset].materials[0].layers[c.layer].texture;
        if (c.slot < kStandardTextureCount) {
            EXPECT_EQ(slot, c.slot);
            continue;
        }
        ASSERT_GE(slot, kStandardTextureCount);
        const TextureSpec& want = archive.textures[c.slot];
        const TextureSpec& got = textures.textures.at(slot - kStandardTextureCount);
        const DecodedPicture wantColour = decodedJpeg(want.colourJpeg), gotColour = decodedJpeg(got.colourJpeg);
        const DecodedPicture wantAlpha = decodedJpeg(want.alphaJpeg), gotAlpha = decodedJpeg(got.alphaJpeg);
        // A normal map's x and y are red and green; its z is the alpha's green.
        for (size_t channel : c.normalMap ? std::vector<size_t>{0, 1} : std::vector<size_t>{0, 1, 2})
            EXPECT_LT(meanDifference(wantColour, gotColour, channel), 2.0) << "channel " << channel;
        EXPECT_LT(meanDifference(wantAlpha, gotAlpha, 1), 2.0);
    }
}

TEST(GltfExport, PlacementsCameraAndLightComeBackInPlace) {
    const ArchiveSpec archive = signArchive();
    const SceneSpec& original = archive.scenes[0];
    const ImportedScene scene = readBackGlb(exportSceneGltf(archive, 0));

    expectSameMatrix(engineMatrixOf(nodeNamed(scene, "placement 0")), original.placements[0].placement);
    expectSameMatrix(engineMatrixOf(nodeNamed(scene, "placement 1")), original.placements[1].placement);
    // The shared placement draws the same mesh through its own matrix.
    EXPECT_EQ(nodeNamed(scene, "placement 1").mesh, nodeNamed(scene, "placement 0").mesh);

    // glTF's camera sits at the key's eye, mirrored, and looks along its -z
    // with y up and x to the right: the key's forward, up and side mirrored.
    const ColumnMatrix camera = localMatrix(nodeNamed(scene, "camera").transform);
    const Vec3 eye{1, 2, -5}, forward = normalize(Vec3{0, 0, 0} - eye);
    const Vec3 side = normalize(cross({0, 1, 0}, forward)), up = cross(forward, side);
    const auto mirrored = [](Vec3 v) { return Vec3{v.x, v.y, -v.z}; };
    const Vec3 want[] = {mirrored(side), mirrored(up), mirrored(-1 * forward), mirrored(eye)};
    for (size_t column = 0; column < 4; ++column) {
        EXPECT_NEAR(camera[column * 4], want[column].x, 1e-5f) << "column " << column;
        EXPECT_NEAR(camera[column * 4 + 1], want[column].y, 1e-5f) << "column " << column;
        EXPECT_NEAR(camera[column * 4 + 2], want[column].z, 1e-5f) << "column " << column;
    }
    ASSERT_EQ(scene.cameras.size(), 1u);
    EXPECT_GT(scene.cameras[0].yfov, 0.0f);

    // The marker's light: its colour, the range its alpha gives, at its centre.
    ASSERT_EQ(scene.lights.size(), 1u);
    EXPECT_FLOAT_EQ(scene.lights[0].colour[0], 1.0f);
    EXPECT_FLOAT_EQ(scene.lights[0].colour[1], 128.0f / 255);
    EXPECT_FLOAT_EQ(scene.lights[0].colour[2], 0.0f);
    EXPECT_FLOAT_EQ(scene.lights[0].range, 128.0f / 255 * 20);
    for (const ImportedNode& node : scene.nodes) {
        if (node.light < 0) continue;
        const Matrix4 at = engineMatrixOf(node);
        EXPECT_NEAR(at.m[3][0], 1, 1e-6f);
        EXPECT_NEAR(at.m[3][1], 2, 1e-6f);
        EXPECT_NEAR(at.m[3][2], 3, 1e-6f);
    }
}

// The colour each vertex comes back with is its own: the file holds it
// divided by the subset colour, and the import multiplies them again. A
// channel above the subset's cannot be written that way and comes back as
// the subset's.
TEST(GltfExport, VertexColoursComeBackThroughTheSubsetColour) {
    struct ColourCase {
        uint32_t subset, vertex, back;
    };
    const ColourCase cases[] = {{0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu}, {0xFFFFFFFFu, 0x7F102030u, 0x7F102030u},
                                {0xC0804020u, 0xC0804020u, 0xC0804020u}, {0xC0804020u, 0x00400010u, 0x00400010u},
                                {0xFF00FF00u, 0xFF00FF00u, 0xFF00FF00u}, {0xFF204060u, 0xFF80FF10u, 0xFF204010u}};
    for (const ColourCase& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << "subset " << c.subset << " vertex " << c.vertex);
        MeshBuilder mesh;
        mesh.quad({0, 1, 0}, {1, 1, 0}, {1, 0, 0}, {0, 0, 0});
        Look look{kTexWhite, kTexWhite, kTexFlatNormal, kTexNoGlow, kTexNoGlow};
        look.vertexColour = c.subset;
        mesh.endSubset(look);
        ObjectSpec object = mesh.build();
        for (MeshVertex& v : object.vertices) v.diffuse = c.vertex;
        ArchiveSpec archive;
        archive.textures = standardTextures(kTextureSize);
        archive.scenes.resize(1);
        archive.scenes[0].own.objects = {object};
        const ImportedScene scene = readBackGlb(exportSceneGltf(archive, 0));
        ASSERT_EQ(scene.meshes.size(), 1u);
        const ModelSpec back = modelOfMesh(scene, 0, SceneTextures{}, kStandardTextureCount);
        ASSERT_EQ(back.objects.size(), 1u);
        EXPECT_EQ(back.objects[0].materials[0].colour, c.subset);
        for (const MeshVertex& v : back.objects[0].vertices) EXPECT_EQ(v.diffuse, c.back);
    }
}

TEST(GltfExport, MachineRoomReadBackHasItsMeshesAndPlacements) {
    const ArchiveSpec archive = machineRoomArchive(SongMetre(5000));
    const SceneSpec& room = archive.scenes.at(0);
    const GltfExport exported = exportSceneGltf(archive, 0);
    const ImportedScene scene = readBackGlb(exported);
    SceneTextures textures;
    std::string error;
    ASSERT_TRUE(sceneTextures(scene, &textures, &error)) << error;

    // Each slot's model, followed through shared placements.
    const auto modelOfSlot = [&](uint32_t slot) {
        while (slot != kOwnModelSlot && room.placements[slot].shared != 0) slot = room.placements[slot].index;
        return slot == kOwnModelSlot ? &room.own : &archive.models[room.placements[slot].index];
    };
    const auto expectSameMesh = [&](const ImportedNode& node, const ModelSpec& model) {
        ASSERT_GE(node.mesh, 0);
        const ModelSpec back = modelOfMesh(scene, static_cast<uint32_t>(node.mesh), textures, kStandardTextureCount);
        const std::vector<std::vector<MeshVertex>> want = surfaceCorners(model), got = surfaceCorners(back);
        ASSERT_EQ(want.size(), got.size());
        for (size_t s = 0; s < want.size(); ++s) expectSamePositions(want[s], got[s]);
    };
    {
        SCOPED_TRACE("own model");
        expectSameMesh(nodeNamed(scene, "own model"), room.own);
    }
    std::vector<Vec3> markers;  // where the engine puts the point lights
    const auto addMarkers = [&](const ModelSpec& model, const Matrix4& m) {
        for (const ObjectSpec& object : model.objects) {
            if (object.materials.empty() || object.materials[0].kind != kSubsetPointLight) continue;
            Vec3 sum{0, 0, 0};
            for (const MeshVertex& v : object.vertices) sum = sum + v.position;
            const Vec3 c = (1.0f / static_cast<float>(object.vertices.size())) * sum;
            markers.push_back({c.x * m.m[0][0] + m.m[3][0], c.y * m.m[1][1] + m.m[3][1], c.z * m.m[2][2] + m.m[3][2]});
        }
    };
    addMarkers(room.own, identityMatrix());
    ASSERT_FALSE(room.placements.empty());
    for (uint32_t k = 0; k < room.placements.size(); ++k) {
        SCOPED_TRACE("placement " + std::to_string(k));
        const ImportedNode& node = nodeNamed(scene, "placement " + std::to_string(k));
        expectSameMatrix(engineMatrixOf(node), room.placements[k].placement);
        const ModelSpec& model = *modelOfSlot(k);
        if (surfaceCorners(model).empty())
            EXPECT_EQ(node.mesh, -1);
        else
            expectSameMesh(node, model);
        addMarkers(model, room.placements[k].placement);
    }

    ASSERT_FALSE(markers.empty());
    ASSERT_EQ(scene.lights.size(), markers.size());
    std::vector<Vec3> lights;
    for (const ImportedNode& node : scene.nodes)
        if (node.light >= 0) lights.push_back(enginePoint(node.transform.translation));
    ASSERT_EQ(lights.size(), markers.size());
    for (size_t i = 0; i < markers.size(); ++i) {
        EXPECT_NEAR(lights[i].x, markers[i].x, 1e-5f) << "light " << i;
        EXPECT_NEAR(lights[i].y, markers[i].y, 1e-5f) << "light " << i;
        EXPECT_NEAR(lights[i].z, markers[i].z, 1e-5f) << "light " << i;
    }
    // The ambient light as the custom property that reads back as it.
    uint32_t ambient = 0;
    for (const ObjectSpec& object : room.own.objects)
        if (!object.materials.empty() && object.materials[0].kind == kSubsetAmbientLight)
            ambient = object.vertices[0].diffuse;
    ASSERT_NE(ambient, 0u);
    char written[8];
    std::snprintf(written, sizeof written, "%06X", ambient & 0xFFFFFFu);
    EXPECT_EQ(nodeNamed(scene, "own model").extras.at("ostrel_ambient"), ExtraValue(std::string(written)));
    // The room's moving parts are what the file cannot hold.
    EXPECT_NE(std::find(exported.leftOut.begin(), exported.leftOut.end(), "controllers"), exported.leftOut.end());
}

}  // namespace
