#include "render/post_processing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "render/frame_clock.h"
#include "render/device.h"
#include "render/layer_table.h"
#include "render/shader_set.h"
#include "render/warp_grid.h"
#include "support/program_graphics.h"

using namespace platform;

namespace {

struct Colour {
    int r, g, b, a;
};

// A read-back copy of a render target (B, G, R, A bytes, top row first).
class Pixels {
public:
    explicit Pixels(IDirect3DSurface9* surface) {
        D3DSURFACE_DESC desc{};
        surface->GetDesc(&desc);
        width_ = static_cast<int>(desc.Width);
        height_ = static_cast<int>(desc.Height);
        D3DLOCKED_RECT locked{};
        if (FAILED(surface->LockRect(&locked, nullptr, D3DLOCK_READONLY))) return;
        bytes_.resize(static_cast<size_t>(width_) * height_ * 4);
        for (int y = 0; y < height_; ++y) {
            std::memcpy(&bytes_[static_cast<size_t>(y) * width_ * 4],
                        static_cast<const uint8_t*>(locked.pBits) + static_cast<ptrdiff_t>(y) * locked.Pitch,
                        static_cast<size_t>(width_) * 4);
        }
        surface->UnlockRect();
    }
    bool valid() const { return !bytes_.empty(); }
    Colour at(int x, int y) const {
        const uint8_t* p = &bytes_[(static_cast<size_t>(y) * width_ + x) * 4];
        return {p[2], p[1], p[0], p[3]};
    }
    bool operator==(const Pixels& other) const { return bytes_ == other.bytes_; }

private:
    int width_ = 0;
    int height_ = 0;
    std::vector<uint8_t> bytes_;
};

void expectColour(const Colour& actual, const Colour& expected, int tolerance, const char* where) {
    EXPECT_NEAR(actual.r, expected.r, tolerance) << where;
    EXPECT_NEAR(actual.g, expected.g, tolerance) << where;
    EXPECT_NEAR(actual.b, expected.b, tolerance) << where;
}

// Fills a rectangle of a render target (the whole target without one).
void fill(IDirect3DSurface9* surface, D3DCOLOR colour, const EffectRect* rect = nullptr) {
    device->SetRenderTarget(0, surface);
    if (rect == nullptr) {
        device->Clear(0, nullptr, D3DCLEAR_TARGET, colour, 1.0f, 0);
        return;
    }
    const D3DRECT area{rect->x, rect->y, rect->x + rect->width, rect->y + rect->height};
    device->Clear(1, &area, D3DCLEAR_TARGET, colour, 1.0f, 0);
}

DWORD renderState(D3DRENDERSTATETYPE state) {
    DWORD value = 0;
    device->GetRenderState(state, &value);
    return value;
}

// A device with its targets and the shader set, for the whole suite, as the
// program has them after start-up.
class PostProcessing : public ProgramGraphics<> {
protected:
    void SetUp() override {
        ASSERT_TRUE(ready);
        glowOnlyView = 0;
        frameTimeMs = 0;
        resetWarpSlots();
        resetLayerTable();
        currentLayer = 0;
        fill(accumulationSurface, D3DCOLOR_ARGB(0, 0, 0, 0));
        device->SetRenderTarget(0, sceneRenderTarget);
        device->SetDepthStencilSurface(sceneRenderBackbuffer);
    }
};

struct FadeCase {
    float alpha;
    int alphaByte;  // trunc(alpha * 255)
};

class Fade : public PostProcessing, public testing::WithParamInterface<FadeCase> {};

// The fade's own alpha byte is ignored; fadeAlpha gives the opacity.
TEST_P(Fade, LaysItsColourOverTheLayerRectangleOnly) {
    fill(mainRenderTarget, D3DCOLOR_ARGB(255, 0, 0, 255));
    LayerState& layer = layerTable[2];
    layer.viewportX = 100;
    layer.viewportY = 50;
    layer.viewportWidth = 200;
    layer.viewportHeight = 100;
    layer.fadeColour = 0x00FF8040u;
    layer.fadeAlpha = GetParam().alpha;
    currentLayer = 2;
    drawFade();

    const Pixels screen(mainRenderTarget);
    ASSERT_TRUE(screen.valid());
    const int a = GetParam().alphaByte;
    auto mix = [a](int fade, int below) { return (fade * a + below * (255 - a)) / 255.0; };
    const Colour faded{static_cast<int>(std::lround(mix(255, 0))), static_cast<int>(std::lround(mix(0x80, 0))),
                       static_cast<int>(std::lround(mix(0x40, 255))), 0};
    expectColour(screen.at(200, 100), faded, 2, "centre");
    expectColour(screen.at(100, 50), faded, 2, "top left pixel");
    expectColour(screen.at(299, 149), faded, 2, "bottom right pixel");
    const Colour blue{0, 0, 255, 0};
    expectColour(screen.at(99, 100), blue, 0, "left of it");
    expectColour(screen.at(300, 100), blue, 0, "right of it");
    expectColour(screen.at(200, 49), blue, 0, "above it");
    expectColour(screen.at(200, 150), blue, 0, "below it");
}

INSTANTIATE_TEST_SUITE_P(Alphas, Fade, testing::Values(FadeCase{0.5f, 127}, FadeCase{1.0f, 255}, FadeCase{0.0f, 0},
                                                       FadeCase{0.25f, 63}));

// Each scene target pixel covers the back buffer in proportion to its alpha;
// only the upper kScreenWidth x kScreenHeight of the target reaches the screen.
TEST_F(PostProcessing, CompositeBlendsBySceneAlphaAndKeepsPositions) {
    fill(mainRenderTarget, D3DCOLOR_ARGB(255, 0, 0, 255));
    fill(sceneRenderTarget, D3DCOLOR_ARGB(0, 0, 255, 0));
    const EffectRect opaque{0, 0, 340, kScreenHeight};
    const EffectRect half{340, 0, 340, kScreenHeight};
    const EffectRect marker{200, 600, 10, 10};
    const EffectRect hidden{0, kScreenHeight, 1024, 1024 - kScreenHeight};
    fill(sceneRenderTarget, D3DCOLOR_ARGB(255, 255, 0, 0), &opaque);
    fill(sceneRenderTarget, D3DCOLOR_ARGB(128, 255, 255, 255), &half);
    fill(sceneRenderTarget, D3DCOLOR_ARGB(255, 255, 255, 0), &marker);
    fill(sceneRenderTarget, D3DCOLOR_ARGB(255, 255, 0, 255), &hidden);
    updateWarpCoordinates(0);
    compositeLayer();
    EXPECT_EQ(renderState(D3DRS_ZENABLE), static_cast<DWORD>(TRUE)) << "depth testing is back on after the grid";

    const Pixels screen(mainRenderTarget);
    ASSERT_TRUE(screen.valid());
    expectColour(screen.at(170, 300), {255, 0, 0, 0}, 2, "opaque");
    expectColour(screen.at(510, 300), {128, 128, 255, 0}, 3, "half");
    expectColour(screen.at(850, 300), {0, 0, 255, 0}, 2, "transparent");
    expectColour(screen.at(205, 605), {255, 255, 0, 0}, 2, "marker");
    expectColour(screen.at(195, 605), {255, 0, 0, 0}, 2, "beside the marker");
    expectColour(screen.at(205, 615), {255, 0, 0, 0}, 2, "below the marker");
    expectColour(screen.at(170, 760), {255, 0, 0, 0}, 2, "bottom row");
}

// The warp grid's coordinates decide what the screen shows: function 9 at
// full amount puts the whole picture in the lower right quarter, even when
// the layer's rectangle is the top left one.
TEST_F(PostProcessing, CompositeSamplesThroughTheWarpGrid) {
    fill(mainRenderTarget, D3DCOLOR_ARGB(255, 0, 0, 0));
    fill(sceneRenderTarget, D3DCOLOR_ARGB(255, 0, 255, 0));
    const EffectRect topLeftQuarter{0, 0, 512, 384};
    fill(sceneRenderTarget, D3DCOLOR_ARGB(255, 255, 0, 0), &topLeftQuarter);
    layerTable[0].viewportWidth = topLeftQuarter.width;
    layerTable[0].viewportHeight = topLeftQuarter.height;
    setWarpAmount(1.0f, 0);
    selectWarpFunction(9, 0);
    updateWarpCoordinates(0);
    compositeLayer();

    const Pixels screen(mainRenderTarget);
    ASSERT_TRUE(screen.valid());
    const Colour red{255, 0, 0, 0};
    const Colour green{0, 255, 0, 0};
    expectColour(screen.at(800, 600), red, 2, "the copy's top left");
    expectColour(screen.at(1000, 740), green, 2, "the copy's bottom right");
    expectColour(screen.at(300, 200), red, 2, "unwarped top left");
    expectColour(screen.at(700, 500), green, 2, "unwarped middle");
    expectColour(screen.at(800, 500), green, 2, "above the copy");
}

// Undistorted, the composite draws two triangles and only around the layer's
// rectangle; no pixel may differ from the whole 121 x 121 grid drawn over the
// whole screen. The rectangles touch each edge, where the sampling wraps
// round to the far side of the scene target (column 1023 reaches screen
// column 0, row 1023 the top row); the rectangle's edge is another colour
// than its inside, so that every texel a neighbour can read counts.
class CompositeAreas : public PostProcessing, public testing::WithParamInterface<EffectRect> {
protected:
    Pixels composite(bool wholeGrid) {
        const EffectRect rect = GetParam();
        LayerState& layer = layerTable[0];
        layer.viewportX = rect.x;
        layer.viewportY = rect.y;
        layer.viewportWidth = rect.width;
        layer.viewportHeight = rect.height;
        fill(mainRenderTarget, D3DCOLOR_ARGB(255, 0, 0, 255));
        fill(sceneRenderTarget, D3DCOLOR_ARGB(0, 90, 90, 90));
        fill(sceneRenderTarget, D3DCOLOR_ARGB(255, 255, 0, 0), &rect);
        const EffectRect inside{rect.x + 1, rect.y + 1, rect.width - 2, rect.height - 2};
        fill(sceneRenderTarget, D3DCOLOR_ARGB(160, 0, 255, 0), &inside);
        updateWarpCoordinates(0);
        if (wholeGrid) warpGridUndistorted = false;
        compositeLayer();
        return Pixels(mainRenderTarget);
    }
};

TEST_P(CompositeAreas, ChangeNoPixelOfTheWholeGridsPicture) {
    const Pixels whole = composite(true);
    const Pixels quick = composite(false);
    ASSERT_TRUE(whole.valid() && quick.valid());
    EXPECT_TRUE(quick == whole);
    EXPECT_EQ(renderState(D3DRS_SCISSORTESTENABLE), static_cast<DWORD>(FALSE));
}

INSTANTIATE_TEST_SUITE_P(Rectangles, CompositeAreas,
                         testing::Values(EffectRect{512, 0, 512, 768}, EffectRect{0, 0, 512, 768},
                                         EffectRect{640, 64, 320, 240}, EffectRect{64, 464, 320, 240},
                                         EffectRect{200, 700, 300, 324}, EffectRect{300, 200, 1, 1}));

struct EffectOff {
    bool glow;
    float value;
};

class EffectsOff : public PostProcessing, public testing::WithParamInterface<EffectOff> {};

TEST_P(EffectsOff, LeaveThePictureAndTheStatesAlone) {
    fill(sceneRenderTarget, D3DCOLOR_ARGB(200, 10, 20, 30));
    const EffectRect spot{10, 10, 100, 100};
    fill(sceneRenderTarget, D3DCOLOR_ARGB(255, 250, 250, 250), &spot);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_DESTCOLOR);
    device->SetRenderState(D3DRS_ZENABLE, TRUE);
    const Pixels before(sceneRenderTarget);
    const EffectRect whole{0, 0, kScreenWidth, kScreenHeight};
    if (GetParam().glow) {
        applyGlow(sceneRenderTarget, whole, GetParam().value);
    } else {
        applyStreak(sceneRenderTarget, whole, GetParam().value);
    }
    EXPECT_TRUE(Pixels(sceneRenderTarget) == before);
    EXPECT_EQ(renderState(D3DRS_SRCBLEND), static_cast<DWORD>(D3DBLEND_DESTCOLOR));
    EXPECT_EQ(renderState(D3DRS_ZENABLE), static_cast<DWORD>(TRUE));
}

