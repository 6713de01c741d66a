// Whole frames through the program's own frame code, on a writer-built
// archive whose global timeline switches one case on after another: what
// reaches the back buffer, and the warp slot and device state each frame
// leaves.
#include "frame/frame.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "app/frame_loop.h"
#include "app/startup.h"
#include "archive/archive.h"
#include "archive/archive_inspection.h"
#include "archive_spec.h"
#include "render/device.h"
#include "render/layer_table.h"
#include "render/warp_grid.h"
#include "scene/track.h"
#include "support/gfx_test_device.h"
#include "support/model_fixtures.h"
#include "support/program_graphics.h"
#include "support/scene_fixtures.h"

using namespace platform;

namespace {

constexpr uint32_t kOpaqueWhite = 0xFFFFFFFFu;
constexpr uint32_t kOpaqueBlack = 0xFF000000u;

// The archive's script, in frame time.
constexpr uint32_t kNothingOnMs = 500;
constexpr uint32_t kStreakMs = 1500;        // layer 1 on the right half with streak, over layer 0's white fade
constexpr uint32_t kAccumulationMs = 2500;  // the same with accumulation
constexpr uint32_t kGlowMs = 3500;          // the same with glow
constexpr uint32_t kWarpFrom = 5000;        // layer 2 on the whole screen, warped, from here on

// Layer 1's rectangle: the right half of the screen.
constexpr int32_t kHalf = 512;
// Layer 2's warp track: function, speed and peak amount.
constexpr int32_t kWarpFunction = 3;
constexpr float kWarpSpeed = 1.5f;
constexpr float kWarpAmount = 0.8f;

// The glow texture number that keeps a subset out of the glow sources.
constexpr uint32_t kNoGlow = 1;

constexpr uint32_t word(float value) { return std::bit_cast<uint32_t>(value); }

// An opaque white rectangle in the plane z = 0, facing the camera at
// (0, 0, -3), lit by the scene's ambient light; every texture is number 0
// and it sends no light to the glow.
ObjectSpec rectangle(float x0, float y0, float x1, float y1) {
    std::vector<MeshVertex> vertices = {vertexAt({x0, y0, 0}), vertexAt({x1, y0, 0}), vertexAt({x1, y1, 0}),
                                        vertexAt({x0, y1, 0})};
    for (MeshVertex& v : vertices) v.diffuse = kOpaqueWhite;
    ObjectSpec object = meshSpec(vertices, {0, 2, 1, 0, 3, 2});
    for (TextureLayer& layer : object.materials[0].layers) layer.texture = 0;
    object.materials[0].layers[4].texture = kNoGlow;
    return object;
}

// Where the rectangle's centre lands on the screen in layer 1's rectangle:
// the camera sees 1 / tan(22.5 degrees) = 2.4142 across a unit of depth,
// scaled by the layer's aspect.
constexpr float kObjectX0 = -0.6f, kObjectX1 = -0.2f;
int objectCentreX() {
    const float aspect = static_cast<float>(kHalf) / static_cast<float>(kScreenHeight);
    const float ndc = 2.4142135f * 0.5f * (kObjectX0 + kObjectX1) / 3.0f / aspect;
    return kHalf + static_cast<int>((1.0f + ndc) * 0.5f * kHalf);
}

const platform::D3DMATERIAL9& frameMaterial() {
    static const platform::D3DMATERIAL9 material{{0.25f, 0.5f, 0.75f, 1}, {0.1f, 0.2f, 0.3f, 1}, {}, {}, 7};
    return material;
}

ArchiveSpec frameArchive() {
    ArchiveSpec archive;
    archive.textures = {TextureSpec{4, 4, encodeJpeg(4, 4, std::vector<uint32_t>(16, 0x00FFFFFFu)),
                                    encodeJpeg(4, 4, std::vector<uint32_t>(16, 0x00FFFFFFu))}};
    archive.materials = {frameMaterial()};

    // The ambient light takes its colour from its vertices: dark grey.
    ObjectSpec ambient = lightSourceSpec(kSubsetAmbientLight, 0);
    for (MeshVertex& v : ambient.vertices) v.diffuse = 0xFF202020u;
    SceneSpec scene;
    scene.own.objects = {ambient, rectangle(kObjectX0, -0.2f, kObjectX1, 0.2f)};
    scene.drawItems = {drawItem(0, 0, 0), drawItem(0, 1, 0)};
    for (uint32_t i = 0; i < kSceneCameras; ++i) scene.cameraCurves.push_back(cameraCurve({0, 0, -3}));
    archive.scenes = {scene};

    // Channel (1, 1): layer 0 fades the screen white, layer 1 shows the scene
    // on the right half; (1, 2) to (1, 4) add one effect each to layer 1;
    // (1, 5) shows the scene warped on layer 2.
    archive.tracks = {
        {1, 1, 0, kFadeTrack, {{0, {0x00FFFFFFu, word(1.0f)}}}},
        {1, 1, 1, kSceneTrack, {{0, {0, 0, 0}}}},
        {1, 1, 1, kViewportTrack, {{0, {kHalf, 0, kHalf, kScreenHeight}}}},
        {1, 2, 1, kStreakTrack, {{0, {word(2.0f)}}}},
        {1, 3, 1, kAccumulationTrack, {{0, {word(1.0f)}}}},
        {1, 4, 1, kGlowTrack, {{0, {word(0.5f)}}}},
        {1, 5, 2, kSceneTrack, {{0, {0, 0, 0}}}},
        {1, 5, 2, kWarpTrack, {{0, {kWarpFunction, word(kWarpSpeed), word(kWarpAmount)}}}},
    };
    archive.timeline = {timelineEntry(1000, 1, 1), timelineEntry(1000, 1, 2), timelineEntry(2000, 1, 2, false),
                        timelineEntry(2000, 1, 3),  timelineEntry(3000, 1, 3, false), timelineEntry(3000, 1, 4),
                        timelineEntry(4000, 1, 4, false), timelineEntry(4000, 1, 1, false),
                        timelineEntry(kWarpFrom, 1, 5)};
    return archive;
}

// The program's window, device, shaders and the archive above, once for the suite.
class FrameComposition : public ProgramGraphicsWithArchive<frameArchive> {
protected:
    void SetUp() override {
        ASSERT_TRUE(ready);
        resetWarpSlots();
        resetLayerTable();
    }

