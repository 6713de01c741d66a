/*
 * Lets a test see which Direct3D objects the program binds while the drawing still reaches a real
 * device. A test creates the recorder after the device exists, runs the program's drawing code,
 * and compares the public pointers with the objects it expects, either afterwards or inside the
 * end-of-scene callback. The recorder has to go before the device does, since it keeps a plain
 * pointer to it and reinstates that pointer at the end. What was bound before the recorder was
 * created does not show in its fields.
 */
#pragma once
#include <functional>

#include "platform/gfx/d3d9.h"

// Stands in for the program's `device` while alive and passes every call on
// to it, remembering the objects last set, which the device cannot be asked
// for: shaders, declaration, textures and streams. States the device can
// answer (render and stage states) are read from it. `onEndScene` runs at
// every EndScene before it is passed on: where a pass has drawn with the
// state it set up.
class StateRecordingDevice final : public platform::IDirect3DDevice9 {
public:
    // Takes over the global pointer as a side effect, so creating the object is all a test needs
    // to do. Code that copied the device pointer earlier keeps calling the real device and is not
    // recorded.
    StateRecordingDevice();
    // Ends the takeover on every way out of the scope, including the early return of a failed
    // ASSERT.
    ~StateRecordingDevice() override;
    // A copy would have its own destructor, which would write the global pointer a second time, at
    // a moment nobody chose.
    StateRecordingDevice(const StateRecordingDevice&) = delete;
    StateRecordingDevice& operator=(const StateRecordingDevice&) = delete;

    // The device that was current at construction, fixed for the life of the object. Calls made
    // directly on it bypass the notes and the callback.
    platform::IDirect3DDevice9* const real;
    // Null until the program first sets a vertex shader, and again after it sets null; the two
    // cases look the same.
    platform::IDirect3DVertexShader9* vertexShader = nullptr;
    // Follows the same rule as vertexShader: the last value passed in, null included.
    platform::IDirect3DPixelShader9* pixelShader = nullptr;
    // Null has one more cause here: SetFVF clears it, so a non-null value means that the last of
    // the two calls was SetVertexDeclaration.
    platform::IDirect3DVertexDeclaration9* declaration = nullptr;
    // Indexed by stage, 0 to 7. An entry keeps its pointer until that stage is set again, even if
    // the texture has been released, so compare addresses and do not call through an old entry.
    platform::IDirect3DBaseTexture9* textures[8] = {};
    // Indexed by stream number, 0 and 1. The entries are plain pointers without a reference, as in
    // textures.
    platform::IDirect3DVertexBuffer9* streams[2] = {};
    // Empty at first, in which case EndScene only forwards. It runs once for each EndScene call,
    // so a frame with several passes calls it several times and the callback has to tell them
    // apart. Whatever it captures by reference must outlive the last EndScene made through this
    // object.
    std::function<void()> onEndScene;

    // Returns the value itself instead of filling a pointer, so that it can stand directly in an
    // expectation. It works at any moment, inside onEndScene too.
    platform::DWORD renderState(platform::D3DRENDERSTATETYPE state);
    // The stage goes to the real device as given; the limit of 8 that applies to textures has no
    // part here.
    platform::DWORD stageState(platform::DWORD stage, platform::D3DTEXTURESTAGESTATETYPE type);

    // Not owned: the real device keeps its own count.
    platform::ULONG AddRef() override { return 1; }
    // Deletes nothing and does not reach the real device: the recorder lives as long as its C++
    // object, however often the program releases the pointer. The fixed 1 is not a count to test
    // against.
    platform::ULONG Release() override { return 1; }

