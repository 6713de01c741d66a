/*
 * Backs the Direct3D 9 resources with GL objects. Callers write into copies in system memory: a
 * surface sends its locked rectangle to GL when it is unlocked, while a buffer only widens a
 * pending byte range that uploadPending() sends later. A texture's surfaces borrow its GL name and
 * reference count, and flag level 0 changes for updateMips(). Shader stages compile on
 * construction, except for the alpha-tested variant, which waits for its first request.
 */
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/gfx/gl_device.h"
#include "platform/gfx/invalid_call.h"

namespace platform::gfx {

namespace {

// Halves the larger side down to 1 and counts the sizes: 256 x 64 goes 256, 128 and so on to 1,
// which is 9 levels.
UINT fullChainLength(UINT width, UINT height) {
    UINT levels = 1;
    for (UINT size = std::max(width, height); size > 1; size /= 2) ++levels;
    return levels;
}

// The clamp is for oblong images: 256 x 64 at level 7 is 2 x 1, where the shift alone would give a
// height of 0.
UINT levelSize(UINT size, UINT level) { return std::max<UINT>(1, size >> level); }

bool wholeOrInside(const RECT* rect, UINT width, UINT height, RECT* out) {
    if (rect == nullptr) {
        *out = RECT{0, 0, static_cast<int32_t>(width), static_cast<int32_t>(height)};
        return true;
    }
    // The right and bottom edges are exclusive, so right may equal the width, but an empty or
    // inverted rectangle fails.
    if (rect->left < 0 || rect->top < 0 || rect->right > static_cast<int32_t>(width) ||
        rect->bottom > static_cast<int32_t>(height) || rect->left >= rect->right || rect->top >= rect->bottom) {
        return false;
    }
    *out = *rect;
    return true;
}

}  // namespace

DeviceChild::DeviceChild(Device* device) : device_(device) { device_->retain(); }

// Runs after the derived destructors, so their glDelete calls still have the context that this
// hold keeps alive. Forgetting comes before the release, because the release may be what ends the
// device.
DeviceChild::~DeviceChild() {
    device_->forget(identity_);
    device_->releaseChild();
}

// --- Surfaces ---------------------------------------------------------------

Surface::Surface(Device* device, IUnknown* owner, GLuint name, GLenum target, GLint level, UINT width, UINT height,
                 D3DFORMAT format, DWORD usage, D3DPOOL pool)
    : device_(device), owner_(owner), name_(name), target_(target), level_(level), width_(width),
      height_(height), format_(format), usage_(usage), pool_(pool) {
    // A texture's surfaces rely on the texture's own hold on the device. A standalone surface
    // takes one here, and the destructor returns it under the same test.
    if (owner_ == nullptr) device_->retain();
    // A dynamic surface is locked again and again while frames are drawn (a
    // video's pictures): its lock memory is taken now, not in the first
    // frame that shows it.
    if ((usage & D3DUSAGE_DYNAMIC) != 0) {
        shadow_.resize(static_cast<size_t>(width) * height * formatInfo(format).bytesPerPixel);
    }
}

Surface::~Surface() {
    if (owner_ != nullptr) return;  // the texture deletes its own GL object
    device_->forget(this);
    if (isDepthStencil()) glDeleteRenderbuffers(1, &name_);
    glDeleteBuffers(1, &readBack_.buffer);
    if (readBack_.pending != nullptr) glDeleteSync(readBack_.pending);
    device_->releaseChild();
}

ULONG Surface::AddRef() {
    if (owner_ != nullptr) return owner_->AddRef();
    return ++references_;
}

// Through this forwarding, a caller holding one level or face keeps the whole texture alive. The
// delete below is reached by standalone surfaces only; the others belong to their texture's
// surfaces_.
ULONG Surface::Release() {
    if (owner_ != nullptr) return owner_->Release();
    const ULONG left = --references_;
    if (left == 0) delete this;
    return left;
}

HRESULT Surface::GetDesc(D3DSURFACE_DESC* desc) {
    if (desc == nullptr) return invalidCall("GetDesc: no description pointer");
    *desc = D3DSURFACE_DESC{format_, D3DRTYPE_SURFACE, usage_, pool_, D3DMULTISAMPLE_NONE, 0, width_, height_};
    return S_OK;
}

// Hands out a pointer into shadow_, whose rows span the full surface width even when only a part
// is locked. One lock may be open at a time.
HRESULT Surface::LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) {
    if (injectedFailure("Lock")) return D3DERR_INVALIDCALL;
    RECT area;
    if (locked == nullptr || locked_ || isDepthStencil() || !wholeOrInside(rect, width_, height_, &area)) {
        return invalidCall("LockRect: no locked-rectangle pointer, locked already, a depth-stencil surface, or a "
                           "rectangle outside the surface");
    }
    const UINT bytesPerPixel = formatInfo(format_).bytesPerPixel;
    const UINT pitch = width_ * bytesPerPixel;
    // Must come before the read-backs below, which write through shadow_.data(). Later locks find
    // the size unchanged and keep the earlier pixels.
    shadow_.resize(static_cast<size_t>(pitch) * height_);
    // A copy from a render target may still be on its way; it has to land in shadow_ before the
    // caller sees the memory.
    if (readBack_.pending != nullptr) device_->finishReadBack(*this, shadow_.data());
    if ((flags & D3DLOCK_READONLY) != 0 && isRenderTarget()) {
        if (!device_->readPixels(*this, area, shadow_.data() + area.top * pitch + area.left * bytesPerPixel, pitch)) {
            return invalidCall("LockRect: a render target whose format cannot be read back");
        }
    }
    // Set only after any read-back has succeeded, so a failed lock leaves the surface unlocked.
    locked_ = true;
    lockedRect_ = area;
    lockFlags_ = flags;
    locked->Pitch = static_cast<INT>(pitch);
    // With a width of 16 and 4 bytes per pixel, a rectangle at left 2, top 3 starts at byte 3 * 64
    // + 2 * 4 = 200.
    locked->pBits = shadow_.data() + static_cast<size_t>(area.top) * pitch + static_cast<size_t>(area.left) * bytesPerPixel;
    return S_OK;
}

