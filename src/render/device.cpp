#include "render/device.h"

#include <cstring>

#include "render/device_objects.h"
#include "render/layer_table.h"
#include "render/screen_vertex.h"
#include "render/warp_grid.h"

using namespace platform;

IDirect3D9* direct3D = nullptr;
IDirect3DDevice9* device = nullptr;

IDirect3DTexture9* sceneRenderTargetTexture = nullptr;
IDirect3DSurface9* sceneRenderTarget = nullptr;
IDirect3DTexture9* accumulationTexture = nullptr;
IDirect3DSurface9* accumulationSurface = nullptr;
IDirect3DTexture9* accumulationHelperTexture = nullptr;
IDirect3DSurface9* accumulationHelperSurface = nullptr;
IDirect3DTexture9* blurText1 = nullptr;
IDirect3DTexture9* blurText2 = nullptr;
IDirect3DSurface9* blurText1Surface = nullptr;
IDirect3DSurface9* blurText2Surface = nullptr;
IDirect3DTexture9* glowText1 = nullptr;
IDirect3DTexture9* glowText2 = nullptr;
IDirect3DSurface9* glowText1Surface = nullptr;
IDirect3DSurface9* glowText2Surface = nullptr;
IDirect3DSurface9* sceneRenderBackbuffer = nullptr;
IDirect3DSurface9* mainRenderTarget = nullptr;
IDirect3DSurface9* mainDepthStencil = nullptr;
IDirect3DCubeTexture9* shadowTexture = nullptr;
IDirect3DSurface9* depthShadowMap = nullptr;
IDirect3DVertexBuffer9* screenVertexBuffer = nullptr;
IDirect3DVertexBuffer9* screenVertexBuffer2 = nullptr;
IDirect3DIndexBuffer9* screenIndexBuffer = nullptr;
IDirect3DStateBlock9* savedStateBlock = nullptr;

uint32_t pointStretchFilter = D3DTEXF_POINT;
uint32_t linearStretchFilter = D3DTEXF_LINEAR;

