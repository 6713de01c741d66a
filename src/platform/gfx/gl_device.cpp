/*
 * Implements the D3D9 device on OpenGL: it creates resources, keeps the D3D state and tracks what
 * each change makes stale. The Create* methods go through createObject, which handles null places,
 * injected failures and refusals in one order. Setters store into state_ and raise dirty flags or
 * version numbers rather than calling GL themselves. state_ holds bound objects by plain pointer
 * without a reference, so forget() has to clear an object that goes away. A StateBlock does take
 * references, and plays its copy back through applyState(). The device is deleted once its own
 * count and its count of children have both reached zero.
 */
#include "platform/gfx/gl_device.h"
#include "platform/gfx/invalid_call.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace platform::gfx {

namespace {

D3DMATRIX identityMatrix() {
    D3DMATRIX m{};
    for (int i = 0; i < 4; ++i) m.m[i][i] = 1.0f;
    return m;
}

// The usual row by column product. D3D transforms row vectors, so the left matrix acts first. With
// a scaling by 2 and b moving x by 5, r.m[3][0] is 5 and x = 1 lands on 7; with the two swapped it
// is 10 and x = 1 lands on 12.
D3DMATRIX multiply(const D3DMATRIX& a, const D3DMATRIX& b) {
    D3DMATRIX r{};
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k) sum += a.m[i][k] * b.m[k][j];
            r.m[i][j] = sum;
        }
    }
    return r;
}

// The stage states whose change makes SetTextureStageState mark the program for another choice. A
// state not listed here is stored without raising a flag.
bool stageStateShapesProgram(D3DTEXTURESTAGESTATETYPE type) {
    return type == D3DTSS_COLOROP || type == D3DTSS_COLORARG1 || type == D3DTSS_COLORARG2 ||
           type == D3DTSS_ALPHAOP || type == D3DTSS_ALPHAARG1 || type == D3DTSS_ALPHAARG2 ||
           type == D3DTSS_TEXCOORDINDEX;
}

bool renderStateShapesProgram(D3DRENDERSTATETYPE state) {
    return state == D3DRS_ALPHATESTENABLE || state == D3DRS_ALPHAFUNC;
}

// States that raise fixedVersion_ when they change. The alpha test switch and function are in this
// list and in the one above, because they touch both the program and its uniforms. D3DRS_ALPHAREF
// is only here, so moving the threshold keeps the current program.
bool renderStateFeedsUniforms(D3DRENDERSTATETYPE state) {
    return state == D3DRS_ALPHATESTENABLE || state == D3DRS_ALPHAREF || state == D3DRS_ALPHAFUNC ||
           state == D3DRS_TEXTUREFACTOR || state == D3DRS_ZENABLE || state == D3DRS_POINTSIZE;
}

// What a Create* makes of its arguments: the new object, or the reason the
// layer refuses them.
template <typename Object>
struct Made {
    // createObject looks at refusal first and takes a null there to mean that object was made. A
    // make function must therefore fill in one of the two.
    Object* object = nullptr;
    const char* refusal = nullptr;
};
// Carries a reason before the object type is known. The conversion lets the same `return
// refused(...)` work in every make lambda, whether it returns Made<Texture> or Made<VertexBuffer>.
struct Refusal {
    const char* reason;
    template <typename Object>
    operator Made<Object>() const {
        return {nullptr, reason};
    }
};
Refusal refused(const char* reason) { return {reason}; }

// The one skeleton of every Create*. The place for the object (and the
// inputs, when `given` is false) must exist, or the call is invalid; the
// place is nulled first, so that every failure leaves it null. A test can
// fail the call by its operation's name (none: it cannot), which returns
// `failure`; then `make` checks the arguments and makes the object. An
// object whose GL name could not be made is released and the call returns
// `failure` too.
template <typename Interface, typename Make>
HRESULT createObject(Interface** out, bool given, const char* missing, const char* operation, HRESULT failure,
                     Make make) {
    // Nothing is written on this path: either there is no place to null, or the inputs are missing
    // and the place keeps what it held.
    if (out == nullptr || !given) return invalidCall(missing);
    *out = nullptr;
    if (operation != nullptr && injectedFailure(operation)) return failure;
    const auto made = make();
    if (made.refusal != nullptr) return invalidCall(made.refusal);
    // Settled at compile time: an object type without a valid() method skips the check and counts
    // as made. The object is released rather than deleted, so that it goes the same way as one the
    // program lets go of.
    if constexpr (requires { made.object->valid(); }) {
        if (!made.object->valid()) {
            made.object->Release();
            return failure;
        }
    }
    *out = made.object;
    return S_OK;
}

}  // namespace

