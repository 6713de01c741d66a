/*
 * Backs the graphics interfaces with heap memory. The constructor puts an Impl in the global
 * device pointer, so code drawing on that global reaches the Create functions here, which consult
 * the injected failure first and then hand out a reference-counted object. Each such object starts
 * with one reference, owned by the caller, and deletes itself when its count reaches zero. Locking
 * returns a pointer straight into the object's own storage, so writes are in place at once and
 * unlocking has nothing to copy back.
 */
#include "memory_device.h"

#include "render/device.h"

using namespace platform;

namespace {

// Shared by vertex and index buffers and by every MemoryDevice. It isn't reset when a device is
// made, so a buffer left unreleased under one device still counts under the next. Textures and
// surfaces are not counted.
int liveCount = 0;

// One buffer of either kind: a block of bytes, lockable whole or in part.
template <typename Interface, D3DRESOURCETYPE Type>
class MemoryBuffer final : public Interface {
public:
    // The vector zero-fills its elements, so a new buffer reads as zeros until something is
    // written through a lock.
    explicit MemoryBuffer(UINT length) : bytes(length) { ++liveCount; }
    ULONG AddRef() override { return ++references; }
    ULONG Release() override {
        // The count is copied to a local because the members no longer exist after delete this,
        // yet the new count must still be returned.
        const ULONG left = --references;
        if (left == 0) {
            --liveCount;
            delete this;
        }
        return left;
    }
    D3DRESOURCETYPE GetType() override { return Type; }
    // The requested size and the flags are ignored, so the caller keeps its writes within the
    // buffer. An offset equal to the length is accepted and gives a pointer one past the last
    // byte: with 64 bytes, offset 64 succeeds and offset 65 returns D3DERR_INVALIDCALL.
    HRESULT Lock(UINT offset, UINT, void** data, DWORD) override {
        if (offset > bytes.size()) return D3DERR_INVALIDCALL;
        *data = bytes.data() + offset;
        return S_OK;
    }
    HRESULT Unlock() override { return S_OK; }

    std::vector<uint8_t> bytes;
    ULONG references = 1;
};

using VertexBuffer = MemoryBuffer<IDirect3DVertexBuffer9, D3DRTYPE_VERTEXBUFFER>;
using IndexBuffer = MemoryBuffer<IDirect3DIndexBuffer9, D3DRTYPE_INDEXBUFFER>;

// Level 0 of an A8R8G8B8 texture: width x height pixels, rows packed (the
// pitch is width x 4).
class MemoryTexture final : public IDirect3DTexture9 {
public:
    // The width is widened to size_t before multiplying, so the byte count is worked out in that
    // type rather than in UINT.
    MemoryTexture(UINT width, UINT height) : width_(width), height_(height), pixels_(size_t{width} * height * 4) {}
    ULONG AddRef() override { return ++references_; }
    ULONG Release() override {
        const ULONG left = --references_;
        if (left == 0) delete this;
        return left;
    }
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_TEXTURE; }
    DWORD GetLevelCount() override { return 1; }
    void GenerateMipSubLevels() override {}
    HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) override {
        if (level != 0 || desc == nullptr) return D3DERR_INVALIDCALL;
        *desc = D3DSURFACE_DESC{};
        desc->Format = D3DFMT_A8R8G8B8;
        desc->Type = D3DRTYPE_SURFACE;
        desc->Pool = D3DPOOL_MANAGED;
        desc->Width = width_;
        desc->Height = height_;
        return S_OK;
    }
    HRESULT GetSurfaceLevel(UINT level, IDirect3DSurface9** surface) override;
    // Only the whole level can be locked; passing a rectangle is refused. A texture 5 pixels wide
    // reports a pitch of 20, so row 2 starts at byte 40.
    HRESULT LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD) override {
        if (level != 0 || locked == nullptr || rect != nullptr) return D3DERR_INVALIDCALL;
        locked->Pitch = static_cast<INT>(width_ * 4);
        locked->pBits = pixels_.data();
        return S_OK;
    }
    HRESULT UnlockRect(UINT) override { return S_OK; }

private:
    UINT width_, height_;
    ULONG references_ = 1;
    std::vector<uint8_t> pixels_;
};

// A texture's level 0 seen as a surface; it holds a reference to the texture.
class MemorySurface final : public IDirect3DSurface9 {
public:
    // The reference taken here keeps the pixels alive when the caller releases the texture before
    // the surface.
    explicit MemorySurface(MemoryTexture* texture) : texture_(texture) { texture_->AddRef(); }
    ULONG AddRef() override { return ++references_; }
    ULONG Release() override {
        const ULONG left = --references_;
        if (left == 0) {
            // This must come before delete this, while texture_ can still be read. It may destroy
            // the texture too, if the surface held the last reference.
            texture_->Release();
            delete this;
        }
        return left;
    }
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_SURFACE; }
    HRESULT GetDesc(D3DSURFACE_DESC* desc) override { return texture_->GetLevelDesc(0, desc); }
    HRESULT LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override {
        return texture_->LockRect(0, locked, rect, flags);
    }
    HRESULT UnlockRect() override { return S_OK; }

