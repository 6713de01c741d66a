#include "render/frame.h"

#include <cmath>

#include "render/device.h"
#include "render/frame_clock.h"
#include "render/frame_stages.h"
#include "render/layer_table.h"
#include "render/pass_group.h"
#include "render/post_processing.h"
#include "render/texture_tables.h"
#include "render/warp_grid.h"
#include "scene/scene_drawing.h"
#include "scene/track_sequencer.h"
#include "video/video_clips.h"

using namespace platform;

uint32_t frameTimeMs = 0;

namespace {

// The warp time runs 10 s ahead of the frame time.
constexpr uint32_t kWarpTimeLead = 10000;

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

void drawLayer(LayerState& layer, uint32_t t) {
    prepareWarpSlot(layer, currentLayer, t);
    DrawLayerScene(*layer.scene, layer.sceneTime, *layer.camera);
    completeLayer(layer);
}

}  // namespace

void completeLayer(const LayerState& layer) {
    DrawAlphaObjectPass(*layer.scene);
    compositeLayer();
    if (layer.fadeOn != 0) drawFade();
}

// Layers are drawn in index order, each over the ones below where its scene
// wrote alpha; a layer that is not visible leaves only its fade.
void renderFrame() {
    const uint32_t t = frameTimeMs;
    {
        FrameStageScope stage(FrameStage::kSequencer);
        RunSequencer(t);
    }
    updateVideoClips();

    // The back buffer's depth buffer is not cleared: every layer draws its
    // scene into the scene target and reaches the screen without depth test.
    device->SetRenderTarget(0, mainRenderTarget);
    {
        const PassGroup group("frameClear");
        device->Clear(0, nullptr, D3DCLEAR_TARGET, D3DCOLOR_ARGB(0, 0, 0, 0), 1.0f, 0);
    }
    device->SetMaterial(&materialTable.materials[0]);
    device->SetRenderState(D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_COLOR1);

    for (currentLayer = 0; currentLayer < kLayerCount; ++currentLayer) {
        LayerState& layer = layerTable[currentLayer];
        if (layer.visible != 0) {
            drawLayer(layer, t);
        } else if (layer.fadeOn != 0) {
            device->SetRenderTarget(0, mainRenderTarget);
            device->SetDepthStencilSurface(mainDepthStencil);
            drawFade();
        }
    }
    FrameStageScope stage(FrameStage::kPresent);
    const PassGroup group("present");
    device->Present(nullptr, nullptr, nullptr, nullptr);
}
