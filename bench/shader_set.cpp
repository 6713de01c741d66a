// The shader set on the graphics layer: how long start-up spends creating
// it, and what the heaviest pixel shader (the shadowed point light) costs
// over the whole 1024 x 1024 scene target.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/gfx/d3d9.h"
#include "platform/window.h"
#include "render/device.h"
#include "render/shader_set.h"
#include "scene/mesh_records.h"

using namespace platform;

namespace {

// Side of the square render target in pixels; the Mpixel/s figure below is derived from it too.
constexpr int kTargetSize = 1024;

// A device on a hidden window; headless unless a video driver is chosen.
bool openDevice() {
    // The first success leaves the device in the global, so later benchmarks return here and share
    // one device and window.
    if (device != nullptr) return true;
    // The final 0 keeps a value that is already in the environment. This has to come before the
    // window is made, since SDL picks its driver when video starts.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    RegisterClassEx(WindowClass{&DefWindowProc, "ostrel-bench"});
    WindowHandle window = CreateWindowEx("ostrel-bench", "bench", 0, 0, 64, 64);
    direct3D = window != nullptr ? Direct3DCreate9(D3D_SDK_VERSION) : nullptr;
    if (direct3D == nullptr) return false;
    D3DPRESENT_PARAMETERS parameters{};
    parameters.BackBufferWidth = 64;
    parameters.BackBufferHeight = 64;
    parameters.BackBufferFormat = D3DFMT_X8R8G8B8;
    parameters.BackBufferCount = 1;
    parameters.SwapEffect = D3DSWAPEFFECT_DISCARD;
    parameters.hDeviceWindow = window;
    parameters.Windowed = TRUE;
    // Results follow the COM convention: a negative value is a failure, zero or more a success.
    return direct3D->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window, D3DCREATE_HARDWARE_VERTEXPROCESSING,
                                  &parameters, &device) >= 0;
}

void BM_CreateShaderSet(benchmark::State& state) {
    if (!openDevice()) {
        state.SkipWithError("no device");
        return;
    }
    // Empties the set another benchmark may have left, so that the first iteration also creates
    // from nothing.
    releaseShaderSet();
    for (auto _ : state) {
        if (!createShaderSet()) state.SkipWithError("creation failed");
        // Releasing inside the loop keeps sets from piling up; its time is part of the result.
        releaseShaderSet();
    }
}
// Wall time also counts waiting and work on other threads, which the calling thread's CPU time
// would leave out.
BENCHMARK(BM_CreateShaderSet)->Unit(benchmark::kMillisecond)->UseRealTime();

// The whole target read back after each draw, so that the drawing is done;
// BM_ReadBackTarget is the read-back alone.
struct LitTarget {
    IDirect3DTexture9* texture = nullptr;
    // Level 0 of texture, with a reference of its own, so both are released.
    IDirect3DSurface9* surface = nullptr;
    IDirect3DCubeTexture9* cube = nullptr;
    IDirect3DTexture9* maps = nullptr;
    IDirect3DVertexBuffer9* vertices = nullptr;
    IDirect3DVertexBuffer9* tangents = nullptr;

