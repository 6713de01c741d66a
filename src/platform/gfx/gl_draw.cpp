// Bringing GL in line with the device state at draw time, and the draws.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/gfx/gl_device.h"
#include "platform/gfx/gl_translation.h"
#include "platform/gfx/invalid_call.h"

namespace platform::gfx {

namespace {
// What a draw fails with when prepareDraw finds nothing it can draw with.
constexpr const char* kNoProgram = "Draw*Primitive*: no vertex declaration or FVF set, or shaders that do not link";
}  // namespace

// The returned pointer aims into the declaration held in state_, so it is good only while that
// declaration stays set and alive. Null means that neither a declaration nor an FVF has given the
// device a vertex layout.
const VertexLayout* Device::currentLayout() const {
    if (state_.declaration == nullptr) return nullptr;
    return &static_cast<VertexDeclaration*>(state_.declaration)->layout;
}

// Takes the pending bits and clears them, then hands over the current values group by group
// through the cache. A group's secondary values are sent only while its main switch is on. That is
// enough because the switch shares a bit with those values: turning blending on later marks
// kBlendStates again, and the factors set in the meantime go out with it.
void Device::applyRenderStates() {
    const uint32_t dirty = renderStatesDirty_;
    if (dirty == 0) return;
    renderStatesDirty_ = 0;
    const DWORD* rs = state_.renderStates.data();
    if (dirty & kBlendStates) {
        const bool blend = rs[D3DRS_ALPHABLENDENABLE] != 0;
        cache_.setBlendEnable(blend);
        if (blend) {
            const BlendFactors factors = blendFactors(rs[D3DRS_SRCBLEND], rs[D3DRS_DESTBLEND]);
            cache_.setBlendFunc(factors.source, factors.destination);
            cache_.setBlendEquation(blendEquation(rs[D3DRS_BLENDOP]));
        }
    }
    if (dirty & kDepthStates) {
        // Depth testing needs both the render state and a bound depth buffer, which is why
        // changing either must set kDepthStates. With the test off GL writes no depth either, so
        // the mask and function can wait.
        const bool depth = rs[D3DRS_ZENABLE] != D3DZB_FALSE && depthStencil_ != nullptr;
        cache_.setDepthTest(depth);
        if (depth) {
            cache_.setDepthMask(rs[D3DRS_ZWRITEENABLE] != 0);
            cache_.setDepthFunc(comparison(rs[D3DRS_ZFUNC]));
        }
    }
    if (dirty & kCullStates) {
        // A result of 0 from culledFace stands for no culling, and the face GL last had is then
        // left as it is.
        const GLenum culled = culledFace(rs[D3DRS_CULLMODE]);
        cache_.setCullEnable(culled != 0);
        if (culled != 0) cache_.setCullFace(culled);
    }
    if (dirty & kStencilStates) {
        const bool stencil = rs[D3DRS_STENCILENABLE] != 0 && depthStencil_ != nullptr;
        cache_.setStencilTest(stencil);
        if (stencil) {
            cache_.setStencilFunc(comparison(rs[D3DRS_STENCILFUNC]), static_cast<GLint>(rs[D3DRS_STENCILREF]),
                                  rs[D3DRS_STENCILMASK]);
            cache_.setStencilOp(stencilOperation(rs[D3DRS_STENCILFAIL]), stencilOperation(rs[D3DRS_STENCILZFAIL]),
                                stencilOperation(rs[D3DRS_STENCILPASS]));
            cache_.setStencilWriteMask(rs[D3DRS_STENCILWRITEMASK]);
        }
    }
    // Only the low four bits count, one per channel. A value of 0x7 writes red, green and blue and
    // leaves alpha alone.
    if (dirty & kColorMaskStates) cache_.setColorMask(rs[D3DRS_COLORWRITEENABLE] & 0xF);
    if (dirty & kScissorStates) {
        const bool scissor = rs[D3DRS_SCISSORTESTENABLE] != 0;
        cache_.setScissorTest(scissor);
        if (scissor) {
            const RECT& r = state_.scissor;
            // GL takes a corner and a size where D3D gives two corners: left 10, top 20, right
            // 110, bottom 70 becomes 10, 20, 100, 50. An inverted rectangle is clamped to size 0,
            // since GL rejects negative sizes and would keep the old box. The top edge goes in as
            // y without a flip, as it does for the viewport below, so the two must change
            // together.
            cache_.setScissorBox(r.left, r.top, std::max(0, r.right - r.left), std::max(0, r.bottom - r.top));
        }
    }
    if (dirty & kFillStates) cache_.setPolygonMode(polygonMode(rs[D3DRS_FILLMODE]));
    // The shaders get the viewport rectangle separately, through viewportVersion_ in
    // uploadUniforms. A change of viewport therefore has to set this bit and raise that version.
    if (dirty & kViewportStates) {
        const D3DVIEWPORT9& v = state_.viewport;
        cache_.setViewport(static_cast<GLint>(v.X), static_cast<GLint>(v.Y), static_cast<GLsizei>(v.Width),
                           static_cast<GLsizei>(v.Height));
        cache_.setDepthRange(v.MinZ, v.MaxZ);
    }
}

// Finds or builds the vertex stage that stands in when the application has set no vertex shader.
// The key holds just the layout properties that shape the generated text, so declarations that
// differ only in offsets or strides share one stage. The search is linear over the stages made so
// far.
ShaderStage* Device::fixedVertexStage(const VertexLayout& layout) {
    const FixedVertexKey key{layout.pretransformed, layout.hasDiffuse, layout.hasSpecular,
                             static_cast<uint8_t>(layout.texcoordCount)};
    for (auto& entry : fixedVertexStages_) {
        if (entry.first == key) return entry.second;
    }
    auto* stage = new VertexShader(this, vertexProgramText(fixedVertexShaderText(key).c_str()));
    // ownedStages_ stores IUnknown pointers, so the stage goes in through its shader interface.
    // The pointer in fixedVertexStages_ is a plain one and relies on this entry to keep the stage
    // alive.
    ownedStages_.push_back(static_cast<IDirect3DVertexShader9*>(stage));
    fixedVertexStages_.emplace_back(key, stage);
    return stage;
}

// Builds a key from the texture stage states and the kind of texture on each stage, then finds or
// generates the matching pixel stage. Because the texture kind is part of the key, putting a cube
// texture where a 2D one was needs programDirty_ set, or applyProgram keeps the old program.
ShaderStage* Device::fixedPixelStage() {
    FixedPixelKey key{};
    for (int i = 0; i < kStageCount; ++i) {
        const auto& ts = state_.stageStates[i];
        IDirect3DBaseTexture9* texture = state_.textures[i];
        key[i] = StageKey{static_cast<uint8_t>(ts[D3DTSS_COLOROP]), static_cast<uint8_t>(ts[D3DTSS_COLORARG1]),
                          static_cast<uint8_t>(ts[D3DTSS_COLORARG2]), static_cast<uint8_t>(ts[D3DTSS_ALPHAOP]),
                          static_cast<uint8_t>(ts[D3DTSS_ALPHAARG1]), static_cast<uint8_t>(ts[D3DTSS_ALPHAARG2]),
                          static_cast<uint8_t>(ts[D3DTSS_TEXCOORDINDEX]),
                          static_cast<uint8_t>(textureKindOf(texture))};
        // Stages after the first disabled one do not matter.
        if (ts[D3DTSS_COLOROP] == D3DTOP_DISABLE) {
            for (int j = i + 1; j < kStageCount; ++j) key[j] = StageKey{};
            // The arguments and texture kind of the disabled stage are blanked too. With stage 1
            // disabled, leftover arguments on stages 1 and 2 give the same key as before and so no
            // second shader.
            key[i] = StageKey{D3DTOP_DISABLE, 0, 0, 0, 0, 0, 0, 0};
            break;
        }
    }
    for (auto& entry : fixedPixelStages_) {
        if (entry.first == key) return entry.second;
    }
    auto* stage = new PixelShader(this, fixedPixelShaderText(key).c_str());
    ownedStages_.push_back(static_cast<IDirect3DPixelShader9*>(stage));
    fixedPixelStages_.emplace_back(key, stage);
    return stage;
}

// Returns the program for a pair of stages, linking it on first use. The result is never null, but
// its name stays 0 when a stage is invalid or the link fails. Such an entry remains in programs_,
// so a bad pair is reported once and not linked again at each draw.
Program* Device::linkProgram(ShaderStage* vertex, ShaderStage* pixel, bool alphaTest) {
    // Packs the three parts into separate bit ranges: alpha test in bit 0, the pixel serial from
    // bit 1, the vertex serial from bit 33. Vertex serial 3, pixel serial 5 and alpha testing give
    // (3 << 33) | 10 | 1. Serials, unlike pointers, are not reused when a shader is freed and
    // another takes its address.
    const uint64_t key = (static_cast<uint64_t>(vertex->serial()) << 33) | (static_cast<uint64_t>(pixel->serial()) << 1) |
                         (alphaTest ? 1 : 0);
    auto found = programs_.find(key);
    if (found != programs_.end()) return &found->second;
    // References to elements of an unordered_map survive later insertions, which lets program_
    // keep pointing at an entry while more programs are added.
    Program& program = programs_[key];
    const GLuint pixelName = alphaTest ? pixel->alphaTestedName() : pixel->name();
    if (!vertex->valid() || pixelName == 0) return &program;
    const GLuint name = glCreateProgram();
    glAttachShader(name, vertex->name());
    glAttachShader(name, pixelName);
    glLinkProgram(name);
    GLint linked = GL_FALSE;
    glGetProgramiv(name, GL_LINK_STATUS, &linked);
    if (linked != GL_TRUE) {
        char log[2048] = {};
        glGetProgramInfoLog(name, sizeof log, nullptr, log);
        std::fprintf(stderr, "gfx: shaders do not link:\n%s\n", log);
        glDeleteProgram(name);
        return &program;
    }
    program.name = name;
    // Asks GL how many registers of each array the linked program really uses. GL lists an array
    // under its first element, hence the "[0]" in the names compared, and its size runs up to the
    // highest element in use. uploadUniforms then sends only that many.
    GLint uniforms = 0;
    glGetProgramiv(name, GL_ACTIVE_UNIFORMS, &uniforms);
    for (GLint i = 0; i < uniforms; ++i) {
        char uniformName[64];
        GLint size = 0;
        GLenum type = 0;
        glGetActiveUniform(name, static_cast<GLuint>(i), sizeof uniformName, nullptr, &size, &type, uniformName);
        if (std::strcmp(uniformName, "ostrelVertexRegisters[0]") == 0) program.vertexRegisterCount = size;
        if (std::strcmp(uniformName, "ostrelPixelRegisters[0]") == 0) program.pixelRegisterCount = size;
    }
    program.vertexRegisters = glGetUniformLocation(name, "ostrelVertexRegisters");
    program.pixelRegisters = glGetUniformLocation(name, "ostrelPixelRegisters");
    // The clamp keeps glUniform4fv from reading past the register arrays in state_ if a shader
    // declares a longer array.
    program.vertexRegisterCount = std::min<GLint>(program.vertexRegisterCount, kVertexRegisterCount);
    program.pixelRegisterCount = std::min<GLint>(program.pixelRegisterCount, kPixelRegisterCount);
    program.viewport = glGetUniformLocation(name, "ostrelViewport");
    program.pointSize = glGetUniformLocation(name, "ostrelPointSize");
    program.alphaFunc = glGetUniformLocation(name, "ostrelAlphaFunc");
    program.alphaRef = glGetUniformLocation(name, "ostrelAlphaRef");
    program.worldViewProjection = glGetUniformLocation(name, "ostrelWorldViewProjection");
    program.zScale = glGetUniformLocation(name, "ostrelZScale");
    program.textureFactor = glGetUniformLocation(name, "ostrelTextureFactor");
    // glUniform1i writes to the program in use, so this program must be current before its
    // samplers are assigned.
    cache_.useProgram(name);
    // Sampler s0 reads unit 0, s1 unit 1 and so on, matching the units applyTextures binds. The
    // assignment is stored in the program and needs doing only once. Samplers the program does not
    // use have location -1 and are skipped.
    for (int unit = 0; unit < kStageCount; ++unit) {
        const std::string sampler = "s" + std::to_string(unit);
        const GLint location = glGetUniformLocation(name, sampler.c_str());
        if (location >= 0) glUniform1i(location, unit);
    }
    return &program;
}

// Chooses the stages, the application's or generated ones, and looks up their program. Without a
// layout it fails and leaves programDirty_ set, so the next draw tries again. After a failed link
// the flag is cleared, and later draws fail on the first line until some state change sets it
// again.
bool Device::applyProgram() {
    if (!programDirty_) return program_ != nullptr && program_->name != 0;
    const VertexLayout* layout = currentLayout();
    if (layout == nullptr) return false;
    ShaderStage* vertex = state_.vertexShader != nullptr ? static_cast<VertexShader*>(state_.vertexShader)
                                                          : fixedVertexStage(*layout);
    ShaderStage* pixel =
        state_.pixelShader != nullptr ? static_cast<PixelShader*>(state_.pixelShader) : fixedPixelStage();
    const DWORD* rs = state_.renderStates.data();
    // Core GL has no alpha test, so a variant of the pixel shader does it. A comparison that
    // always passes uses the plain variant. Turning the test on or off, or moving to or from
    // ALWAYS, thus changes the program, while other functions only change a uniform.
    const bool alphaTest = rs[D3DRS_ALPHATESTENABLE] != 0 && rs[D3DRS_ALPHAFUNC] != D3DCMP_ALWAYS;
    program_ = linkProgram(vertex, pixel, alphaTest);
    programDirty_ = false;
    return program_->name != 0;
}

// Expects p to be the program in use. Uniforms belong to a program, so each one remembers the
// version it last received: if the registers change while program A is in use, B still holds an
// older version and catches up when it is next drawn with.
void Device::uploadUniforms(Program& p) {
    if (p.vertexRegistersVersion != vertexRegistersVersion_) {
        p.vertexRegistersVersion = vertexRegistersVersion_;
        if (p.vertexRegisterCount > 0) {
            glUniform4fv(p.vertexRegisters, p.vertexRegisterCount, state_.vertexRegisters[0].data());
        }
    }
    if (p.pixelRegistersVersion != pixelRegistersVersion_) {
        p.pixelRegistersVersion = pixelRegistersVersion_;
        if (p.pixelRegisterCount > 0) {
            glUniform4fv(p.pixelRegisters, p.pixelRegisterCount, state_.pixelRegisters[0].data());
        }
    }
    if (p.viewportVersion != viewportVersion_) {
        p.viewportVersion = viewportVersion_;
        const D3DVIEWPORT9& v = state_.viewport;
        glUniform4f(p.viewport, static_cast<float>(v.X), static_cast<float>(v.Y), static_cast<float>(v.Width),
                    static_cast<float>(v.Height));
    }
    // One version covers all the values below, so a change to point size, alpha function or
    // reference, the matrix, ZENABLE or the texture factor must raise fixedVersion_. Locations of
    // -1 mark uniforms the program lacks.
    if (p.fixedVersion != fixedVersion_) {
        p.fixedVersion = fixedVersion_;
        const DWORD* rs = state_.renderStates.data();
        // D3D passes this float as the bits of a DWORD, so 0x3F800000 means 1.0 and a plain
        // numeric cast would be wrong.
        glUniform1f(p.pointSize, asFloat(rs[D3DRS_POINTSIZE]));
        if (p.alphaFunc >= 0) {
            glUniform1i(p.alphaFunc, static_cast<GLint>(rs[D3DRS_ALPHAFUNC]));
            glUniform1f(p.alphaRef, static_cast<float>(rs[D3DRS_ALPHAREF] & 0xFF));
        }
        if (p.worldViewProjection >= 0) glUniformMatrix4fv(p.worldViewProjection, 1, GL_FALSE, worldViewProjection_);
        if (p.zScale >= 0) glUniform1f(p.zScale, rs[D3DRS_ZENABLE] != D3DZB_FALSE ? 1.0f : 0.0f);
        if (p.textureFactor >= 0) {
            float factor[4];
            unpackColor(rs[D3DRS_TEXTUREFACTOR], factor);
            glUniform4fv(p.textureFactor, 1, factor);
        }
    }
}

// Writes into the stage's own sampler object, whose settings take precedence over those stored in
// the texture. One texture can therefore be sampled differently on two stages.
void Device::applySampler(UINT stage) {
    const auto& ss = state_.samplerStates[stage];
    const GLuint s = samplers_[stage];
    glSamplerParameteri(s, GL_TEXTURE_WRAP_S, addressMode(ss[D3DSAMP_ADDRESSU]));
    glSamplerParameteri(s, GL_TEXTURE_WRAP_T, addressMode(ss[D3DSAMP_ADDRESSV]));
    glSamplerParameteri(s, GL_TEXTURE_WRAP_R, addressMode(ss[D3DSAMP_ADDRESSW]));
    float border[4];
    unpackColor(ss[D3DSAMP_BORDERCOLOR], border);
    glSamplerParameterfv(s, GL_TEXTURE_BORDER_COLOR, border);
    glSamplerParameteri(s, GL_TEXTURE_MAG_FILTER, magnificationFilter(ss[D3DSAMP_MAGFILTER]));
    // GL has a single minification setting that covers both the filter within a level and the one
    // between levels, so two D3D states are folded into it.
    glSamplerParameteri(s, GL_TEXTURE_MIN_FILTER, minificationFilter(ss[D3DSAMP_MINFILTER], ss[D3DSAMP_MIPFILTER]));
    // D3D's MAXMIPLEVEL names the most detailed level allowed, which is GL's lowest level of
    // detail. A value of 2 keeps levels 0 and 1 from being used.
    glSamplerParameterf(s, GL_TEXTURE_MIN_LOD, static_cast<float>(ss[D3DSAMP_MAXMIPLEVEL]));
    glSamplerParameterf(s, GL_TEXTURE_LOD_BIAS, asFloat(ss[D3DSAMP_MIPMAPLODBIAS]));
}

// Visits all stages at each draw and leaves it to the cache to drop repeated binds. Only the
// sampler parameters, which bypass the cache, are guarded by a dirty bit per stage.
void Device::applyTextures() {
    for (UINT stage = 0; stage < kStageCount; ++stage) {
        if (samplersDirty_ & (1u << stage)) applySampler(stage);
        cache_.bindSampler(stage, samplers_[stage]);
        GlTexture* texture = glTextureOf(state_.textures[stage]);
        if (texture == nullptr) {
            // Fixed-function programs read no texture on an empty stage; a
            // shader's sampler, 2D or cube, reads opaque black.
            cache_.bindTexture(stage, GL_TEXTURE_2D, emptyStage2D_);
            cache_.bindTexture(stage, GL_TEXTURE_CUBE_MAP, emptyStageCube_);
            continue;
        }
        texture->updateMips();
        cache_.bindTexture(stage, texture->target(), texture->name());
    }
    samplersDirty_ = 0;
}

// Points the attributes of the current layout at their buffers. With streams given, each attribute
// reads its own stream; with null, only stream 0 attributes are set, from the user-pointer buffer.
// It needs a layout, so it may run only after prepareDraw has succeeded.
void Device::applyVertexInput(const DeviceState::Stream* streams, GLuint upBuffer, UINT upOffset, UINT upStride) {
    const VertexLayout& layout = *currentLayout();
    uint32_t enabled = 0;
    for (const VertexAttribute& a : layout.attributes) {
        GLuint buffer;
        UINT offset, stride;
        if (streams == nullptr) {
            if (a.stream != 0) continue;
            buffer = upBuffer;
            offset = upOffset;
            stride = upStride;
        } else {
            // An out-of-range stream number borrows slot 0 just to form a valid reference; the
            // next line then skips the attribute.
            const DeviceState::Stream& s = streams[a.stream < kStreamCount ? a.stream : 0];
            if (a.stream >= kStreamCount || s.buffer == nullptr) continue;
            buffer = static_cast<VertexBuffer*>(s.buffer)->name();
            offset = s.offset;
            stride = s.stride;
        }
        // glVertexAttribPointer records whichever array buffer is bound at that moment, so the
        // bind has to come first. The pointer is then a byte offset into it: stream offset 256
        // plus attribute offset 12 gives 268.
        cache_.bindArrayBuffer(buffer);
        const void* pointer = reinterpret_cast<const void*>(static_cast<uintptr_t>(offset + a.offset));
        const GLuint location = static_cast<GLuint>(a.location);
        const GLsizei gap = static_cast<GLsizei>(stride);
        const AttributeFormat format = attributeFormat(a.type);
        if (format.size == 0) continue;
        glVertexAttribPointer(location, format.size, format.type, format.normalized, gap, pointer);
        enabled |= 1u << location;
    }
    // Switches only the locations that differ from the last call: going from 0b0101 to 0b0111
    // enables location 1 alone. Until attributesKnown_ is set, all are switched. Attributes
    // skipped above end up disabled, and the shader then reads a constant value for them, not
    // stale memory.
    for (GLuint location = 0; location < kLocationCount; ++location) {
        const uint32_t bit = 1u << location;
        if (attributesKnown_ && (enabled & bit) == (enabledAttributes_ & bit)) continue;
        if (enabled & bit) {
            glEnableVertexAttribArray(location);
        } else {
            glDisableVertexAttribArray(location);
        }
    }
    enabledAttributes_ = enabled;
    attributesKnown_ = true;
}

// Brings GL in line with everything but the vertex input, which differs between buffer and
// user-pointer draws. The program is settled first, so a failed draw leaves the render state bits
// pending for the next one.
bool Device::prepareDraw() {
    if (cache_.bypass) reapplyEverything();
    if (!applyProgram()) return false;
    applyTargets();
    applyRenderStates();
    // Needed even though linking also makes a program current: applyProgram may have returned
    // early while another program is in use. The uniforms that follow go to whichever program is
    // current.
    cache_.useProgram(program_->name);
    uploadUniforms(*program_);
    applyTextures();
    uploadPendingBuffers();
    return true;
}

// Runs at each draw whatever inputDirty_ says, because a buffer's contents can change while its
// binding stays the same.
void Device::uploadPendingBuffers() {
    for (const DeviceState::Stream& stream : state_.streams) {
        if (stream.buffer != nullptr) static_cast<VertexBuffer*>(stream.buffer)->uploadPending();
    }
    if (state_.indices != nullptr) static_cast<IndexBuffer*>(state_.indices)->uploadPending();
}

// Replaces the buffer's whole storage, so earlier draws still reading the old contents are not
// disturbed. GL copies the data before returning, and the caller's memory is free for reuse after
// that.
GLuint Device::streamUpload(GLenum binding, GLuint buffer, const void* data, size_t size) {
    if (binding == GL_ARRAY_BUFFER) {
        cache_.bindArrayBuffer(buffer);
    } else {
        cache_.bindElementBuffer(buffer);
    }
    glBufferData(binding, static_cast<GLsizeiptr>(size), data, GL_STREAM_DRAW);
    return buffer;
}

HRESULT Device::DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount) {
    // The count is in vertices: two triangles need 6 as a list and 4 as a strip. Zero means either
    // nothing to draw, which succeeds, or an unknown type, which fails.
    const GLsizei count = vertexCount(type, primitiveCount);
    if (count == 0) {
        return primitiveCount == 0 ? S_OK : invalidCall("DrawPrimitive: a primitive type not offered");
    }
    if (!prepareDraw()) return invalidCall(kNoProgram);
    // startVertex goes to the draw call and not into the attribute pointers, so draws from
    // different places in the same buffers need no new setup.
    if (inputDirty_) {
        applyVertexInput(state_.streams.data(), 0, 0, 0);
        inputDirty_ = false;
    }
    glDrawArrays(primitiveMode(type), static_cast<GLint>(startVertex), count);
    return S_OK;
}