INSTANTIATE_TEST_SUITE_P(ZeroAndBelow, EffectsOff,
                         testing::Values(EffectOff{true, 0.0f}, EffectOff{true, -1.0f}, EffectOff{false, 0.0f},
                                         EffectOff{false, -2.0f}));

// A grey picture without glow mask (alpha 0) and a white block with full
// mask in the middle of the layer's rectangle.
void drawGlowScene(const EffectRect& layer) {
    fill(sceneRenderTarget, D3DCOLOR_ARGB(0, 128, 128, 128));
    const EffectRect block{layer.x + layer.width / 2 - 32, layer.y + layer.height / 2 - 32, 64, 64};
    fill(sceneRenderTarget, D3DCOLOR_ARGB(255, 255, 255, 255), &block);
}

constexpr EffectRect kGlowLayer{256, 128, 512, 512};

TEST_F(PostProcessing, GlowAddsTheBlurredMaskedPictureAndRestoresStates) {
    drawGlowScene(kGlowLayer);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_DESTCOLOR);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device->SetRenderState(D3DRS_ZENABLE, TRUE);
    applyGlow(sceneRenderTarget, kGlowLayer, 1.0f);

    const Pixels scene(sceneRenderTarget);
    ASSERT_TRUE(scene.valid());
    expectColour(scene.at(280, 150), {128, 128, 128, 0}, 2, "far from the block");
    expectColour(scene.at(100, 100), {128, 128, 128, 0}, 0, "outside the rectangle");
    expectColour(scene.at(512, 384), {255, 255, 255, 0}, 0, "the block");
    // 8 pixels (4 texels of the glow) outside the block.
    EXPECT_GT(scene.at(552, 384).r, 128 + 40) << "right of the block the glow shines";
    EXPECT_GT(scene.at(472, 384).r, 128 + 40) << "left of the block the glow shines";
    EXPECT_GT(scene.at(512, 424).g, 128 + 30) << "below the block the glow shines";
    EXPECT_EQ(renderState(D3DRS_SRCBLEND), static_cast<DWORD>(D3DBLEND_DESTCOLOR));
    EXPECT_EQ(renderState(D3DRS_ALPHABLENDENABLE), static_cast<DWORD>(TRUE));
    EXPECT_EQ(renderState(D3DRS_ZENABLE), static_cast<DWORD>(TRUE));
}

