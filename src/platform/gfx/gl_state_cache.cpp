#include "platform/gfx/gl_state_cache.h"

namespace platform::gfx {

namespace {
// Stores value into slot and reports whether GL must be told.
template <typename T, typename U>
bool differs(T& slot, U value) {
    if (slot == static_cast<T>(value)) return false;
    slot = static_cast<T>(value);
    return true;
}
void enable(GLenum capability, bool on) {
    if (on) {
        glEnable(capability);
    } else {
        glDisable(capability);
    }
}
}  // namespace

void GlStateCache::reset() {
    constexpr GLuint u = kUnknown;
    program = arrayBuffer = elementBuffer = drawFramebuffer = readFramebuffer = activeUnit = u;
    texture2D.fill(u);
    textureCube.fill(u);
    sampler.fill(u);
    blendEnable = blendEquation = depthTest = depthMask = depthFunc = cullEnable = cullFace = colorMask = u;
    blendFunc.fill(u);
    stencilTest = stencilWriteMask = scissorTest = polygonMode = u;
    stencilFunc.fill(u);
    stencilOp.fill(u);
    scissorBox.fill(-1);
    viewport.fill(-1);
    depthRange.fill(-1.0f);
}

void GlStateCache::useProgram(GLuint id) {
    if (differs(program, id)) glUseProgram(id);
}
void GlStateCache::bindArrayBuffer(GLuint id) {
    if (differs(arrayBuffer, id)) glBindBuffer(GL_ARRAY_BUFFER, id);
}
void GlStateCache::bindElementBuffer(GLuint id) {
    if (differs(elementBuffer, id)) glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, id);
}
void GlStateCache::bindDrawFramebuffer(GLuint id) {
    if (differs(drawFramebuffer, id)) glBindFramebuffer(GL_DRAW_FRAMEBUFFER, id);
}
void GlStateCache::bindReadFramebuffer(GLuint id) {
    if (differs(readFramebuffer, id)) glBindFramebuffer(GL_READ_FRAMEBUFFER, id);
}
void GlStateCache::selectUnit(GLuint unit) {
    if (differs(activeUnit, unit)) glActiveTexture(GL_TEXTURE0 + unit);
}
void GlStateCache::bindTexture(GLuint unit, GLenum target, GLuint id) {
    GLuint& slot = target == GL_TEXTURE_CUBE_MAP ? textureCube[unit] : texture2D[unit];
    if (slot == id) return;
    slot = id;
    selectUnit(unit);
    glBindTexture(target, id);
}
void GlStateCache::bindSampler(GLuint unit, GLuint id) {
    if (differs(sampler[unit], id)) glBindSampler(unit, id);
}
void GlStateCache::setBlendEnable(bool on) {
    if (differs(blendEnable, on)) enable(GL_BLEND, on);
}
void GlStateCache::setBlendFunc(GLenum source, GLenum destination) {
    if (blendFunc[0] == source && blendFunc[1] == destination) return;
    blendFunc = {source, destination};
    glBlendFunc(source, destination);
}
void GlStateCache::setBlendEquation(GLenum equation) {
    if (differs(blendEquation, equation)) glBlendEquation(equation);
}
void GlStateCache::setDepthTest(bool on) {
    if (differs(depthTest, on)) enable(GL_DEPTH_TEST, on);
}
void GlStateCache::setDepthMask(bool on) {
    if (differs(depthMask, on)) glDepthMask(on ? GL_TRUE : GL_FALSE);
}
void GlStateCache::setDepthFunc(GLenum function) {
    if (differs(depthFunc, function)) glDepthFunc(function);
}
void GlStateCache::setCullEnable(bool on) {
    if (differs(cullEnable, on)) enable(GL_CULL_FACE, on);
}
void GlStateCache::setCullFace(GLenum face) {
    if (differs(cullFace, face)) glCullFace(face);
}
void GlStateCache::setColorMask(GLuint bits) {
    if (differs(colorMask, bits)) glColorMask((bits & 1) != 0, (bits & 2) != 0, (bits & 4) != 0, (bits & 8) != 0);
}
void GlStateCache::setStencilTest(bool on) {
    if (differs(stencilTest, on)) enable(GL_STENCIL_TEST, on);
}
void GlStateCache::setStencilFunc(GLenum function, GLint reference, GLuint mask) {
    const std::array<GLuint, 3> wanted{function, static_cast<GLuint>(reference), mask};
    if (stencilFunc == wanted) return;
    stencilFunc = wanted;
    glStencilFunc(function, reference, mask);
}
void GlStateCache::setStencilOp(GLenum fail, GLenum depthFail, GLenum pass) {
    const std::array<GLuint, 3> wanted{fail, depthFail, pass};
    if (stencilOp == wanted) return;
    stencilOp = wanted;
    glStencilOp(fail, depthFail, pass);
}
void GlStateCache::setStencilWriteMask(GLuint mask) {
    if (differs(stencilWriteMask, mask)) glStencilMask(mask);
}
void GlStateCache::setScissorTest(bool on) {
    if (differs(scissorTest, on)) enable(GL_SCISSOR_TEST, on);
}
void GlStateCache::setScissorBox(GLint x, GLint y, GLint width, GLint height) {
    const std::array<GLint, 4> wanted{x, y, width, height};
    if (scissorBox == wanted) return;
    scissorBox = wanted;
    glScissor(x, y, width, height);
}
void GlStateCache::setViewport(GLint x, GLint y, GLint width, GLint height) {
    const std::array<GLint, 4> wanted{x, y, width, height};
    if (viewport == wanted) return;
    viewport = wanted;
    glViewport(x, y, width, height);
}
void GlStateCache::setDepthRange(float nearZ, float farZ) {
    if (depthRange[0] == nearZ && depthRange[1] == farZ) return;
    depthRange = {nearZ, farZ};
    glDepthRange(nearZ, farZ);
}
void GlStateCache::setPolygonMode(GLenum mode) {
    if (differs(polygonMode, mode)) glPolygonMode(GL_FRONT_AND_BACK, mode);
}

}  // namespace platform::gfx
