/*
 * Keeps a copy of the GL state the layer uses and makes a GL call only when a requested value
 * differs from that copy. Each setter passes its field and the new value through changes(), whose
 * answer decides whether the call goes out. The copy is right only while all changes to these
 * states go through here; a direct GL call would leave it stale and cause later calls to be
 * dropped. After such a change, reset() marks the copy as unknown.
 */
#include "platform/gfx/gl_state_cache.h"

namespace platform::gfx {

namespace {
void enable(GLenum capability, bool on) {
    if (on) {
        glEnable(capability);
    } else {
        glDisable(capability);
    }
}
}  // namespace

// Touches no GL state itself; it only makes the next call of each setter go through. The marker
// must therefore be a value no caller passes. For the boxes -1 serves, as a valid width or height
// is not negative, and for the depth range -1 lies outside D3D's 0 to 1.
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
    if (changes(program, id)) glUseProgram(id);
}
void GlStateCache::bindArrayBuffer(GLuint id) {
    if (changes(arrayBuffer, id)) glBindBuffer(GL_ARRAY_BUFFER, id);
}
void GlStateCache::bindElementBuffer(GLuint id) {
    if (changes(elementBuffer, id)) glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, id);
}
void GlStateCache::bindDrawFramebuffer(GLuint id) {
    if (changes(drawFramebuffer, id)) glBindFramebuffer(GL_DRAW_FRAMEBUFFER, id);
}
void GlStateCache::bindReadFramebuffer(GLuint id) {
    if (changes(readFramebuffer, id)) glBindFramebuffer(GL_READ_FRAMEBUFFER, id);
}
void GlStateCache::selectUnit(GLuint unit) {
    if (changes(activeUnit, unit)) glActiveTexture(GL_TEXTURE0 + unit);
}
// GL keeps separate 2D and cube bindings on each unit, hence two slots. The comparison comes
// before selectUnit, so a repeated bind does not switch units either.
void GlStateCache::bindTexture(GLuint unit, GLenum target, GLuint id) {
    GLuint& slot = target == GL_TEXTURE_CUBE_MAP ? textureCube[unit] : texture2D[unit];
    if (!changes(slot, id)) return;
    selectUnit(unit);
    glBindTexture(target, id);
}
// glBindSampler takes the unit as an argument, so the active unit plays no part.
void GlStateCache::bindSampler(GLuint unit, GLuint id) {
    if (changes(sampler[unit], id)) glBindSampler(unit, id);
}
void GlStateCache::setBlendEnable(bool on) {
    if (changes(blendEnable, on)) enable(GL_BLEND, on);
}
void GlStateCache::setBlendFunc(GLenum source, GLenum destination) {
    if (!changes(blendFunc, std::array<GLuint, 2>{source, destination})) return;
    glBlendFunc(source, destination);
}
void GlStateCache::setBlendEquation(GLenum equation) {
    if (changes(blendEquation, equation)) glBlendEquation(equation);
}
void GlStateCache::setDepthTest(bool on) {
    if (changes(depthTest, on)) enable(GL_DEPTH_TEST, on);
}
// GL's clears obey this mask, as they do the colour and stencil masks, so it matters beyond draws.
void GlStateCache::setDepthMask(bool on) {
    if (changes(depthMask, on)) glDepthMask(on ? GL_TRUE : GL_FALSE);
}
void GlStateCache::setDepthFunc(GLenum function) {
    if (changes(depthFunc, function)) glDepthFunc(function);
}
void GlStateCache::setCullEnable(bool on) {
    if (changes(cullEnable, on)) enable(GL_CULL_FACE, on);
}
void GlStateCache::setCullFace(GLenum face) {
    if (changes(cullFace, face)) glCullFace(face);
}
void GlStateCache::setColorMask(GLuint bits) {
    if (changes(colorMask, bits)) glColorMask((bits & 1) != 0, (bits & 2) != 0, (bits & 4) != 0, (bits & 8) != 0);
}
void GlStateCache::setStencilTest(bool on) {
    if (changes(stencilTest, on)) enable(GL_STENCIL_TEST, on);
}
// The three values travel in one GL call, so a change in any of them sends them all.
void GlStateCache::setStencilFunc(GLenum function, GLint reference, GLuint mask) {
    if (!changes(stencilFunc, std::array<GLuint, 3>{function, static_cast<GLuint>(reference), mask})) return;
    glStencilFunc(function, reference, mask);
}
void GlStateCache::setStencilOp(GLenum fail, GLenum depthFail, GLenum pass) {
    if (!changes(stencilOp, std::array<GLuint, 3>{fail, depthFail, pass})) return;
    glStencilOp(fail, depthFail, pass);
}
void GlStateCache::setStencilWriteMask(GLuint mask) {
    if (changes(stencilWriteMask, mask)) glStencilMask(mask);
}
// Clears are also cut to the scissor box while this is on.
void GlStateCache::setScissorTest(bool on) {
    if (changes(scissorTest, on)) enable(GL_SCISSOR_TEST, on);
}
void GlStateCache::setScissorBox(GLint x, GLint y, GLint width, GLint height) {
    if (!changes(scissorBox, std::array<GLint, 4>{x, y, width, height})) return;
    glScissor(x, y, width, height);
}
void GlStateCache::setViewport(GLint x, GLint y, GLint width, GLint height) {
    if (!changes(viewport, std::array<GLint, 4>{x, y, width, height})) return;
    glViewport(x, y, width, height);
}
void GlStateCache::setDepthRange(float nearZ, float farZ) {
    if (!changes(depthRange, std::array<float, 2>{nearZ, farZ})) return;
    glDepthRange(nearZ, farZ);
}
void GlStateCache::setPolygonMode(GLenum mode) {
    // Core profiles accept no other face argument here, so one field is enough.
    if (changes(polygonMode, mode)) glPolygonMode(GL_FRONT_AND_BACK, mode);
}

}  // namespace platform::gfx