HRESULT Surface::UnlockRect() {
    if (!locked_) return invalidCall("UnlockRect: not locked");
    locked_ = false;
    if ((lockFlags_ & D3DLOCK_READONLY) != 0 || inSystemMemory()) return S_OK;
    const FormatInfo info = formatInfo(format_);
    // GL binds a cube map as a whole but uploads to one face, so this differs from target_ for
    // cube faces.
    const GLenum bindTarget = target_ == GL_TEXTURE_2D ? GL_TEXTURE_2D : GL_TEXTURE_CUBE_MAP;
    device_->cache().bindTexture(GlStateCache::kUploadUnit, bindTarget, name_);
    device_->cache().selectUnit(GlStateCache::kUploadUnit);
    // Rows in shadow_ have no padding. At GL's default alignment of 4, rows of five one-byte
    // pixels would be read as 8 bytes apart.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, static_cast<GLint>(width_));
    const uint8_t* first = shadow_.data() + static_cast<size_t>(lockedRect_.top) * width_ * info.bytesPerPixel +
                           static_cast<size_t>(lockedRect_.left) * info.bytesPerPixel;
    glTexSubImage2D(target_, level_, lockedRect_.left, lockedRect_.top, lockedRect_.right - lockedRect_.left,
                    lockedRect_.bottom - lockedRect_.top, info.uploadFormat, info.uploadType, first);
    // The row length is context-wide state; left set, it would skew later uploads of other widths.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    if (level_ == 0 && levelChanged_ != nullptr) *levelChanged_ = true;
    return S_OK;
}

// --- Textures ---------------------------------------------------------------