private:
    MemoryTexture* texture_;
    ULONG references_ = 1;
};

// Defined outside its class because it needs the complete MemorySurface. Each call makes a new
// surface with its own count, but all surfaces of one texture share its pixels.
HRESULT MemoryTexture::GetSurfaceLevel(UINT level, IDirect3DSurface9** surface) {
    if (level != 0 || surface == nullptr) return D3DERR_INVALIDCALL;
    *surface = new MemorySurface(this);
    return S_OK;
}

}  // namespace

// Only the texture and buffer creation functions do any work. The rest exist because the interface
// must be fully overridden before the class can be instantiated.
class MemoryDevice::Impl final : public IDirect3DDevice9 {
public:
    std::string failing;
    int failAfter = 0;
    UINT maxTextureSize = 0;

    // Only calls of the armed operation move the countdown. With failAfter 2 the first two calls
    // see 2 and 1 and pass, the third sees 0 and fails, and later ones see negative values and
    // keep failing.
    bool fails(const char* operation) {
        if (failing != operation) return false;
        return failAfter-- <= 0;
    }

    // The counts are constant because MemoryDevice owns this object: releasing the device through
    // its interface never destroys it.
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    HRESULT GetDeviceCaps(D3DCAPS9*) override { return E_NOTIMPL; }
    HRESULT CreateTexture(UINT width, UINT height, UINT, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                          IDirect3DTexture9** texture, void*) override {
        // The injected failure is tested before the arguments, so a call that would be refused for
        // its size still uses up one step of the countdown. The caller's pointer is left untouched
        // on either failure.
        if (fails("CreateTexture")) return E_OUTOFMEMORY;
        // The size limit is inclusive: with a maximum of 2048, a side of 2048 is accepted and 2049
        // is refused. The requested level count is ignored, since one level is stored whatever was
        // asked for.
        if (format != D3DFMT_A8R8G8B8 || pool != D3DPOOL_MANAGED || (usage & D3DUSAGE_RENDERTARGET) != 0 ||
            width == 0 || height == 0 || width > maxTextureSize || height > maxTextureSize)
            return D3DERR_INVALIDCALL;
        *texture = new MemoryTexture(width, height);
        return S_OK;
    }
    HRESULT CreateCubeTexture(UINT, UINT, DWORD, D3DFORMAT, D3DPOOL, IDirect3DCubeTexture9**, void*) override {
        return E_NOTIMPL;
    }
    HRESULT CreateDepthStencilSurface(UINT, UINT, D3DFORMAT, D3DMULTISAMPLE_TYPE, DWORD, BOOL, IDirect3DSurface9**,
                                      void*) override {
        return E_NOTIMPL;
    }
    // Only the length matters here; usage, vertex format and pool are ignored, so no combination
    // of them is refused.
    HRESULT CreateVertexBuffer(UINT length, DWORD, DWORD, D3DPOOL, IDirect3DVertexBuffer9** buffer, void*) override {
        if (fails("CreateVertexBuffer")) return E_OUTOFMEMORY;
        *buffer = new VertexBuffer(length);
        return S_OK;
    }
    HRESULT CreateIndexBuffer(UINT length, DWORD, D3DFORMAT, D3DPOOL, IDirect3DIndexBuffer9** buffer, void*) override {
        if (fails("CreateIndexBuffer")) return E_OUTOFMEMORY;
        *buffer = new IndexBuffer(length);
        return S_OK;
    }
    HRESULT CreateVertexDeclaration(const D3DVERTEXELEMENT9*, IDirect3DVertexDeclaration9**) override {
        return E_NOTIMPL;
    }
    HRESULT CreateVertexShader(const char*, IDirect3DVertexShader9**) override { return E_NOTIMPL; }
    HRESULT CreatePixelShader(const char*, IDirect3DPixelShader9**) override { return E_NOTIMPL; }
    HRESULT CreateStateBlock(D3DSTATEBLOCKTYPE, IDirect3DStateBlock9**) override { return E_NOTIMPL; }
    HRESULT CreateOffscreenPlainSurface(UINT, UINT, D3DFORMAT, D3DPOOL, IDirect3DSurface9**, void*) override {
        return E_NOTIMPL;
    }
    HRESULT GetRenderTargetData(IDirect3DSurface9*, IDirect3DSurface9*) override { return E_NOTIMPL; }
    HRESULT GetRenderTarget(DWORD, IDirect3DSurface9**) override { return E_NOTIMPL; }
    HRESULT GetDepthStencilSurface(IDirect3DSurface9**) override { return E_NOTIMPL; }
    HRESULT SetRenderTarget(DWORD, IDirect3DSurface9*) override { return E_NOTIMPL; }
    HRESULT SetDepthStencilSurface(IDirect3DSurface9*) override { return E_NOTIMPL; }
    HRESULT Clear(DWORD, const D3DRECT*, DWORD, D3DCOLOR, float, DWORD) override { return E_NOTIMPL; }
    HRESULT SetViewport(const D3DVIEWPORT9*) override { return E_NOTIMPL; }
    HRESULT GetViewport(D3DVIEWPORT9*) override { return E_NOTIMPL; }
    HRESULT SetScissorRect(const RECT*) override { return E_NOTIMPL; }
    HRESULT StretchRect(IDirect3DSurface9*, const RECT*, IDirect3DSurface9*, const RECT*,
                        D3DTEXTUREFILTERTYPE) override {
        return E_NOTIMPL;
    }
    HRESULT Present(const RECT*, const RECT*, WindowHandle, const void*) override { return E_NOTIMPL; }
    HRESULT BeginScene() override { return E_NOTIMPL; }
    HRESULT EndScene() override { return E_NOTIMPL; }
    HRESULT SetRenderState(D3DRENDERSTATETYPE, DWORD) override { return E_NOTIMPL; }
    HRESULT GetRenderState(D3DRENDERSTATETYPE, DWORD*) override { return E_NOTIMPL; }
    HRESULT SetTextureStageState(DWORD, D3DTEXTURESTAGESTATETYPE, DWORD) override { return E_NOTIMPL; }
    HRESULT GetTextureStageState(DWORD, D3DTEXTURESTAGESTATETYPE, DWORD*) override { return E_NOTIMPL; }
    HRESULT SetSamplerState(DWORD, D3DSAMPLERSTATETYPE, DWORD) override { return E_NOTIMPL; }
    HRESULT GetSamplerState(DWORD, D3DSAMPLERSTATETYPE, DWORD*) override { return E_NOTIMPL; }
    HRESULT SetTexture(DWORD, IDirect3DBaseTexture9*) override { return E_NOTIMPL; }
    HRESULT SetMaterial(const D3DMATERIAL9*) override { return E_NOTIMPL; }
    HRESULT GetMaterial(D3DMATERIAL9*) override { return E_NOTIMPL; }
    HRESULT SetTransform(D3DTRANSFORMSTATETYPE, const D3DMATRIX*) override { return E_NOTIMPL; }
    HRESULT GetTransform(D3DTRANSFORMSTATETYPE, D3DMATRIX*) override { return E_NOTIMPL; }
    HRESULT SetVertexDeclaration(IDirect3DVertexDeclaration9*) override { return E_NOTIMPL; }
    HRESULT SetFVF(DWORD) override { return E_NOTIMPL; }
    HRESULT SetVertexShader(IDirect3DVertexShader9*) override { return E_NOTIMPL; }
    HRESULT SetPixelShader(IDirect3DPixelShader9*) override { return E_NOTIMPL; }
    HRESULT SetVertexShaderConstantF(UINT, const float*, UINT) override { return E_NOTIMPL; }
    HRESULT GetVertexShaderConstantF(UINT, float*, UINT) override { return E_NOTIMPL; }
    HRESULT SetPixelShaderConstantF(UINT, const float*, UINT) override { return E_NOTIMPL; }
    HRESULT GetPixelShaderConstantF(UINT, float*, UINT) override { return E_NOTIMPL; }
    HRESULT SetStreamSource(UINT, IDirect3DVertexBuffer9*, UINT, UINT) override { return E_NOTIMPL; }
    HRESULT SetIndices(IDirect3DIndexBuffer9*) override { return E_NOTIMPL; }
    HRESULT DrawPrimitive(D3DPRIMITIVETYPE, UINT, UINT) override { return E_NOTIMPL; }
    HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE, INT, UINT, UINT, UINT, UINT) override { return E_NOTIMPL; }
    HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE, UINT, const void*, UINT) override { return E_NOTIMPL; }
    HRESULT DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE, UINT, UINT, UINT, const void*, D3DFORMAT, const void*,
                                   UINT) override {
        return E_NOTIMPL;
    }
};

