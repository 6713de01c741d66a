#pragma once
#include <cstdint>
#include <functional>

#include "platform/gfx/d3d9_types.h"

// The Direct3D 9 objects and operations the renderer uses, with their
// published names and argument orders, drawn on OpenGL 3.3 core.
//
// Objects are reference counted: every Create*/Get* that hands out an object
// adds one reference, Release drops one and frees the object at zero.
// Surfaces of a texture share the texture's count. A resource keeps the GL
// context alive after the device is released, so any release order is safe.
//
// Shaders. The "token stream" given to CreateVertexShader/CreatePixelShader
// is GLSL 3.30 text without a #version line. The layer puts a prelude in
// front of it that declares:
//   vertex shaders:  vec4 oPos (the D3D clip-space position to write),
//                    out vec4 vD0, vD1 (colours), vT0..vT7 (coordinates);
//                    input locations POSITION0, NORMAL0, COLOR0, COLOR1,
//                    TEXCOORD0..TEXCOORD7 for layout(location = ...), matched
//                    by the vertex declaration's usage and usage index;
//   pixel shaders:   in vec4 vD0, vD1, vT0..vT7; vec4 oC0 (the colour to write).
// A shader declares its own constant registers as `uniform vec4 c[N];` and
// its samplers as `uniform sampler2D s0;` ... `uniform samplerCube s4;`
// (sampler sN reads stage N). Both write `void main()`; the layer's own main
// runs it and then applies the D3D9 position rules (pixel centres, y order,
// depth range) and the alpha test. The register files (256 vertex, 32 pixel
// float4s) are device state and survive shader switches.
//
// Orientation: row 0 of every texture and render target is the top row, as
// in D3D9; v = 0 samples row 0. Front faces are clockwise on screen.
namespace platform {

class IDirect3DDevice9;

class IUnknown {
public:
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;

protected:
    virtual ~IUnknown() = default;
};

class IDirect3DResource9 : public IUnknown {
public:
    virtual D3DRESOURCETYPE GetType() = 0;
    // Hands what was written into the resource since its last use to the
    // device now instead of at the next draw that uses it.
    virtual void PreLoad() {}
};

class IDirect3DSurface9 : public IDirect3DResource9 {
public:
    virtual HRESULT GetDesc(D3DSURFACE_DESC* desc) = 0;
    // Texture levels: writes reach the texture at UnlockRect. Render targets
    // and the back buffer: D3DLOCK_READONLY gives their pixels (B, G, R, A
    // bytes, top row first), which is how screenshots and tests read back.
    virtual HRESULT LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) = 0;
    virtual HRESULT UnlockRect() = 0;
};

class IDirect3DBaseTexture9 : public IDirect3DResource9 {
public:
    virtual DWORD GetLevelCount() = 0;
    virtual void GenerateMipSubLevels() = 0;
};

class IDirect3DTexture9 : public IDirect3DBaseTexture9 {
public:
    virtual HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) = 0;
    virtual HRESULT GetSurfaceLevel(UINT level, IDirect3DSurface9** surface) = 0;
    virtual HRESULT LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) = 0;
    virtual HRESULT UnlockRect(UINT level) = 0;
};

class IDirect3DCubeTexture9 : public IDirect3DBaseTexture9 {
public:
    virtual HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) = 0;
    virtual HRESULT GetCubeMapSurface(D3DCUBEMAP_FACES face, UINT level, IDirect3DSurface9** surface) = 0;
};

// Buffers keep their contents in memory, as the managed pool does: a lock
// gives that memory, and what was written reaches GL when a draw next uses
// the buffer (or at PreLoad), once however often it was locked before.
class IDirect3DVertexBuffer9 : public IDirect3DResource9 {
public:
    // sizeToLock 0 locks from offset to the end.
    virtual HRESULT Lock(UINT offsetToLock, UINT sizeToLock, void** data, DWORD flags) = 0;
    virtual HRESULT Unlock() = 0;
};

class IDirect3DIndexBuffer9 : public IDirect3DResource9 {
public:
    virtual HRESULT Lock(UINT offsetToLock, UINT sizeToLock, void** data, DWORD flags) = 0;
    virtual HRESULT Unlock() = 0;
};

class IDirect3DVertexDeclaration9 : public IUnknown {};
class IDirect3DVertexShader9 : public IUnknown {};
class IDirect3DPixelShader9 : public IUnknown {};