// The glow-only view replaces the rectangle with the blurred glow: the
// unmasked grey disappears, the masked block stays bright.
TEST_F(PostProcessing, GlowOnlyViewShowsTheGlowAlone) {
    drawGlowScene(kGlowLayer);
    glowOnlyView = 1;
    applyGlow(sceneRenderTarget, kGlowLayer, 1.0f);

    const Pixels scene(sceneRenderTarget);
    ASSERT_TRUE(scene.valid());
    expectColour(scene.at(280, 150), {0, 0, 0, 0}, 2, "far from the block");
    expectColour(scene.at(760, 630), {0, 0, 0, 0}, 2, "the rectangle's corner");
    expectColour(scene.at(100, 100), {128, 128, 128, 0}, 0, "outside the rectangle");
    EXPECT_GT(scene.at(512, 384).r, 200) << "the block's glow";
    EXPECT_GT(scene.at(552, 384).r, 40) << "beside the block";
    EXPECT_LT(scene.at(552, 384).r, scene.at(512, 384).r - 100) << "beside the block";
}

// Strength scales the glow source: at 0.05 the masked white gives half.
TEST_F(PostProcessing, GlowStrengthScalesTheSource) {
    drawGlowScene(kGlowLayer);
    glowOnlyView = 1;
    applyGlow(sceneRenderTarget, kGlowLayer, 0.05f);
    const Pixels scene(sceneRenderTarget);
    ASSERT_TRUE(scene.valid());
    EXPECT_NEAR(scene.at(512, 384).r, 128, 12);
}

