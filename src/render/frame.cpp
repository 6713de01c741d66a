#include "render/frame.h"

#include "render/device.h"

using namespace platform;

// The back buffer is cleared (its depth buffer is not) and presented without
// waiting for the retrace; the layers are drawn in between.
void renderFrame() {
    device->SetRenderTarget(0, mainRenderTarget);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, D3DCOLOR_ARGB(0, 0, 0, 0), 1.0f, 0);
    device->Present(nullptr, nullptr, nullptr, nullptr);
}
