#include "render/post_processing.h"

#include <algorithm>
#include <cmath>

#include "render/device.h"
#include "render/frame_clock.h"
#include "render/layer_table.h"
#include "render/pass_group.h"
#include "render/pass_states.h"
#include "render/screen_vertex.h"
#include "render/shader_registers.h"
#include "render/single_trig.h"
#include "render/warp_grid.h"

using namespace platform;

uint8_t glowOnlyView = 0;

EffectRect layerRect(const LayerState& layer) {
    return drawnRect({layer.viewportX, layer.viewportY, layer.viewportWidth, layer.viewportHeight}, drawnSize.scale);
}

namespace {

constexpr UINT kClipQuadStride = 24;
constexpr uint32_t kStreakColour = 0x33FFFFFFu;        // white at 20 %
constexpr uint32_t kAccumulationColour = 0x19FFFFFFu;  // white at 25/255: the new picture's share
constexpr int kStreakEchoes = 5;
constexpr int kBlurPassPairs = 7;
constexpr int kBlurTaps = 7;

// Tap offsets in texels of the 256 x 256 glow textures, and their weights.
constexpr float kTapOffsets[kBlurTaps] = {-3.8f, -2.3f, -0.8f, 0.7f, 2.2f, 3.7f, 5.2f};
constexpr float kCrossOffset = 0.7f;
constexpr float kTapWeights[kBlurTaps] = {0.07f, 0.11f, 0.14f, 0.36f, 0.14f, 0.11f, 0.07f};
constexpr int kCentreTap = 3;

RECT toRect(const EffectRect& r) { return RECT{r.x, r.y, r.x + r.width, r.y + r.height}; }

// The screen pixels whose samples of the undistorted picture can reach a
// texel of `r`. A pixel reads the texels either side of its own position, so
// two pixels around r cover it with room to spare. The composite samples with
// wrapping (the device's standing address mode): a reach past the left or
// right edge of the scene target comes back at the other, one past its
// bottom at the top of the screen (one above its top comes back below the
// picture, which ends at the back buffer's last row). Sums in 64 bits: a
// viewport track may hold any 32-bit values.
RECT compositeReach(const EffectRect& r) {
    constexpr int64_t kReach = 2;
    const int64_t target = drawnSize.sceneTarget;
    const uint32_t screenWidth = drawnSize.screenWidth, screenHeight = drawnSize.screenHeight;
    const int64_t left = int64_t{r.x} - kReach, right = int64_t{r.x} + r.width + kReach;
    const int64_t top = int64_t{r.y} - kReach, bottom = int64_t{r.y} + r.height + kReach;
    const bool wrapsAcross = left < 0 || right > target;
    const bool wrapsDown = bottom > target;
    const auto edge = [](int64_t at, uint32_t size) { return static_cast<int32_t>(std::clamp<int64_t>(at, 0, size)); };
    return RECT{wrapsAcross ? 0 : edge(left, screenWidth), wrapsDown ? 0 : edge(top, screenHeight),
                wrapsAcross ? static_cast<int32_t>(screenWidth) : edge(right, screenWidth),
                edge(bottom, screenHeight)};
}

struct Corner {
    float x, y;
};
// The screen-space quad's corners as a two-triangle strip:
// (x, y + h), (x, y), (x + w, y + h), (x + w, y).
void quadCorners(const EffectRect& r, Corner (&corners)[4]) {
    const auto left = static_cast<float>(r.x);
    const auto top = static_cast<float>(r.y);
    const auto right = static_cast<float>(r.x + r.width);
    const auto bottom = static_cast<float>(r.y + r.height);
    corners[0] = {left, bottom};
    corners[1] = {left, top};
    corners[2] = {right, bottom};
    corners[3] = {right, top};
}

// The clip-space quad of screenVertexBuffer: the whole current target.
void drawClipQuad() { device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 0, 2); }

void setBlurOffsets(bool vertical) {
    float offsets[kBlurTaps][4] = {};
    for (int k = 0; k < kBlurTaps; ++k) {
        const float main = kTapOffsets[k] / kSmallTargetSize;
        const float cross = vertical && k == kCentreTap ? 0.0f : kCrossOffset / kSmallTargetSize;
        offsets[k][0] = vertical ? cross : main;
        offsets[k][1] = vertical ? main : cross;
    }
    device->SetVertexShaderConstantF(vertexRegister::offset0, &offsets[0][0], kBlurTaps);
}

// The clip quad covers the whole destination and is drawn unblended, so
// nothing of what the destination held before remains.
void blurInto(IDirect3DSurface9* destination, IDirect3DTexture9* source) {
    device->SetRenderTarget(0, destination);
    device->SetTexture(0, source);
    drawClipQuad();
}

}  // namespace