// Sum of the row (or column) of a blurred step, in units of a full texel:
// the blur keeps the amount and moves it by its mean tap offset.
double stepAmount(const Pixels& pixels, bool alongX) {
    double sum = 0;
    for (int i = 0; i < 256; ++i) sum += (alongX ? pixels.at(i, 100) : pixels.at(100, i)).r / 255.0;
    return sum;
}

TEST_F(PostProcessing, BlurKeepsAUniformPictureAndWritesNoAlpha) {
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    fill(glowText1Surface, D3DCOLOR_ARGB(255, 100, 150, 200));
    blurPasses();
    const Pixels glow(glowText1Surface);
    ASSERT_TRUE(glow.valid());
    for (int i = 0; i < 256; i += 15) {
        expectColour(glow.at(i, 255 - i), {100, 150, 200, 0}, 2, "uniform");
        EXPECT_EQ(glow.at(i, 255 - i).a, 0);
    }
    DWORD address = 0;
    device->GetSamplerState(0, D3DSAMP_ADDRESSU, &address);
    EXPECT_EQ(address, static_cast<DWORD>(D3DTADDRESS_WRAP));
    device->GetSamplerState(0, D3DSAMP_ADDRESSV, &address);
    EXPECT_EQ(address, static_cast<DWORD>(D3DTADDRESS_WRAP));
}

