// Render targets, clears, copies between surfaces, presentation and reading
// pixels back. Every target keeps D3D's row order (row 0 on top), so
// rectangles go to GL unchanged; Present does the one flip into the window.
#include <SDL.h>

#include <algorithm>
#include <cstring>

#include "platform/gfx/gl_device.h"
#include "platform/gfx/invalid_call.h"

namespace platform::gfx {

namespace {

// Left and top are inclusive, right and bottom exclusive, so a 640 x 480 surface gives {0, 0, 640,
// 480}.
RECT wholeSurface(const Surface& s) {
    return RECT{0, 0, static_cast<int32_t>(s.width()), static_cast<int32_t>(s.height())};
}

// Accepts a rectangle with at least one pixel that lies wholly on the surface. Empty and mirrored
// rectangles fail the left < right and top < bottom tests, so a caller that passes this check
// can't flip a blit. An edge equal to the width or height is still inside.
bool inside(const RECT& r, const Surface& s) {
    return r.left >= 0 && r.top >= 0 && r.left < r.right && r.top < r.bottom &&
           r.right <= static_cast<int32_t>(s.width()) && r.bottom <= static_cast<int32_t>(s.height());
}

// Rectangles that don't overlap come out with left >= right or top >= bottom, not as zeros, so the
// caller has to test for that before it uses a width or height.
RECT intersection(const RECT& a, const RECT& b) {
    return RECT{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                std::min(a.bottom, b.bottom)};
}

// How long one wait for a read-back may take before it is asked again.
constexpr GLuint64 kReadBackWaitNs = 1000000000;

// Counts rows packed without padding: 640 x 480 at 4 bytes per pixel is 1228800. The cast comes
// first so that the product is worked out in size_t.
size_t surfaceBytes(const Surface& s) {
    return static_cast<size_t>(s.width()) * s.height() * formatInfo(s.format()).bytesPerPixel;
}

// Formats without alpha read back opaque.
void makeOpaque(const FormatInfo& info, uint8_t* bytes, size_t pitch, int32_t width, int32_t rows) {
    // The loop below writes the fourth byte of each pixel, which is alpha only in a 4-byte format;
    // smaller formats are left as they were read.
    if (!info.alphaIsOne || info.bytesPerPixel != 4) return;
    for (int32_t row = 0; row < rows; ++row) {
        // Steps by pitch, not by width, so padding after each row stays untouched. With a pitch of
        // 2560, the alpha of column 5 in row 2 is at byte 2 * 2560 + 5 * 4 + 3 = 5143.
        uint8_t* p = bytes + static_cast<size_t>(row) * pitch;
        for (int32_t column = 0; column < width; ++column) p[column * 4 + 3] = 0xFF;
    }
}

// Null counts as not a render target, and so does a surface whose description can't be had;
// SetRenderTarget relies on this to refuse both.
bool isRenderTarget(IDirect3DSurface9* surface) {
    D3DSURFACE_DESC desc{};
    return surface != nullptr && SUCCEEDED(surface->GetDesc(&desc)) && (desc.Usage & D3DUSAGE_RENDERTARGET) != 0;
}

}  // namespace

HRESULT Device::GetRenderTarget(DWORD index, IDirect3DSurface9** surface) {
    if (surface == nullptr) return invalidCall("GetRenderTarget: no surface pointer");
    *surface = nullptr;
    // The out pointer is already null here, so a caller that ignores the result finds no stale
    // surface in it.
    if (injectedFailure("GetRenderTarget") || index != 0 || renderTarget_ == nullptr) return D3DERR_NOTAVAILABLE;
    // The caller receives a reference of its own and must release it; the device keeps the one it
    // holds.
    renderTarget_->AddRef();
    *surface = renderTarget_;
    return S_OK;
}

HRESULT Device::GetDepthStencilSurface(IDirect3DSurface9** surface) {
    if (surface == nullptr) return invalidCall("GetDepthStencilSurface: no surface pointer");
    *surface = nullptr;
    if (injectedFailure("GetDepthStencilSurface") || depthStencil_ == nullptr) return D3DERR_NOTAVAILABLE;
    depthStencil_->AddRef();
    *surface = depthStencil_;
    return S_OK;
}

// A new target brings a viewport and scissor rectangle that cover it whole, as in D3D9, so a
// caller that wants smaller ones must set them after SetRenderTarget. Without a target both become
// 1 x 1, which keeps their sizes above zero.
void Device::resetTargetRectangles() {
    const UINT width = renderTarget_ != nullptr ? renderTarget_->width() : 1;
    const UINT height = renderTarget_ != nullptr ? renderTarget_->height() : 1;
    state_.viewport = D3DVIEWPORT9{0, 0, width, height, 0.0f, 1.0f};
    state_.scissor = RECT{0, 0, static_cast<int32_t>(width), static_cast<int32_t>(height)};
    ++viewportVersion_;
    // Only the mirrored D3D state has changed so far; these flags mark the matching GL state as
    // out of date.
    renderStatesDirty_ |= kViewportStates | kScissorStates;
}

HRESULT Device::SetRenderTarget(DWORD index, IDirect3DSurface9* surface) {
    // One target is offered; clearing another one is harmless.
    if (index != 0) return surface == nullptr ? S_OK : invalidCall("SetRenderTarget: only target 0 is offered");
    if (!isRenderTarget(surface)) return invalidCall("SetRenderTarget: not a render target surface");
    // The new surface gains its reference before the old one loses its own: if both are the same
    // surface and the device holds the last reference, the other order would destroy it.
    surface->AddRef();
    if (renderTarget_ != nullptr) renderTarget_->Release();
    renderTarget_ = static_cast<Surface*>(surface);
    // No GL call is made here. applyTargets attaches the surface when it is next needed, so
    // several target changes in a row cost one attachment.
    targetsDirty_ = true;
    resetTargetRectangles();
    return S_OK;
}

// Null is allowed and detaches the depth buffer; from then on Clear refuses depth and stencil
// flags. The viewport and scissor rectangle stay as they are, unlike in SetRenderTarget.
HRESULT Device::SetDepthStencilSurface(IDirect3DSurface9* surface) {
    if (surface != nullptr && !static_cast<Surface*>(surface)->isDepthStencil()) {
        return invalidCall("SetDepthStencilSurface: not a depth-stencil surface");
    }
    if (surface != nullptr) surface->AddRef();
    if (depthStencil_ != nullptr) depthStencil_->Release();
    depthStencil_ = static_cast<Surface*>(surface);
    targetsDirty_ = true;
    renderStatesDirty_ |= kDepthStates | kStencilStates;  // both tests need a depth buffer
    return S_OK;
}

// Makes the device's own framebuffer the draw target and brings its attachments up to date. The
// bind comes before the dirty test because StretchRect and Present leave another framebuffer bound
// without setting targetsDirty_, and the attachment calls below act on whichever framebuffer is
// bound.
void Device::applyTargets() {
    cache_.bindDrawFramebuffer(targetFramebuffer_);
    if (!targetsDirty_) return;
    targetsDirty_ = false;
    glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, renderTarget_->target(), renderTarget_->name(),
                           renderTarget_->level());
    // D16 has no stencil bits, and attaching it as stencil would make the framebuffer incomplete.
    // The combined attachment point is therefore set to 0 first, which also drops both parts of an
    // earlier depth-stencil buffer, and D16 then goes to the depth point alone. Swapping the two
    // calls would detach the depth again.
    const bool depthOnly = depthStencil_ != nullptr && depthStencil_->format() == D3DFMT_D16;
    const GLuint depth = depthStencil_ != nullptr ? depthStencil_->name() : 0;
    glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                              depthOnly ? 0 : depth);
    if (depthOnly) glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
}