void beginImageEffects() { applyPassState(passState(kPassImageEffects)); }

void blurPasses() {
    const PassState& state = passState(kPassBlur);
    const PassGroup group(state.name);
    applyPassState(state);
    device->SetStreamSource(0, screenVertexBuffer, 0, kClipQuadStride);
    device->SetIndices(screenIndexBuffer);

    float weights[kBlurTaps][4] = {};
    for (int k = 0; k < kBlurTaps; ++k) weights[k][0] = kTapWeights[k];
    device->SetPixelShaderConstantF(pixelRegister::w0, &weights[0][0], kBlurTaps);

    for (int pair = 0; pair < kBlurPassPairs; ++pair) {
        setBlurOffsets(false);
        blurInto(glowText2Surface, glowText1);
        setBlurOffsets(true);
        blurInto(glowText1Surface, glowText2);
    }

    // Sampler 0 back to the device's standing addressing, which every other
    // pass samples with.
    device->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP);
    device->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_WRAP);
}

void applyGlow(IDirect3DSurface9* target, const EffectRect& rect, float strength) {
    if (strength <= 0.0f) return;
    const PassGroup group("applyGlow");
    savedStateBlock->Capture();

    const RECT source = toRect(rect);
    const RECT small{0, 0, kSmallTargetSize, kSmallTargetSize};
    device->StretchRect(target, &source, glowText2Surface, &small,
                        static_cast<D3DTEXTUREFILTERTYPE>(linearStretchFilter));

    // The glow source: the copied picture's rgb weighted by its alpha mask.
    applyPassState(passState(kPassGlowMask));
    device->SetStreamSource(0, screenVertexBuffer, 0, kClipQuadStride);
    device->SetIndices(screenIndexBuffer);
    device->SetRenderTarget(0, glowText1Surface);
    device->SetTexture(0, glowText2);
    const float glowStrength[4] = {strength, 1.0f, 0.0f, 0.0f};
    device->SetVertexShaderConstantF(vertexRegister::glowStrength, glowStrength, 1);
    drawClipQuad();

    blurPasses();

    // The blurred glow back over R: added, or alone in the glow-only view.
    applyPassState(passState(glowOnlyView ? kPassGlowAlone : kPassGlowAdded));
    device->SetRenderTarget(0, target);
    device->SetTexture(0, glowText1);
    Corner corners[4];
    quadCorners(rect, corners);
    constexpr float kGlowLeft = 1.25f / kSmallTargetSize;
    constexpr float kTexU[4] = {kGlowLeft, kGlowLeft, 1.0f, 1.0f};
    constexpr float kTexV[4] = {1.0f, 0.0f, 1.0f, 0.0f};
    TexturedScreenVertex quad[4];
    for (int i = 0; i < 4; ++i) {
        quad[i] = {corners[i].x, corners[i].y, 0.0f, 0.0f, kOpaqueWhite, kTexU[i], kTexV[i]};
    }
    device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof quad[0]);

    device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    savedStateBlock->Apply();
}

void applyStreak(IDirect3DSurface9* target, const EffectRect& rect, float amount) {
    if (amount <= 0.0f) return;
    const PassState& state = passState(kPassStreak);
    const PassGroup group(state.name);
    // The frame time, not the scene time: every streaking layer wobbles in step.
    const auto theta = static_cast<float>(static_cast<double>(frameTimeMs) * 0.01f);

    const RECT source = toRect(rect);
    const RECT small{0, 0, kSmallTargetSize, kSmallTargetSize};
    device->StretchRect(target, &source, blurText1Surface, &small,
                        static_cast<D3DTEXTUREFILTERTYPE>(linearStretchFilter));

    applyPassState(state);
    device->SetRenderTarget(0, target);
    device->SetTexture(0, blurText1);
    device->SetStreamSource(0, screenVertexBuffer2, 0, sizeof(TexturedScreenVertex));
    device->SetIndices(screenIndexBuffer);
    device->BeginScene();

    // Each corner drifts on its own sinusoid of theta, scaled by the echo number.
    const double t = theta;
    const float drift[4][2] = {
        {-fsin(0.1 * t), -fsin(0.5 * t)},
        {-fsin(0.2 * t), fsin(t)},
        {fcos(t), -fcos(0.2 * t)},
        {fcos(0.5 * t), fcos(0.1 * t)},
    };
    constexpr float kTexU[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    constexpr float kTexV[4] = {1.0f, 0.0f, 1.0f, 0.0f};
    Corner corners[4];
    quadCorners(rect, corners);
    // The drift is in pixels of the full picture.
    const auto scale = static_cast<float>(drawnSize.scale);
    for (int echo = 0; echo < kStreakEchoes; ++echo) {
        const float d = amount * static_cast<float>(echo) / scale;
        void* data = nullptr;
        if (FAILED(screenVertexBuffer2->Lock(0, 0, &data, D3DLOCK_DISCARD))) continue;
        auto* quad = static_cast<TexturedScreenVertex*>(data);
        for (int i = 0; i < 4; ++i) {
            quad[i] = {corners[i].x + d * drift[i][0], corners[i].y + d * drift[i][1], 0.0f, 0.0f, kStreakColour,
                       kTexU[i], kTexV[i]};
        }
        screenVertexBuffer2->Unlock();
        device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 0, 2);
    }
    device->EndScene();
}

