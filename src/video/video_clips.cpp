/*
 * Owns one renderer per clip slot and routes playback calls to it by index. LoadVideoClip empties
 * the slot before filling it again, and the playback calls go through PlayableClip, whose null
 * result turns them into no-ops. Each filled slot holds one reference to its renderer, which
 * EmptySlot gives back.
 */
#include "video/video_clips.h"

#include "video/video_texture_renderer.h"

using namespace platform;

namespace {

VideoTextureRenderer* clipSlots[kVideoClipSlots];
uint32_t loadedClipCount;

// The slot's renderer when its graph was built; playback skips every other slot.
VideoTextureRenderer* PlayableClip(uint32_t index) {
    if (index >= kVideoClipSlots || clipSlots[index] == nullptr || !clipSlots[index]->hasGraph()) return nullptr;
    return clipSlots[index];
}

void EmptySlot(uint32_t index) {
    VideoTextureRenderer* renderer = clipSlots[index];
    // Cleared before the release, so the slot never names a renderer that is already gone.
    clipSlots[index] = nullptr;
    if (renderer == nullptr) return;
    // The graph holds the renderer: let go of the graph first so that this
    // release is the renderer's last.
    renderer->ReleasePlayback();
    renderer->Release();
}

}  // namespace

bool LoadVideoClip(const char* path, uint32_t index, IDirect3DDevice9* device) {
    if (index >= kVideoClipSlots) return false;
    EmptySlot(index);
    HRESULT created = S_OK;
    auto* renderer = new VideoTextureRenderer(nullptr, &created);
    // Stored before the graph is built, so that a renderer whose build fails still has an owner
    // and is released by EmptySlot. Until then PlayableClip passes it over, because hasGraph() is
    // false.
    clipSlots[index] = renderer;
    if (FAILED(created) || FAILED(renderer->BuildGraph(path, device, true))) return false;
    ++loadedClipCount;
    return true;
}

uint32_t LoadedClipCount() { return loadedClipCount; }

bool IsClipPlaying(uint32_t index) {
    const VideoTextureRenderer* renderer = PlayableClip(index);
    return renderer != nullptr && renderer->playing();
}

void PlayClip(uint32_t index) {
    if (VideoTextureRenderer* renderer = PlayableClip(index)) renderer->PlayClip();
}

void StopClip(uint32_t index) {
    if (VideoTextureRenderer* renderer = PlayableClip(index)) renderer->StopClip();
}

void SetClipRate(uint32_t index, float rate) {
    if (VideoTextureRenderer* renderer = PlayableClip(index)) renderer->SetClipRate(rate);
}

HRESULT RefreshVideoTexture(uint32_t index) {
    VideoTextureRenderer* renderer = PlayableClip(index);
    // An unplayable slot counts as success, so a caller that checks the result does not take it
    // for a failed copy.
    return renderer == nullptr ? S_OK : renderer->RefreshTexture();
}

IDirect3DTexture9* GetVideoTexture(uint32_t index) {
    const VideoTextureRenderer* renderer = PlayableClip(index);
    return renderer == nullptr ? nullptr : renderer->texture();
}

// Unlike the calls above, this also returns a renderer whose graph failed to build; check
// hasGraph() before relying on playback.
VideoTextureRenderer* GetVideoRenderer(uint32_t index) { return index < kVideoClipSlots ? clipSlots[index] : nullptr; }

void ReleaseVideoClips() {
    for (uint32_t i = 0; i < kVideoClipSlots; ++i) EmptySlot(i);
    loadedClipCount = 0;
}
