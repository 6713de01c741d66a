/*
 * Swaps itself in for the global device pointer and forwards the calls made on it to the device it
 * replaced, returning that device's HRESULT. The setters for shaders, declaration, textures and
 * streams note the pointer before forwarding it, so the notes show what was asked for, whether or
 * not the real device accepted it. EndScene is the one place that runs test code on the way.
 * Render and stage states are not noted; two helpers read them back from the real device.
 */
#include "support/state_recording_device.h"

#include "render/device.h"

using namespace platform;

// real has to take the old pointer before the body overwrites device; in the other order this
// object would forward to itself without end.
StateRecordingDevice::StateRecordingDevice() : real(device) { device = this; }

// Puts back the pointer saved at construction, so recorders that overlap must end in reverse
// order. If the first of two ended first, the second would later set device to the first one,
// which is gone by then.
StateRecordingDevice::~StateRecordingDevice() { device = real; }

DWORD StateRecordingDevice::renderState(D3DRENDERSTATETYPE state) {
    // The HRESULT is dropped, so this 0 is what a test sees when the query fails without writing a
    // value.
    DWORD value = 0;
    real->GetRenderState(state, &value);
    return value;
}

DWORD StateRecordingDevice::stageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type) {
    // As in renderState, 0 stands for a failed query that wrote nothing as well as for a real 0.
    DWORD value = 0;
    real->GetTextureStageState(stage, type, &value);
    return value;
}

HRESULT StateRecordingDevice::GetDeviceCaps(D3DCAPS9* caps) { return real->GetDeviceCaps(caps); }

// The texture comes from the real device unwrapped. The program therefore holds the same address
// that SetTexture later notes, and a test can compare the two directly.
HRESULT StateRecordingDevice::CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
                                            D3DPOOL pool, IDirect3DTexture9** texture, void* sharedHandle) {
    return real->CreateTexture(width, height, levels, usage, format, pool, texture, sharedHandle);
}

HRESULT StateRecordingDevice::CreateCubeTexture(UINT edgeLength, UINT levels, DWORD usage, D3DFORMAT format,
                                                D3DPOOL pool, IDirect3DCubeTexture9** texture, void* sharedHandle) {
    return real->CreateCubeTexture(edgeLength, levels, usage, format, pool, texture, sharedHandle);
}

HRESULT StateRecordingDevice::CreateDepthStencilSurface(UINT width, UINT height, D3DFORMAT format,
                                                        D3DMULTISAMPLE_TYPE multiSample, DWORD multisampleQuality,
                                                        BOOL discard, IDirect3DSurface9** surface, void* sharedHandle) {
    return real->CreateDepthStencilSurface(width, height, format, multiSample, multisampleQuality, discard, surface,
                                           sharedHandle);
}

HRESULT StateRecordingDevice::CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                                                 IDirect3DVertexBuffer9** buffer, void* sharedHandle) {
    return real->CreateVertexBuffer(length, usage, fvf, pool, buffer, sharedHandle);
}

HRESULT StateRecordingDevice::CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                                IDirect3DIndexBuffer9** buffer, void* sharedHandle) {
    return real->CreateIndexBuffer(length, usage, format, pool, buffer, sharedHandle);
}

HRESULT StateRecordingDevice::CreateVertexDeclaration(const D3DVERTEXELEMENT9* elements,
                                                      IDirect3DVertexDeclaration9** declaration) {
    return real->CreateVertexDeclaration(elements, declaration);
}

// Takes source text, unlike Direct3D 9 itself, where this method takes compiled byte code.
HRESULT StateRecordingDevice::CreateVertexShader(const char* source, IDirect3DVertexShader9** shader) {
    return real->CreateVertexShader(source, shader);
}

HRESULT StateRecordingDevice::CreatePixelShader(const char* source, IDirect3DPixelShader9** shader) {
    return real->CreatePixelShader(source, shader);
}

// A state block is applied by a call on the block, not on this class, so the setters below do not
// see what it changes and the noted pointers stay as they were.
HRESULT StateRecordingDevice::CreateStateBlock(D3DSTATEBLOCKTYPE type, IDirect3DStateBlock9** block) {
    return real->CreateStateBlock(type, block);
}