// The initialiser saves the old global before the body overwrites it. Devices whose lifetimes nest
// must therefore end in reverse order of creation, or a stale pointer would be put back.
MemoryDevice::MemoryDevice(uint32_t maxTextureSize) : impl_(new Impl), previous_(::device) {
    impl_->maxTextureSize = maxTextureSize;
    ::device = impl_;
}

// The global is restored before the Impl is deleted, so it doesn't point at a destroyed object.
// Buffers and textures hold no pointer to the Impl and can outlive it.
MemoryDevice::~MemoryDevice() {
    ::device = previous_;
    delete impl_;
}

// One operation can be armed at a time: a new call replaces the earlier name and restarts the
// countdown from this moment.
void MemoryDevice::failOperation(const std::string& operation, int after) {
    impl_->failing = operation;
    impl_->failAfter = after;
}

int MemoryDevice::liveBuffers() const { return liveCount; }

// The type tag selects the cast, and static_cast checks nothing, so the argument must be a buffer
// created by this device class. The result refers to the live storage: it shows later writes and
// is valid only until the buffer's last release.
const std::vector<uint8_t>& MemoryDevice::contents(IDirect3DResource9* buffer) {
    if (buffer->GetType() == D3DRTYPE_VERTEXBUFFER) return static_cast<VertexBuffer*>(buffer)->bytes;
    return static_cast<IndexBuffer*>(buffer)->bytes;
}
