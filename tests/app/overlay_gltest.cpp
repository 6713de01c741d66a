// The authoring overlay drawn through the program's own frame code over a
// writer-built archive: where it draws, in which colours, and that the
// frames after it are as they would have been.
#include "app/overlay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>

#include "app/frame_loop.h"
#include "archive/archive.h"
#include "archive/archive_inspection.h"
#include "archive_spec.h"
#include "render/device.h"
#include "render/layer_table.h"
#include "scene/track.h"
#include "support/gfx_test_device.h"
#include "support/model_fixtures.h"
#include "support/program_graphics.h"
#include "support/scene_fixtures.h"

namespace {

constexpr uint32_t kBeforeMs = 500;
constexpr uint32_t kOnMs = 1500;  // every track on from 1000

// Layer 0 fades the screen grey; layer 1 shows a lit square with glow: the
// passes and effects whose state the overlay must not disturb.
ArchiveSpec overlayArchive() {
    ArchiveSpec archive;
    archive.textures = {TextureSpec{4, 4, encodeJpeg(4, 4, std::vector<uint32_t>(16, 0x00FFFFFFu)),
                                    encodeJpeg(4, 4, std::vector<uint32_t>(16, 0x00FFFFFFu))}};
    ObjectSpec ambient = lightSourceSpec(kSubsetAmbientLight, 0);
    for (MeshVertex& v : ambient.vertices) v.diffuse = 0xFF808080u;
    ObjectSpec square = squareSpec({-0.5f, -0.5f, 0});
    for (MeshVertex& v : square.vertices) v.diffuse = 0xFFFFFFFFu;
    for (TextureLayer& layer : square.materials[0].layers) layer.texture = 0;
    SceneSpec scene;
    scene.own.objects = {ambient, square};
    scene.drawItems = {drawItem(0, 0, 0), drawItem(0, 1, 0)};
    for (uint32_t i = 0; i < kSceneCameras; ++i) scene.cameraCurves.push_back(cameraCurve({0, 0, -3}));
    archive.scenes = {scene};
    archive.tracks = {
        {1, 1, 0, kFadeTrack, {{0, {0x00606060u, std::bit_cast<uint32_t>(1.0f)}}}},
        {1, 1, 1, kSceneTrack, {{0, {0, 0, 0}}}},
        {1, 1, 1, kGlowTrack, {{0, {std::bit_cast<uint32_t>(0.5f)}}}},
    };
    archive.timeline = {timelineEntry(1000, 1, 1)};
    return archive;
}

class OverlayDrawing : public ProgramGraphicsWithArchive<overlayArchive> {
protected:
    void SetUp() override {
        ASSERT_TRUE(ready);
        resetLayerTable();
        showOverlay(true);
    }
    void TearDown() override {
        showOverlay(false);
        setReloadErrors({});
    }
    static gfxtest::Image frameAt(uint32_t timeMs, void (*drawOnTop)()) {
        renderFrameAt(timeMs, drawOnTop);
        return gfxtest::readBack(mainRenderTarget);
    }
    static size_t pixelsOf(const gfxtest::Image& image, uint32_t colour) {
        size_t count = 0;
        for (const uint32_t p : image.pixels) count += gfxtest::colourNear(p | 0xFF000000u, colour) ? 1 : 0;
        return count;
    }
};

// The overlay changes only its corner of the picture (its letters in their
// colour), and the frame drawn after it is the same as without it.
TEST_F(OverlayDrawing, DrawsInItsCornerAndLeavesTheNextFrameAsItWas) {
    const gfxtest::Image plain = frameAt(kOnMs, nullptr);
    const gfxtest::Image over = frameAt(kOnMs, drawOverlay);
    const gfxtest::Image after = frameAt(kOnMs, nullptr);
    ASSERT_EQ(over.pixels.size(), plain.pixels.size());
    EXPECT_TRUE(after.pixels == plain.pixels) << "the overlay left state behind";

    uint32_t right = 0, bottom = 0;
    size_t changed = 0;
    for (uint32_t y = 0; y < plain.height; ++y) {
        for (uint32_t x = 0; x < plain.width; ++x) {
            if (over.at(x, y) == plain.at(x, y)) continue;
            ++changed;
            right = std::max(right, x);
            bottom = std::max(bottom, y);
        }
    }
    // Three lines of at most 40 letters, 12 pixels apart, 18 a line, within
    // a margin of 8.
    EXPECT_GT(changed, 20000u);
    EXPECT_LT(right, 16u + 40 * 12);
    EXPECT_LT(bottom, 16u + 3 * 18);
    EXPECT_GT(pixelsOf(over, kOverlayTextColour), 500u);
    EXPECT_EQ(pixelsOf(plain, kOverlayTextColour), 0u);
    EXPECT_EQ(pixelsOf(over, kOverlayErrorColour), 0u);

    toggleOverlay();
    EXPECT_TRUE(frameAt(kOnMs, drawOverlay).pixels == plain.pixels) << "hidden, it draws nothing";
}

TEST_F(OverlayDrawing, ReloadErrorsAreRedUntilCleared) {
    setReloadErrors({"show.script:3: no scene named 'hal'"});
    EXPECT_GT(pixelsOf(frameAt(kOnMs, drawOverlay), kOverlayErrorColour), 200u);
    setReloadErrors({});
    EXPECT_EQ(pixelsOf(frameAt(kOnMs, drawOverlay), kOverlayErrorColour), 0u);
}

TEST_F(OverlayDrawing, TracksOnAreThoseTheScriptSwitchedOn) {
    renderFrameAt(kBeforeMs);
    EXPECT_TRUE(tracksOn().empty());
    renderFrameAt(kOnMs);
    const std::vector<TrackOn> on = tracksOn();
    ASSERT_EQ(on.size(), 3u);
    const TrackOn expected[] = {{0, kFadeTrack, 0}, {1, kSceneTrack, 1}, {2, kGlowTrack, 1}};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(on[i].index, expected[i].index);
        EXPECT_EQ(on[i].type, expected[i].type);
        EXPECT_EQ(on[i].layer, expected[i].layer);
    }
}

}  // namespace
