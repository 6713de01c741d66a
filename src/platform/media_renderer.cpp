#include <cstdio>
#include <cstdlib>

#include "platform/media.h"

namespace platform {

ULONG IMediaUnknown::Release() {
    const ULONG left = --references_;
    if (left == 0) delete this;
    return left;
}

CBaseVideoRenderer::CBaseVideoRenderer(const CLSID&, const char*, IMediaUnknown*, HRESULT*) {}

CBaseVideoRenderer::~CBaseVideoRenderer() {
    if (currentSample_ != nullptr) currentSample_->Release();
}

// The renderer's input pin is only ever reached through the graph.
HRESULT CBaseVideoRenderer::FindPin(const char*, IPin** pin) {
    if (pin != nullptr) *pin = nullptr;
    return VFW_E_NOT_FOUND;
}

HRESULT CBaseVideoRenderer::SetMediaType(const AM_MEDIA_TYPE*) { return S_OK; }

IMediaSample* CBaseVideoRenderer::GetCurrentSample() {
    std::lock_guard<std::mutex> hold(sampleLock_);
    if (currentSample_ != nullptr) currentSample_->AddRef();
    return currentSample_;
}

HRESULT CBaseVideoRenderer::Receive(IMediaSample* sample) {
    IMediaSample* previous = nullptr;
    {
        std::lock_guard<std::mutex> hold(sampleLock_);
        sample->AddRef();
        previous = currentSample_;
        currentSample_ = sample;
    }
    // The main thread may still hold its own reference to the previous one.
    if (previous != nullptr) previous->Release();
    return DoRenderSample(sample);
}

void OutputDebugStringA(const char* text) {
    if (std::getenv("OSTREL_DEBUG_OUTPUT") != nullptr) std::fputs(text, stderr);
}

}  // namespace platform