HRESULT StateRecordingDevice::CreateOffscreenPlainSurface(UINT width, UINT height, D3DFORMAT format, D3DPOOL pool,
                                                          IDirect3DSurface9** surface, void* sharedHandle) {
    return real->CreateOffscreenPlainSurface(width, height, format, pool, surface, sharedHandle);
}

HRESULT StateRecordingDevice::GetRenderTargetData(IDirect3DSurface9* renderTarget, IDirect3DSurface9* destination) {
    return real->GetRenderTargetData(renderTarget, destination);
}

HRESULT StateRecordingDevice::GetRenderTarget(DWORD index, IDirect3DSurface9** surface) {
    return real->GetRenderTarget(index, surface);
}

HRESULT StateRecordingDevice::GetDepthStencilSurface(IDirect3DSurface9** surface) {
    return real->GetDepthStencilSurface(surface);
}

// Targets are not noted, because GetRenderTarget can ask the real device for the current one.
HRESULT StateRecordingDevice::SetRenderTarget(DWORD index, IDirect3DSurface9* surface) {
    return real->SetRenderTarget(index, surface);
}

HRESULT StateRecordingDevice::SetDepthStencilSurface(IDirect3DSurface9* surface) {
    return real->SetDepthStencilSurface(surface);
}

HRESULT StateRecordingDevice::Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z,
                                    DWORD stencil) {
    return real->Clear(count, rects, flags, color, z, stencil);
}

HRESULT StateRecordingDevice::SetViewport(const D3DVIEWPORT9* viewport) { return real->SetViewport(viewport); }

HRESULT StateRecordingDevice::GetViewport(D3DVIEWPORT9* viewport) { return real->GetViewport(viewport); }

HRESULT StateRecordingDevice::SetScissorRect(const RECT* rect) { return real->SetScissorRect(rect); }

HRESULT StateRecordingDevice::StretchRect(IDirect3DSurface9* source, const RECT* sourceRect,
                                          IDirect3DSurface9* destination, const RECT* destinationRect,
                                          D3DTEXTUREFILTERTYPE filter) {
    return real->StretchRect(source, sourceRect, destination, destinationRect, filter);
}

HRESULT StateRecordingDevice::Present(const RECT* sourceRect, const RECT* destinationRect, WindowHandle overrideWindow,
                                      const void* dirtyRegion) {
    return real->Present(sourceRect, destinationRect, overrideWindow, dirtyRegion);
}

HRESULT StateRecordingDevice::BeginScene() { return real->BeginScene(); }

HRESULT StateRecordingDevice::EndScene() {
    // The check is needed because calling an empty std::function throws. The callback runs while
    // the scene is still open and before the real device hears of the end; a callback that called
    // EndScene on this object would land here again.
    if (onEndScene) onEndScene();
    return real->EndScene();
}

// Nothing to note here: renderState() asks the real device, which also knows values set before
// this object took over.
HRESULT StateRecordingDevice::SetRenderState(D3DRENDERSTATETYPE state, DWORD value) {
    return real->SetRenderState(state, value);
}

HRESULT StateRecordingDevice::GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) {
    return real->GetRenderState(state, value);
}

HRESULT StateRecordingDevice::SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) {
    return real->SetTextureStageState(stage, type, value);
}

HRESULT StateRecordingDevice::GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value) {
    return real->GetTextureStageState(stage, type, value);
}

// There is no helper for sampler states; a test reads them through GetSamplerState.
HRESULT StateRecordingDevice::SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value) {
    return real->SetSamplerState(sampler, type, value);
}

HRESULT StateRecordingDevice::GetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD* value) {
    return real->GetSamplerState(sampler, type, value);
}

HRESULT StateRecordingDevice::SetTexture(DWORD stage, IDirect3DBaseTexture9* texture) {
    // The bound keeps the write inside the array. Stage 7 is noted; stage 8 and the vertex texture
    // samplers, which start at 257, are only passed on. The note takes no reference, so it does
    // not keep the texture alive.
    if (stage < 8) textures[stage] = texture;
    return real->SetTexture(stage, texture);
}

HRESULT StateRecordingDevice::SetMaterial(const D3DMATERIAL9* material) { return real->SetMaterial(material); }

HRESULT StateRecordingDevice::GetMaterial(D3DMATERIAL9* material) { return real->GetMaterial(material); }

HRESULT StateRecordingDevice::SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) {
    return real->SetTransform(state, matrix);
}

