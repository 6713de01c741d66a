/*
 * Gives, for a D3D format, the GL storage format, the upload format and type, the pixel size and
 * the sampling flags. It keeps no state: each case returns a fixed row, and an internalFormat of 0
 * tells the caller that the format is not offered.
 */
#include "platform/gfx/formats.h"

namespace platform::gfx {

FormatInfo formatInfo(D3DFORMAT format) {
    switch (format) {
        case D3DFMT_A8R8G8B8:
            return {GL_RGBA8, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, 4, false, false, false};
        case D3DFMT_X8R8G8B8:
            return {GL_RGBA8, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, 4, true, false, false};
        case D3DFMT_A1R5G5B5:
            return {GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, 2, false, false, false};
        case D3DFMT_X1R5G5B5:
            return {GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, 2, true, false, false};
        case D3DFMT_R5G6B5:
            return {GL_RGB565, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, 2, true, false, false};
        case D3DFMT_R32F:
            return {GL_R32F, GL_RED, GL_FLOAT, 4, false, true, false};
        // Both share one packed layout, so D24X8 gets stencil storage as well.
        case D3DFMT_D24S8:
        case D3DFMT_D24X8:
            return {GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8, 4, false, false, true};
        case D3DFMT_D16:
            return {GL_DEPTH_COMPONENT16, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, 2, false, false, true};
        default:
            return {0, 0, 0, 0, false, false, false};
    }
}

}  // namespace platform::gfx
