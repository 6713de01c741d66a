#include "live/still_archive.h"

#include <bit>

#include "scene/track.h"
#include "support/model_fixtures.h"
#include "support/scene_fixtures.h"

namespace {

uint32_t word(float value) { return std::bit_cast<uint32_t>(value); }

// The rectangle in the plane z = 0, seen by the camera at (0, 0, -3): the
// camera sees 1.24 units up and 1.66 across from the centre at that depth.
constexpr float kHalfWidth = 1.2f, kHalfHeight = 0.9f;

ObjectSpec whiteRectangle() {
    std::vector<MeshVertex> vertices = {vertexAt({-kHalfWidth, -kHalfHeight, 0}), vertexAt({kHalfWidth, -kHalfHeight, 0}),
                                        vertexAt({kHalfWidth, kHalfHeight, 0}), vertexAt({-kHalfWidth, kHalfHeight, 0})};
    for (MeshVertex& v : vertices) v.diffuse = 0xFFFFFFFFu;
    ObjectSpec object = meshSpec(vertices, {0, 2, 1, 0, 3, 2});
    // Every texture layer, the glow layer among them, uses the white texture.
    for (TextureLayer& layer : object.materials[0].layers) layer.texture = 0;
    return object;
}

}  // namespace

ArchiveSpec stillArchive() {
    ArchiveSpec archive;
    const std::vector<uint32_t> white(16, 0x00FFFFFFu);
    archive.textures = {TextureSpec{4, 4, encodeJpeg(4, 4, white), encodeJpeg(4, 4, white)}};
    platform::D3DMATERIAL9 material{};
    material.Diffuse = {1, 1, 1, 1};
    material.Ambient = {1, 1, 1, 1};
    archive.materials = {material};

    // The ambient light takes its colour from its vertices.
    ObjectSpec ambient = lightSourceSpec(kSubsetAmbientLight, 0);
    for (MeshVertex& v : ambient.vertices) v.diffuse = 0xFF909090u;
    SceneSpec scene;
    scene.own.objects = {ambient, whiteRectangle()};
    scene.drawItems = {drawItem(0, 0, 0), drawItem(0, 1, 0)};
    for (uint32_t i = 0; i < kSceneCameras; ++i) scene.cameraCurves.push_back(cameraCurve({0, 0, -3}));
    archive.scenes = {scene};

    archive.tracks = {
        {1, 1, 0, kFadeTrack, {{0, {0x00606060u, word(1.0f)}}}},
        {1, 1, 1, kSceneTrack, {{0, {0, 0, 0}}}},
        {1, 1, 1, kGlowTrack, {{0, {word(0.8f)}}}},
    };
    archive.timeline = {timelineEntry(0, 1, 1)};
    return archive;
}
