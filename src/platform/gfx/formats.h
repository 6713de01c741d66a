#pragma once
#include "platform/gfx/d3d9_types.h"
#include "platform/gfx/gl.h"

namespace platform::gfx {

// How a D3D format is stored in GL. Memory layouts are D3D's: A8R8G8B8 is
// B, G, R, A bytes; X8R8G8B8 samples alpha 1; R32F samples as (r, 1, 1, 1).
struct FormatInfo {
    GLenum internalFormat;  // 0: not a format this layer offers
    GLenum uploadFormat;
    GLenum uploadType;
    UINT bytesPerPixel;
    bool alphaIsOne;       // swizzle alpha to 1
    bool redOnly;          // swizzle green, blue, alpha to 1
    bool depthStencil;
};

FormatInfo formatInfo(D3DFORMAT format);

}  // namespace platform::gfx