    static gfxtest::Image frameAt(uint32_t timeMs) {
        renderFrameAt(timeMs);
        return gfxtest::readBack(mainRenderTarget);
    }
};

// A frame without visible layers or fades is black all over, whatever the
// frame before left in the back buffer.
TEST_F(FrameComposition, FrameWithNothingOnIsBlack) {
    const gfxtest::Image before = frameAt(kStreakMs);
    ASSERT_EQ(before.at(100, 100), kOpaqueWhite) << "the frame before draws";
    const gfxtest::Image frame = frameAt(kNothingOnMs);
    ASSERT_EQ(frame.width, kScreenWidth);
    size_t notBlack = 0;
    for (uint32_t p : frame.pixels) notBlack += p != kOpaqueBlack;
    EXPECT_EQ(notBlack, 0u);
}

// The material of the frame is the table's first, whatever was set before.
TEST_F(FrameComposition, EveryFrameSetsTheFirstMaterialFromVertexColour) {
    const D3DMATERIAL9 other{{1, 0, 0, 1}, {0, 1, 0, 1}, {}, {}, 1};
    device->SetMaterial(&other);
    device->SetRenderState(D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_MATERIAL);
    renderFrameAt(kNothingOnMs);
    D3DMATERIAL9 set{};
    device->GetMaterial(&set);
    EXPECT_EQ(set.Diffuse.g, frameMaterial().Diffuse.g);
    EXPECT_EQ(set.Ambient.b, frameMaterial().Ambient.b);
    EXPECT_EQ(set.Power, frameMaterial().Power);
    DWORD source = 0;
    device->GetRenderState(D3DRS_DIFFUSEMATERIALSOURCE, &source);
    EXPECT_EQ(source, static_cast<DWORD>(D3DMCS_COLOR1));
}

struct EffectCase {
    const char* name;
    uint32_t timeMs;
};

class AlphaObjectsAfterEffects : public FrameComposition, public testing::WithParamInterface<EffectCase> {};

// Layer 1 covers the right half; its alpha objects are added after its image
// effects, on its own rectangle: the layer below (a white fade) shows
// untouched on the left half, and the dark rectangle lies where the layer's
// camera puts it.
TEST_P(AlphaObjectsAfterEffects, StayInTheLayersRectangle) {
    const gfxtest::Image frame = frameAt(GetParam().timeMs);
    ASSERT_EQ(frame.width, kScreenWidth);
    // The streak's echoes reach a few pixels past the rectangle's left edge,
    // and the composite's filter wraps: the first column takes a share of the
    // scene target's last, where the echoes reach as well.
    constexpr uint32_t kEdge = 16;
    size_t covered = 0;
    for (uint32_t y = 0; y < kScreenHeight; ++y) {
        for (uint32_t x = 1; x < kHalf - kEdge; ++x) covered += frame.at(x, y) != kOpaqueWhite;
    }
    EXPECT_EQ(covered, 0u) << "pixels of the left half covered by layer 1";
    const uint32_t object = frame.at(static_cast<uint32_t>(objectCentreX()), 384);
    EXPECT_LT((object >> 16) & 0xFF, 0x40u) << "the dark rectangle in its place";
}

INSTANTIATE_TEST_SUITE_P(Effects, AlphaObjectsAfterEffects,
                         testing::Values(EffectCase{"Streak", kStreakMs}, EffectCase{"Accumulation", kAccumulationMs},
                                         EffectCase{"Glow", kGlowMs}),
                         [](const testing::TestParamInfo<EffectCase>& info) { return std::string(info.param.name); });

struct WarpCase {
    uint32_t timeMs;
    double breath;  // (sin(t x 0.0005) + 1) / 2: the share of the peak amount
};

class WarpOfTheFrame : public FrameComposition, public testing::WithParamInterface<WarpCase> {};

// The layer's warp slot runs 10,000 ms ahead of the frame time (wrapping as
// unsigned), and its amount breathes between none and the peak with a
// period of 4000 pi ms.
TEST_P(WarpOfTheFrame, LeadsTheFrameTimeAndBreathes) {
    const WarpCase& c = GetParam();
    renderFrameAt(c.timeMs);
    const WarpSlot& slot = warpSlots[2];
    EXPECT_EQ(slot.warpLastTime, static_cast<uint32_t>(c.timeMs + 10000u));
    EXPECT_NEAR(slot.warpBlendAngle, kWarpAmount * c.breath * 1.5707964, 2e-5);
    EXPECT_EQ(slot.warpSpeedScaled, kWarpSpeed * 80.0f);
    EXPECT_EQ(slot.warpSelected, kWarpFunction);
    EXPECT_EQ(warpSlots[0].warpLastTime, 0u) << "invisible layers leave their slots alone";
}

INSTANTIATE_TEST_SUITE_P(Times, WarpOfTheFrame,
                         testing::Values(WarpCase{9425, 0.0},                // 3 pi / 2: none
                                         WarpCase{12566, 0.4999075},         // 2 pi: half
                                         WarpCase{15708, 1.0},               // 5 pi / 2: the peak
                                         WarpCase{21991, 0.0},               // a period later: none again
                                         WarpCase{4294960000u, 0.7225748}));  // the warp time wraps to 2704

}  // namespace
