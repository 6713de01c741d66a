// The order of a frame, in one place: the sequencer, the clear, then per
// layer its scene passes, its image effects, its alpha objects, its
// composite onto the back buffer and its fade, then the present. Each step
// names its draws as a debug group (render/pass_group.h).
#include "frame/frame.h"

#include <cmath>

#include "render/device.h"
#include "render/frame_clock.h"
#include "render/frame_stages.h"
#include "render/layer_table.h"
#include "render/pass_group.h"
#include "render/post_processing.h"
#include "render/texture_tables.h"
#include "render/warp_grid.h"
#include "scene/scene.h"
#include "scene/scene_drawing.h"
#include "scene/track_sequencer.h"
#include "video/video_clips.h"

using namespace platform;

namespace {

// The warp time runs 10 s ahead of the frame time.
constexpr uint32_t kWarpTimeLead = 10000;

// Each streak copies what the one before left, so the echoes build up.
constexpr int kStreakRepeats = 3;

void runSequencer(uint32_t t) {
    FrameStageScope stage(FrameStage::kSequencer);
    RunSequencer(t);
}

// Starts the clips the sequencer switched on (at their rate), refreshes every
// running one and stops those switched off. Only record 0 holds the flags.
void updateVideoClips() {
    const LayerState& frame = layerTable[0];
    for (uint32_t i = 0; i < LoadedClipCount() && i < kVideoClipSlots; ++i) {
        if (frame.videoActive[i] != 0) {
            if (!IsClipPlaying(i)) {
                SetClipRate(i, frame.videoRate[i]);
                PlayClip(i);
            }
            RefreshVideoTexture(i);
        } else if (IsClipPlaying(i)) {
            StopClip(i);
        }
    }
}

// The back buffer's depth buffer is not cleared: every layer draws its
// scene into the scene target and reaches the screen without depth test.
// The frame's fixed-function draws take their colour from the vertices.
void clearFrame() {
    device->SetRenderTarget(0, mainRenderTarget);
    {
        const PassGroup group("frameClear");
        device->Clear(0, nullptr, D3DCLEAR_TARGET, D3DCOLOR_ARGB(0, 0, 0, 0), 1.0f, 0);
    }
    device->SetMaterial(&materialTable.materials[0]);
    device->SetRenderState(D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_COLOR1);
}

// The layer's warp breathes between none and warpAmount with a period of
// 4000 pi ms of frame time; the sine is taken in extended precision of the
// exact frame time.
void prepareWarpSlot(const LayerState& layer, int32_t slot, uint32_t t) {
    FrameStageScope stage(FrameStage::kWarp);
    advanceWarpPhase(t + kWarpTimeLead, slot);
    const long double breath = (std::sin(static_cast<long double>(t) * 0.0005f) + 1.0L) * 0.5L;
    setWarpAmount(static_cast<float>(layer.warpAmount * breath), slot);
    setWarpSpeed(layer.warpSpeed, slot);
    selectWarpFunction(layer.warpFunction, slot);
    updateWarpCoordinates(slot);
}

// A layer that is not visible leaves only its fade, on the back buffer.
void fadeHiddenLayer() {
    device->SetRenderTarget(0, mainRenderTarget);
    device->SetDepthStencilSurface(mainDepthStencil);
    drawFade();
}

void present() {
    FrameStageScope stage(FrameStage::kPresent);
    const PassGroup group("present");
    device->Present(nullptr, nullptr, nullptr, nullptr);
}

}  // namespace

// Layers are drawn in index order, each over the ones below where its scene
// wrote alpha.
void renderFrame(void (*drawOnTop)()) {
    const uint32_t t = frameTimeMs;
    runSequencer(t);
    updateVideoClips();
    clearFrame();
    for (currentLayer = 0; currentLayer < kLayerCount; ++currentLayer) {
        const LayerState& layer = layerTable[currentLayer];
        if (layer.visible != 0) {
            prepareWarpSlot(layer, currentLayer, t);
            drawLayer(layer, SceneAnimation::kToSceneTime);
        } else if (layer.fadeOn != 0) {
            fadeHiddenLayer();
        }
    }
    if (drawOnTop != nullptr) drawOnTop();
    present();
}

void drawLayer(const LayerState& layer, SceneAnimation animation) {
    drawLayerScene(layer, animation);

    // The image effects, on the layer's rectangle of the scene target; the
    // glow blurs its source in passes of its own.
    beginImageEffects();
    const EffectRect rect = layerRect(layer);
    if (layer.glowOn) applyGlow(sceneRenderTarget, rect, layer.glowStrength);
    if (layer.streakOn) {
        for (int i = 0; i < kStreakRepeats; ++i) applyStreak(sceneRenderTarget, rect, layer.streakAmount);
    }
    if (layer.accumulationOn) applyAccumulation(rect);

    DrawAlphaObjectPass(*layer.scene);
    compositeLayer();
    if (layer.fadeOn != 0) drawFade();
}

void drawLayerScene(const LayerState& layer, SceneAnimation animation) {
    Scene& scene = *layer.scene;
    Camera& camera = *layer.camera;
    BeginLayerScene(layer);
    if (animation == SceneAnimation::kToSceneTime) {
        AnimateScene(scene, layer.sceneTime, camera, static_cast<uint32_t>(layer.viewportWidth),
                     static_cast<uint32_t>(layer.viewportHeight));
    }
    ViewSceneThrough(scene, camera);

    DrawDepthPass();
    for (uint32_t i = 0; i < scene.lightCount; ++i) {
        SceneLight& entry = scene.lights[i];
        SelectLight(entry);
        if (entry.isAmbient) {
            DrawAmbientPass(entry.light);
        } else {
            if (layer.shadowsOn != 0) DrawShadowCube();
            DrawPointLightPass(entry.light, layer.shadowsOn != 0);
        }
    }
    if (layer.glowOn != 0) DrawGlowSourcePass();
}