void applyAccumulation(const EffectRect& rect) {
    const PassState& state = passState(kPassAccumulation);
    const PassGroup group(state.name);
    applyPassState(state);
    device->SetRenderTarget(0, accumulationHelperSurface);
    device->SetTexture(0, accumulationTexture);
    device->SetTexture(1, sceneRenderTargetTexture);
    // Both sets address, at each pixel of R, the same texel of both textures;
    // stage 1 keeps the scene by the diffuse alpha and the accumulation by the rest.
    Corner corners[4];
    quadCorners(rect, corners);
    TwoSetScreenVertex quad[4];
    for (int i = 0; i < 4; ++i) {
        const float u = (corners[i].x + 0.5f) / static_cast<float>(drawnSize.sceneTarget);
        const float v = (corners[i].y + 0.5f) / static_cast<float>(drawnSize.sceneTarget);
        quad[i] = {corners[i].x, corners[i].y, 0.0f, 0.0f, kAccumulationColour, u, v, u, v};
    }
    device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof quad[0]);

    const RECT area = toRect(rect);
    const auto filter = static_cast<D3DTEXTUREFILTERTYPE>(pointStretchFilter);
    device->StretchRect(accumulationHelperSurface, &area, sceneRenderTarget, &area, filter);
    device->StretchRect(accumulationHelperSurface, &area, accumulationSurface, &area, filter);

    // Stage 1 back off, as the image effects' row has it.
    device->SetRenderTarget(0, sceneRenderTarget);
    device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
}

void compositeLayer() {
    const PassState& state = passState(kPassComposite);
    const PassGroup group(state.name);
    const LayerState& layer = layerTable[currentLayer];
    device->SetRenderTarget(0, mainRenderTarget);
    device->SetDepthStencilSurface(mainDepthStencil);
    const D3DVIEWPORT9 screen{0, 0, drawnSize.screenWidth, drawnSize.screenHeight, 0.0f, 1.0f};
    device->SetViewport(&screen);
    applyPassState(state);
    device->SetTexture(0, sceneRenderTargetTexture);
    // Undistorted, each pixel reads the scene target's texels around its own
    // position, and outside the layer's rectangle the target holds the clear
    // colour, alpha 0, which the blend leaves as it was. The streak draws past
    // the rectangle, so a streaking layer composites everywhere; so does a
    // rectangle with negative numbers (the scene viewport reads them as huge
    // unsigned ones).
    const EffectRect rect = layerRect(layer);
    const bool onlyTheRectangle = warpGridUndistorted && layer.streakOn == 0 && rect.x >= 0 && rect.y >= 0 &&
                                  rect.width > 0 && rect.height > 0;
    if (onlyTheRectangle) {
        const RECT area = compositeReach(rect);
        device->SetScissorRect(&area);
        device->SetRenderState(D3DRS_SCISSORTESTENABLE, TRUE);
    }
    drawWarpGrid();
    if (onlyTheRectangle) device->SetRenderState(D3DRS_SCISSORTESTENABLE, FALSE);
}

void drawFade() {
    const PassState& state = passState(kPassFade);
    const PassGroup group(state.name);
    applyPassState(state);
    const LayerState& layer = layerTable[currentLayer];

    // fadeAlpha is 0..1 (the sequencer clamps it).
    const auto alpha = static_cast<uint32_t>(layer.fadeAlpha * 255.0f);
    const uint32_t colour = (alpha << 24) | (layer.fadeColour & 0x00FFFFFFu);
    Corner corners[4];
    quadCorners(layerRect(layer), corners);
    ColouredScreenVertex quad[4];
    for (int i = 0; i < 4; ++i) quad[i] = {corners[i].x, corners[i].y, 0.0f, 0.0f, colour};
    device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof quad[0]);
}