HRESULT StateRecordingDevice::GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) {
    return real->GetTransform(state, matrix);
}

HRESULT StateRecordingDevice::SetVertexDeclaration(IDirect3DVertexDeclaration9* declaration) {
    // The parameter hides the member of the same name; without this-> the line would assign the
    // parameter to itself and note nothing.
    this->declaration = declaration;
    return real->SetVertexDeclaration(declaration);
}

HRESULT StateRecordingDevice::SetFVF(DWORD fvf) {
    // In Direct3D 9 an FVF and a declaration replace each other, so keeping the earlier pointer
    // would report a declaration that is no longer in use.
    declaration = nullptr;  // a declaration made for the FVF, not one of the program's
    return real->SetFVF(fvf);
}

HRESULT StateRecordingDevice::SetVertexShader(IDirect3DVertexShader9* shader) {
    // A null shader is noted like any other value; in Direct3D 9 it selects fixed-function vertex
    // processing.
    vertexShader = shader;
    return real->SetVertexShader(shader);
}

HRESULT StateRecordingDevice::SetPixelShader(IDirect3DPixelShader9* shader) {
    pixelShader = shader;
    return real->SetPixelShader(shader);
}

// Counts are in registers of four floats, so data must hold vector4fCount * 4 values: a 4 x 4
// matrix is 4 registers and 16 floats. The constants are not noted, since the matching getter
// reads them back.
HRESULT StateRecordingDevice::SetVertexShaderConstantF(UINT startRegister, const float* data, UINT vector4fCount) {
    return real->SetVertexShaderConstantF(startRegister, data, vector4fCount);
}

HRESULT StateRecordingDevice::GetVertexShaderConstantF(UINT startRegister, float* data, UINT vector4fCount) {
    return real->GetVertexShaderConstantF(startRegister, data, vector4fCount);
}

HRESULT StateRecordingDevice::SetPixelShaderConstantF(UINT startRegister, const float* data, UINT vector4fCount) {
    return real->SetPixelShaderConstantF(startRegister, data, vector4fCount);
}

HRESULT StateRecordingDevice::GetPixelShaderConstantF(UINT startRegister, float* data, UINT vector4fCount) {
    return real->GetPixelShaderConstantF(startRegister, data, vector4fCount);
}

HRESULT StateRecordingDevice::SetStreamSource(UINT stream, IDirect3DVertexBuffer9* buffer, UINT offsetInBytes,
                                              UINT stride) {
    // Streams 0 and 1 are noted, by buffer only: the offset and stride go to the real device and
    // are not kept.
    if (stream < 2) streams[stream] = buffer;
    return real->SetStreamSource(stream, buffer, offsetInBytes, stride);
}

// The index buffer is passed on without a note, so a test cannot learn it from this object.
HRESULT StateRecordingDevice::SetIndices(IDirect3DIndexBuffer9* indices) { return real->SetIndices(indices); }

// The draw calls leave the notes alone, so right after a draw they still hold the objects that
// were last set before it.
HRESULT StateRecordingDevice::DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount) {
    return real->DrawPrimitive(type, startVertex, primitiveCount);
}

HRESULT StateRecordingDevice::DrawIndexedPrimitive(D3DPRIMITIVETYPE type, INT baseVertexIndex, UINT minVertexIndex,
                                                   UINT numVertices, UINT startIndex, UINT primitiveCount) {
    return real->DrawIndexedPrimitive(type, baseVertexIndex, minVertexIndex, numVertices, startIndex, primitiveCount);
}

// The vertices come from the caller's memory here. streams is not touched and goes on showing the
// last SetStreamSource buffers, not the source of this draw.
HRESULT StateRecordingDevice::DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* vertexData,
                                              UINT vertexStride) {
    return real->DrawPrimitiveUP(type, primitiveCount, vertexData, vertexStride);
}

// Both indices and vertices come from memory, so streams does not describe this draw either.
HRESULT StateRecordingDevice::DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, UINT minVertexIndex, UINT numVertices,
                                                     UINT primitiveCount, const void* indexData, D3DFORMAT indexFormat,
                                                     const void* vertexData, UINT vertexStride) {
    return real->DrawIndexedPrimitiveUP(type, minVertexIndex, numVertices, primitiveCount, indexData, indexFormat,
                                        vertexData, vertexStride);
}
