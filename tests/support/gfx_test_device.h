#pragma once
// Helpers for tests that draw through the graphics layer (headless, read back).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/gfx/d3d9.h"
#include "platform/window.h"

namespace gfxtest {

using namespace platform;

inline intptr_t testWindowProcedure(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    return DefWindowProc(window, message, wParam, lParam);
}

// The one window the tests draw into; made on first use.
inline WindowHandle& testWindowSlot() {
    static WindowHandle window = nullptr;
    return window;
}

inline WindowHandle testWindow() {
    WindowHandle& window = testWindowSlot();
    if (window == nullptr) {
        static const bool registered = RegisterClassEx(WindowClass{testWindowProcedure, "gfxTestWindow"}) != 0;
        if (registered) window = CreateWindowEx("gfxTestWindow", "gfx test", 0, 0, 1024, 768);
    }
    return window;
}

// For tests that need the program's own window instead.
inline void closeTestWindow() {
    WindowHandle& window = testWindowSlot();
    if (window != nullptr) DestroyWindow(window);
    window = nullptr;
}

// A device with a 1024 x 768 back buffer and a D24S8 depth buffer, on the
// tests' window unless given another.
struct DeviceHolder {
    IDirect3D9* direct3D = nullptr;
    IDirect3DDevice9* device = nullptr;

    explicit DeviceHolder(WindowHandle window = testWindow()) {
        direct3D = Direct3DCreate9(D3D_SDK_VERSION);
        if (direct3D == nullptr) return;
        D3DPRESENT_PARAMETERS p{};
        p.BackBufferWidth = 1024;
        p.BackBufferHeight = 768;
        p.BackBufferFormat = D3DFMT_X8R8G8B8;
        p.hDeviceWindow = window;
        p.Windowed = TRUE;
        p.EnableAutoDepthStencil = TRUE;
        p.AutoDepthStencilFormat = D3DFMT_D24S8;
        p.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
        direct3D->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, p.hDeviceWindow,
                               D3DCREATE_HARDWARE_VERTEXPROCESSING, &p, &device);
    }
    ~DeviceHolder() {
        if (device != nullptr) device->Release();
        if (direct3D != nullptr) direct3D->Release();
    }
    DeviceHolder(const DeviceHolder&) = delete;
    DeviceHolder& operator=(const DeviceHolder&) = delete;
};

// A surface's pixels as 0xAARRGGBB values, row 0 on top.
struct Image {
    UINT width = 0, height = 0;
    std::vector<uint32_t> pixels;
    uint32_t at(UINT x, UINT y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

inline Image readBack(IDirect3DSurface9* surface) {
    Image image;
    D3DSURFACE_DESC desc{};
    surface->GetDesc(&desc);
    D3DLOCKED_RECT locked{};
    if (FAILED(surface->LockRect(&locked, nullptr, D3DLOCK_READONLY))) return image;
    image.width = desc.Width;
    image.height = desc.Height;
    image.pixels.resize(static_cast<size_t>(desc.Width) * desc.Height);
    for (UINT y = 0; y < desc.Height; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(locked.pBits) +
                                                            static_cast<size_t>(y) * locked.Pitch);
        for (UINT x = 0; x < desc.Width; ++x) image.pixels[static_cast<size_t>(y) * desc.Width + x] = row[x];
    }
    surface->UnlockRect();
    return image;
}

inline Image readTexture(IDirect3DTexture9* texture) {
    IDirect3DSurface9* surface = nullptr;
    texture->GetSurfaceLevel(0, &surface);
    Image image = readBack(surface);
    surface->Release();
    return image;
}

// Channels of 0xAARRGGBB values compared within a tolerance (llvmpipe rounds).
inline ::testing::AssertionResult colourNear(uint32_t actual, uint32_t expected, int tolerance = 2) {
    for (int shift = 0; shift < 32; shift += 8) {
        const int a = static_cast<int>((actual >> shift) & 0xFF), e = static_cast<int>((expected >> shift) & 0xFF);
        if (std::abs(a - e) > tolerance) {
            char text[64];
            std::snprintf(text, sizeof text, "0x%08X is not near 0x%08X", actual, expected);
            return ::testing::AssertionFailure() << text;
        }
    }
    return ::testing::AssertionSuccess();
}

// A texture filled from 0xAARRGGBB values, row 0 first.
inline IDirect3DTexture9* makeTexture(IDirect3DDevice9* device, UINT width, UINT height,
                                      const std::vector<uint32_t>& pixels, DWORD usage = 0,
                                      D3DPOOL pool = D3DPOOL_MANAGED) {
    IDirect3DTexture9* texture = nullptr;
    if (FAILED(device->CreateTexture(width, height, 1, usage, D3DFMT_A8R8G8B8, pool, &texture, nullptr))) {
        return nullptr;
    }
    D3DLOCKED_RECT locked{};
    texture->LockRect(0, &locked, nullptr, 0);
    for (UINT y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.pBits) + static_cast<size_t>(y) * locked.Pitch);
        for (UINT x = 0; x < width; ++x) row[x] = pixels[static_cast<size_t>(y) * width + x];
    }
    texture->UnlockRect(0);
    return texture;
}

// The pre-transformed vertex of D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1.
struct ScreenVertex {
    float x, y, z, rhw;
    D3DCOLOR colour;
    float u, v;
};
static_assert(sizeof(ScreenVertex) == 28);
constexpr DWORD kScreenFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;

// A rectangle of screen pixels [x0, x1) x [y0, y1) as a triangle strip whose
// coordinates run 0..1 across it, in the vertex order the renderer uses.
inline void drawScreenRect(IDirect3DDevice9* device, float x0, float y0, float x1, float y1, D3DCOLOR colour,
                           float u0 = 0.0f, float v0 = 0.0f, float u1 = 1.0f, float v1 = 1.0f) {
    const ScreenVertex quad[4] = {
        {x0, y1, 0.0f, 1.0f, colour, u0, v1},
        {x0, y0, 0.0f, 1.0f, colour, u0, v0},
        {x1, y1, 0.0f, 1.0f, colour, u1, v1},
        {x1, y0, 0.0f, 1.0f, colour, u1, v0},
    };
    device->SetFVF(kScreenFvf);
    device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(ScreenVertex));
}

// Fixed-function processing that shows the vertex colour only.
inline void showDiffuse(IDirect3DDevice9* device) {
    device->SetVertexShader(nullptr);
    device->SetPixelShader(nullptr);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
    device->SetRenderState(D3DRS_ZENABLE, FALSE);
}

// A render-target texture of the given size with its level-0 surface.
struct Target {
    IDirect3DTexture9* texture = nullptr;
    IDirect3DSurface9* surface = nullptr;
    Target(IDirect3DDevice9* device, UINT width, UINT height, D3DFORMAT format = D3DFMT_A8R8G8B8) {
        device->CreateTexture(width, height, 1, D3DUSAGE_RENDERTARGET, format, D3DPOOL_DEFAULT, &texture, nullptr);
        if (texture != nullptr) texture->GetSurfaceLevel(0, &surface);
    }
    ~Target() {
        if (surface != nullptr) surface->Release();
        if (texture != nullptr) texture->Release();
    }
    Target(const Target&) = delete;
    Target& operator=(const Target&) = delete;
};

}  // namespace gfxtest