GlTexture::GlTexture(Device* device, GLenum target, UINT width, UINT height, UINT levels, DWORD usage,
                     D3DFORMAT format, D3DPOOL pool)
    : DeviceChild(device), target_(target), width_(width), height_(height), usage_(usage), format_(format),
      pool_(pool) {
    const FormatInfo info = formatInfo(format);
    const UINT chain = fullChainLength(width, height);
    // Zero levels asks for the full chain, and a request beyond the chain is cut down: 64 x 64
    // with 10 levels stores 7.
    storedLevels_ = levels == 0 || (usage & D3DUSAGE_AUTOGENMIPMAP) != 0 ? chain : std::min(levels, chain);
    // A texture that makes its own mips shows only level 0 to callers.
    levels_ = (usage & D3DUSAGE_AUTOGENMIPMAP) != 0 ? 1 : storedLevels_;
    // name_ stays 0 here, which makes valid() false and keeps the derived constructors from
    // creating surfaces.
    if (info.internalFormat == 0 || info.depthStencil || width == 0 || height == 0) return;
    glGenTextures(1, &name_);
    GlStateCache& cache = device->cache();
    cache.bindTexture(GlStateCache::kUploadUnit, target, name_);
    cache.selectUnit(GlStateCache::kUploadUnit);
    const int faces = target == GL_TEXTURE_CUBE_MAP ? 6 : 1;
    for (UINT level = 0; level < storedLevels_; ++level) {
        for (int face = 0; face < faces; ++face) {
            // The six GL face targets are consecutive and in the order of D3DCUBEMAP_FACES, so the
            // face number can be added directly.
            const GLenum imageTarget = faces == 6 ? GL_TEXTURE_CUBE_MAP_POSITIVE_X + face : GL_TEXTURE_2D;
            glTexImage2D(imageTarget, static_cast<GLint>(level), static_cast<GLint>(info.internalFormat),
                         static_cast<GLsizei>(levelSize(width, level)), static_cast<GLsizei>(levelSize(height, level)),
                         0, info.uploadFormat, info.uploadType, nullptr);
        }
    }
    // Sampler objects carry the filters; the level range keeps one-level
    // textures complete under mip filters.
    glTexParameteri(target, GL_TEXTURE_BASE_LEVEL, 0);
    glTexParameteri(target, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(storedLevels_ - 1));
    if (info.alphaIsOne) glTexParameteri(target, GL_TEXTURE_SWIZZLE_A, GL_ONE);
    // GL would fill the missing green and blue with 0, whereas Direct3D reads absent channels as
    // 1.
    if (info.redOnly) {
        glTexParameteri(target, GL_TEXTURE_SWIZZLE_G, GL_ONE);
        glTexParameteri(target, GL_TEXTURE_SWIZZLE_B, GL_ONE);
        glTexParameteri(target, GL_TEXTURE_SWIZZLE_A, GL_ONE);
    }
}

GlTexture::~GlTexture() {
    surfaces_.clear();
    if (name_ != 0) glDeleteTextures(1, &name_);
}

// Called from the derived constructors, because GlTexture itself has no IUnknown to pass as owner.
// surface() depends on the push order: all levels of one face, then the next face.
void GlTexture::makeSurfaces(IUnknown* owner, int faces) {
    for (int face = 0; face < faces; ++face) {
        for (UINT level = 0; level < levels_; ++level) {
            const GLenum imageTarget = faces == 6 ? GL_TEXTURE_CUBE_MAP_POSITIVE_X + face : GL_TEXTURE_2D;
            surfaces_.push_back(std::make_unique<Surface>(device(), owner, name_, imageTarget,
                                                          static_cast<GLint>(level), levelSize(width_, level),
                                                          levelSize(height_, level), format_, usage_, pool_));
            surfaces_.back()->setLevelChanged(&levelZeroChanged_);
        }
    }
}

Surface* GlTexture::surface(int face, UINT level) const {
    if (level >= levels_) return nullptr;
    // With 3 levels, face 2 level 1 is entry 2 * 3 + 1 = 7. The face is not checked here, so
    // callers must pass one the texture has.
    return surfaces_[static_cast<size_t>(face) * levels_ + level].get();
}

HRESULT GlTexture::describe(UINT level, D3DSURFACE_DESC* desc, D3DRESOURCETYPE) const {
    Surface* s = surface(0, level);
    return s == nullptr ? invalidCall("GetLevelDesc: level past the last") : s->GetDesc(desc);
}

// The flag gathers several level 0 unlocks, such as those of six cube faces, into one rebuild.
// Without automatic mips, the levels the caller filled are left alone.
void GlTexture::updateMips() {
    if (levelZeroChanged_ && (usage_ & D3DUSAGE_AUTOGENMIPMAP) != 0) generateMips();
}

void GlTexture::generateMips() {
    levelZeroChanged_ = false;
    if (storedLevels_ < 2) return;
    device()->cache().bindTexture(GlStateCache::kUploadUnit, target_, name_);
    device()->cache().selectUnit(GlStateCache::kUploadUnit);
    // Overwrites every stored level above 0, including any the caller uploaded.
    glGenerateMipmap(target_);
}