namespace {

constexpr UINT kShadowCubeEdge = 512;

// The 28-byte pre-transformed vertex of the screen-space quad.
constexpr UINT kScreenVertex2Size = 28;

// v = 1 at the bottom of the target; triangles (0, 1, 2) and (2, 1, 3).
constexpr ClipSpaceVertex kScreenQuad[4] = {
    {-1.0f, -1.0f, 0.0f, 0xFFFFFFFFu, 0.0f, 1.0f},
    {-1.0f, 1.0f, 0.0f, 0xFFFFFFFFu, 0.0f, 0.0f},
    {1.0f, -1.0f, 0.0f, 0xFFFFFFFFu, 1.0f, 1.0f},
    {1.0f, 1.0f, 0.0f, 0xFFFFFFFFu, 1.0f, 0.0f},
};
constexpr uint16_t kScreenQuadIndices[6] = {0, 1, 2, 2, 1, 3};

// The device-creation capability test: with hardware vertex processing the
// adapter must compare alpha with GREATEREQUAL, transform on the card, draw
// points larger than one pixel and run pixel shaders 2.0.
bool capsAllowDevice(const D3DCAPS9& caps, DWORD behaviourFlags) {
    constexpr DWORD kVertexProcessing = D3DCREATE_SOFTWARE_VERTEXPROCESSING | D3DCREATE_HARDWARE_VERTEXPROCESSING |
                                        D3DCREATE_MIXED_VERTEXPROCESSING;
    if ((behaviourFlags & kVertexProcessing) == 0) return true;
    return (caps.AlphaCmpCaps & D3DPCMPCAPS_GREATEREQUAL) != 0 &&
           (caps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT) != 0 && caps.MaxPointSize != 1.0f &&
           caps.PixelShaderVersion >= D3DPS_VERSION(2, 0);
}

// A StretchRect filter stays when the device can both shrink and enlarge
// with it.
uint32_t stretchFilterFor(const D3DCAPS9& caps, uint32_t filter, DWORD minifying, DWORD magnifying) {
    return (caps.StretchRectFilterCaps & minifying) != 0 && (caps.StretchRectFilterCaps & magnifying) != 0
               ? filter
               : static_cast<uint32_t>(D3DTEXF_NONE);
}

bool createTarget(UINT size, IDirect3DTexture9** texture, const char* message) {
    if (FAILED(device->CreateTexture(size, size, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, texture,
                                     nullptr))) {
        return failCreation(message);
    }
    return true;
}

bool takeLevelZero(IDirect3DTexture9* texture, IDirect3DSurface9** surface, const char* message) {
    if (FAILED(texture->GetSurfaceLevel(0, surface))) return failCreation(message);
    return true;
}

template <typename Buffer>
bool fill(Buffer* buffer, const void* contents, UINT size) {
    void* data = nullptr;
    if (FAILED(buffer->Lock(0, size, &data, 0))) return false;
    std::memcpy(data, contents, size);
    buffer->Unlock();
    return true;
}

bool createRenderTargets() {
    return createTarget(kSceneTargetSize, &sceneRenderTargetTexture, "Error creating sceneRenderTargetTexture") &&
           createTarget(kSceneTargetSize, &accumulationTexture, "Error creating accumulationTexture") &&
           createTarget(kSceneTargetSize, &accumulationHelperTexture, "Error creating accumulationHelperTexture") &&
           createTarget(kSmallTargetSize, &blurText1, "Error creating blurText1") &&
           createTarget(kSmallTargetSize, &blurText2, "Error creating blurText2") &&
           createTarget(kSmallTargetSize, &glowText1, "Error creating glowText1") &&
           createTarget(kSmallTargetSize, &glowText2, "Error creating glowText2") &&
           (SUCCEEDED(device->CreateDepthStencilSurface(kSceneTargetSize, kSceneTargetSize, D3DFMT_D24S8,
                                                        D3DMULTISAMPLE_NONE, 0, FALSE, &sceneRenderBackbuffer,
                                                        nullptr)) ||
            failCreation("Error creating sceneRenderBackbuffer"));
}

bool takeTargetSurfaces() {
    return takeLevelZero(sceneRenderTargetTexture, &sceneRenderTarget, "Error getting sceneRenderTarget") &&
           takeLevelZero(accumulationTexture, &accumulationSurface, "Error getting accumulationSurface") &&
           takeLevelZero(accumulationHelperTexture, &accumulationHelperSurface,
                         "Error getting accumulationHelperSurface") &&
           takeLevelZero(glowText1, &glowText1Surface, "Error getting glowText1Surface") &&
           takeLevelZero(glowText2, &glowText2Surface, "Error getting glowText2Surface") &&
           takeLevelZero(blurText1, &blurText1Surface, "Error getting blurText1Surface") &&
           takeLevelZero(blurText2, &blurText2Surface, "Error getting blurText2Surface");
}

bool createShadowTargets() {
    if (FAILED(device->CreateCubeTexture(kShadowCubeEdge, 1, D3DUSAGE_RENDERTARGET, D3DFMT_R32F, D3DPOOL_DEFAULT,
                                         &shadowTexture, nullptr))) {
        return failCreation("Error creating shadowTexture");
    }
    if (FAILED(device->CreateDepthStencilSurface(kShadowCubeEdge, kShadowCubeEdge, D3DFMT_D24S8, D3DMULTISAMPLE_NONE,
                                                 0, TRUE, &depthShadowMap, nullptr))) {
        return failCreation("Error creating depthShadowMap");
    }
    return true;
}

// A failed lock ends start-up without a message.
bool createScreenBuffers() {
    if (FAILED(device->CreateVertexBuffer(sizeof kScreenQuad, 0, D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1,
                                          D3DPOOL_MANAGED, &screenVertexBuffer, nullptr))) {
        return failCreation("fucking error when creating screenVertexBuffer");
    }
    if (!fill(screenVertexBuffer, kScreenQuad, sizeof kScreenQuad)) return false;
    if (FAILED(device->CreateVertexBuffer(4 * kScreenVertex2Size, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY,
                                          D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1, D3DPOOL_DEFAULT,
                                          &screenVertexBuffer2, nullptr))) {
        return failCreation("fucking error when creating screenVertexBuffer2");
    }
    if (FAILED(device->CreateIndexBuffer(sizeof kScreenQuadIndices, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED,
                                         &screenIndexBuffer, nullptr))) {
        return failCreation("fucking error when creating index buffer");
    }
    return fill(screenIndexBuffer, kScreenQuadIndices, sizeof kScreenQuadIndices);
}

void setDefaultStates() {
    for (DWORD stage = 0; stage < 5; ++stage) {
        device->SetSamplerState(stage, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
        device->SetSamplerState(stage, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
        device->SetSamplerState(stage, D3DSAMP_MIPFILTER, D3DTEXF_LINEAR);
    }
    for (DWORD stage = 0; stage < 5; ++stage) {
        device->SetSamplerState(stage, D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP);
        device->SetSamplerState(stage, D3DSAMP_ADDRESSV, D3DTADDRESS_WRAP);
    }
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    device->SetRenderState(D3DRS_STENCILENABLE, FALSE);
}

}  // namespace

void clearAccumulation() {
    device->SetRenderTarget(0, accumulationSurface);
    device->SetDepthStencilSurface(sceneRenderBackbuffer);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, D3DCOLOR_ARGB(0, 0, 0, 0), 1.0f, 0);
    device->SetRenderTarget(0, mainRenderTarget);
    device->SetDepthStencilSurface(mainDepthStencil);
}

bool createDevice(WindowHandle window) {
    direct3D = Direct3DCreate9(D3D_SDK_VERSION);
    if (direct3D == nullptr) return failCreation("Need direct3D9 to run.. sorry");

    if (FAILED(direct3D->CheckDeviceFormat(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DUSAGE_DEPTHSTENCIL,
                                           D3DRTYPE_SURFACE, D3DFMT_D24S8)) ||
        FAILED(direct3D->CheckDepthStencilMatch(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8,
                                                D3DFMT_D24S8))) {
        return failCreation("Cannot find requested dept-stencil format...\n");
    }

    D3DPRESENT_PARAMETERS parameters{};
    parameters.BackBufferWidth = kScreenWidth;
    parameters.BackBufferHeight = kScreenHeight;
    parameters.BackBufferFormat = D3DFMT_X8R8G8B8;
    parameters.BackBufferCount = 3;
    parameters.MultiSampleType = D3DMULTISAMPLE_NONE;
    parameters.SwapEffect = D3DSWAPEFFECT_FLIP;
    parameters.hDeviceWindow = window;
    parameters.Windowed = FALSE;
    parameters.EnableAutoDepthStencil = TRUE;
    parameters.AutoDepthStencilFormat = D3DFMT_D24S8;
    parameters.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;

    D3DCAPS9 adapterCaps{};
    direct3D->GetDeviceCaps(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, &adapterCaps);
    const DWORD behaviourFlags = D3DCREATE_HARDWARE_VERTEXPROCESSING;
    if (FAILED(direct3D->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window, behaviourFlags, &parameters,
                                      &device)) ||
        !capsAllowDevice(adapterCaps, behaviourFlags)) {
        return failCreation("Cannot create device with requested T&L Caps");
    }

