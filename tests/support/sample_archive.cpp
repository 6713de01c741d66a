/*
 * Builds one fixed archive description in memory for tests to write out and load. Small helpers
 * make the two library models and pack track items; sampleArchive then fills in the sections, and
 * later parts refer to earlier ones by index or by number pair. Reordering a list therefore means
 * changing the references to it as well.
 */
#include "sample_archive.h"

#include <bit>

#include "support/model_fixtures.h"
#include "support/scene_fixtures.h"

namespace {

// One square with a move controller on object 0, which has a single key at 100.
ModelSpec movingSquare() {
    ModelSpec spec;
    spec.objects = {squareSpec()};
    ControllerSpec move = controllerSpec(kMoveController, {0});
    move.keys = {vectorKey(100, {1.5f, 0.5f, 0})};
    spec.controllers = {move};
    return spec;
}

ModelSpec lamp() {
    ModelSpec spec;
    // The group names the light and the square by their positions in this list, 0 and 1.
    spec.objects = {lightSourceSpec(kSubsetPointLight, 0xFFFFE0C0u, {0, 3, 0}), squareSpec(), groupSpec({0, 1})};
    return spec;
}

TrackItem item(uint32_t duration, uint32_t a, uint32_t b = 0, uint32_t c = 0, uint32_t d = 0) {
    return TrackItem{duration, {a, b, c, d}};
}

// Track items hold raw 32-bit words, so a float goes in as its bit pattern: word(1) is 0x3F800000,
// not 1.
uint32_t word(float value) { return std::bit_cast<uint32_t>(value); }

}  // namespace

ArchiveSpec sampleArchive(bool withTexture) {
    ArchiveSpec archive;
    if (withTexture) {
        // JPEG has no alpha channel, so alpha travels as a second image. Each has 16 values for
        // its 4 x 4 pixels.
        const std::vector<uint32_t> colour(16, 0x00808080u);
        const std::vector<uint32_t> alpha(16, 0x00FFFFFFu);
        archive.textures = {TextureSpec{4, 4, encodeJpeg(4, 4, colour), encodeJpeg(4, 4, alpha)}};
    }
    // The braces zero the members that are not set below, such as Specular and Emissive.
    platform::D3DMATERIAL9 material{};
    material.Diffuse = {1, 1, 1, 1};
    material.Ambient = {1, 1, 1, 1};
    material.Power = 20;
    archive.materials = {material};
    archive.models = {movingSquare(), lamp()};

    SceneSpec first;
    first.own.objects = {lightSourceSpec(kSubsetAmbientLight, 0xFF202020u)};
    Matrix4 right = identityMatrix();
    // Row 3 holds the translation in Direct3D's row-vector layout, so this matrix shifts by 4
    // along x.
    right.m[3][0] = 4;
    first.placements = {{0, 0, identityMatrix()}, {0, 0, right}, {1, 0, identityMatrix()}, {0, 1, right}};
    first.cameraCurves = {cameraCurve({0, 0, -10}), cameraCurve({5, 5, -10})};
    first.timeline = {timelineEntry(0, 1, 2), timelineEntry(0, 1, 3, true, 0.5f), timelineEntry(4000, 1, 2, false),
                      timelineEntry(2000, 0, 0, true, 1, 0, true)};
    first.overrides = {ChannelOverride{1, 0, 1, 3, {}}};
    first.drawItems = {drawItem(0, 0, 0), drawItem(1, 0, 0), drawItem(2, 0, 0), drawItem(3, 0, 0),
                       drawItem(3, 1, 0), drawItem(4, 0, 0)};
    // The second scene leaves its own objects, overrides, timeline and draw items at their
    // defaults, beside a first scene that fills them.
    SceneSpec second;
    second.placements = {{1, 0, identityMatrix()}};
    second.cameraCurves = {cameraCurve({0, 1, -3})};
    archive.scenes = {first, second};

    archive.tracks = {
        {31, 1, 0, kSceneTrack, {item(0, 0, 0, 0)}},
        {31, 2, 1, kSceneTrack, {item(0, 1, 0, 1)}},
        {31, 3, 1, kViewportTrack, {item(0, 512, 0, 512, 384)}},
        {31, 4, 0, kShadowTrack, {}},
        {31, 5, 0, kStreakTrack, {item(500, word(0)), item(500, word(1)), item(0, word(0))}},
        {31, 6, 0, kAccumulationTrack, {item(1000, word(0.5f))}},
        {31, 7, 0, kFadeTrack, {item(1000, 0x00000000u, word(1)), item(0, 0x00FFFFFFu, word(0))}},
        {31, 8, 1, kWarpTrack, {item(2000, 3, word(1), word(0.25f)), item(0, 3, word(2), word(0))}},
        {31, 9, 0, kGlowTrack, {item(800, word(0.7f))}},
        {31, 10, 0, kVideoTrack, {item(0, 0)}},
    };
    // 31 and b repeat the first two values of each track row above, so a new row needs a higher
    // bound here.
    for (uint8_t b = 1; b <= 10; ++b) archive.timeline.push_back(timelineEntry(0, 31, b));
    archive.timeline.push_back(timelineEntry(6000, 31, 2, false));
    return archive;
}