// Maps a render state to the group of GL state that has to be set again when it changes. The
// result is a bit mask for renderStatesDirty_, so changing D3DRS_SRCBLEND marks the whole blend
// group, not one value.
uint32_t renderStateGroups(D3DRENDERSTATETYPE state) {
    switch (state) {
        case D3DRS_ALPHABLENDENABLE:
        case D3DRS_SRCBLEND:
        case D3DRS_DESTBLEND:
        case D3DRS_BLENDOP: return kBlendStates;
        case D3DRS_ZENABLE:
        case D3DRS_ZWRITEENABLE:
        case D3DRS_ZFUNC: return kDepthStates;
        case D3DRS_STENCILENABLE:
        case D3DRS_STENCILFAIL:
        case D3DRS_STENCILZFAIL:
        case D3DRS_STENCILPASS:
        case D3DRS_STENCILFUNC:
        case D3DRS_STENCILREF:
        case D3DRS_STENCILMASK:
        case D3DRS_STENCILWRITEMASK: return kStencilStates;
        case D3DRS_CULLMODE: return kCullStates;
        case D3DRS_COLORWRITEENABLE: return kColorMaskStates;
        case D3DRS_SCISSORTESTENABLE: return kScissorStates;
        case D3DRS_FILLMODE: return kFillStates;
        // States with no GL group of their own, such as D3DRS_TEXTUREFACTOR, mark nothing here;
        // they can still raise fixedVersion_ or programDirty_.
        default: return 0;
    }
}

namespace {

// Registers start .. start + count - 1 lie in a file of size registers
// (written so that no sum can wrap around).
bool registersInFile(UINT start, UINT count, UINT size) { return start <= size && count <= size - start; }

// OSTREL_NO_STATE_CACHE=1: every state is set at every draw, to rule the
// state cache out when a picture is wrong.
bool stateCacheSwitchedOff() {
    const char* value = std::getenv("OSTREL_NO_STATE_CACHE");
    // Only the exact text "1" counts; an unset variable, "true" or "01" leaves the cache on.
    return value != nullptr && std::strcmp(value, "1") == 0;
}

// Captures the device state and keeps a reference to what it names.
class StateBlock final : public Counted<IDirect3DStateBlock9>, public DeviceChild {
public:
    explicit StateBlock(Device* device) : DeviceChild(device) { Capture(); }
    ~StateBlock() override { forEachObject(captured_, release); }
    HRESULT Capture() override {
        // The references of the previous capture must go before captured_ is overwritten, since it
        // is the only record of them. The new copy then takes one reference for each object it
        // names.
        forEachObject(captured_, release);
        captured_ = device()->state();
        forEachObject(captured_, [](IUnknown* o) {
            if (o != nullptr) o->AddRef();
        });
        return S_OK;
    }
    HRESULT Apply() override {
        // The block keeps its references after applying, so it can be applied again.
        device()->applyState(captured_);
        return S_OK;
    }

private:
    static void release(IUnknown* o) {
        if (o != nullptr) o->Release();
    }
    // Owns one reference to each object it names, unlike the device's own state_, whose pointers
    // are plain. That keeps a captured texture or shader alive after the program has released it.
    DeviceState captured_;
};

}  // namespace

Device::Device(SDL_Window* window, void* glContext, const D3DPRESENT_PARAMETERS& parameters, const D3DCAPS9& caps)
    : window_(window), glContext_(glContext), parameters_(parameters), caps_(caps) {
    // Comes before createEmptyStageTextures(), which already binds through cache_.
    cache_.bypass = stateCacheSwitchedOff();
    glGenVertexArrays(1, &vertexArray_);
    // The core profile has no default vertex array, and attribute setup and draws fail without a
    // bound one.
    glBindVertexArray(vertexArray_);
    glGenFramebuffers(1, &targetFramebuffer_);
    glGenFramebuffers(1, &scratchRead_);
    glGenFramebuffers(1, &scratchDraw_);
    glGenBuffers(1, &upVertexBuffer_);
    glGenBuffers(1, &upIndexBuffer_);
    glGenSamplers(kStageCount, samplers_.data());
    createEmptyStageTextures();
    // Flat shading takes the first vertex of a triangle, as in D3D9.
    glProvokingVertex(GL_FIRST_VERTEX_CONVENTION);
    // Lets the vertex program set the point size through gl_PointSize; otherwise GL would use the
    // fixed size from glPointSize.
    glEnable(GL_PROGRAM_POINT_SIZE);
    glFrontFace(GL_CCW);
    // Rows are packed without padding. At GL's default alignment of 4, a 16-bit image 3 pixels
    // wide has rows of 6 bytes, but GL would step 8 bytes from row to row and skew the picture.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);

    backBuffer_ = new Texture(this, parameters.BackBufferWidth, parameters.BackBufferHeight, 1,
                              D3DUSAGE_RENDERTARGET, parameters.BackBufferFormat, D3DPOOL_DEFAULT);
    // A constructor has no HRESULT to return, so a failure here shows as a null backBuffer_. The
    // device is then left without a render target or default state, but its GL names exist and the
    // destructor can still delete them.
    if (!backBuffer_->valid()) {
        backBuffer_->Release();
        backBuffer_ = nullptr;
        return;
    }
    renderTarget_ = backBuffer_->surface(0, 0);
    // renderTarget_ counts as a holder of its own, and destroy() drops it separately from
    // backBuffer_.
    renderTarget_->AddRef();
    if (parameters.EnableAutoDepthStencil) {
        autoDepthStencil_ =
            newDepthSurface(parameters.BackBufferWidth, parameters.BackBufferHeight, parameters.AutoDepthStencilFormat);
        // The reference from creation belongs to autoDepthStencil_ and this second one to
        // depthStencil_. destroy() releases both members, so without it the surface would be
        // released once too often.
        autoDepthStencil_->AddRef();
        depthStencil_ = autoDepthStencil_;
    }
    setDefaultState();
}