// Puts a surface on one of two spare framebuffers, one for reading and one for drawing, so copies
// and reads leave the attachments of targetFramebuffer_ alone. The spare one stays bound
// afterwards; applyTargets binds the device's own again. A surface may be one mip level of a
// texture, hence the level.
void Device::attachScratch(GLenum binding, const Surface& surface) {
    const GLuint framebuffer = binding == GL_READ_FRAMEBUFFER ? scratchRead_ : scratchDraw_;
    if (binding == GL_READ_FRAMEBUFFER) {
        cache_.bindReadFramebuffer(framebuffer);
    } else {
        cache_.bindDrawFramebuffer(framebuffer);
    }
    glFramebufferTexture2D(binding, GL_COLOR_ATTACHMENT0, surface.target(), surface.name(), surface.level());
}

HRESULT Device::Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z, DWORD stencil) {
    if ((flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) != 0 && depthStencil_ == nullptr) {
        return invalidCall("Clear: depth or stencil cleared without a depth-stencil surface");
    }
    if (count != 0 && rects == nullptr) return invalidCall("Clear: a rectangle count without rectangles");
    GLbitfield bits = 0;
    if (flags & D3DCLEAR_TARGET) bits |= GL_COLOR_BUFFER_BIT;
    if (flags & D3DCLEAR_ZBUFFER) bits |= GL_DEPTH_BUFFER_BIT;
    if (flags & D3DCLEAR_STENCIL) bits |= GL_STENCIL_BUFFER_BIT;
    // Returns before applyTargets, so a call without a known flag touches no GL state.
    if (bits == 0) return S_OK;
    applyTargets();
    const D3DVIEWPORT9& v = state_.viewport;
    // Clears stay within the viewport, the target and, when its test is on, the scissor rectangle.
    // GL's glClear ignores the viewport, so this area is passed as a scissor box instead.
    RECT area = intersection(RECT{static_cast<int32_t>(v.X), static_cast<int32_t>(v.Y),
                                  static_cast<int32_t>(v.X + v.Width), static_cast<int32_t>(v.Y + v.Height)},
                             wholeSurface(*renderTarget_));
    if (state_.renderStates[D3DRS_SCISSORTESTENABLE] != 0) area = intersection(area, state_.scissor);
    // A clear writes every channel whatever the write masks say.
    renderStatesDirty_ |= kScissorStates | kColorMaskStates | kDepthStates | kStencilStates;
    // These values go to GL through the cache and not into state_, which still holds what the
    // caller asked for; the dirty flags set above let that be restored.
    cache_.setScissorTest(true);
    cache_.setColorMask(0xF);
    cache_.setDepthMask(true);
    cache_.setStencilWriteMask(0xFF);
    // D3DCOLOR keeps alpha in the top byte, then red, green and blue: 0xFF0000FF clears to opaque
    // blue.
    glClearColor(static_cast<float>((color >> 16) & 0xFF) / 255.0f, static_cast<float>((color >> 8) & 0xFF) / 255.0f,
                 static_cast<float>(color & 0xFF) / 255.0f, static_cast<float>(color >> 24) / 255.0f);
    glClearDepth(z);
    glClearStencil(static_cast<GLint>(stencil));
    const DWORD pieces = count == 0 ? 1 : count;
    for (DWORD i = 0; i < pieces; ++i) {
        // Each rectangle is cut to the area: with a 640 x 480 area, {600, 400, 700, 500} becomes a
        // box at 600, 400 of 40 x 80 pixels.
        const RECT r = count == 0 ? area
                                  : intersection(area, RECT{rects[i].x1, rects[i].y1, rects[i].x2, rects[i].y2});
        // Nothing is left to clear for this rectangle, and a negative width or height would be a
        // GL error.
        if (r.left >= r.right || r.top >= r.bottom) continue;
        cache_.setScissorBox(r.left, r.top, r.right - r.left, r.bottom - r.top);
        glClear(bits);
    }
    return S_OK;
}

