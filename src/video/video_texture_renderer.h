#pragma once
#include <cstdint>

#include "platform/gfx/d3d9.h"
#include "platform/media.h"

// The renderer filter of one clip's graph. It draws nothing when a frame
// arrives: the base holds the frame, and the main thread copies it into the
// renderer's texture once per rendered frame (RefreshTexture). It accepts
// only 24-bit RGB frames and creates its texture while the graph connects.
class VideoTextureRenderer final : public platform::CBaseVideoRenderer {
public:
    VideoTextureRenderer(platform::IMediaUnknown* outer, platform::HRESULT* result);

    // Builds the graph that plays the file at path into this renderer.
    // Failing steps return their result; the graph built so far is kept
    // without its playback interfaces.
    platform::HRESULT BuildGraph(const char* path, platform::IDirect3DDevice9* device, bool loop);

    platform::HRESULT CheckMediaType(const platform::AM_MEDIA_TYPE* type) override;
    platform::HRESULT SetMediaType(const platform::AM_MEDIA_TYPE* type) override;
    platform::HRESULT DoRenderSample(platform::IMediaSample* sample) override;

    // Playback control; nothing happens on a renderer whose graph was not built.
    void PlayClip();
    void StopClip();
    void SetClipRate(float rate);
    // Main thread: handles at most one graph event and copies the current frame.
    platform::HRESULT RefreshTexture();

    // Stops the graph and drops this renderer's references to it; the graph
    // holds the renderer, so this comes before the renderer's last Release.
    void ReleasePlayback();

    bool playing() const { return playing_; }
    bool hasGraph() const { return control_ != nullptr && position_ != nullptr && events_ != nullptr; }
    platform::IDirect3DTexture9* texture() const { return texture_; }
    uint32_t videoWidth() const { return videoWidth_; }
    uint32_t videoHeight() const { return videoHeight_; }
    uint32_t textureWidth() const { return textureWidth_; }
    uint32_t textureHeight() const { return textureHeight_; }
    platform::D3DFORMAT textureFormat() const { return textureFormat_; }
    bool dynamicTexture() const { return dynamicTexture_; }

private:
    ~VideoTextureRenderer() override;

    bool dynamicTexture_ = false;
    uint32_t videoWidth_ = 0;
    uint32_t videoHeight_ = 0;
    uint32_t sourcePitch_ = 0;
    uint32_t textureWidth_ = 0;
    uint32_t textureHeight_ = 0;
    bool loop_ = false;
    platform::IDirect3DDevice9* device_ = nullptr;
    bool playing_ = false;
    platform::IGraphBuilder* graph_ = nullptr;
    platform::IMediaControl* control_ = nullptr;
    platform::IMediaPosition* position_ = nullptr;
    platform::IMediaEvent* events_ = nullptr;
    platform::D3DFORMAT textureFormat_ = platform::D3DFMT_UNKNOWN;
    platform::IDirect3DTexture9* texture_ = nullptr;
};
