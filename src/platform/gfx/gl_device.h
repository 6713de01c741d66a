#pragma once
#include <unordered_map>

#include "platform/gfx/objects.h"

namespace platform::gfx {

struct ContextHandle;

// The pieces of GL state that the render states, the viewport, the scissor
// rectangle and the depth buffer feed. A draw sets again only the pieces
// whose bit is set in the device's renderStatesDirty_; anything else that
// moves one of them through the cache (a clear, a copy, presenting) sets its
// bit, so that the next draw puts it back.
enum RenderStateGroup : uint32_t {
    kBlendStates = 1u << 0,      // ALPHABLENDENABLE, SRCBLEND, DESTBLEND, BLENDOP
    kDepthStates = 1u << 1,      // ZENABLE, ZWRITEENABLE, ZFUNC; the depth buffer
    kStencilStates = 1u << 2,    // STENCIL*; the depth buffer
    kCullStates = 1u << 3,       // CULLMODE
    kColorMaskStates = 1u << 4,  // COLORWRITEENABLE
    kScissorStates = 1u << 5,    // SCISSORTESTENABLE; the scissor rectangle
    kFillStates = 1u << 6,       // FILLMODE
    kViewportStates = 1u << 7,   // the viewport and its depth range
    kAllRenderStates = (1u << 8) - 1,
};

// The groups a render state feeds; 0 for states read elsewhere (by the
// programs' uniforms or shader choice) or not at all.
uint32_t renderStateGroups(D3DRENDERSTATETYPE state);

// The device: the D3D-side state, the GL state cache, and the work done at
// draw time to bring GL in line with the state. The GL context lives as long
// as the device or any of its resources.
class Device final : public IDirect3DDevice9 {
public:
    Device(SDL_Window* window, void* glContext, const D3DPRESENT_PARAMETERS& parameters, const D3DCAPS9& caps);
    bool valid() const { return backBuffer_ != nullptr; }

    ULONG AddRef() override { return ++references_; }
    ULONG Release() override;

    HRESULT GetDeviceCaps(D3DCAPS9* caps) override;

    HRESULT CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                          IDirect3DTexture9** texture, void* sharedHandle) override;
    HRESULT CreateCubeTexture(UINT edgeLength, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                              IDirect3DCubeTexture9** texture, void* sharedHandle) override;
    HRESULT CreateDepthStencilSurface(UINT width, UINT height, D3DFORMAT format, D3DMULTISAMPLE_TYPE multiSample,
                                      DWORD multisampleQuality, BOOL discard, IDirect3DSurface9** surface,
                                      void* sharedHandle) override;
    HRESULT CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool, IDirect3DVertexBuffer9** buffer,
                               void* sharedHandle) override;
    HRESULT CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                              IDirect3DIndexBuffer9** buffer, void* sharedHandle) override;
    HRESULT CreateVertexDeclaration(const D3DVERTEXELEMENT9* elements,
                                    IDirect3DVertexDeclaration9** declaration) override;
    HRESULT CreateVertexShader(const char* source, IDirect3DVertexShader9** shader) override;
    HRESULT CreatePixelShader(const char* source, IDirect3DPixelShader9** shader) override;
    HRESULT CreateStateBlock(D3DSTATEBLOCKTYPE type, IDirect3DStateBlock9** block) override;
    HRESULT CreateOffscreenPlainSurface(UINT width, UINT height, D3DFORMAT format, D3DPOOL pool,
                                        IDirect3DSurface9** surface, void* sharedHandle) override;

    HRESULT GetRenderTarget(DWORD index, IDirect3DSurface9** surface) override;
    HRESULT GetDepthStencilSurface(IDirect3DSurface9** surface) override;
    HRESULT SetRenderTarget(DWORD index, IDirect3DSurface9* surface) override;
    HRESULT SetDepthStencilSurface(IDirect3DSurface9* surface) override;
    HRESULT Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z, DWORD stencil) override;
    HRESULT SetViewport(const D3DVIEWPORT9* viewport) override;
    HRESULT GetViewport(D3DVIEWPORT9* viewport) override;
    HRESULT SetScissorRect(const RECT* rect) override;
    HRESULT GetRenderTargetData(IDirect3DSurface9* renderTarget, IDirect3DSurface9* destination) override;
    HRESULT StretchRect(IDirect3DSurface9* source, const RECT* sourceRect, IDirect3DSurface9* destination,
                        const RECT* destinationRect, D3DTEXTUREFILTERTYPE filter) override;
    HRESULT Present(const RECT* sourceRect, const RECT* destinationRect, WindowHandle overrideWindow,
                    const void* dirtyRegion) override;
    HRESULT BeginScene() override { return S_OK; }
    HRESULT EndScene() override { return S_OK; }

    HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override;
    HRESULT GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) override;
    HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) override;
    HRESULT GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value) override;
    HRESULT SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value) override;
    HRESULT GetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD* value) override;
    HRESULT SetTexture(DWORD stage, IDirect3DBaseTexture9* texture) override;
    HRESULT SetMaterial(const D3DMATERIAL9* material) override;
    HRESULT GetMaterial(D3DMATERIAL9* material) override;
    HRESULT SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) override;
    HRESULT GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) override;

    HRESULT SetVertexDeclaration(IDirect3DVertexDeclaration9* declaration) override;
    HRESULT SetFVF(DWORD fvf) override;
    HRESULT SetVertexShader(IDirect3DVertexShader9* shader) override;
    HRESULT SetPixelShader(IDirect3DPixelShader9* shader) override;
    HRESULT SetVertexShaderConstantF(UINT startRegister, const float* data, UINT vector4fCount) override;
    HRESULT GetVertexShaderConstantF(UINT startRegister, float* data, UINT vector4fCount) override;
    HRESULT SetPixelShaderConstantF(UINT startRegister, const float* data, UINT vector4fCount) override;
    HRESULT GetPixelShaderConstantF(UINT startRegister, float* data, UINT vector4fCount) override;

    HRESULT SetStreamSource(UINT stream, IDirect3DVertexBuffer9* buffer, UINT offsetInBytes, UINT stride) override;
    HRESULT SetIndices(IDirect3DIndexBuffer9* indices) override;
    HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount) override;
    HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE type, INT baseVertexIndex, UINT minVertexIndex,
                                 UINT numVertices, UINT startIndex, UINT primitiveCount) override;
    HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* vertexData,
                            UINT vertexStride) override;
    HRESULT DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, UINT minVertexIndex, UINT numVertices,
                                   UINT primitiveCount, const void* indexData, D3DFORMAT indexFormat,
                                   const void* vertexData, UINT vertexStride) override;

    // For the layer's objects.
    GlStateCache& cache() { return cache_; }
    void retain() { ++children_; }
    void releaseChild();
    // Clears a going object from the current state and forgets GL bindings.
    void forget(const void* object);
    // Sets every part of a captured state (used by state blocks).
    void applyState(const DeviceState& state);
    const DeviceState& state() const { return state_; }
    // Reads a render target's pixels, top row first, into bytes.
    bool readPixels(const Surface& surface, const RECT& rect, uint8_t* bytes, UINT pitch);
    // Waits for the copy GetRenderTargetData queued into a system-memory
    // surface and moves its pixels, top row first, into bytes.
    void finishReadBack(Surface& surface, uint8_t* bytes);
    // Binds a surface to the scratch framebuffer for reading or writing.
    void attachScratch(GLenum binding, const Surface& surface);
    uint32_t nextSerial() { return ++serial_; }