// The context is still current here unless its window went first, in which
// case SDL has let go of it and the deletions below do nothing.
Device::~Device() {
    for (auto& entry : programs_) glDeleteProgram(entry.second.name);
    glDeleteSamplers(kStageCount, samplers_.data());
    const GLuint emptyStage[2] = {emptyStage2D_, emptyStageCube_};
    glDeleteTextures(2, emptyStage);
    glDeleteBuffers(1, &upVertexBuffer_);
    glDeleteBuffers(1, &upIndexBuffer_);
    glDeleteFramebuffers(1, &targetFramebuffer_);
    glDeleteFramebuffers(1, &scratchRead_);
    glDeleteFramebuffers(1, &scratchDraw_);
    glDeleteVertexArrays(1, &vertexArray_);
    // Must come last, because the deletions above need the context that owns the names.
    SDL_GL_DeleteContext(static_cast<SDL_GLContext>(glContext_));
}

ULONG Device::Release() {
    // The count is copied into a local because destroy() may delete the device, after which no
    // member can be read. Reaching 0 does not always free it: children that are still held keep it
    // alive.
    const ULONG left = --references_;
    if (left == 0) destroy();
    return left;
}

// Lets go of everything the device holds itself; the device goes once the
// last resource the program still holds is released.
void Device::destroy() {
    // Nulls each member after releasing it, and skips those that were never made, such as the
    // depth surfaces of a device without an automatic one.
    auto drop = [](auto*& object) {
        if (object != nullptr) object->Release();
        object = nullptr;
    };
    drop(renderTarget_);
    drop(depthStencil_);
    drop(autoDepthStencil_);
    drop(backBuffer_);
    for (auto& entry : fvfDeclarations_) entry.second->Release();
    fvfDeclarations_.clear();
    // The references to these stages are held in ownedStages_; the two fixed stage tables are
    // cleared without releasing anything.
    for (IUnknown* stage : ownedStages_) stage->Release();
    ownedStages_.clear();
    fixedVertexStages_.clear();
    fixedPixelStages_.clear();
    // Set only after the drops above. Each of them may end in releaseChild(), which deletes the
    // device when released_ is true and no child is left; with the flag set earlier, the device
    // could vanish in the middle of this function. The check below then covers the case where the
    // drops already took the last child.
    released_ = true;
    if (children_ == 0) delete this;
}

// The other half of the deferred deletion. If the program releases the device while it holds two
// textures, destroy() leaves it in place, the first texture to go brings children_ to 1, and the
// second brings it to 0 and deletes the device.
void Device::releaseChild() {
    --children_;
    if (released_ && children_ == 0) delete this;
}

// Takes a dying object out of every binding, since state_ holds no reference that would keep it
// alive. The comparison is by address, so the caller must pass the address of the interface that
// was bound. Null skips this step, as it would match every empty slot, and just has everything
// applied again.
void Device::forget(const void* object) {
    if (object != nullptr) {
        for (IDirect3DBaseTexture9*& t : state_.textures) {
            if (t == object) {
                t = nullptr;
                programDirty_ = true;
            }
        }
        for (DeviceState::Stream& s : state_.streams) {
            // The whole slot is reset, so the offset and stride of the lost buffer do not outlive
            // it.
            if (s.buffer == object) s = DeviceState::Stream{};
        }
        if (state_.indices == object) state_.indices = nullptr;
        if (state_.declaration == object) state_.declaration = nullptr;
        if (state_.vertexShader == object) state_.vertexShader = nullptr;
        if (state_.pixelShader == object) state_.pixelShader = nullptr;
    }
    // GL may hand a deleted object's name to the next one.
    reapplyEverything();
}

// Drops every assumption about what GL currently holds, so that all state counts as stale. The
// versions move on rather than back to 0, so a number noted earlier cannot pass for the current
// one.
void Device::reapplyEverything() {
    cache_.reset();
    inputDirty_ = true;
    programDirty_ = true;
    // One bit for each sampler, 0 to 7, numbered as in SetSamplerState.
    samplersDirty_ = 0xFF;
    targetsDirty_ = true;
    renderStatesDirty_ = kAllRenderStates;
    attributesKnown_ = false;
    ++vertexRegistersVersion_;
    ++pixelRegistersVersion_;
    ++viewportVersion_;
    ++fixedVersion_;
}

// D3D9 gives a shader that samples an empty stage (0, 0, 0, 1). GL would
// sample whatever texture an earlier draw left on the unit, so empty stages
// get these; one level, so that they are complete under every filter.
void Device::createEmptyStageTextures() {
    static constexpr uint8_t kOpaqueBlack[4] = {0, 0, 0, 0xFF};
    const struct {
        GLuint* name;
        GLenum target;
        int faces;
    } kinds[] = {{&emptyStage2D_, GL_TEXTURE_2D, 1}, {&emptyStageCube_, GL_TEXTURE_CUBE_MAP, 6}};
    for (const auto& kind : kinds) {
        glGenTextures(1, kind.name);
        cache_.bindTexture(GlStateCache::kUploadUnit, kind.target, *kind.name);
        // glTexParameteri and glTexImage2D act on the active unit, so the upload unit is selected
        // explicitly after the bind.
        cache_.selectUnit(GlStateCache::kUploadUnit);
        glTexParameteri(kind.target, GL_TEXTURE_MAX_LEVEL, 0);
        for (int face = 0; face < kind.faces; ++face) {
            // GL numbers the six cube faces consecutively from POSITIVE_X, so face 5 gives
            // NEGATIVE_Z. A cube map is complete only when all six have an image of the same size
            // and format.
            const GLenum image = kind.faces == 6 ? GL_TEXTURE_CUBE_MAP_POSITIVE_X + face : GL_TEXTURE_2D;
            glTexImage2D(image, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, kOpaqueBlack);
        }
    }
}