HRESULT Device::DrawIndexedPrimitive(D3DPRIMITIVETYPE type, INT baseVertexIndex, UINT, UINT, UINT startIndex,
                                     UINT primitiveCount) {
    const GLsizei count = vertexCount(type, primitiveCount);
    if (count == 0) {
        return primitiveCount == 0 ? S_OK : invalidCall("DrawIndexedPrimitive: a primitive type not offered");
    }
    if (state_.indices == nullptr) return invalidCall("DrawIndexedPrimitive: no index buffer set");
    if (!prepareDraw()) return invalidCall(kNoProgram);
    if (inputDirty_) {
        applyVertexInput(state_.streams.data(), 0, 0, 0);
        inputDirty_ = false;
    }
    auto* indices = static_cast<IndexBuffer*>(state_.indices);
    // Bound after prepareDraw, since uploading pending bytes there may leave another element
    // buffer bound.
    cache_.bindElementBuffer(indices->name());
    const bool wide = indices->format() == D3DFMT_INDEX32;
    // The start is given in bytes: startIndex 6 is offset 12 with 16-bit indices and 24 with
    // 32-bit ones. GL adds baseVertexIndex to each index after reading it, and it may be negative.
    glDrawElementsBaseVertex(primitiveMode(type), count, wide ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT,
                             reinterpret_cast<const void*>(static_cast<uintptr_t>(startIndex) * (wide ? 4 : 2)),
                             baseVertexIndex);
    return S_OK;
}

