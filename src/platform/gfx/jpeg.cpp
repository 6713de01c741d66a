// D3DXLoadSurfaceFromFileInMemory for the JPEG images of the archive.
#include <turbojpeg.h>

#include <cstring>
#include <vector>

#include "platform/gfx/d3dx9.h"
#include "platform/gfx/invalid_call.h"

namespace platform {

HRESULT D3DXLoadSurfaceFromFileInMemory(IDirect3DSurface9* destination, const PALETTEENTRY*, const RECT* destinationRect,
                                        const void* sourceData, UINT sourceDataSize, const RECT* sourceRect,
                                        DWORD filter, D3DCOLOR colorKey, D3DXIMAGE_INFO* sourceInfo) {
    if (destination == nullptr || sourceData == nullptr || sourceDataSize == 0 || destinationRect != nullptr ||
        sourceRect != nullptr || filter != D3DX_FILTER_NONE || colorKey != 0 || sourceInfo != nullptr) {
        return gfx::invalidCall("D3DXLoadSurfaceFromFileInMemory: no destination or no image, or an option other than "
                                "whole surfaces, no filter, no colour key and no image information");
    }
    D3DSURFACE_DESC desc{};
    if (FAILED(destination->GetDesc(&desc)) ||
        (desc.Format != D3DFMT_A8R8G8B8 && desc.Format != D3DFMT_X8R8G8B8)) {
        return gfx::invalidCall("D3DXLoadSurfaceFromFileInMemory: the destination is not A8R8G8B8 or X8R8G8B8");
    }
    tjhandle decoder = tjInitDecompress();
    if (decoder == nullptr) return E_OUTOFMEMORY;
    const auto* bytes = static_cast<const unsigned char*>(sourceData);
    int width = 0, height = 0, subsampling = 0, colorspace = 0;
    std::vector<uint8_t> pixels;
    // The image is not scaled, and the size in its header is outside data:
    // one larger than the surface is refused before anything is decoded or
    // allocated for it.
    bool decoded = tjDecompressHeader3(decoder, bytes, sourceDataSize, &width, &height, &subsampling, &colorspace) == 0 &&
                   width > 0 && height > 0 && static_cast<UINT>(width) <= desc.Width &&
                   static_cast<UINT>(height) <= desc.Height;
    if (decoded) {
        // B, G, R, A bytes: the memory layout of A8R8G8B8, alpha 255.
        pixels.resize(static_cast<size_t>(width) * height * 4);
        decoded = tjDecompress2(decoder, bytes, sourceDataSize, pixels.data(), width, width * 4, height, TJPF_BGRA,
                                TJFLAG_ACCURATEDCT) == 0;
    }
    tjDestroy(decoder);
    if (!decoded) return E_FAIL;

    D3DLOCKED_RECT locked{};
    if (FAILED(destination->LockRect(&locked, nullptr, 0))) return D3DERR_INVALIDCALL;
    // Without filtering the image is not scaled: what it does not cover is
    // transparent black.
    auto* target = static_cast<uint8_t*>(locked.pBits);
    for (UINT row = 0; row < desc.Height; ++row) {
        uint8_t* line = target + static_cast<size_t>(row) * locked.Pitch;
        std::memset(line, 0, static_cast<size_t>(desc.Width) * 4);
        if (row < static_cast<UINT>(height))
            std::memcpy(line, pixels.data() + static_cast<size_t>(row) * width * 4, static_cast<size_t>(width) * 4);
    }
    destination->UnlockRect();
    return S_OK;
}

}  // namespace platform