// Writes the slots directly, so these stores raise no dirty flag and no version. A caller that
// used this after drawing had begun would also need reapplyEverything().
void Device::setDefaultState() {
    DWORD* rs = state_.renderStates.data();
    // Depth testing starts on only when the device brings its own depth surface.
    rs[D3DRS_ZENABLE] = parameters_.EnableAutoDepthStencil ? D3DZB_TRUE : D3DZB_FALSE;
    rs[D3DRS_FILLMODE] = D3DFILL_SOLID;
    rs[D3DRS_SHADEMODE] = D3DSHADE_GOURAUD;
    rs[D3DRS_ZWRITEENABLE] = TRUE;
    rs[D3DRS_LASTPIXEL] = TRUE;
    rs[D3DRS_SRCBLEND] = D3DBLEND_ONE;
    rs[D3DRS_DESTBLEND] = D3DBLEND_ZERO;
    rs[D3DRS_CULLMODE] = D3DCULL_CCW;
    rs[D3DRS_ZFUNC] = D3DCMP_LESSEQUAL;
    rs[D3DRS_ALPHAFUNC] = D3DCMP_ALWAYS;
    rs[D3DRS_STENCILFAIL] = rs[D3DRS_STENCILZFAIL] = rs[D3DRS_STENCILPASS] = D3DSTENCILOP_KEEP;
    rs[D3DRS_STENCILFUNC] = D3DCMP_ALWAYS;
    rs[D3DRS_STENCILMASK] = rs[D3DRS_STENCILWRITEMASK] = 0xFFFFFFFFu;
    rs[D3DRS_TEXTUREFACTOR] = 0xFFFFFFFFu;
    rs[D3DRS_LIGHTING] = TRUE;
    rs[D3DRS_COLORVERTEX] = TRUE;
    rs[D3DRS_DIFFUSEMATERIALSOURCE] = D3DMCS_COLOR1;
    rs[D3DRS_SPECULARMATERIALSOURCE] = D3DMCS_COLOR2;
    rs[D3DRS_POINTSIZE] = 0x3F800000u;  // 1.0f
    // One bit for each channel: red 1, green 2, blue 4 and alpha 8, so 0xF writes all four.
    rs[D3DRS_COLORWRITEENABLE] = 0xF;
    rs[D3DRS_BLENDOP] = D3DBLENDOP_ADD;
    for (DWORD stage = 0; stage < kStageCount; ++stage) {
        DWORD* ts = state_.stageStates[stage].data();
        // Only stage 0 starts active. It multiplies its texture's color by the incoming diffuse
        // color and takes alpha from the texture alone. A disabled color operation ends the chain,
        // so the later stages play no part until the program turns them on.
        ts[D3DTSS_COLOROP] = stage == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE;
        ts[D3DTSS_ALPHAOP] = stage == 0 ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE;
        ts[D3DTSS_COLORARG1] = ts[D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
        ts[D3DTSS_COLORARG2] = ts[D3DTSS_ALPHAARG2] = D3DTA_CURRENT;
        ts[D3DTSS_COLORARG0] = ts[D3DTSS_ALPHAARG0] = ts[D3DTSS_RESULTARG] = D3DTA_CURRENT;
        // Each stage starts with the coordinate set of its own number: stage 2 reads set 2.
        ts[D3DTSS_TEXCOORDINDEX] = stage;
        DWORD* ss = state_.samplerStates[stage].data();
        ss[D3DSAMP_ADDRESSU] = ss[D3DSAMP_ADDRESSV] = ss[D3DSAMP_ADDRESSW] = D3DTADDRESS_WRAP;
        ss[D3DSAMP_MAGFILTER] = ss[D3DSAMP_MINFILTER] = D3DTEXF_POINT;
        ss[D3DSAMP_MIPFILTER] = D3DTEXF_NONE;
        ss[D3DSAMP_MAXANISOTROPY] = 1;
    }
    state_.world = state_.view = state_.projection = identityMatrix();
    // The product of three identity matrices is the identity, so copying one of them is enough.
    std::memcpy(worldViewProjection_, &state_.world, sizeof worldViewProjection_);
    resetTargetRectangles();
}

HRESULT Device::GetDeviceCaps(D3DCAPS9* caps) {
    if (caps == nullptr) return invalidCall("GetDeviceCaps: no caps to fill");
    *caps = caps_;
    return S_OK;
}

// --- Creation ---------------------------------------------------------------

HRESULT Device::CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                              IDirect3DTexture9** texture, void*) {
    // The lambda captures by reference, which is sound because createObject runs it before
    // returning and does not keep it.
    return createObject(texture, true, "CreateTexture: no texture pointer", "CreateTexture", D3DERR_OUTOFVIDEOMEMORY,
                        [&]() -> Made<Texture> {
                            const FormatInfo info = formatInfo(format);
                            // A size equal to the cap passes; only a larger one is refused. The
                            // format test comes from formatInfo, whose internalFormat of 0 stands
                            // for every format it does not list. Depth formats are listed there,
                            // so they need a test of their own.
                            if (info.internalFormat == 0 || info.depthStencil || width == 0 || height == 0 ||
                                width > caps_.MaxTextureWidth || height > caps_.MaxTextureHeight ||
                                ((usage & D3DUSAGE_RENDERTARGET) != 0 && pool != D3DPOOL_DEFAULT)) {
                                return refused("CreateTexture: format, size or pool not offered (render targets "
                                               "live in D3DPOOL_DEFAULT)");
                            }
                            return {new Texture(this, width, height, levels, usage, format, pool)};
                        });
}