// D3DSBT_ALL: render, sampler and stage states, textures, streams, indices,
// viewport, scissor, transforms, material, shaders and their constants; not
// the render targets.
class IDirect3DStateBlock9 : public IUnknown {
public:
    virtual HRESULT Capture() = 0;
    virtual HRESULT Apply() = 0;
};

class IDirect3DDevice9 : public IUnknown {
public:
    virtual HRESULT GetDeviceCaps(D3DCAPS9* caps) = 0;

    // Resources.
    virtual HRESULT CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                  IDirect3DTexture9** texture, void* sharedHandle = nullptr) = 0;
    virtual HRESULT CreateCubeTexture(UINT edgeLength, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                      IDirect3DCubeTexture9** texture, void* sharedHandle = nullptr) = 0;
    virtual HRESULT CreateDepthStencilSurface(UINT width, UINT height, D3DFORMAT format,
                                              D3DMULTISAMPLE_TYPE multiSample, DWORD multisampleQuality,
                                              BOOL discard, IDirect3DSurface9** surface,
                                              void* sharedHandle = nullptr) = 0;
    virtual HRESULT CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                                       IDirect3DVertexBuffer9** buffer, void* sharedHandle = nullptr) = 0;
    virtual HRESULT CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                      IDirect3DIndexBuffer9** buffer, void* sharedHandle = nullptr) = 0;
    virtual HRESULT CreateVertexDeclaration(const D3DVERTEXELEMENT9* elements,
                                            IDirect3DVertexDeclaration9** declaration) = 0;
    virtual HRESULT CreateVertexShader(const char* source, IDirect3DVertexShader9** shader) = 0;
    virtual HRESULT CreatePixelShader(const char* source, IDirect3DPixelShader9** shader) = 0;
    virtual HRESULT CreateStateBlock(D3DSTATEBLOCKTYPE type, IDirect3DStateBlock9** block) = 0;
    // A surface in system memory (D3DPOOL_SYSTEMMEM) that a render target
    // is read back into.
    virtual HRESULT CreateOffscreenPlainSurface(UINT width, UINT height, D3DFORMAT format, D3DPOOL pool,
                                                IDirect3DSurface9** surface, void* sharedHandle = nullptr) = 0;

    // Targets. SetRenderTarget resets the viewport and the scissor
    // rectangle to the whole target, even when the same target is set again.
    virtual HRESULT GetRenderTarget(DWORD index, IDirect3DSurface9** surface) = 0;
    virtual HRESULT GetDepthStencilSurface(IDirect3DSurface9** surface) = 0;
    virtual HRESULT SetRenderTarget(DWORD index, IDirect3DSurface9* surface) = 0;
    virtual HRESULT SetDepthStencilSurface(IDirect3DSurface9* surface) = 0;
    // Clears the viewport (within the scissor rectangle when scissoring is
    // on), or the given rectangles within it, with every write mask on.
    virtual HRESULT Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z,
                          DWORD stencil) = 0;
    virtual HRESULT SetViewport(const D3DVIEWPORT9* viewport) = 0;
    virtual HRESULT GetViewport(D3DVIEWPORT9* viewport) = 0;
    virtual HRESULT SetScissorRect(const RECT* rect) = 0;
    virtual HRESULT StretchRect(IDirect3DSurface9* source, const RECT* sourceRect, IDirect3DSurface9* destination,
                                const RECT* destinationRect, D3DTEXTUREFILTERTYPE filter) = 0;
    // Copies a render target into a system-memory surface of its size and
    // format. The copy waits behind the drawing queued before it, and the
    // caller goes on meanwhile: locking the destination waits for the copy.
    virtual HRESULT GetRenderTargetData(IDirect3DSurface9* renderTarget, IDirect3DSurface9* destination) = 0;
    // Shows the back buffer in the window, aspect kept with black bars.
    virtual HRESULT Present(const RECT* sourceRect, const RECT* destinationRect, WindowHandle overrideWindow,
                            const void* dirtyRegion) = 0;
    virtual HRESULT BeginScene() = 0;
    virtual HRESULT EndScene() = 0;

    // State.
    virtual HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) = 0;
    virtual HRESULT GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) = 0;
    virtual HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) = 0;
    virtual HRESULT GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value) = 0;
    virtual HRESULT SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value) = 0;
    virtual HRESULT GetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD* value) = 0;
    virtual HRESULT SetTexture(DWORD stage, IDirect3DBaseTexture9* texture) = 0;
    virtual HRESULT SetMaterial(const D3DMATERIAL9* material) = 0;
    virtual HRESULT GetMaterial(D3DMATERIAL9* material) = 0;
    virtual HRESULT SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) = 0;
    virtual HRESULT GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) = 0;

    // Shaders. Null shaders select fixed-function processing.
    virtual HRESULT SetVertexDeclaration(IDirect3DVertexDeclaration9* declaration) = 0;
    virtual HRESULT SetFVF(DWORD fvf) = 0;
    virtual HRESULT SetVertexShader(IDirect3DVertexShader9* shader) = 0;
    virtual HRESULT SetPixelShader(IDirect3DPixelShader9* shader) = 0;
    virtual HRESULT SetVertexShaderConstantF(UINT startRegister, const float* data, UINT vector4fCount) = 0;
    virtual HRESULT GetVertexShaderConstantF(UINT startRegister, float* data, UINT vector4fCount) = 0;
    virtual HRESULT SetPixelShaderConstantF(UINT startRegister, const float* data, UINT vector4fCount) = 0;
    virtual HRESULT GetPixelShaderConstantF(UINT startRegister, float* data, UINT vector4fCount) = 0;

    // Drawing.
    virtual HRESULT SetStreamSource(UINT stream, IDirect3DVertexBuffer9* buffer, UINT offsetInBytes,
                                    UINT stride) = 0;
    virtual HRESULT SetIndices(IDirect3DIndexBuffer9* indices) = 0;
    virtual HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount) = 0;
    virtual HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE type, INT baseVertexIndex, UINT minVertexIndex,
                                         UINT numVertices, UINT startIndex, UINT primitiveCount) = 0;
    virtual HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* vertexData,
                                    UINT vertexStride) = 0;
    virtual HRESULT DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, UINT minVertexIndex, UINT numVertices,
                                           UINT primitiveCount, const void* indexData, D3DFORMAT indexFormat,
                                           const void* vertexData, UINT vertexStride) = 0;
};

