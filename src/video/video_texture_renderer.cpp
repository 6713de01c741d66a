/*
 * Plays one clip through a filter graph that ends in this renderer, and moves its frames into a
 * Direct3D texture. BuildGraph adds the renderer and connects the file to it; during the
 * connection CheckMediaType filters the formats and SetMediaType sizes and creates the texture.
 * From then on RefreshTexture takes the frame held by the base, locks the texture and has
 * CopyVideoFrame convert it. Playback depends on the control, position and event interfaces being
 * present together, which hasGraph() tests. ReleasePlayback must come before the owner's last
 * Release, as the graph holds a reference to the renderer.
 */
#include "video/video_texture_renderer.h"

#include <string>

#include "video/frame_copy.h"

using namespace platform;

namespace {

// The renderer's class identifier and its name in the graph; any fixed values.
constexpr CLSID kVideoTextureRendererClass{0x6F737472, 0x656C, 0x5654, {'V', 'I', 'D', 'E', 'O', 'T', 'E', 'X'}};
constexpr const char* kFilterName = "VIDEOTEXTR";

template <typename Interface>
void ReleaseInterface(Interface*& object) {
    // The caller's pointer is null before Release runs, so a second call on the same member does
    // nothing.
    Interface* held = object;
    object = nullptr;
    if (held != nullptr) held->Release();
}

}  // namespace

VideoTextureRenderer::VideoTextureRenderer(IMediaUnknown* outer, HRESULT* result)
    : CBaseVideoRenderer(kVideoTextureRendererClass, nullptr, outer, result) {}

VideoTextureRenderer::~VideoTextureRenderer() {
    // Does nothing more if the owner has already released the playback.
    ReleasePlayback();
    // The process's shutdown releases the device after the clips; the texture
    // goes with its renderer so nothing outlives the slots.
    ReleaseInterface(texture_);
}

void VideoTextureRenderer::ReleasePlayback() {
    // Stops the graph while there is still an interface to stop it through; control_ is null when
    // the build failed.
    if (control_ != nullptr) control_->Stop();
    playing_ = false;
    ReleaseInterface(control_);
    ReleaseInterface(events_);
    ReleaseInterface(position_);
    // Letting go of the graph can drop its reference to this renderer, so the caller must hold one
    // of its own across this call.
    ReleaseInterface(graph_);
}

HRESULT VideoTextureRenderer::BuildGraph(const char* path, IDirect3DDevice9* device, bool loop) {
    playing_ = false;
    // Kept without adding a reference, so the device must outlive its use here. It has to be set
    // before Render, because connecting the pins reaches SetMediaType, which creates the texture
    // on it.
    device_ = device;
    HRESULT result = CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER,
                                      IID_IGraphBuilder, reinterpret_cast<void**>(&graph_));
    if (FAILED(result)) return E_FAIL;
    // Added before Render, which tries the filters already in the graph, so the video ends here
    // and not in a default renderer window.
    result = graph_->AddFilter(this, kFilterName);
    if (FAILED(result)) return result;

    IBaseFilter* source = nullptr;
    result = graph_->AddSourceFilter(path, "SOURCE", &source);
    // Returns before any playback interface is requested, so hasGraph() stays false.
    if (result == VFW_E_NOT_FOUND) return result;
    IPin* output = nullptr;
    // Each step runs only if the one before succeeded, so the first failure code is the one
    // returned.
    if (SUCCEEDED(result)) result = source->FindPin("Output", &output);
    if (SUCCEEDED(result)) result = graph_->Render(output);
    if (SUCCEEDED(result)) result = graph_->QueryInterface(IID_IMediaControl, reinterpret_cast<void**>(&control_));
    if (SUCCEEDED(result)) result = graph_->QueryInterface(IID_IMediaPosition, reinterpret_cast<void**>(&position_));
    if (SUCCEEDED(result)) result = graph_->QueryInterface(IID_IMediaEvent, reinterpret_cast<void**>(&events_));
    if (SUCCEEDED(result)) {
        loop_ = loop;
        OutputDebugStringA(path);
        OutputDebugStringA("\n");
        OutputDebugStringA("Video loaded\n");
    } else {
        // A graph that cannot play keeps none of its playback interfaces, so
        // every playback call on this renderer does nothing.
        ReleaseInterface(control_);
        ReleaseInterface(position_);
        ReleaseInterface(events_);
    }
    // These two references were needed only for connecting; the graph keeps its own to the source
    // filter.
    ReleaseInterface(output);
    ReleaseInterface(source);
    return result;
}

HRESULT VideoTextureRenderer::CheckMediaType(const AM_MEDIA_TYPE* type) {
    if (type == nullptr) return E_POINTER;
    // SetMediaType reads the bitmap header through pbFormat without checking it, so a type lacking
    // one must be refused here.
    if (!(type->formattype == FORMAT_VideoInfo) || type->pbFormat == nullptr) return E_INVALIDARG;
    if (!(type->majortype == MEDIATYPE_Video)) return E_FAIL;
    // The row converters read three bytes per pixel, so no other subtype can be let through.
    return type->subtype == MEDIASUBTYPE_RGB24 ? S_OK : E_FAIL;
}