HRESULT Device::CreateCubeTexture(UINT edgeLength, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                  IDirect3DCubeTexture9** texture, void*) {
    return createObject(texture, true, "CreateCubeTexture: no texture pointer", "CreateCubeTexture",
                        D3DERR_OUTOFVIDEOMEMORY, [&]() -> Made<CubeTexture> {
                            const FormatInfo info = formatInfo(format);
                            // The faces are square, so one edge is checked, against the width cap
                            // alone.
                            if (info.internalFormat == 0 || info.depthStencil || edgeLength == 0 ||
                                edgeLength > caps_.MaxTextureWidth ||
                                ((usage & D3DUSAGE_RENDERTARGET) != 0 && pool != D3DPOOL_DEFAULT)) {
                                return refused("CreateCubeTexture: format, size or pool not offered (render "
                                               "targets live in D3DPOOL_DEFAULT)");
                            }
                            return {new CubeTexture(this, edgeLength, levels, usage, format, pool)};
                        });
}

HRESULT Device::CreateDepthStencilSurface(UINT width, UINT height, D3DFORMAT format, D3DMULTISAMPLE_TYPE multiSample,
                                          DWORD, BOOL, IDirect3DSurface9** surface, void*) {
    return createObject(surface, true, "CreateDepthStencilSurface: no surface pointer", "CreateDepthStencilSurface",
                        D3DERR_OUTOFVIDEOMEMORY, [&]() -> Made<Surface> {
                            const FormatInfo info = formatInfo(format);
                            if (!info.depthStencil || multiSample != D3DMULTISAMPLE_NONE || width == 0 ||
                                height == 0 || width > caps_.MaxTextureWidth || height > caps_.MaxTextureHeight) {
                                return refused("CreateDepthStencilSurface: not a depth format, multisampled, or a "
                                               "size not offered");
                            }
                            return {newDepthSurface(width, height, format)};
                        });
}

// Makes the storage as a renderbuffer, which can be attached to a framebuffer but not sampled as a
// texture. The Surface receives the GL name, and the returned pointer carries the reference from
// creation, which the caller takes over.
Surface* Device::newDepthSurface(UINT width, UINT height, D3DFORMAT format) {
    GLuint name = 0;
    glGenRenderbuffers(1, &name);
    glBindRenderbuffer(GL_RENDERBUFFER, name);
    glRenderbufferStorage(GL_RENDERBUFFER, formatInfo(format).internalFormat, static_cast<GLsizei>(width),
                          static_cast<GLsizei>(height));
    return new Surface(this, nullptr, name, GL_RENDERBUFFER, 0, width, height, format, D3DUSAGE_DEPTHSTENCIL,
                       D3DPOOL_DEFAULT);
}

HRESULT Device::CreateOffscreenPlainSurface(UINT width, UINT height, D3DFORMAT format, D3DPOOL pool,
                                           IDirect3DSurface9** surface, void*) {
    return createObject(surface, true, "CreateOffscreenPlainSurface: no surface pointer", "CreateOffscreenPlainSurface",
                        D3DERR_OUTOFVIDEOMEMORY, [&]() -> Made<Surface> {
                            const FormatInfo info = formatInfo(format);
                            if (pool != D3DPOOL_SYSTEMMEM || info.internalFormat == 0 || info.depthStencil ||
                                width == 0 || height == 0 || width > caps_.MaxTextureWidth ||
                                height > caps_.MaxTextureHeight) {
                                return refused("CreateOffscreenPlainSurface: not in system memory, a format that "
                                               "cannot be read back, or a size not offered");
                            }
                            // The GL name and target are 0, because a system memory surface has no
                            // GL object behind it.
                            return {new Surface(this, nullptr, 0, 0, 0, width, height, format, 0, D3DPOOL_SYSTEMMEM)};
                        });
}

HRESULT Device::CreateVertexBuffer(UINT length, DWORD usage, DWORD, D3DPOOL pool, IDirect3DVertexBuffer9** buffer,
                                   void*) {
    return createObject(buffer, true, "CreateVertexBuffer: no buffer pointer", "CreateVertexBuffer",
                        D3DERR_OUTOFVIDEOMEMORY, [&]() -> Made<VertexBuffer> {
                            if (length == 0) return refused("CreateVertexBuffer: length 0");
                            return {new VertexBuffer(this, length, usage, pool)};
                        });
}