// The user-pointer draws leave stream 0 (and the indices) unset, as D3D9 does.
HRESULT Device::DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* vertexData, UINT stride) {
    const GLsizei count = vertexCount(type, primitiveCount);
    if (count == 0) {
        return primitiveCount == 0 ? S_OK : invalidCall("DrawPrimitiveUP: a primitive type not offered");
    }
    // A stride of 0 would upload no bytes, and GL would take it to mean tightly packed attributes.
    if (vertexData == nullptr || stride == 0) return invalidCall("DrawPrimitiveUP: no vertices or a stride of 0");
    if (!prepareDraw()) return invalidCall(kNoProgram);
    streamUpload(GL_ARRAY_BUFFER, upVertexBuffer_, vertexData, static_cast<size_t>(count) * stride);
    applyVertexInput(nullptr, upVertexBuffer_, 0, stride);
    state_.streams[0] = DeviceState::Stream{};
    // The attribute pointers now refer to upVertexBuffer_, so the next buffer draw must set them
    // again.
    inputDirty_ = true;
    glDrawArrays(primitiveMode(type), 0, count);
    return S_OK;
}

HRESULT Device::DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, UINT minVertexIndex, UINT numVertices,
                                       UINT primitiveCount, const void* indexData, D3DFORMAT indexFormat,
                                       const void* vertexData, UINT stride) {
    const GLsizei count = vertexCount(type, primitiveCount);
    if (count == 0) {
        return primitiveCount == 0 ? S_OK : invalidCall("DrawIndexedPrimitiveUP: a primitive type not offered");
    }
    if (indexData == nullptr || vertexData == nullptr || stride == 0 ||
        (indexFormat != D3DFMT_INDEX16 && indexFormat != D3DFMT_INDEX32)) {
        return invalidCall("DrawIndexedPrimitiveUP: no indices or vertices, a stride of 0, or an index format "
                           "other than INDEX16 and INDEX32");
    }
    if (!prepareDraw()) return invalidCall(kNoProgram);
    const size_t indexSize = indexFormat == D3DFMT_INDEX32 ? 4 : 2;
    // Indices count from the start of vertexData, not from minVertexIndex, so the vertices before
    // the minimum are uploaded as well. A minimum of 10 with 20 vertices of 32 bytes sends 960
    // bytes.
    streamUpload(GL_ARRAY_BUFFER, upVertexBuffer_, vertexData,
                 static_cast<size_t>(minVertexIndex + numVertices) * stride);
    applyVertexInput(nullptr, upVertexBuffer_, 0, stride);
    streamUpload(GL_ELEMENT_ARRAY_BUFFER, upIndexBuffer_, indexData, static_cast<size_t>(count) * indexSize);
    state_.streams[0] = DeviceState::Stream{};
    state_.indices = nullptr;
    inputDirty_ = true;
    // With an element buffer bound, the null pointer means offset 0 in that buffer.
    glDrawElements(primitiveMode(type), count, indexSize == 4 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT, nullptr);
    return S_OK;
}

}  // namespace platform::gfx
