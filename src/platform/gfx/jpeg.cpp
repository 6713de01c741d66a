// D3DXLoadSurfaceFromFileInMemory for the JPEG images of the archive.
#include <turbojpeg.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "platform/gfx/d3dx9.h"
#include "platform/gfx/invalid_call.h"

namespace platform {

namespace {

// Called from the thread that loads, as every operation of the layer is.
std::string& lastImageFailure() {
    static std::string failure;
    return failure;
}

HRESULT failImageLoad(HRESULT result, std::string reason) {
    lastImageFailure() = std::move(reason);
    return result;
}

HRESULT refuseImageLoad(const char* reason) {
    lastImageFailure() = reason;
    return gfx::invalidCall(("D3DXLoadSurfaceFromFileInMemory: " + lastImageFailure()).c_str());
}

std::string imageSizeText(int width, int height) { return std::to_string(width) + " x " + std::to_string(height); }

}  // namespace

HRESULT D3DXLoadSurfaceFromFileInMemory(IDirect3DSurface9* destination, const PALETTEENTRY*, const RECT* destinationRect,
                                        const void* sourceData, UINT sourceDataSize, const RECT* sourceRect,
                                        DWORD filter, D3DCOLOR colorKey, D3DXIMAGE_INFO* sourceInfo) {
    lastImageFailure().clear();
    if (destination == nullptr || destinationRect != nullptr || sourceRect != nullptr || filter != D3DX_FILTER_NONE ||
        colorKey != 0 || sourceInfo != nullptr) {
        return refuseImageLoad("no destination, or an option other than whole surfaces, no filter, no colour key and no "
                      "image information");
    }
    if (sourceData == nullptr || sourceDataSize == 0) return refuseImageLoad("no image bytes");
    D3DSURFACE_DESC desc{};
    if (FAILED(destination->GetDesc(&desc)) ||
        (desc.Format != D3DFMT_A8R8G8B8 && desc.Format != D3DFMT_X8R8G8B8)) {
        return refuseImageLoad("the destination is not A8R8G8B8 or X8R8G8B8");
    }
    tjhandle decoder = tjInitDecompress();
    if (decoder == nullptr) return failImageLoad(E_OUTOFMEMORY, std::string("no decoder: ") + tjGetErrorStr2(nullptr));
    const auto* bytes = static_cast<const unsigned char*>(sourceData);
    int width = 0, height = 0, subsampling = 0, colorspace = 0;
    std::vector<uint8_t> pixels;
    // The image is not scaled, and the size in its header is outside data:
    // one larger than the surface is refused before anything is decoded or
    // allocated for it.
    std::string failure;
    if (tjDecompressHeader3(decoder, bytes, sourceDataSize, &width, &height, &subsampling, &colorspace) != 0) {
        failure = tjGetErrorStr2(decoder);
    } else if (width <= 0 || height <= 0) {
        failure = "the header gives a size of " + imageSizeText(width, height);
    } else if (static_cast<UINT>(width) > desc.Width || static_cast<UINT>(height) > desc.Height) {
        failure = "the image is " + imageSizeText(width, height) + " pixels, larger than the surface's " +
                  imageSizeText(static_cast<int>(desc.Width), static_cast<int>(desc.Height));
    } else {
        // B, G, R, A bytes: the memory layout of A8R8G8B8, alpha 255.
        pixels.resize(static_cast<size_t>(width) * height * 4);
        if (tjDecompress2(decoder, bytes, sourceDataSize, pixels.data(), width, width * 4, height, TJPF_BGRA,
                          TJFLAG_ACCURATEDCT) != 0)
            failure = tjGetErrorStr2(decoder);
    }
    tjDestroy(decoder);
    if (!failure.empty()) return failImageLoad(E_FAIL, failure);

    D3DLOCKED_RECT locked{};
    if (FAILED(destination->LockRect(&locked, nullptr, 0))) return failImageLoad(D3DERR_INVALIDCALL, "the surface cannot be locked");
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

const std::string& gfx::lastImageLoadFailure() { return lastImageFailure(); }

}  // namespace platform
