#pragma once
#include <array>
#include <cstdint>

#include "platform/gfx/d3d9.h"
#include "platform/gfx/gl.h"

namespace platform::gfx {

// The GL state the layer changes, mirrored so that each setter calls GL
// only when the value differs. reset() forgets everything (the next set of
// each value calls GL); use it after code that changed GL behind the cache.
struct GlStateCache {
    static constexpr int kTextureUnits = 16;
    // Textures are filled through the last unit so that the units 0..7 that
    // draws use keep their bindings.
    static constexpr GLuint kUploadUnit = kTextureUnits - 1;
    static constexpr GLuint kUnknown = 0xFFFFFFFFu;

    GLuint program = kUnknown;
    GLuint arrayBuffer = kUnknown;
    GLuint elementBuffer = kUnknown;
    GLuint drawFramebuffer = kUnknown;
    GLuint readFramebuffer = kUnknown;
    GLuint activeUnit = kUnknown;
    std::array<GLuint, kTextureUnits> texture2D{};
    std::array<GLuint, kTextureUnits> textureCube{};
    std::array<GLuint, kTextureUnits> sampler{};
    GLuint blendEnable = kUnknown;
    std::array<GLuint, 2> blendFunc{};  // source, destination
    GLuint blendEquation = kUnknown;
    GLuint depthTest = kUnknown;
    GLuint depthMask = kUnknown;
    GLuint depthFunc = kUnknown;
    GLuint cullEnable = kUnknown;
    GLuint cullFace = kUnknown;
    GLuint colorMask = kUnknown;  // bits 0..3: red, green, blue, alpha
    GLuint stencilTest = kUnknown;
    std::array<GLuint, 3> stencilFunc{};  // function, reference, mask
    std::array<GLuint, 3> stencilOp{};    // fail, depth fail, pass
    GLuint stencilWriteMask = kUnknown;
    GLuint scissorTest = kUnknown;
    std::array<GLint, 4> scissorBox{};
    std::array<GLint, 4> viewport{};
    std::array<float, 2> depthRange{};
    GLuint polygonMode = kUnknown;

    GlCallCounts counts;
    // Every setter calls GL whatever the mirror holds, to rule the cache out
    // when a picture is wrong.
    bool bypass = false;

    GlStateCache() { reset(); }
    void reset();

    void useProgram(GLuint id);
    void bindArrayBuffer(GLuint id);
    void bindElementBuffer(GLuint id);
    void bindDrawFramebuffer(GLuint id);
    void bindReadFramebuffer(GLuint id);
    void selectUnit(GLuint unit);
    void bindTexture(GLuint unit, GLenum target, GLuint id);
    void bindSampler(GLuint unit, GLuint id);
    void setBlendEnable(bool on);
    void setBlendFunc(GLenum source, GLenum destination);
    void setBlendEquation(GLenum equation);
    void setDepthTest(bool on);
    void setDepthMask(bool on);
    void setDepthFunc(GLenum function);
    void setCullEnable(bool on);
    void setCullFace(GLenum face);
    void setColorMask(GLuint bits);
    void setStencilTest(bool on);
    void setStencilFunc(GLenum function, GLint reference, GLuint mask);
    void setStencilOp(GLenum fail, GLenum depthFail, GLenum pass);
    void setStencilWriteMask(GLuint mask);
    void setScissorTest(bool on);
    void setScissorBox(GLint x, GLint y, GLint width, GLint height);
    void setViewport(GLint x, GLint y, GLint width, GLint height);
    void setDepthRange(float nearZ, float farZ);
    void setPolygonMode(GLenum mode);

private:
    // Stores value into slot and reports whether GL must be told.
    template <typename T, typename U>
    bool changes(T& slot, const U& value) {
        const T wanted = static_cast<T>(value);
        if (slot == wanted && !bypass) {
            ++counts.skipped;
            return false;
        }
        slot = wanted;
        ++counts.made;
        return true;
    }
};

}  // namespace platform::gfx
