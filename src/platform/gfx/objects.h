#pragma once
// The layer's own objects behind the Direct3D 9 interfaces.
#include <array>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/gfx/d3d9.h"
#include "platform/gfx/formats.h"
#include "platform/gfx/gl.h"
#include "platform/gfx/gl_state_cache.h"
#include "platform/gfx/shader_text.h"
#include "platform/gfx/vertex_layout.h"

struct SDL_Window;

namespace platform::gfx {

class Device;

constexpr UINT kStreamCount = 4;
constexpr UINT kVertexRegisterCount = 256;
constexpr UINT kPixelRegisterCount = 32;

// True when the test hook asks this operation to fail.
bool injectedFailure(const char* operation);

// Reference counting for objects that own their count.
template <typename Interface>
class Counted : public Interface {
public:
    ULONG AddRef() override { return ++references_; }
    ULONG Release() override {
        const ULONG left = --references_;
        if (left == 0) delete this;
        return left;
    }

protected:
    ULONG references_ = 1;
};

// A resource keeps its device (and so the GL context) alive and clears
// itself from the device's state when it goes.
class DeviceChild {
public:
    explicit DeviceChild(Device* device);
    virtual ~DeviceChild();
    DeviceChild(const DeviceChild&) = delete;
    DeviceChild& operator=(const DeviceChild&) = delete;
    Device* device() const { return device_; }
    // The interface pointer under which the device's state may hold it.
    const void* identity() const { return identity_; }

protected:
    void setIdentity(const void* identity) { identity_ = identity; }

private:
    Device* device_;
    const void* identity_ = nullptr;
};

// One 2D image: a level or cube face of a texture, a depth-stencil
// renderbuffer, or pixels in system memory (no GL image: target 0) that
// render targets are read back into. Texture surfaces share their texture's
// reference count.
class Surface final : public IDirect3DSurface9 {
public:
    Surface(Device* device, IUnknown* owner, GLuint name, GLenum target, GLint level, UINT width, UINT height,
            D3DFORMAT format, DWORD usage, D3DPOOL pool);
    ~Surface() override;

    ULONG AddRef() override;
    ULONG Release() override;
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_SURFACE; }
    HRESULT GetDesc(D3DSURFACE_DESC* desc) override;
    HRESULT LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override;
    HRESULT UnlockRect() override;

    // A system-memory surface's GL side: the pixel buffer render targets are
    // copied into, and the fence of a copy still on its way (null: none).
    struct ReadBack {
        GLuint buffer = 0;
        GLsync pending = nullptr;
    };

    bool isDepthStencil() const { return target_ == GL_RENDERBUFFER; }
    bool inSystemMemory() const { return target_ == 0; }
    bool isRenderTarget() const { return (usage_ & D3DUSAGE_RENDERTARGET) != 0; }
    ReadBack& readBack() { return readBack_; }
    GLuint name() const { return name_; }
    GLenum target() const { return target_; }  // GL_TEXTURE_2D, a cube face or GL_RENDERBUFFER
    GLint level() const { return level_; }
    UINT width() const { return width_; }
    UINT height() const { return height_; }
    D3DFORMAT format() const { return format_; }
    // Called by the owner texture when level 0 changes.
    void setLevelChanged(bool* flag) { levelChanged_ = flag; }

private:
    Device* device_;
    IUnknown* owner_;    // null: a standalone depth-stencil surface
    ULONG references_ = 1;
    GLuint name_;
    GLenum target_;
    GLint level_;
    UINT width_, height_;
    D3DFORMAT format_;
    DWORD usage_;
    D3DPOOL pool_;
    std::vector<uint8_t> shadow_;  // the locked pixels; a system-memory surface's own
    ReadBack readBack_;
    RECT lockedRect_{};
    DWORD lockFlags_ = 0;
    bool locked_ = false;
    bool* levelChanged_ = nullptr;
};

// What a texture of either shape has.
class GlTexture : public DeviceChild {
public:
    GlTexture(Device* device, GLenum target, UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
              D3DPOOL pool);
    ~GlTexture() override;