private:
    ~Device() override;
    void destroy();
    void setDefaultState();
    void createEmptyStageTextures();
    void resetTargetRectangles();
    void applyTargets();
    // Sets the GL state of the groups in renderStatesDirty_.
    void applyRenderStates();
    // Marks every piece of GL state for setting at the next draw.
    void reapplyEverything();
    bool applyProgram();
    void applyTextures();
    void applySampler(UINT stage);
    void applyVertexInput(const DeviceState::Stream* streams, GLuint upBuffer, UINT upOffset, UINT upStride);
    bool prepareDraw();
    // The bytes written into the bound vertex and index buffers since their
    // last upload reach GL before the draw reads them.
    void uploadPendingBuffers();
    const VertexLayout* currentLayout() const;
    Program* linkProgram(ShaderStage* vertex, ShaderStage* pixel, bool alphaTest);
    Surface* newDepthSurface(UINT width, UINT height, D3DFORMAT format);
    ShaderStage* fixedVertexStage(const VertexLayout& layout);
    ShaderStage* fixedPixelStage();
    void uploadUniforms(Program& program);
    GLuint streamUpload(GLenum binding, GLuint buffer, const void* data, size_t size);

    ULONG references_ = 1;
    int children_ = 0;
    bool released_ = false;
    SDL_Window* window_;
    void* glContext_;
    D3DPRESENT_PARAMETERS parameters_;
    D3DCAPS9 caps_;
    GlStateCache cache_;
    DeviceState state_;
    uint32_t serial_ = 0;

    // GL objects of the device itself.
    GLuint vertexArray_ = 0;
    GLuint targetFramebuffer_ = 0;
    GLuint scratchRead_ = 0, scratchDraw_ = 0;
    GLuint upVertexBuffer_ = 0, upIndexBuffer_ = 0;
    std::array<GLuint, kStageCount> samplers_{};
    // What a shader's sampler of either kind reads on a stage without a
    // texture: one opaque black texel.
    GLuint emptyStage2D_ = 0, emptyStageCube_ = 0;

    Texture* backBuffer_ = nullptr;
    Surface* autoDepthStencil_ = nullptr;
    Surface* renderTarget_ = nullptr;   // one reference held
    Surface* depthStencil_ = nullptr;   // one reference held
    bool targetsDirty_ = true;

    // Versions: a program uploads a value when its copy is older.
    uint64_t vertexRegistersVersion_ = 1, pixelRegistersVersion_ = 1, viewportVersion_ = 1, fixedVersion_ = 1;
    float worldViewProjection_[16] = {};

    // What the next draw must rebuild.
    bool programDirty_ = true;
    bool inputDirty_ = true;
    uint32_t renderStatesDirty_ = kAllRenderStates;
    uint32_t samplersDirty_ = 0xFF;
    Program* program_ = nullptr;
    bool usingFixedPixel_ = false;

    std::unordered_map<uint64_t, Program> programs_;
    std::unordered_map<DWORD, VertexDeclaration*> fvfDeclarations_;
    std::vector<std::pair<FixedVertexKey, ShaderStage*>> fixedVertexStages_;
    std::vector<std::pair<FixedPixelKey, ShaderStage*>> fixedPixelStages_;
    std::vector<IUnknown*> ownedStages_;
    uint32_t enabledAttributes_ = 0;
    bool attributesKnown_ = false;
};

}  // namespace platform::gfx