HRESULT Device::StretchRect(IDirect3DSurface9* source, const RECT* sourceRect, IDirect3DSurface9* destination,
                            const RECT* destinationRect, D3DTEXTUREFILTERTYPE filter) {
    if (source == nullptr || destination == nullptr || source == destination || filter > D3DTEXF_LINEAR) {
        return invalidCall("StretchRect: no source or destination, the same surface for both, or a filter past LINEAR");
    }
    const Surface& from = *static_cast<Surface*>(source);
    const Surface& to = *static_cast<Surface*>(destination);
    if (from.isDepthStencil() || to.isDepthStencil()) {
        return invalidCall("StretchRect: depth-stencil surfaces are not copied");
    }
    // A null rectangle stands for the whole surface. The two may differ in size, in which case the
    // blit scales.
    const RECT a = sourceRect != nullptr ? *sourceRect : wholeSurface(from);
    const RECT b = destinationRect != nullptr ? *destinationRect : wholeSurface(to);
    if (!inside(a, from) || !inside(b, to)) return invalidCall("StretchRect: a rectangle empty or outside its surface");
    attachScratch(GL_READ_FRAMEBUFFER, from);
    attachScratch(GL_DRAW_FRAMEBUFFER, to);
    renderStatesDirty_ |= kScissorStates;
    cache_.setScissorTest(false);  // blits obey the scissor test; StretchRect does not
    // NONE and POINT both give GL_NEAREST. Both surfaces store row 0 on top, so neither rectangle
    // is flipped.
    glBlitFramebuffer(a.left, a.top, a.right, a.bottom, b.left, b.top, b.right, b.bottom, GL_COLOR_BUFFER_BIT,
                      filter == D3DTEXF_LINEAR ? GL_LINEAR : GL_NEAREST);
    return S_OK;
}