// Each pass overwrites its destination whatever blending the caller left and
// whatever the intermediate held: the glow turns additive blending on before
// it blurs, and glowText2 holds the glow source copy.
TEST_F(PostProcessing, BlurOverwritesTheTexturesWhateverTheBlending) {
    fill(glowText1Surface, D3DCOLOR_ARGB(255, 100, 150, 200));
    fill(glowText2Surface, D3DCOLOR_ARGB(255, 255, 255, 255));
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
    blurPasses();
    for (IDirect3DSurface9* surface : {glowText1Surface, glowText2Surface}) {
        const Pixels glow(surface);
        ASSERT_TRUE(glow.valid());
        for (int i = 0; i < 256; i += 15) expectColour(glow.at(i, 255 - i), {100, 150, 200, 0}, 2, "uniform");
    }
    DWORD blend = TRUE;
    device->GetRenderState(D3DRS_ALPHABLENDENABLE, &blend);
    EXPECT_EQ(blend, static_cast<DWORD>(FALSE));
}

// Seven pass pairs over a step: each horizontal pass samples 0.7 texel to
// the right of the pixel on average (0.2 beyond the pixel's own texel, whose
// centre sits half a texel away), and each vertical pass 0.7 x 0.64 = 0.448
// (its centre tap, weight 0.36, has no cross offset). A white left half thus
// loses 7 x (0.2 + 0.448 - 0.5) = 1.04 texels; a white top half loses
// 7 x (0.2 + 0.2) = 2.8.
TEST_F(PostProcessing, BlurMovesAStepByItsMeanTapOffsets) {
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    fill(glowText1Surface, D3DCOLOR_ARGB(255, 0, 0, 0));
    const EffectRect leftHalf{0, 0, 128, 256};
    fill(glowText1Surface, D3DCOLOR_ARGB(255, 255, 255, 255), &leftHalf);
    blurPasses();
    const Pixels horizontal(glowText1Surface);
    ASSERT_TRUE(horizontal.valid());
    EXPECT_NEAR(stepAmount(horizontal, true), 128 - 1.04, 0.4);
    EXPECT_EQ(horizontal.at(90, 100).r, 255);
    EXPECT_EQ(horizontal.at(165, 100).r, 0);
    // A blur, not a shift: the edge spreads over many texels, monotonically.
    EXPECT_GT(horizontal.at(120, 100).r, 180);
    EXPECT_LT(horizontal.at(120, 100).r, 250);
    for (int x = 100; x < 160; ++x) EXPECT_GE(horizontal.at(x, 100).r, horizontal.at(x + 1, 100).r);

    fill(glowText1Surface, D3DCOLOR_ARGB(255, 0, 0, 0));
    const EffectRect topHalf{0, 0, 256, 128};
    fill(glowText1Surface, D3DCOLOR_ARGB(255, 255, 255, 255), &topHalf);
    blurPasses();
    const Pixels vertical(glowText1Surface);
    ASSERT_TRUE(vertical.valid());
    EXPECT_NEAR(stepAmount(vertical, false), 128 - 2.8, 0.4);
}

