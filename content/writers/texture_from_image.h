#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "texture_writer.h"

// Pictures from outside (a scene's images: PNG or JPEG, of any size) as
// archive textures. The engine's textures have sides that are powers of two
// up to kLargestTextureSide, so a picture is scaled to the nearest power of
// two on each side (a half way rounds up), never past that side; its colour
// and its alpha are stored JPEG-coded as the archive stores them (the alpha
// in the green of a second picture; opaque pictures store white there).

// The engine's largest texture side (its graphics layer's limit).
constexpr uint32_t kLargestTextureSide = 4096;
// Pictures larger than this many pixels are refused before they are decoded,
// so that a file cannot make the decoder ask for more memory than a show needs.
constexpr uint64_t kLargestImagePixels = uint64_t{1} << 26;

// The side a picture side of `side` pixels is scaled to.
uint32_t textureSide(uint32_t side);

// What the texture's alpha holds: the picture's own alpha, or for a normal
// map the picture's blue. Normal maps from outside keep the tangent-space z
// in blue, biased like x and y (blue = (z + 1) / 2); the engine's lighting
// reads z from the alpha as it is, so the alpha is 2 x blue - 1, held at 0
// (a normal pointing into the surface has no light to give).
enum class TextureAlpha { picture, normalZ };

// A decoded picture: width x height pixels of R, G, B, A bytes, row 0 first.
struct DecodedPicture {
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> pixels;
};

// The pixels of a JPEG file's bytes; false with one line of why, as for
// textureFromImage. The archive's textures are JPEG-coded, so this also reads
// them back.
bool decodeJpeg(const std::vector<uint8_t>& bytes, DecodedPicture* picture, std::string* error);

// The texture of a PNG or JPEG file's bytes; false with one line of why
// (without the file's name, which the caller adds) when the bytes are not a
// picture that can be decoded, or one too large.
bool textureFromImage(const std::vector<uint8_t>& bytes, TextureSpec* texture, std::string* error,
                      TextureAlpha alpha = TextureAlpha::picture);