    GLuint name() const { return name_; }
    GLenum target() const { return target_; }
    bool valid() const { return name_ != 0; }
    // Rebuilds the mip chain when level 0 changed and the texture makes its
    // own mips.
    void updateMips();
    void generateMips();
    // Null for a level callers cannot reach.
    Surface* surface(int face, UINT level) const;

protected:
    void makeSurfaces(IUnknown* owner, int faces);
    HRESULT describe(UINT level, D3DSURFACE_DESC* desc, D3DRESOURCETYPE type) const;

    GLuint name_ = 0;
    GLenum target_;
    UINT width_, height_;
    UINT levels_;         // levels a caller can reach
    UINT storedLevels_;   // levels GL holds
    DWORD usage_;
    D3DFORMAT format_;
    D3DPOOL pool_;
    bool levelZeroChanged_ = false;
    std::vector<std::unique_ptr<Surface>> surfaces_;  // face-major
};

class Texture final : public Counted<IDirect3DTexture9>, public GlTexture {
public:
    Texture(Device* device, UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool);
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_TEXTURE; }
    DWORD GetLevelCount() override { return levels_; }
    void GenerateMipSubLevels() override { generateMips(); }
    HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) override;
    HRESULT GetSurfaceLevel(UINT level, IDirect3DSurface9** surface) override;
    HRESULT LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override;
    HRESULT UnlockRect(UINT level) override;
};

class CubeTexture final : public Counted<IDirect3DCubeTexture9>, public GlTexture {
public:
    CubeTexture(Device* device, UINT edge, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool);
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_CUBETEXTURE; }
    DWORD GetLevelCount() override { return levels_; }
    void GenerateMipSubLevels() override { generateMips(); }
    HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) override;
    HRESULT GetCubeMapSurface(D3DCUBEMAP_FACES face, UINT level, IDirect3DSurface9** surface) override;
};

// The GL texture behind a bound D3D texture (null for none).
GlTexture* glTextureOf(IDirect3DBaseTexture9* texture);

// Vertex and index buffers keep a copy of their bytes; an unlock uploads
// the locked range (all of it after a discard).
class GlBuffer : public DeviceChild {
public:
    GlBuffer(Device* device, UINT length, DWORD usage, D3DPOOL pool);
    ~GlBuffer() override;
    GLuint name() const { return name_; }
    bool valid() const { return name_ != 0; }
    HRESULT lock(UINT offset, UINT size, void** data, DWORD flags);
    HRESULT unlock();
    // Copies the bytes written since the last upload into the GL buffer;
    // the draws call it for every buffer they use.
    void uploadPending();

private:
    GLuint name_ = 0;
    std::vector<uint8_t> bytes_;
    UINT lockedOffset_ = 0, lockedSize_ = 0;
    DWORD lockFlags_ = 0;
    bool locked_ = false;
    // Written and not yet uploaded: bytes pendingBegin_ .. pendingEnd_, or a
    // fresh store for the whole buffer after a D3DLOCK_DISCARD lock.
    size_t pendingBegin_ = 0, pendingEnd_ = 0;
    bool pendingDiscard_ = false;
};

class VertexBuffer final : public Counted<IDirect3DVertexBuffer9>, public GlBuffer {
public:
    VertexBuffer(Device* device, UINT length, DWORD usage, D3DPOOL pool) : GlBuffer(device, length, usage, pool) {
        setIdentity(static_cast<IDirect3DVertexBuffer9*>(this));
    }
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_VERTEXBUFFER; }
    void PreLoad() override { uploadPending(); }
    HRESULT Lock(UINT offset, UINT size, void** data, DWORD flags) override { return lock(offset, size, data, flags); }
    HRESULT Unlock() override { return unlock(); }
};

class IndexBuffer final : public Counted<IDirect3DIndexBuffer9>, public GlBuffer {
public:
    IndexBuffer(Device* device, UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool)
        : GlBuffer(device, length, usage, pool), format_(format) {
        setIdentity(static_cast<IDirect3DIndexBuffer9*>(this));
    }
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_INDEXBUFFER; }
    void PreLoad() override { uploadPending(); }
    HRESULT Lock(UINT offset, UINT size, void** data, DWORD flags) override { return lock(offset, size, data, flags); }
    HRESULT Unlock() override { return unlock(); }
    D3DFORMAT format() const { return format_; }

private:
    D3DFORMAT format_;
};