// The arguments are ignored: the whole back buffer is shown in the device's own window.
HRESULT Device::Present(const RECT*, const RECT*, WindowHandle, const void*) {
    const Surface& surface = *backBuffer_->surface(0, 0);
    attachScratch(GL_READ_FRAMEBUFFER, surface);
    cache_.bindDrawFramebuffer(0);
    int windowWidth = 0, windowHeight = 0;
    // Asks for the size in pixels, which on high-density displays differs from the window size SDL
    // reports in screen units; the blit needs pixels.
    SDL_GL_GetDrawableSize(window_, &windowWidth, &windowHeight);
    // Aspect kept, black bars; the window's rows run bottom first.
    const int width = static_cast<int>(surface.width()), height = static_cast<int>(surface.height());
    // The smaller ratio makes the picture fit both ways. A 640 x 480 back buffer in a 1920 x 1080
    // window has ratios 3 and 2.25, so it is shown at 1440 x 1080 with x = 240 and y = 0.
    const double scale = std::min(static_cast<double>(windowWidth) / width, static_cast<double>(windowHeight) / height);
    const int shownWidth = static_cast<int>(width * scale + 0.5), shownHeight = static_cast<int>(height * scale + 0.5);
    const int x = (windowWidth - shownWidth) / 2, y = (windowHeight - shownHeight) / 2;
    renderStatesDirty_ |= kScissorStates | kColorMaskStates;
    // The scissor test would cut both the bars and the blit, and the colour mask would hold back
    // channels of the clear.
    cache_.setScissorTest(false);
    cache_.setColorMask(0xF);
    // Bars only where the picture leaves some of the window.
    if (shownWidth != windowWidth || shownHeight != windowHeight) {
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    // The destination's y values are given top edge first, which turns the picture over: row 0
    // lands at the upper end of the window. An unscaled picture uses GL_NEAREST to keep its pixels
    // exact.
    glBlitFramebuffer(0, 0, width, height, x, y + shownHeight, x + shownWidth, y, GL_COLOR_BUFFER_BIT,
                      shownWidth == width && shownHeight == height ? GL_NEAREST : GL_LINEAR);
    SDL_GL_SwapWindow(window_);
    return S_OK;
}

// Reads straight into memory and waits for the result, unlike GetRenderTargetData. The pitch is in
// bytes and should be a whole number of pixels; bytes needs room for every row at that pitch.
// False means the format has no colour data to read, and nothing is written then.
bool Device::readPixels(const Surface& surface, const RECT& rect, uint8_t* bytes, UINT pitch) {
    const FormatInfo info = formatInfo(surface.format());
    if (info.internalFormat == 0 || info.depthStencil) return false;
    attachScratch(GL_READ_FRAMEBUFFER, surface);
    // After a buffer swap llvmpipe can answer glReadPixels from a target whose
    // last draws still wait in a queued scene, handing back the frame before;
    // waiting for every queued draw first makes the read see them all.
    glFinish();
    // GL counts the row length in pixels: a pitch of 2560 at 4 bytes per pixel gives 640.
    glPixelStorei(GL_PACK_ROW_LENGTH, static_cast<GLint>(pitch / info.bytesPerPixel));
    glReadPixels(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, info.uploadFormat,
                 info.uploadType, bytes);
    // Pack state is global to the context, and the buffer read in GetRenderTargetData expects rows
    // of the surface's own width.
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    makeOpaque(info, bytes, pitch, rect.right - rect.left, rect.bottom - rect.top);
    return true;
}

// Starts a copy into a pixel buffer owned by the destination surface and returns without the
// pixels. finishReadBack later waits for the copy and moves the bytes to memory.
HRESULT Device::GetRenderTargetData(IDirect3DSurface9* renderTarget, IDirect3DSurface9* destination) {
    if (renderTarget == nullptr || destination == nullptr) {
        return invalidCall("GetRenderTargetData: no render target or no destination");
    }
    const Surface& from = *static_cast<Surface*>(renderTarget);
    Surface& to = *static_cast<Surface*>(destination);
    const FormatInfo info = formatInfo(from.format());
    if (!from.isRenderTarget() || !to.inSystemMemory() || from.width() != to.width() ||
        from.height() != to.height() || from.format() != to.format() || info.internalFormat == 0) {
        return invalidCall("GetRenderTargetData: not a render target into a system-memory surface of its size and "
                           "format");
    }
    Surface::ReadBack& readBack = to.readBack();
    // The buffer is made at the first read into this surface and reused afterwards. Its size stays
    // right because the check above demands equal dimensions and format.
    if (readBack.buffer == 0) {
        glGenBuffers(1, &readBack.buffer);
        glBindBuffer(GL_PIXEL_PACK_BUFFER, readBack.buffer);
        glBufferData(GL_PIXEL_PACK_BUFFER, static_cast<GLsizeiptr>(surfaceBytes(to)), nullptr, GL_STREAM_READ);
    } else {
        glBindBuffer(GL_PIXEL_PACK_BUFFER, readBack.buffer);
    }
    // A second read before the first was collected replaces it, so the old fence is dropped.
    if (readBack.pending != nullptr) glDeleteSync(readBack.pending);
    // Into the buffer, the read is one more command in GL's queue: it sees
    // every draw queued before it, with no wait here.
    attachScratch(GL_READ_FRAMEBUFFER, from);
    // With a pack buffer bound, the last argument is an offset into it, and nullptr means its
    // start.
    glReadPixels(0, 0, static_cast<GLsizei>(from.width()), static_cast<GLsizei>(from.height()), info.uploadFormat,
                 info.uploadType, nullptr);
    // Unbound again, because a glReadPixels into ordinary memory, as in readPixels, would
    // otherwise take its pointer for a buffer offset.
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    // The fence comes after the read in the queue, so once it is signalled the buffer is filled.
    // The flush sends both on their way.
    readBack.pending = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    glFlush();
    return S_OK;
}

// Second half of GetRenderTargetData, which must have set pending first. bytes receives the whole
// surface with no padding between rows, so it must hold surfaceBytes(surface).
void Device::finishReadBack(Surface& surface, uint8_t* bytes) {
    Surface::ReadBack& readBack = surface.readBack();
    GLenum waited = GL_TIMEOUT_EXPIRED;
    // A timeout just means the GPU is still busy, so the wait is repeated; any other answer ends
    // the loop.
    while (waited == GL_TIMEOUT_EXPIRED) {
        waited = glClientWaitSync(readBack.pending, GL_SYNC_FLUSH_COMMANDS_BIT, kReadBackWaitNs);
    }
    glDeleteSync(readBack.pending);
    readBack.pending = nullptr;
    const FormatInfo info = formatInfo(surface.format());
    const size_t size = surfaceBytes(surface);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, readBack.buffer);
    const void* pixels = glMapBufferRange(GL_PIXEL_PACK_BUFFER, 0, static_cast<GLsizeiptr>(size), GL_MAP_READ_BIT);
    if (pixels != nullptr) {
        std::memcpy(bytes, pixels, size);
        glUnmapBuffer(GL_PIXEL_PACK_BUFFER);
    }
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    // Alpha is set in the caller's copy, as the buffer was mapped for reading alone. The pitch is
    // the packed row size, matching the memcpy.
    makeOpaque(info, bytes, surface.width() * info.bytesPerPixel, static_cast<int32_t>(surface.width()),
               static_cast<int32_t>(surface.height()));
}

}  // namespace platform::gfx
