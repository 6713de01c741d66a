/*
 * Creates the Direct3D 9 device and the shared objects drawn with it, and releases them.
 * createDevice checks the depth format, opens a full-screen device, picks the stretch filters and
 * then builds targets, depth surfaces and quad buffers from constant tables whose rows point at
 * the shared pointers; releaseDevice walks the same tables. The sizes come from drawnSize, which
 * must be filled in beforehand. A step that fails returns false at once and leaves the objects
 * made before it in place.
 */
#include "render/device.h"

#include <cstring>
#include <iterator>
#include <string>

#include "render/device_objects.h"
#include "render/drawn_size.h"
#include "render/layer_table.h"
#include "render/screen_vertex.h"
#include "render/warp_grid.h"

using namespace platform;

namespace {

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
    // The card's abilities matter only when a vertex-processing mode is asked for; createDevice
    // asks for hardware processing, so the tests below apply to it.
    if ((behaviourFlags & kVertexProcessing) == 0) return true;
    // Shader versions hold the major number above the minor one, so a plain comparison works: 3.0
    // (0xFFFF0300) passes against 2.0 (0xFFFF0200).
    return (caps.AlphaCmpCaps & D3DPCMPCAPS_GREATEREQUAL) != 0 &&
           (caps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT) != 0 && caps.MaxPointSize != 1.0f &&
           caps.PixelShaderVersion >= D3DPS_VERSION(2, 0);
}

// A StretchRect filter stays when the device can both shrink and enlarge
// with it.
uint32_t stretchFilterFor(const D3DCAPS9& caps, uint32_t filter, DWORD minifying, DWORD magnifying) {
    // A filter that works in one direction only is given up for D3DTEXF_NONE, which StretchRect
    // accepts without either capability.
    return (caps.StretchRectFilterCaps & minifying) != 0 && (caps.StretchRectFilterCaps & magnifying) != 0
               ? filter
               : static_cast<uint32_t>(D3DTEXF_NONE);
}

// The square render targets: textures of one level, A8R8G8B8 in the
// default pool, each drawn through its level-0 surface; edge is its size
// in drawnSize, null for the glow and streak targets (kSmallTargetSize at
// every preview scale).
struct RenderTarget {
    // The address of the shared pointer and not its value: the table is constant, while the
    // pointer is filled in when the texture is created.
    IDirect3DTexture9** texture;
    const char* textureName;
    IDirect3DSurface9** surface;
    const char* surfaceName;
    // A pointer to a member, so the size is read from drawnSize at creation and is not fixed in
    // the table.
    uint32_t DrawnSize::*edge;
};
// In the order the textures are created.
constexpr RenderTarget kRenderTargets[] = {
    {&sceneRenderTargetTexture, "sceneRenderTargetTexture", &sceneRenderTarget, "sceneRenderTarget", &DrawnSize::sceneTarget},
    {&accumulationTexture, "accumulationTexture", &accumulationSurface, "accumulationSurface", &DrawnSize::sceneTarget},
    {&accumulationHelperTexture, "accumulationHelperTexture", &accumulationHelperSurface, "accumulationHelperSurface",
     &DrawnSize::sceneTarget},
    {&blurText1, "blurText1", &blurText1Surface, "blurText1Surface", nullptr},
    {&blurText2, "blurText2", &blurText2Surface, "blurText2Surface", nullptr},
    {&glowText1, "glowText1", &glowText1Surface, "glowText1Surface", nullptr},
    {&glowText2, "glowText2", &glowText2Surface, "glowText2Surface", nullptr},
};
// The surfaces are taken in an order of their own, the glow pair before the
// blur pair; a failure's message names the surface.
constexpr size_t kSurfaceOrder[] = {0, 1, 2, 5, 6, 3, 4};
// A new row in kRenderTargets needs its index in kSurfaceOrder, or it would have no surface. The
// assertion compares only the counts, so a repeated index would pass it.
static_assert(std::size(kSurfaceOrder) == std::size(kRenderTargets));