HRESULT VideoTextureRenderer::SetMediaType(const AM_MEDIA_TYPE* type) {
    const BITMAPINFOHEADER& header = type->pbFormat->bmiHeader;
    videoWidth_ = static_cast<uint32_t>(header.biWidth);
    // A negative height marks a top-down bitmap, and only its magnitude is used. Widening to 64
    // bits first keeps the negation of the smallest 32-bit value from overflowing.
    videoHeight_ = static_cast<uint32_t>(header.biHeight < 0 ? -static_cast<int64_t>(header.biHeight) : header.biHeight);
    // Width 33 needs 99 bytes, which rounds up to a pitch of 100.
    sourcePitch_ = VideoSourcePitch(videoWidth_);

    D3DCAPS9 caps{};
    device_->GetDeviceCaps(&caps);
    dynamicTexture_ = (caps.Caps2 & D3DCAPS2_DYNAMICTEXTURES) != 0;
    const bool powerOfTwo = (caps.TextureCaps & D3DPTEXTURECAPS_POW2) != 0;
    textureWidth_ = VideoTextureSize(videoWidth_, powerOfTwo);
    textureHeight_ = VideoTextureSize(videoHeight_, powerOfTwo);

    // A new connection replaces the texture of an earlier one.
    ReleaseInterface(texture_);
    if (dynamicTexture_ && FAILED(device_->CreateTexture(textureWidth_, textureHeight_, 1, D3DUSAGE_DYNAMIC,
                                                         D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, &texture_))) {
        // The flag must match the texture that exists: RefreshTexture locks with D3DLOCK_DISCARD
        // when it is set, and Direct3D 9 allows that only on dynamic textures.
        dynamicTexture_ = false;
    }
    if (!dynamicTexture_) {
        const HRESULT created =
            device_->CreateTexture(textureWidth_, textureHeight_, 1, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, &texture_);
        if (FAILED(created)) return created;
    }

    // The format is read back from the texture because CopyVideoFrame writes 2 or 4 bytes per
    // pixel according to it; a format it cannot write fails the connection.
    D3DSURFACE_DESC description{};
    const HRESULT described = texture_->GetLevelDesc(0, &description);
    if (FAILED(described)) return described;
    textureFormat_ = description.Format;
    return textureFormat_ == D3DFMT_X8R8G8B8 || textureFormat_ == D3DFMT_A1R5G5B5 ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

// The frame stays with the base until the main thread copies it.
HRESULT VideoTextureRenderer::DoRenderSample(IMediaSample*) { return S_OK; }

void VideoTextureRenderer::PlayClip() {
    if (!hasGraph() || playing_) return;
    // Records that the graph was told to run, whatever Run returns; RefreshTexture and StopClip go
    // by this flag.
    playing_ = true;
    control_->Run();
}

void VideoTextureRenderer::StopClip() {
    if (!hasGraph() || !playing_) return;
    playing_ = false;
    control_->Stop();
}

void VideoTextureRenderer::SetClipRate(float rate) {
    if (hasGraph()) position_->put_Rate(static_cast<double>(rate));
}

HRESULT VideoTextureRenderer::RefreshTexture() {
    // While stopped, events stay queued and the texture keeps its last picture.
    if (!playing_) return S_OK;

    long code = 0;
    intptr_t param1 = 0;
    intptr_t param2 = 0;
    // The timeout of 0 keeps the frame from waiting; further events are left for later calls.
    if (SUCCEEDED(events_->GetEvent(&code, &param1, &param2, 0))) {
        // The graph keeps running after EC_COMPLETE, so moving the position to 0 is enough to
        // start the clip again. Without looping, playing_ stays true after the end.
        if (loop_ && code == EC_COMPLETE) position_->put_CurrentPosition(0.0);
        // Parameters can own resources, so they are freed for every event, also those ignored
        // here.
        events_->FreeEventParams(code, param1, param2);
    }

    // Comes with a reference, which each exit below has to give back.
    IMediaSample* sample = GetCurrentSample();
    if (sample == nullptr) return S_OK;
    if (texture_ == nullptr) {
        sample->Release();
        return E_UNEXPECTED;
    }
    uint8_t* frame = nullptr;
    D3DLOCKED_RECT locked{};
    if (FAILED(sample->GetPointer(&frame)) ||
        FAILED(texture_->LockRect(0, &locked, nullptr, dynamicTexture_ ? D3DLOCK_DISCARD : 0))) {
        sample->Release();
        return E_FAIL;
    }
    // A sample shorter than the connected frame (never sent by the decoder)
    // is not read past its end.
    if (static_cast<uint64_t>(sample->GetSize()) >= static_cast<uint64_t>(sourcePitch_) * videoHeight_) {
        CopyVideoFrame(frame, sourcePitch_, videoWidth_, videoHeight_, textureFormat_,
                       static_cast<uint8_t*>(locked.pBits), locked.Pitch);
    }
    // The pixels are already copied, so the sample can go back before the texture is unlocked.
    sample->Release();
    return FAILED(texture_->UnlockRect(0)) ? E_FAIL : S_OK;
}
