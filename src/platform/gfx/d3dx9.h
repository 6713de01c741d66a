#pragma once
#include <string>

#include "platform/gfx/d3d9.h"

namespace platform {

struct PALETTEENTRY;
struct D3DXIMAGE_INFO;

// Decodes a JPEG image held in memory into a surface of format A8R8G8B8
// (the whole surface, unscaled: a smaller image fills its top left corner and
// the rest is transparent black). Palettes, rectangles, colour keys, image
// information and filters other than D3DX_FILTER_NONE are not offered. A
// broken image, or one whose header gives a size larger than the surface,
// gives a failure result and leaves the surface as it was.
HRESULT D3DXLoadSurfaceFromFileInMemory(IDirect3DSurface9* destination, const PALETTEENTRY* destinationPalette,
                                        const RECT* destinationRect, const void* sourceData, UINT sourceDataSize,
                                        const RECT* sourceRect, DWORD filter, D3DCOLOR colorKey,
                                        D3DXIMAGE_INFO* sourceInfo);

namespace gfx {

// Why the last D3DXLoadSurfaceFromFileInMemory call failed, for authors'
// tools: the decoder's own message ("Not a JPEG file: starts with 0x00
// 0x01"), the image's size against the surface's, or the call refused.
// Empty after a call that succeeded.
const std::string& lastImageLoadFailure();

}  // namespace gfx

}  // namespace platform