HRESULT Device::CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                  IDirect3DIndexBuffer9** buffer, void*) {
    return createObject(buffer, true, "CreateIndexBuffer: no buffer pointer", "CreateIndexBuffer",
                        D3DERR_OUTOFVIDEOMEMORY, [&]() -> Made<IndexBuffer> {
                            if (length == 0 || (format != D3DFMT_INDEX16 && format != D3DFMT_INDEX32)) {
                                return refused("CreateIndexBuffer: length 0, or a format other than INDEX16 and "
                                               "INDEX32");
                            }
                            return {new IndexBuffer(this, length, usage, format, pool)};
                        });
}

HRESULT Device::CreateVertexDeclaration(const D3DVERTEXELEMENT9* elements, IDirect3DVertexDeclaration9** out) {
    return createObject(out, elements != nullptr, "CreateVertexDeclaration: no declaration pointer or no elements",
                        "CreateVertexDeclaration", E_FAIL, [&]() -> Made<VertexDeclaration> {
                            VertexLayout layout;
                            // The elements are translated once, at creation, so a declaration that
                            // exists has a layout this layer could build. The caller's array is
                            // not handed on to the object.
                            if (!layoutFromDeclaration(elements, &layout)) {
                                return refused("CreateVertexDeclaration: an element this layer cannot feed");
                            }
                            return {new VertexDeclaration(this, layout)};
                        });
}

HRESULT Device::CreateVertexShader(const char* source, IDirect3DVertexShader9** shader) {
    return createObject(shader, source != nullptr, "CreateVertexShader: no shader pointer or no source",
                        "CreateVertexShader", E_FAIL, [&]() -> Made<VertexShader> {
                            // Vertex source goes through vertexProgramText() first, while
                            // CreatePixelShader hands its source over as it came.
                            return {new VertexShader(this, vertexProgramText(source))};
                        });
}

HRESULT Device::CreatePixelShader(const char* source, IDirect3DPixelShader9** shader) {
    return createObject(shader, source != nullptr, "CreatePixelShader: no shader pointer or no source",
                        "CreatePixelShader", E_FAIL,
                        [&]() -> Made<PixelShader> { return {new PixelShader(this, source)}; });
}

// A state block cannot be failed from a test.
HRESULT Device::CreateStateBlock(D3DSTATEBLOCKTYPE type, IDirect3DStateBlock9** block) {
    return createObject(block, true, "CreateStateBlock: no block pointer", nullptr, E_FAIL,
                        [&]() -> Made<StateBlock> {
                            // The only kind offered.
                            if (type != D3DSBT_ALL) return refused("CreateStateBlock: a type other than D3DSBT_ALL");
                            // The constructor captures at once, so a new block already holds the
                            // state of this moment and can be applied without a call to Capture().
                            return {new StateBlock(this)};
                        });
}

// --- State ------------------------------------------------------------------

HRESULT Device::SetRenderState(D3DRENDERSTATETYPE state, DWORD value) {
    if (state >= kRenderStateCount) return invalidCall("SetRenderState: state number past the last render state");
    DWORD& slot = state_.renderStates[state];
    // Setting the value already held costs nothing, which also lets applyState() replay whole
    // tables cheaply. A real change can have up to three effects: changing D3DRS_ALPHAREF only
    // raises fixedVersion_, D3DRS_ALPHAFUNC also marks the program, and D3DRS_ZENABLE raises
    // fixedVersion_ and marks the depth group.
    if (slot == value) return S_OK;
    slot = value;
    if (renderStateFeedsUniforms(state)) ++fixedVersion_;
    if (renderStateShapesProgram(state)) programDirty_ = true;
    renderStatesDirty_ |= renderStateGroups(state);
    return S_OK;
}

HRESULT Device::GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) {
    if (state >= kRenderStateCount || value == nullptr) {
        return invalidCall("GetRenderState: state number past the last render state, or no value pointer");
    }
    *value = state_.renderStates[state];
    return S_OK;
}

HRESULT Device::SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) {
    if (stage >= kStageCount || type >= kTextureStageStateCount) {
        return invalidCall("SetTextureStageState: stage or state number out of range");
    }
    DWORD& slot = state_.stageStates[stage][type];
    if (slot == value) return S_OK;
    slot = value;
    if (stageStateShapesProgram(type)) programDirty_ = true;
    return S_OK;
}

HRESULT Device::GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value) {
    if (stage >= kStageCount || type >= kTextureStageStateCount || value == nullptr) {
        return invalidCall("GetTextureStageState: stage or state number out of range, or no value pointer");
    }
    *value = state_.stageStates[stage][type];
    return S_OK;
}

HRESULT Device::SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value) {
    if (sampler >= kStageCount || type >= kSamplerStateCount) {
        return invalidCall("SetSamplerState: sampler or state number out of range");
    }
    DWORD& slot = state_.samplerStates[sampler][type];
    if (slot == value) return S_OK;
    slot = value;
    // Marks just this sampler: sampler 2 sets bit value 4 and leaves the others as they were.
    samplersDirty_ |= 1u << sampler;
    return S_OK;
}

HRESULT Device::GetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD* value) {
    if (sampler >= kStageCount || type >= kSamplerStateCount || value == nullptr) {
        return invalidCall("GetSamplerState: sampler or state number out of range, or no value pointer");
    }
    *value = state_.samplerStates[sampler][type];
    return S_OK;
}