class IDirect3D9 : public IUnknown {
public:
    virtual HRESULT CheckDeviceFormat(UINT adapter, D3DDEVTYPE deviceType, D3DFORMAT adapterFormat, DWORD usage,
                                      D3DRESOURCETYPE resourceType, D3DFORMAT checkFormat) = 0;
    virtual HRESULT CheckDepthStencilMatch(UINT adapter, D3DDEVTYPE deviceType, D3DFORMAT adapterFormat,
                                           D3DFORMAT renderTargetFormat, D3DFORMAT depthStencilFormat) = 0;
    virtual HRESULT GetDeviceCaps(UINT adapter, D3DDEVTYPE deviceType, D3DCAPS9* caps) = 0;
    virtual HRESULT CreateDevice(UINT adapter, D3DDEVTYPE deviceType, WindowHandle focusWindow,
                                 DWORD behaviorFlags, D3DPRESENT_PARAMETERS* parameters,
                                 IDirect3DDevice9** device) = 0;
};

// Null when no OpenGL 3.3 core context can be made.
IDirect3D9* Direct3DCreate9(UINT sdkVersion);

// Names a pass for GL debuggers (a debug group); nothing in release builds.
void D3DPERF_BeginEvent(D3DCOLOR color, const char* name);
void D3DPERF_EndEvent();

namespace gfx {

// Tests make chosen operations fail: the hook gets the operation's name
// ("Direct3DCreate9", "CheckDeviceFormat", "CheckDepthStencilMatch",
// "CreateDevice", "CreateTexture", "CreateCubeTexture",
// "CreateDepthStencilSurface", "CreateVertexBuffer", "CreateIndexBuffer",
// "GetSurfaceLevel", "GetRenderTarget", "GetDepthStencilSurface",
// "CreateVertexDeclaration", "CreateVertexShader", "CreatePixelShader",
// "Lock") and returns true to make that call fail. An empty function ends it.
using FailureHook = std::function<bool(const char* operation)>;
void setFailureHook(FailureHook hook);

// The calls of a device's GL state cache so far: made reached GL, skipped
// were left out because GL already held the value. With
// OSTREL_NO_STATE_CACHE=1 in the environment when the device is created,
// every state is set at every draw and nothing is skipped.
struct GlCallCounts {
    uint64_t made = 0;
    uint64_t skipped = 0;
};
// Zero for a device that this layer did not make.
GlCallCounts stateCacheCounts(IDirect3DDevice9* device);

}  // namespace gfx

}  // namespace platform