    // From here on the class overrides the device interface one method at a time. It must leave no
    // pure virtual method open, or it could not be instantiated, so a method added to the
    // interface as pure virtual needs its forwarding override here too.
    platform::HRESULT GetDeviceCaps(platform::D3DCAPS9* caps) override;
    // The creation methods hand out the real device's own objects, so they do not depend on the
    // recorder and may outlive it.
    platform::HRESULT CreateTexture(platform::UINT width, platform::UINT height, platform::UINT levels,
                                    platform::DWORD usage, platform::D3DFORMAT format, platform::D3DPOOL pool,
                                    platform::IDirect3DTexture9** texture, void* sharedHandle) override;
    platform::HRESULT CreateCubeTexture(platform::UINT edgeLength, platform::UINT levels, platform::DWORD usage,
                                        platform::D3DFORMAT format, platform::D3DPOOL pool,
                                        platform::IDirect3DCubeTexture9** texture, void* sharedHandle) override;
    platform::HRESULT CreateDepthStencilSurface(platform::UINT width, platform::UINT height, platform::D3DFORMAT format,
                                                platform::D3DMULTISAMPLE_TYPE multiSample,
                                                platform::DWORD multisampleQuality, platform::BOOL discard,
                                                platform::IDirect3DSurface9** surface, void* sharedHandle) override;
    platform::HRESULT CreateVertexBuffer(platform::UINT length, platform::DWORD usage, platform::DWORD fvf,
                                         platform::D3DPOOL pool, platform::IDirect3DVertexBuffer9** buffer,
                                         void* sharedHandle) override;
    platform::HRESULT CreateIndexBuffer(platform::UINT length, platform::DWORD usage, platform::D3DFORMAT format,
                                        platform::D3DPOOL pool, platform::IDirect3DIndexBuffer9** buffer,
                                        void* sharedHandle) override;
    platform::HRESULT CreateVertexDeclaration(const platform::D3DVERTEXELEMENT9* elements,
                                              platform::IDirect3DVertexDeclaration9** declaration) override;
    platform::HRESULT CreateVertexShader(const char* source, platform::IDirect3DVertexShader9** shader) override;
    platform::HRESULT CreatePixelShader(const char* source, platform::IDirect3DPixelShader9** shader) override;
    platform::HRESULT CreateStateBlock(platform::D3DSTATEBLOCKTYPE type,
                                       platform::IDirect3DStateBlock9** block) override;
    platform::HRESULT CreateOffscreenPlainSurface(platform::UINT width, platform::UINT height,
                                                  platform::D3DFORMAT format, platform::D3DPOOL pool,
                                                  platform::IDirect3DSurface9** surface, void* sharedHandle) override;
    platform::HRESULT GetRenderTargetData(platform::IDirect3DSurface9* renderTarget,
                                          platform::IDirect3DSurface9* destination) override;
    platform::HRESULT GetRenderTarget(platform::DWORD index, platform::IDirect3DSurface9** surface) override;
    platform::HRESULT GetDepthStencilSurface(platform::IDirect3DSurface9** surface) override;
    platform::HRESULT SetRenderTarget(platform::DWORD index, platform::IDirect3DSurface9* surface) override;
    platform::HRESULT SetDepthStencilSurface(platform::IDirect3DSurface9* surface) override;
    platform::HRESULT Clear(platform::DWORD count, const platform::D3DRECT* rects, platform::DWORD flags,
                            platform::D3DCOLOR color, float z, platform::DWORD stencil) override;
    platform::HRESULT SetViewport(const platform::D3DVIEWPORT9* viewport) override;
    platform::HRESULT GetViewport(platform::D3DVIEWPORT9* viewport) override;
    platform::HRESULT SetScissorRect(const platform::RECT* rect) override;
    platform::HRESULT StretchRect(platform::IDirect3DSurface9* source, const platform::RECT* sourceRect,
                                  platform::IDirect3DSurface9* destination, const platform::RECT* destinationRect,
                                  platform::D3DTEXTUREFILTERTYPE filter) override;
    platform::HRESULT Present(const platform::RECT* sourceRect, const platform::RECT* destinationRect,
                              platform::WindowHandle overrideWindow, const void* dirtyRegion) override;
    platform::HRESULT BeginScene() override;
    // The one override with an effect of its own besides noting a pointer: it calls onEndScene
    // first.
    platform::HRESULT EndScene() override;
    platform::HRESULT SetRenderState(platform::D3DRENDERSTATETYPE state, platform::DWORD value) override;
    platform::HRESULT GetRenderState(platform::D3DRENDERSTATETYPE state, platform::DWORD* value) override;
    platform::HRESULT SetTextureStageState(platform::DWORD stage, platform::D3DTEXTURESTAGESTATETYPE type,
                                           platform::DWORD value) override;
    platform::HRESULT GetTextureStageState(platform::DWORD stage, platform::D3DTEXTURESTAGESTATETYPE type,
                                           platform::DWORD* value) override;
    platform::HRESULT SetSamplerState(platform::DWORD sampler, platform::D3DSAMPLERSTATETYPE type,
                                      platform::DWORD value) override;
    platform::HRESULT GetSamplerState(platform::DWORD sampler, platform::D3DSAMPLERSTATETYPE type,
                                      platform::DWORD* value) override;
    // Notes the texture for stages below 8. Like the other noting setters, it is recorded only
    // when called through this object.
    platform::HRESULT SetTexture(platform::DWORD stage, platform::IDirect3DBaseTexture9* texture) override;
    platform::HRESULT SetMaterial(const platform::D3DMATERIAL9* material) override;
    platform::HRESULT GetMaterial(platform::D3DMATERIAL9* material) override;
    platform::HRESULT SetTransform(platform::D3DTRANSFORMSTATETYPE state, const platform::D3DMATRIX* matrix) override;
    platform::HRESULT GetTransform(platform::D3DTRANSFORMSTATETYPE state, platform::D3DMATRIX* matrix) override;
    platform::HRESULT SetVertexDeclaration(platform::IDirect3DVertexDeclaration9* declaration) override;
    // Changes declaration as well, although it takes no declaration.
    platform::HRESULT SetFVF(platform::DWORD fvf) override;
    platform::HRESULT SetVertexShader(platform::IDirect3DVertexShader9* shader) override;
    platform::HRESULT SetPixelShader(platform::IDirect3DPixelShader9* shader) override;
    platform::HRESULT SetVertexShaderConstantF(platform::UINT startRegister, const float* data,
                                               platform::UINT vector4fCount) override;
    platform::HRESULT GetVertexShaderConstantF(platform::UINT startRegister, float* data,
                                               platform::UINT vector4fCount) override;
    platform::HRESULT SetPixelShaderConstantF(platform::UINT startRegister, const float* data,
                                              platform::UINT vector4fCount) override;
    platform::HRESULT GetPixelShaderConstantF(platform::UINT startRegister, float* data,
                                              platform::UINT vector4fCount) override;
    // Notes the buffer for streams 0 and 1 and passes on higher streams without a note.
    platform::HRESULT SetStreamSource(platform::UINT stream, platform::IDirect3DVertexBuffer9* buffer,
                                      platform::UINT offsetInBytes, platform::UINT stride) override;
    platform::HRESULT SetIndices(platform::IDirect3DIndexBuffer9* indices) override;
    platform::HRESULT DrawPrimitive(platform::D3DPRIMITIVETYPE type, platform::UINT startVertex,
                                    platform::UINT primitiveCount) override;
    platform::HRESULT DrawIndexedPrimitive(platform::D3DPRIMITIVETYPE type, platform::INT baseVertexIndex,
                                           platform::UINT minVertexIndex, platform::UINT numVertices,
                                           platform::UINT startIndex, platform::UINT primitiveCount) override;
    platform::HRESULT DrawPrimitiveUP(platform::D3DPRIMITIVETYPE type, platform::UINT primitiveCount,
                                      const void* vertexData, platform::UINT vertexStride) override;
    platform::HRESULT DrawIndexedPrimitiveUP(platform::D3DPRIMITIVETYPE type, platform::UINT minVertexIndex,
                                             platform::UINT numVertices, platform::UINT primitiveCount,
                                             const void* indexData, platform::D3DFORMAT indexFormat,
                                             const void* vertexData, platform::UINT vertexStride) override;
};