HRESULT Device::SetTexture(DWORD stage, IDirect3DBaseTexture9* texture) {
    if (stage >= kStageCount) return invalidCall("SetTexture: stage out of range");
    IDirect3DBaseTexture9*& slot = state_.textures[stage];
    if (slot == texture) return S_OK;
    // The program depends on the kind of texture in a stage, not on which one it is. Swapping two
    // textures of the same kind therefore keeps the program, while a change of kind marks it. The
    // old slot must be compared before it is overwritten.
    if (textureKindOf(slot) != textureKindOf(texture)) programDirty_ = true;
    slot = texture;
    return S_OK;
}

HRESULT Device::SetMaterial(const D3DMATERIAL9* material) {
    if (material == nullptr) return invalidCall("SetMaterial: no material");
    state_.material = *material;
    return S_OK;
}

HRESULT Device::GetMaterial(D3DMATERIAL9* material) {
    if (material == nullptr) return invalidCall("GetMaterial: no material pointer");
    *material = state_.material;
    return S_OK;
}

HRESULT Device::SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) {
    if (matrix == nullptr) return invalidCall("SetTransform: no matrix");
    switch (state) {
        case D3DTS_WORLD: state_.world = *matrix; break;
        case D3DTS_VIEW: state_.view = *matrix; break;
        case D3DTS_PROJECTION: state_.projection = *matrix; break;
        default: return invalidCall("SetTransform: only WORLD, VIEW and PROJECTION are kept");
    }
    // World comes first because vertices are row vectors. The product is rebuilt on every call,
    // even for an unchanged matrix, and fixedVersion_ rises each time. An unsupported state has
    // already returned above, leaving the matrices and the product alone.
    const D3DMATRIX product = multiply(multiply(state_.world, state_.view), state_.projection);
    std::memcpy(worldViewProjection_, &product, sizeof worldViewProjection_);
    ++fixedVersion_;
    return S_OK;
}

HRESULT Device::GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) {
    if (matrix == nullptr) return invalidCall("GetTransform: no matrix pointer");
    switch (state) {
        case D3DTS_WORLD: *matrix = state_.world; return S_OK;
        case D3DTS_VIEW: *matrix = state_.view; return S_OK;
        case D3DTS_PROJECTION: *matrix = state_.projection; return S_OK;
        default: return invalidCall("GetTransform: only WORLD, VIEW and PROJECTION are kept");
    }
}

HRESULT Device::SetVertexDeclaration(IDirect3DVertexDeclaration9* declaration) {
    if (state_.declaration == declaration) return S_OK;
    state_.declaration = declaration;
    // A declaration set directly replaces any FVF, so the remembered code is cleared. SetFVF() and
    // applyState() rely on this order and write their own fvf after calling here.
    state_.fvf = 0;
    programDirty_ = inputDirty_ = true;
    return S_OK;
}

HRESULT Device::SetFVF(DWORD fvf) {
    // Each FVF gets one declaration, built on first use and kept until destroy() releases it. An
    // FVF that cannot be translated is not stored, and the current declaration stays in place.
    auto found = fvfDeclarations_.find(fvf);
    if (found == fvfDeclarations_.end()) {
        VertexLayout layout;
        if (!layoutFromFvf(fvf, &layout)) return invalidCall("SetFVF: an FVF this layer cannot feed");
        found = fvfDeclarations_.emplace(fvf, new VertexDeclaration(this, layout)).first;
    }
    SetVertexDeclaration(found->second);
    // Has to follow the call above, which sets fvf to 0 when the declaration changes.
    state_.fvf = fvf;
    return S_OK;
}

HRESULT Device::SetVertexShader(IDirect3DVertexShader9* shader) {
    if (state_.vertexShader != shader) {
        state_.vertexShader = shader;
        programDirty_ = true;
    }
    return S_OK;
}

HRESULT Device::SetPixelShader(IDirect3DPixelShader9* shader) {
    if (state_.pixelShader != shader) {
        state_.pixelShader = shader;
        programDirty_ = true;
    }
    return S_OK;
}

HRESULT Device::SetVertexShaderConstantF(UINT start, const float* data, UINT count) {
    // Checked before the copy, since memcpy would run past the array. In a file of 8 registers,
    // start 6 with count 2 fits, while count 3 is refused whole rather than cut short.
    if (data == nullptr || !registersInFile(start, count, kVertexRegisterCount)) {
        return invalidCall("SetVertexShaderConstantF: no data, or registers past the register file");
    }
    // A register is four floats and the registers lie one after another, so a single copy covers
    // them all: count 3 moves 12 floats, or 48 bytes.
    std::memcpy(state_.vertexRegisters[start].data(), data, count * 4 * sizeof(float));
    ++vertexRegistersVersion_;
    return S_OK;
}

HRESULT Device::GetVertexShaderConstantF(UINT start, float* data, UINT count) {
    if (data == nullptr || !registersInFile(start, count, kVertexRegisterCount)) {
        return invalidCall("GetVertexShaderConstantF: no data pointer, or registers past the register file");
    }
    std::memcpy(data, state_.vertexRegisters[start].data(), count * 4 * sizeof(float));
    return S_OK;
}

HRESULT Device::SetPixelShaderConstantF(UINT start, const float* data, UINT count) {
    if (data == nullptr || !registersInFile(start, count, kPixelRegisterCount)) {
        return invalidCall("SetPixelShaderConstantF: no data, or registers past the register file");
    }
    std::memcpy(state_.pixelRegisters[start].data(), data, count * 4 * sizeof(float));
    // Pixel registers have a version of their own, so a change here does not make the vertex
    // registers look stale.
    ++pixelRegistersVersion_;
    return S_OK;
}

