// The texture and material sections.
#include "archive/texture_section.h"

#include <algorithm>
#include <string>
#include <vector>

#include "archive/section_checks.h"
#include "archive/sections.h"
#include "platform/gfx/d3dx9.h"
#include "platform/message_box.h"
#include "render/device.h"

using namespace platform;

namespace {

IDirect3DTexture9* createTexture(uint32_t width, uint32_t height, DWORD usage) {
    IDirect3DTexture9* texture = nullptr;
    // Zero levels asks for the full mip chain. Managed textures can be locked, which the alpha
    // merge in LoadTextures needs.
    if (FAILED(device->CreateTexture(width, height, 0, usage, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture))) {
        MessageBox("Cannot create texture...", "ERROR");
        return nullptr;
    }
    return texture;
}

// Outlives the load so that TextureImageFailures can return it; LoadTextures clears it at the
// start of each run.
std::vector<TextureImageFailure> imageFailures;

// Reads one stored JPEG into level 0. A broken image leaves the level as it
// was and is only recorded; loading goes on. The size is bounded by the
// bytes left.
void loadImage(DataCursor& cursor, IDirect3DTexture9* texture, uint32_t number, const char* image) {
    uint32_t size = 0;
    ReadU32(cursor, size);
    std::vector<uint8_t> jpeg(std::min(size, RemainingBytes(cursor)));
    // The bytes are consumed before anything can fail, so a broken image still leaves the cursor
    // at the next field.
    ReadBytes(cursor, jpeg.data(), static_cast<uint32_t>(jpeg.size()));
    IDirect3DSurface9* surface = nullptr;
    if (FAILED(texture->GetSurfaceLevel(0, &surface))) return;
    // D3DX_FILTER_NONE means an image of another size is not scaled to fit the level.
    if (FAILED(D3DXLoadSurfaceFromFileInMemory(surface, nullptr, nullptr, jpeg.data(), static_cast<UINT>(jpeg.size()),
                                               nullptr, D3DX_FILTER_NONE, 0, nullptr)))
        imageFailures.push_back({number, image, gfx::lastImageLoadFailure()});
    // GetSurfaceLevel added a reference, which must be given back or the texture stays alive after
    // its own release.
    surface->Release();
}

}  // namespace

void MergeAlphaChannel(const D3DLOCKED_RECT& colour, const D3DLOCKED_RECT& alpha, uint32_t width, uint32_t height) {
    for (uint32_t y = 0; y < height; ++y) {
        auto* to = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(colour.pBits) + static_cast<size_t>(y) * colour.Pitch);
        const auto* from =
            reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(alpha.pBits) + static_cast<size_t>(y) * alpha.Pitch);
        // Green sits in bits 8 to 15, and shifting by 16 moves it to the alpha bits 24 to 31.
        // Colour 0xFF102030 with alpha pixel 0xFF408040 gives 0x80102030.
        for (uint32_t x = 0; x < width; ++x) to[x] = (to[x] & 0x00FFFFFFu) | ((from[x] & 0x0000FF00u) << 16);
    }
}

bool LoadTextures(DataCursor& cursor) {
    imageFailures.clear();
    uint32_t count = 0;
    ReadU32(cursor, count);
    if (!CheckCount(count, kTextureTableSlots, "texture", "entries")) return false;
    textureTable.count = count;
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t width = 0, height = 0;
        ReadU32(cursor, width);
        ReadU32(cursor, height);
        IDirect3DTexture9* colour = createTexture(width, height, D3DUSAGE_AUTOGENMIPMAP);
        if (colour == nullptr) return false;
        // Stored before the alpha texture is made, so that ReleaseTextures can still find it if
        // that step fails.
        textureTable.textures[i] = colour;
        IDirect3DTexture9* alpha = createTexture(width, height, 0);
        if (alpha == nullptr) return false;
        loadImage(cursor, colour, i, "colour");
        loadImage(cursor, alpha, i, "alpha");
        D3DLOCKED_RECT colourLevel{}, alphaLevel{};
        // If either lock fails the merge is skipped and the colour image keeps the alpha it was
        // decoded with; loading goes on.
        if (SUCCEEDED(colour->LockRect(0, &colourLevel, nullptr, 0))) {
            if (SUCCEEDED(alpha->LockRect(0, &alphaLevel, nullptr, 0))) {
                MergeAlphaChannel(colourLevel, alphaLevel, width, height);
                alpha->UnlockRect(0);
            }
            colour->UnlockRect(0);
        }
        // The alpha texture was only needed for the merge. The mip levels are generated after it,
        // so that they carry the merged alpha too.
        alpha->Release();
        colour->GenerateMipSubLevels();
    }
    return true;
}

bool LoadMaterials(DataCursor& cursor) {
    uint32_t count = 0;
    ReadU32(cursor, count);
    // Records of one size: a refused count still leaves the section's end known.
    if (!CheckCount(count, kMaterialTableSlots, "material", "entries")) {
        // The product is taken in 64 bits and capped: 100,000,000 records of 68 bytes make
        // 6,800,000,000, which would wrap in 32 bits and skip too little.
        SkipBytes(cursor, static_cast<uint32_t>(std::min<uint64_t>(uint64_t{count} * sizeof(D3DMATERIAL9), UINT32_MAX)));
        return false;
    }
    materialTable.count = count;
    for (uint32_t i = 0; i < count; ++i) ReadBytes(cursor, &materialTable.materials[i], sizeof(D3DMATERIAL9));
    return true;
}

const std::vector<TextureImageFailure>& TextureImageFailures() { return imageFailures; }

void ReleaseTextures() {
    // Goes over the whole table rather than up to count, and clears each slot so that a second
    // call does not release a texture twice.
    for (IDirect3DTexture9*& texture : textureTable.textures) {
        if (texture != nullptr) texture->Release();
        texture = nullptr;
    }
}