Texture::Texture(Device* device, UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool)
    : GlTexture(device, GL_TEXTURE_2D, width, height, levels, usage, format, pool) {
    // The device's state holds textures by this base pointer. The GlTexture part of the object may
    // have another address, so forget() has to be given this one.
    setIdentity(static_cast<IDirect3DBaseTexture9*>(this));
    if (valid()) makeSurfaces(this, 1);
}

HRESULT Texture::GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) { return describe(level, desc, D3DRTYPE_TEXTURE); }

HRESULT Texture::GetSurfaceLevel(UINT level, IDirect3DSurface9** out) {
    if (out == nullptr) return invalidCall("GetSurfaceLevel: no surface pointer");
    *out = nullptr;
    if (injectedFailure("GetSurfaceLevel")) return D3DERR_INVALIDCALL;
    Surface* s = surface(0, level);
    if (s == nullptr) return invalidCall("GetSurfaceLevel: level past the last");
    // The reference is counted on the texture, and the caller's Release() on the surface gives it
    // back there.
    s->AddRef();
    *out = s;
    return S_OK;
}

HRESULT Texture::LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) {
    Surface* s = surface(0, level);
    return s == nullptr ? invalidCall("LockRect: level past the last") : s->LockRect(locked, rect, flags);
}

HRESULT Texture::UnlockRect(UINT level) {
    Surface* s = surface(0, level);
    return s == nullptr ? invalidCall("UnlockRect: level past the last") : s->UnlockRect();
}

CubeTexture::CubeTexture(Device* device, UINT edge, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool)
    : GlTexture(device, GL_TEXTURE_CUBE_MAP, edge, edge, levels, usage, format, pool) {
    setIdentity(static_cast<IDirect3DBaseTexture9*>(this));
    if (valid()) makeSurfaces(this, 6);
}

HRESULT CubeTexture::GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) {
    return describe(level, desc, D3DRTYPE_CUBETEXTURE);
}

HRESULT CubeTexture::GetCubeMapSurface(D3DCUBEMAP_FACES face, UINT level, IDirect3DSurface9** out) {
    if (out == nullptr) return invalidCall("GetCubeMapSurface: no surface pointer");
    *out = nullptr;
    if (face > D3DCUBEMAP_FACE_NEGATIVE_Z) return invalidCall("GetCubeMapSurface: face past NEGATIVE_Z");
    Surface* s = surface(static_cast<int>(face), level);
    if (s == nullptr) return invalidCall("GetCubeMapSurface: level past the last");
    s->AddRef();
    *out = s;
    return S_OK;
}

// The casts go through the concrete class because IDirect3DBaseTexture9 and GlTexture are
// unrelated bases; GetType() tells which cast is valid.
GlTexture* glTextureOf(IDirect3DBaseTexture9* texture) {
    if (texture == nullptr) return nullptr;
    if (texture->GetType() == D3DRTYPE_CUBETEXTURE) return static_cast<CubeTexture*>(texture);
    return static_cast<Texture*>(texture);
}

// --- Buffers ----------------------------------------------------------------

GlBuffer::GlBuffer(Device* device, UINT length, DWORD usage, D3DPOOL) : DeviceChild(device), bytes_(length) {
    if (length == 0) return;
    glGenBuffers(1, &name_);
    // This target is not part of the vertex array state. Binding an index buffer to its usual
    // target here would alter the bound vertex array.
    glBindBuffer(GL_COPY_WRITE_BUFFER, name_);
    glBufferData(GL_COPY_WRITE_BUFFER, length, nullptr,
                 (usage & D3DUSAGE_DYNAMIC) != 0 ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW);
}

GlBuffer::~GlBuffer() {
    if (name_ != 0) glDeleteBuffers(1, &name_);
}

HRESULT GlBuffer::lock(UINT offset, UINT size, void** data, DWORD flags) {
    if (injectedFailure("Lock")) return D3DERR_INVALIDCALL;
    if (data == nullptr || locked_ || offset > bytes_.size()) {
        return invalidCall("Lock: no data pointer, locked already, or an offset past the buffer");
    }
    // Size 0 means the rest of the buffer: offset 200 in 1000 bytes locks 800.
    if (size == 0) size = static_cast<UINT>(bytes_.size()) - offset;
    // Compared by subtraction because a 32-bit sum could wrap: offset 16 plus size 4294967288
    // would come out as 8 and pass.
    if (size > bytes_.size() - offset) return invalidCall("Lock: the range runs past the buffer");
    locked_ = true;
    lockedOffset_ = offset;
    lockedSize_ = size;
    lockFlags_ = flags;
    *data = bytes_.data() + offset;
    return S_OK;
}