class VertexDeclaration final : public Counted<IDirect3DVertexDeclaration9>, public DeviceChild {
public:
    VertexDeclaration(Device* device, const VertexLayout& layout) : DeviceChild(device), layout(layout) {
        setIdentity(static_cast<IDirect3DVertexDeclaration9*>(this));
    }
    const VertexLayout layout;
};

// A compiled GLSL stage; serial numbers key the linked programs. A pixel
// stage also has a variant with the alpha test, compiled when first drawn.
class ShaderStage : public DeviceChild {
public:
    ShaderStage(Device* device, GLenum type, const std::string& text, std::string alphaTestedText = {});
    ~ShaderStage() override;
    bool valid() const { return name_ != 0; }
    GLuint name() const { return name_; }
    GLuint alphaTestedName();
    uint32_t serial() const { return serial_; }

private:
    GLuint name_ = 0;
    GLuint alphaTestedName_ = 0;
    std::string alphaTestedText_;
    uint32_t serial_;
};

class VertexShader final : public Counted<IDirect3DVertexShader9>, public ShaderStage {
public:
    VertexShader(Device* device, const std::string& text) : ShaderStage(device, GL_VERTEX_SHADER, text) {
        setIdentity(static_cast<IDirect3DVertexShader9*>(this));
    }
};

class PixelShader final : public Counted<IDirect3DPixelShader9>, public ShaderStage {
public:
    PixelShader(Device* device, const char* text)
        : ShaderStage(device, GL_FRAGMENT_SHADER, pixelProgramText(text, false), pixelProgramText(text, true)) {
        setIdentity(static_cast<IDirect3DPixelShader9*>(this));
    }
};

// A linked pair of stages with its uniform locations and the versions of
// the device data it last received.
struct Program {
    GLuint name = 0;
    GLint vertexRegisters = -1, pixelRegisters = -1;
    GLint vertexRegisterCount = 0, pixelRegisterCount = 0;
    GLint viewport = -1, pointSize = -1, alphaFunc = -1, alphaRef = -1;
    GLint worldViewProjection = -1, zScale = -1, textureFactor = -1;
    uint64_t vertexRegistersVersion = 0, pixelRegistersVersion = 0, viewportVersion = 0, fixedVersion = 0;
};

// Everything a D3DSBT_ALL state block captures.
struct DeviceState {
    std::array<DWORD, kRenderStateCount> renderStates{};
    std::array<std::array<DWORD, kTextureStageStateCount>, kStageCount> stageStates{};
    std::array<std::array<DWORD, kSamplerStateCount>, kStageCount> samplerStates{};
    std::array<IDirect3DBaseTexture9*, kStageCount> textures{};
    struct Stream {
        IDirect3DVertexBuffer9* buffer = nullptr;
        UINT offset = 0;
        UINT stride = 0;
    };
    std::array<Stream, kStreamCount> streams{};
    IDirect3DIndexBuffer9* indices = nullptr;
    IDirect3DVertexDeclaration9* declaration = nullptr;  // also set by SetFVF
    DWORD fvf = 0;
    IDirect3DVertexShader9* vertexShader = nullptr;
    IDirect3DPixelShader9* pixelShader = nullptr;
    std::array<std::array<float, 4>, kVertexRegisterCount> vertexRegisters{};
    std::array<std::array<float, 4>, kPixelRegisterCount> pixelRegisters{};
    D3DVIEWPORT9 viewport{};
    RECT scissor{};
    D3DMATRIX world{}, view{}, projection{};
    D3DMATERIAL9 material{};
};

// Calls fn on every object a state refers to (for reference counting).
template <typename Fn>
void forEachObject(const DeviceState& state, Fn fn) {
    for (IDirect3DBaseTexture9* t : state.textures) fn(static_cast<IUnknown*>(t));
    for (const DeviceState::Stream& s : state.streams) fn(static_cast<IUnknown*>(s.buffer));
    fn(state.indices);
    fn(state.declaration);
    fn(state.vertexShader);
    fn(state.pixelShader);
}

// The kind of texture a stage holds, which decides how its programs sample it.
inline TextureKind textureKindOf(IDirect3DBaseTexture9* texture) {
    if (texture == nullptr) return kNoTexture;
    return texture->GetType() == D3DRTYPE_CUBETEXTURE ? kTextureCube : kTexture2D;
}

}  // namespace platform::gfx