    // Needs an open device. The chain stops at the first failure, and members it has not reached
    // stay null, so the destructor copes with a half-built target.
    bool create() {
        if (device->CreateTexture(kTargetSize, kTargetSize, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8,
                                  D3DPOOL_DEFAULT, &texture) < 0 ||
            texture->GetSurfaceLevel(0, &surface) < 0 ||
            device->CreateCubeTexture(512, 1, D3DUSAGE_RENDERTARGET, D3DFMT_R32F, D3DPOOL_DEFAULT, &cube) < 0 ||
            device->CreateTexture(256, 256, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &maps) < 0 ||
            device->CreateVertexBuffer(4 * sizeof(MeshVertex), 0, 0, D3DPOOL_MANAGED, &vertices) < 0 ||
            device->CreateVertexBuffer(4 * sizeof(VertexTangents), 0, 0, D3DPOOL_MANAGED, &tangents) < 0) {
            return false;
        }
        D3DLOCKED_RECT locked{};
        maps->LockRect(0, &locked, nullptr, 0);
        for (int y = 0; y < 256; ++y) {
            // Pitch is in bytes and may exceed 256 * 4, so the row is found by byte arithmetic
            // before the cast to texels.
            uint32_t* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch);
            // Mid-grey with a pattern mixed in, so neighbouring texels differ: x = 0, y = 0 gives
            // 0x80808080 and x = 1, y = 0 gives 0x80818283.
            for (int x = 0; x < 256; ++x) row[x] = 0x80808080u ^ static_cast<uint32_t>(x * 0x10203 + y * 0x30201);
        }
        maps->UnlockRect(0);
        // Corners in strip order, top left, top right, bottom left, bottom right: vertices 0-1-2
        // and 1-2-3 make the two triangles of the quad.
        const float corners[4][2] = {{-1, 1}, {1, 1}, {-1, -1}, {1, -1}};
        void* bytes = nullptr;
        vertices->Lock(0, 0, &bytes, 0);
        MeshVertex* v = static_cast<MeshVertex*>(bytes);
        for (int i = 0; i < 4; ++i) {
            v[i] = {{corners[i][0], corners[i][1], 0.5f}, {0, 0, -1}, 0xFFFFFFFFu, {}};
            for (auto& set : v[i].uv) {
                // Maps -1..1 to 0..4 (and 1..-1 downwards), so the 256-texel map spans the 1024
                // pixels four times, one texel to a pixel.
                set[0] = (corners[i][0] + 1) * 2;
                set[1] = (1 - corners[i][1]) * 2;
            }
        }
        vertices->Unlock();
        tangents->Lock(0, 0, &bytes, 0);
        VertexTangents* t = static_cast<VertexTangents*>(bytes);
        // Together with the normal along z these form the same right-angled basis at every corner.
        for (int i = 0; i < 4; ++i) t[i] = {{1, 0, 0}, {0, 1, 0}};
        tangents->Unlock();
        return true;
    }

    // Sets all state once, before the timed loop; the draws rely on nothing changing it. Both
    // create() and the shader set must have succeeded first.
    void bind() {
        const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        const float constants[8][4] = {{1, 1, 1, 1}, {0.5f, 0.5f, -2, 0}, {0.9f, 0.8f, 0.7f, 1}, {3, 0, 0, 0},
                                       {0, 0, -3, 0}};
        device->SetVertexShaderConstantF(0, identity, 4);
        // The count is in registers of four floats, so this sends the first three rows of the
        // matrix to c4..c6, after the full matrix in c0..c3.
        device->SetVertexShaderConstantF(4, identity, 3);
        // Fills c7..c11 with the five rows; the pixel shader's c0 then gets the third row, the
        // same values as vertex register c9.
        device->SetVertexShaderConstantF(7, &constants[0][0], 5);
        device->SetPixelShaderConstantF(0, &constants[2][0], 1);
        device->SetRenderTarget(0, surface);
        device->SetDepthStencilSurface(nullptr);
        // Without a depth test each repeat of the quad shades all its pixels, whatever the draws
        // before it left behind.
        device->SetRenderState(D3DRS_ZENABLE, FALSE);
        // With culling off the winding of the strip's triangles does not matter.
        device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        for (DWORD stage = 0; stage < 4; ++stage) device->SetTexture(stage, maps);
        device->SetTexture(4, cube);
        device->SetVertexDeclaration(pointLightDecl);
        device->SetVertexShader(pointLightVS);
        device->SetPixelShader(pointLightShadowPS[7]);
        device->SetStreamSource(0, vertices, 0, sizeof(MeshVertex));
        device->SetStreamSource(1, tangents, 0, sizeof(VertexTangents));
    }

    // Locks the full surface but returns one byte, which gives DoNotOptimize a value that depends
    // on the read. A lock that yields no pointer gives 0.
    uint8_t readBack() {
        D3DLOCKED_RECT locked{};
        surface->LockRect(&locked, nullptr, D3DLOCK_READONLY);
        const uint8_t first = locked.pBits != nullptr ? *static_cast<uint8_t*>(locked.pBits) : 0;
        surface->UnlockRect();
        return first;
    }

    ~LitTarget() {
        // Runs in reverse order of creation, so the surface goes before the texture it belongs to.
        // The casts give the list a single element type.
        for (IUnknown* object : {static_cast<IUnknown*>(tangents), static_cast<IUnknown*>(vertices),
                                 static_cast<IUnknown*>(maps), static_cast<IUnknown*>(cube),
                                 static_cast<IUnknown*>(surface), static_cast<IUnknown*>(texture)}) {
            if (object != nullptr) object->Release();
        }
    }
};

void BM_PointLightShadowPass(benchmark::State& state) {
    // Creates the set only if its vertex shader is absent, so this works whether or not another
    // benchmark ran first. The device is opened first because the shaders are created on it.
    if (!openDevice() || (pointLightVS == nullptr && !createShaderSet())) {
        state.SkipWithError("no shader set");
        return;
    }
    LitTarget target;
    if (!target.create()) {
        state.SkipWithError("no target");
        return;
    }
    target.bind();
    for (auto _ : state) {
        device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
        benchmark::DoNotOptimize(target.readBack());
    }
    // 1024 * 1024 / 1e6 = 1.048576 megapixels per iteration. The counter multiplies by iterations
    // and divides by time, so 10 ms per iteration reads as about 105 Mpixel/s, read-back included.
    constexpr double kMegapixels = static_cast<double>(kTargetSize) * kTargetSize / 1e6;
    state.counters["Mpixel/s"] = benchmark::Counter(kMegapixels, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_PointLightShadowPass)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReadBackTarget(benchmark::State& state) {
    if (!openDevice()) {
        state.SkipWithError("no device");
        return;
    }
    LitTarget target;
    if (!target.create()) {
        state.SkipWithError("no target");
        return;
    }
    device->SetRenderTarget(0, target.surface);
    // Nothing is drawn here; subtracting this time from that of BM_PointLightShadowPass leaves
    // roughly the cost of the drawing.
    for (auto _ : state) benchmark::DoNotOptimize(target.readBack());
}
BENCHMARK(BM_ReadBackTarget)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