HRESULT Device::GetPixelShaderConstantF(UINT start, float* data, UINT count) {
    if (data == nullptr || !registersInFile(start, count, kPixelRegisterCount)) {
        return invalidCall("GetPixelShaderConstantF: no data pointer, or registers past the register file");
    }
    std::memcpy(data, state_.pixelRegisters[start].data(), count * 4 * sizeof(float));
    return S_OK;
}

HRESULT Device::SetStreamSource(UINT stream, IDirect3DVertexBuffer9* buffer, UINT offset, UINT stride) {
    if (stream >= kStreamCount) return invalidCall("SetStreamSource: stream number out of range");
    DeviceState::Stream& s = state_.streams[stream];
    // All three values must match to skip the work, as moving the offset within the same buffer
    // changes where the attributes are read.
    if (s.buffer == buffer && s.offset == offset && s.stride == stride) return S_OK;
    s = DeviceState::Stream{buffer, offset, stride};
    inputDirty_ = true;
    return S_OK;
}

HRESULT Device::SetIndices(IDirect3DIndexBuffer9* indices) {
    state_.indices = indices;
    return S_OK;
}

HRESULT Device::SetViewport(const D3DVIEWPORT9* viewport) {
    if (viewport == nullptr || viewport->Width == 0 || viewport->Height == 0) {
        return invalidCall("SetViewport: no viewport, or a width or height of 0");
    }
    state_.viewport = *viewport;
    // The viewport is tracked twice, by a version and by a bit in the render state groups. Code
    // that writes state_.viewport directly has to raise both, as applyState() does.
    ++viewportVersion_;
    renderStatesDirty_ |= kViewportStates;
    return S_OK;
}

HRESULT Device::GetViewport(D3DVIEWPORT9* viewport) {
    if (viewport == nullptr) return invalidCall("GetViewport: no viewport pointer");
    *viewport = state_.viewport;
    return S_OK;
}

HRESULT Device::SetScissorRect(const RECT* rect) {
    if (rect == nullptr) return invalidCall("SetScissorRect: no rectangle");
    state_.scissor = *rect;
    // The rectangle shares its group with D3DRS_SCISSORTESTENABLE, so changing either one marks
    // both to be set again.
    renderStatesDirty_ |= kScissorStates;
    return S_OK;
}

// Replays a saved state mostly through the public setters, so only what differs is marked stale.
// It takes no references: the objects named in s must stay alive for as long as they are bound.
void Device::applyState(const DeviceState& s) {
    for (DWORD i = 0; i < kRenderStateCount; ++i) SetRenderState(static_cast<D3DRENDERSTATETYPE>(i), s.renderStates[i]);
    for (DWORD stage = 0; stage < kStageCount; ++stage) {
        for (DWORD i = 0; i < kTextureStageStateCount; ++i) {
            SetTextureStageState(stage, static_cast<D3DTEXTURESTAGESTATETYPE>(i), s.stageStates[stage][i]);
        }
        for (DWORD i = 0; i < kSamplerStateCount; ++i) {
            SetSamplerState(stage, static_cast<D3DSAMPLERSTATETYPE>(i), s.samplerStates[stage][i]);
        }
        SetTexture(stage, s.textures[stage]);
    }
    for (UINT i = 0; i < kStreamCount; ++i) {
        SetStreamSource(i, s.streams[i].buffer, s.streams[i].offset, s.streams[i].stride);
    }
    SetIndices(s.indices);
    SetVertexDeclaration(s.declaration);
    // Written after SetVertexDeclaration(), which clears fvf when it changes the declaration.
    state_.fvf = s.fvf;
    SetVertexShader(s.vertexShader);
    SetPixelShader(s.pixelShader);
    // SetVertexShaderConstantF() raises the version without comparing, so the whole file is
    // compared here first; an equal one keeps its version.
    if (state_.vertexRegisters != s.vertexRegisters) {
        state_.vertexRegisters = s.vertexRegisters;
        ++vertexRegistersVersion_;
    }
    if (state_.pixelRegisters != s.pixelRegisters) {
        state_.pixelRegisters = s.pixelRegisters;
        ++pixelRegistersVersion_;
    }
    // Stored without SetViewport() and its size check, so the version and group bits are raised by
    // hand, whether or not the values differ.
    state_.viewport = s.viewport;
    ++viewportVersion_;
    state_.scissor = s.scissor;
    renderStatesDirty_ |= kViewportStates | kScissorStates;
    SetTransform(D3DTS_WORLD, &s.world);
    SetTransform(D3DTS_VIEW, &s.view);
    SetTransform(D3DTS_PROJECTION, &s.projection);
    state_.material = s.material;
}

GlCallCounts stateCacheCounts(IDirect3DDevice9* device) {
    // A null pointer or a device of another class makes the cast give null, and the caller gets a
    // fresh GlCallCounts. Otherwise the counts are returned by value, as a snapshot that later
    // calls do not change.
    auto* ours = dynamic_cast<Device*>(device);
    return ours != nullptr ? ours->cache().counts : GlCallCounts{};
}

}  // namespace platform::gfx
