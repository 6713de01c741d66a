/*
 * Encodes pixels as JPEG and writes the texture and material sections. Each section starts with
 * its count, and each JPEG image is preceded by its length in bytes, because the images vary in
 * size and a reader needs the length to find what follows.
 */
#include "texture_writer.h"

#include <turbojpeg.h>

// Returns an empty vector on failure, which callers must check for. The pixels must number at
// least width x height, since the encoder reads that many from the packed copy.
std::vector<uint8_t> encodeJpeg(uint32_t width, uint32_t height, const std::vector<uint32_t>& pixels, int quality) {
    std::vector<uint8_t> rgb;
    rgb.reserve(pixels.size() * 3);
    for (uint32_t p : pixels) {
        rgb.push_back(static_cast<uint8_t>(p >> 16));
        rgb.push_back(static_cast<uint8_t>(p >> 8));
        rgb.push_back(static_cast<uint8_t>(p));
    }
    tjhandle encoder = tjInitCompress();
    unsigned char* jpeg = nullptr;
    unsigned long size = 0;
    // With jpeg null, the encoder allocates the output itself, so it is released with tjFree.
    // TJSAMP_444 keeps colour at full resolution; an alpha image holds its values in green alone,
    // and coarser colour would smear them.
    const bool encoded = encoder != nullptr &&
                         tjCompress2(encoder, rgb.data(), static_cast<int>(width), 0, static_cast<int>(height), TJPF_RGB,
                                     &jpeg, &size, TJSAMP_444, quality, TJFLAG_ACCURATEDCT) == 0;
    std::vector<uint8_t> bytes;
    if (encoded) bytes.assign(jpeg, jpeg + size);
    tjFree(jpeg);
    if (encoder != nullptr) tjDestroy(encoder);
    return bytes;
}

void writeTextureSection(ByteWriter& out, const std::vector<TextureSpec>& textures) {
    out.u32(static_cast<uint32_t>(textures.size()));
    for (const TextureSpec& texture : textures) {
        out.u32(texture.width);
        out.u32(texture.height);
        out.u32(static_cast<uint32_t>(texture.colourJpeg.size()));
        out.raw(texture.colourJpeg.data(), texture.colourJpeg.size());
        out.u32(static_cast<uint32_t>(texture.alphaJpeg.size()));
        out.raw(texture.alphaJpeg.data(), texture.alphaJpeg.size());
    }
}

void writeMaterialSection(ByteWriter& out, const std::vector<platform::D3DMATERIAL9>& materials) {
    out.u32(static_cast<uint32_t>(materials.size()));
    for (const platform::D3DMATERIAL9& material : materials) out.record(material);
}