// The depth-stencil surfaces (D24S8, not multisampled) of the scene target
// and of the shadow cube's faces.
struct DepthSurface {
    IDirect3DSurface9** surface;
    const char* name;
    uint32_t DrawnSize::*edge;
    // TRUE lets the depth values be lost once another depth surface is set. The scene's surface
    // has FALSE, so its depth outlasts a switch to another surface and back.
    BOOL discard;
};
constexpr DepthSurface kDepthSurfaces[] = {
    {&sceneRenderBackbuffer, "sceneRenderBackbuffer", &DrawnSize::sceneTarget, FALSE},
    {&depthShadowMap, "depthShadowMap", &DrawnSize::shadowCubeEdge, TRUE},
};

// The vertex buffers of the screen quads; contents, when given, fill the
// buffer once at creation.
struct ScreenBuffer {
    IDirect3DVertexBuffer9** buffer;
    const char* name;
    UINT length;
    DWORD usage;
    DWORD fvf;
    D3DPOOL pool;
    // Null for screenVertexBuffer2, whose contents are undefined until it is written, so it must
    // be filled before it is drawn.
    const void* contents;
};
// Each format must describe the bytes of its vertex. D3DFVF_XYZRHW takes 16, the colour 4 and one
// texture coordinate pair 8, which makes the 28 of kScreenVertex2Size and a buffer of 112 bytes
// for four vertices.
constexpr ScreenBuffer kScreenBuffers[] = {
    {&screenVertexBuffer, "screenVertexBuffer", sizeof kScreenQuad, 0, D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1,
     D3DPOOL_MANAGED, kScreenQuad},
    {&screenVertexBuffer2, "screenVertexBuffer2", 4 * kScreenVertex2Size, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY,
     D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1, D3DPOOL_DEFAULT, nullptr},
};

bool failNamed(const char* what, const char* name) { return failCreation((std::string(what) + name).c_str()); }

// Serves vertex and index buffers alike, since their Lock and Unlock have the same shape. The size
// must not exceed the buffer's length, because the copy fills the whole locked range.
template <typename Buffer>
bool fill(Buffer* buffer, const void* contents, UINT size) {
    void* data = nullptr;
    if (FAILED(buffer->Lock(0, size, &data, 0))) return false;
    std::memcpy(data, contents, size);
    buffer->Unlock();
    return true;
}

// The render targets with their surfaces, then the depth surfaces.
bool createTargets() {
    for (const RenderTarget& target : kRenderTargets) {
        const UINT edge = target.edge != nullptr ? drawnSize.*target.edge : kSmallTargetSize;
        if (FAILED(device->CreateTexture(edge, edge, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8,
                                         D3DPOOL_DEFAULT, target.texture, nullptr))) {
            return failNamed("Error creating ", target.textureName);
        }
    }
    for (const DepthSurface& depth : kDepthSurfaces) {
        // Direct3D 9 needs a depth surface at least as large as the render target it is used with,
        // so each one takes the edge of its target.
        const UINT edge = drawnSize.*depth.edge;
        if (FAILED(device->CreateDepthStencilSurface(edge, edge, D3DFMT_D24S8, D3DMULTISAMPLE_NONE, 0,
                                                     depth.discard, depth.surface, nullptr))) {
            return failNamed("Error creating ", depth.name);
        }
    }
    // Runs after the loop that creates the textures, since a surface can only be taken from an
    // existing one. GetSurfaceLevel adds a reference, so each surface needs a release of its own.
    for (size_t index : kSurfaceOrder) {
        const RenderTarget& target = kRenderTargets[index];
        if (FAILED((*target.texture)->GetSurfaceLevel(0, target.surface))) {
            return failNamed("Error getting ", target.surfaceName);
        }
    }
    return true;
}

// A failed lock ends start-up without a message.
bool createScreenBuffers() {
    for (const ScreenBuffer& row : kScreenBuffers) {
        if (FAILED(device->CreateVertexBuffer(row.length, row.usage, row.fvf, row.pool, row.buffer, nullptr))) {
            return failNamed("fucking error when creating ", row.name);
        }
        if (row.contents != nullptr && !fill(*row.buffer, row.contents, row.length)) return false;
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
    // Direct3D 9 starts with lighting on, but the quads' vertices carry a colour and no normal to
    // light.
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    device->SetRenderState(D3DRS_STENCILENABLE, FALSE);
}

}  // namespace