HRESULT GlBuffer::unlock() {
    if (!locked_) return invalidCall("Unlock: not locked");
    locked_ = false;
    if ((lockFlags_ & D3DLOCK_READONLY) != 0 || lockedSize_ == 0) return S_OK;
    // Stays set until the next upload, which then sends the whole buffer and so covers later
    // partial locks too.
    if ((lockFlags_ & D3DLOCK_DISCARD) != 0) pendingDiscard_ = true;
    const size_t end = static_cast<size_t>(lockedOffset_) + lockedSize_;
    // Equal ends mean nothing is pending. Merging with that 0..0 would stretch the range back to
    // the start of the buffer.
    if (pendingBegin_ == pendingEnd_) {
        pendingBegin_ = lockedOffset_;
        pendingEnd_ = end;
    } else {
        // One range covers all writes: 100..200 and then 300..350 becomes 100..350, and the bytes
        // between are resent from the copy.
        pendingBegin_ = std::min<size_t>(pendingBegin_, lockedOffset_);
        pendingEnd_ = std::max(pendingEnd_, end);
    }
    return S_OK;
}

void GlBuffer::uploadPending() {
    if (pendingBegin_ == pendingEnd_ && !pendingDiscard_) return;
    glBindBuffer(GL_COPY_WRITE_BUFFER, name_);
    if (pendingDiscard_) {
        // A fresh store: draws still reading the old contents are not waited for.
        GLint usage = GL_DYNAMIC_DRAW;
        // The usage hint chosen at creation is not kept in a member, so it is read back from GL
        // for the new store.
        glGetBufferParameteriv(GL_COPY_WRITE_BUFFER, GL_BUFFER_USAGE, &usage);
        glBufferData(GL_COPY_WRITE_BUFFER, static_cast<GLsizeiptr>(bytes_.size()), bytes_.data(),
                     static_cast<GLenum>(usage));
    } else {
        glBufferSubData(GL_COPY_WRITE_BUFFER, static_cast<GLintptr>(pendingBegin_),
                        static_cast<GLsizeiptr>(pendingEnd_ - pendingBegin_), bytes_.data() + pendingBegin_);
    }
    pendingBegin_ = pendingEnd_ = 0;
    pendingDiscard_ = false;
}

// --- Shaders ----------------------------------------------------------------

namespace {

// 0 when the text does not compile; the log goes to standard error.
GLuint compileStage(GLenum type, const std::string& text) {
    const GLuint name = glCreateShader(type);
    const char* source = text.c_str();
    glShaderSource(name, 1, &source, nullptr);
    glCompileShader(name);
    GLint compiled = GL_FALSE;
    glGetShaderiv(name, GL_COMPILE_STATUS, &compiled);
    if (compiled == GL_TRUE) return name;
    char log[2048] = {};
    glGetShaderInfoLog(name, sizeof log, nullptr, log);
    std::fprintf(stderr, "gfx: %s shader does not compile:\n%s\n", type == GL_VERTEX_SHADER ? "vertex" : "pixel", log);
    glDeleteShader(name);
    return 0;
}

}  // namespace

ShaderStage::ShaderStage(Device* device, GLenum type, const std::string& text, std::string alphaTestedText)
    : DeviceChild(device), alphaTestedText_(std::move(alphaTestedText)), serial_(device->nextSerial()) {
    name_ = compileStage(type, text);
}

GLuint ShaderStage::alphaTestedName() {
    if (alphaTestedName_ == 0 && !alphaTestedText_.empty()) {
        alphaTestedName_ = compileStage(GL_FRAGMENT_SHADER, alphaTestedText_);
        // Cleared whether or not it compiled, so a variant that fails is tried and logged once and
        // gives 0 from then on.
        alphaTestedText_.clear();
    }
    return alphaTestedName_;
}

// A shader still attached to a program is only marked for deletion by GL and lives until it is
// detached or the program goes.
ShaderStage::~ShaderStage() {
    if (name_ != 0) glDeleteShader(name_);
    if (alphaTestedName_ != 0) glDeleteShader(alphaTestedName_);
}

}  // namespace platform::gfx