constexpr EffectRect kStreakLayer{200, 200, 400, 300};

// At frame time 0 the right corners drift right by d = amount x echo and the
// left ones stay: echoes 1 to 4, each 20 % opaque, cover the strip just
// right of the rectangle.
TEST_F(PostProcessing, StreakEchoesDriftWithTheFrameTime) {
    fill(sceneRenderTarget, D3DCOLOR_ARGB(255, 0, 0, 0));
    fill(sceneRenderTarget, D3DCOLOR_ARGB(255, 255, 255, 255), &kStreakLayer);
    applyStreak(sceneRenderTarget, kStreakLayer, 10.0f);

    const Pixels scene(sceneRenderTarget);
    ASSERT_TRUE(scene.valid());
    const int fourEchoes = static_cast<int>(std::lround(255 * (1 - std::pow(1 - 51 / 255.0, 4))));
    EXPECT_NEAR(scene.at(605, 350).r, fourEchoes, 8);
    const int oneEcho = static_cast<int>(std::lround(255 * 51 / 255.0));
    EXPECT_NEAR(scene.at(635, 350).r, oneEcho, 8) << "only the farthest echo (d = 40) reaches here";
    EXPECT_EQ(scene.at(645, 350).r, 0);
    EXPECT_EQ(scene.at(195, 350).r, 0);
    EXPECT_EQ(scene.at(400, 350).r, 255);
}

// At frame time 3456 (theta = 34.56, about 11 pi) cos(theta) is about -1:
// the right edge drifts inwards and leaves the strip beside it dark.
TEST_F(PostProcessing, StreakFollowsFrameTimeNotScene) {
    fill(sceneRenderTarget, D3DCOLOR_ARGB(255, 0, 0, 0));
    fill(sceneRenderTarget, D3DCOLOR_ARGB(255, 255, 255, 255), &kStreakLayer);
    frameTimeMs = 3456;
    applyStreak(sceneRenderTarget, kStreakLayer, 10.0f);
    const Pixels scene(sceneRenderTarget);
    ASSERT_TRUE(scene.valid());
    EXPECT_EQ(scene.at(605, 350).r, 0);
}

// About a tenth of the new picture each time; the mix becomes both the
// picture and the accumulation, only inside the rectangle.
TEST_F(PostProcessing, AccumulationMixesInsideTheRectangleAndRemembers) {
    const EffectRect first{100, 100, 200, 200};
    const int once = 25;                               // 255 x 25/255 over black
    const int twice = 25 + (25 * (255 - 25)) / 255;  // 25 more over the first mix

    fill(sceneRenderTarget, D3DCOLOR_ARGB(255, 255, 255, 255));
    applyAccumulation(first);
    Pixels scene(sceneRenderTarget);
    Pixels accumulated(accumulationSurface);
    ASSERT_TRUE(scene.valid() && accumulated.valid());
    EXPECT_NEAR(scene.at(200, 200).g, once, 2);
    EXPECT_NEAR(accumulated.at(200, 200).g, once, 2);
    EXPECT_EQ(scene.at(50, 50).g, 255);
    EXPECT_EQ(accumulated.at(50, 50).g, 0);

    fill(sceneRenderTarget, D3DCOLOR_ARGB(255, 255, 255, 255));
    applyAccumulation(first);
    EXPECT_NEAR(Pixels(accumulationSurface).at(200, 200).g, twice, 3);

    // A different rectangle leaves the old accumulation outside it.
    const EffectRect second{500, 100, 100, 100};
    applyAccumulation(second);
    accumulated = Pixels(accumulationSurface);
    EXPECT_NEAR(accumulated.at(200, 200).g, twice, 3);
    EXPECT_NEAR(accumulated.at(550, 150).g, once, 2);

    IDirect3DSurface9* current = nullptr;
    device->GetRenderTarget(0, &current);
    EXPECT_EQ(current, sceneRenderTarget);
    if (current != nullptr) current->Release();
}

}  // namespace