void clearAccumulation() {
    device->SetRenderTarget(0, accumulationSurface);
    // The accumulation texture and this depth surface share the edge sceneTarget, while the main
    // depth surface has the screen's size and could be too small for it.
    device->SetDepthStencilSurface(sceneRenderBackbuffer);
    // Only the colour is cleared, alpha included; without the depth flag the depth values stay and
    // the 1.0 is ignored.
    device->Clear(0, nullptr, D3DCLEAR_TARGET, D3DCOLOR_ARGB(0, 0, 0, 0), 1.0f, 0);
    // Puts the main pair back, so both pointers must have been fetched before the first call.
    device->SetRenderTarget(0, mainRenderTarget);
    device->SetDepthStencilSurface(mainDepthStencil);
}

bool createDevice(WindowHandle window) {
    direct3D = Direct3DCreate9(D3D_SDK_VERSION);
    if (direct3D == nullptr) return failCreation("Need direct3D9 to run.. sorry");

    // Two separate questions: whether D24S8 exists under this display format, and whether it may
    // be paired with an X8R8G8B8 target.
    if (FAILED(direct3D->CheckDeviceFormat(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DUSAGE_DEPTHSTENCIL,
                                           D3DRTYPE_SURFACE, D3DFMT_D24S8)) ||
        FAILED(direct3D->CheckDepthStencilMatch(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8,
                                                D3DFMT_D24S8))) {
        return failCreation("Cannot find requested dept-stencil format...\n");
    }

    // Fields not set below stay 0; for the full-screen refresh rate that means the default rate.
    D3DPRESENT_PARAMETERS parameters{};
    parameters.BackBufferWidth = drawnSize.screenWidth;
    parameters.BackBufferHeight = drawnSize.screenHeight;
    parameters.BackBufferFormat = D3DFMT_X8R8G8B8;
    parameters.BackBufferCount = 3;
    parameters.MultiSampleType = D3DMULTISAMPLE_NONE;
    parameters.SwapEffect = D3DSWAPEFFECT_FLIP;
    parameters.hDeviceWindow = window;
    parameters.Windowed = FALSE;
    // The device makes and binds this depth surface itself, with the back buffer's size; it is the
    // one fetched below as mainDepthStencil.
    parameters.EnableAutoDepthStencil = TRUE;
    parameters.AutoDepthStencilFormat = D3DFMT_D24S8;
    // Present does not wait for the vertical retrace, so the frame rate is not held to the
    // display's.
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

    if (!createTargets()) return false;
    // Nothing has changed the targets yet, so these are the back buffer and the automatic depth
    // surface. Both calls add a reference, which releaseDevice gives back.
    if (FAILED(device->GetRenderTarget(0, &mainRenderTarget)) ||
        FAILED(device->GetDepthStencilSurface(&mainDepthStencil))) {
        return failCreation("Error getting mainRenderTarget");
    }
    // One 32-bit float per texel and a single level; the edge equals that of depthShadowMap, so
    // the one depth surface fits all six faces.
    if (FAILED(device->CreateCubeTexture(drawnSize.shadowCubeEdge, 1, D3DUSAGE_RENDERTARGET, D3DFMT_R32F, D3DPOOL_DEFAULT,
                                         &shadowTexture, nullptr))) {
        return failCreation("Error creating shadowTexture");
    }
    if (!createScreenBuffers()) return false;
    setDefaultStates();
    resetWarpSlots();
    resetLayerTable();
    buildWarpIndices();
    // A new render target has undefined contents, so the accumulation must be cleared before
    // anything blends with it.
    clearAccumulation();
    // Creating the block captures the current state, so it comes after setDefaultStates. Render
    // targets are not part of a state block and have to be restored separately.
    device->CreateStateBlock(D3DSBT_ALL, &savedStateBlock);
    return true;
}

// Each surface before its texture, the device's objects before the device.
void releaseDevice() {
    releaseObject(savedStateBlock);
    releaseObject(screenIndexBuffer);
    for (const ScreenBuffer& row : kScreenBuffers) releaseObject(*row.buffer);
    releaseObject(shadowTexture);
    releaseObject(mainRenderTarget);
    releaseObject(mainDepthStencil);
    // The rows that created these objects also release them, so an object added to a table needs
    // no extra line here.
    for (const DepthSurface& depth : kDepthSurfaces) releaseObject(*depth.surface);
    for (const RenderTarget& target : kRenderTargets) {
        releaseObject(*target.surface);
        releaseObject(*target.texture);
    }
    releaseObject(device);
    releaseObject(direct3D);
}