    D3DCAPS9 caps{};
    device->GetDeviceCaps(&caps);
    pointStretchFilter = stretchFilterFor(caps, D3DTEXF_POINT, D3DPTFILTERCAPS_MINFPOINT, D3DPTFILTERCAPS_MAGFPOINT);
    linearStretchFilter =
        stretchFilterFor(caps, D3DTEXF_LINEAR, D3DPTFILTERCAPS_MINFLINEAR, D3DPTFILTERCAPS_MAGFLINEAR);

    if (!createRenderTargets() || !takeTargetSurfaces()) return false;
    if (FAILED(device->GetRenderTarget(0, &mainRenderTarget)) ||
        FAILED(device->GetDepthStencilSurface(&mainDepthStencil))) {
        return failCreation("Error getting mainRenderTarget");
    }
    if (!createShadowTargets() || !createScreenBuffers()) return false;
    setDefaultStates();
    resetWarpSlots();
    resetLayerTable();
    buildWarpIndices();
    clearAccumulation();
    device->CreateStateBlock(D3DSBT_ALL, &savedStateBlock);
    return true;
}

void releaseDevice() {
    releaseObject(savedStateBlock);
    releaseObject(sceneRenderBackbuffer);
    releaseObject(sceneRenderTarget);
    releaseObject(sceneRenderTargetTexture);
    releaseObject(mainRenderTarget);
    releaseObject(mainDepthStencil);
    releaseObject(shadowTexture);
    releaseObject(depthShadowMap);
    releaseObject(glowText1Surface);
    releaseObject(glowText1);
    releaseObject(glowText2Surface);
    releaseObject(glowText2);
    releaseObject(blurText1Surface);
    releaseObject(blurText1);
    releaseObject(blurText2Surface);
    releaseObject(blurText2);
    releaseObject(screenIndexBuffer);
    releaseObject(screenVertexBuffer);
    releaseObject(screenVertexBuffer2);
    releaseObject(accumulationTexture);
    releaseObject(accumulationSurface);
    releaseObject(accumulationHelperTexture);
    releaseObject(accumulationHelperSurface);
    releaseObject(device);
    releaseObject(direct3D);
}
