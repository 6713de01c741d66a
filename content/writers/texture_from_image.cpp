/*
 * Turns the bytes of a picture file into the two JPEG images of a texture. The first bytes choose
 * the decoder, both decoders deliver the same tightly packed RGBA pixels, and the later steps no
 * longer depend on the source format. The pixels are then resampled if a side has to change, split
 * into a colour and an alpha image, and encoded. Each step that can fail writes its reason to
 * error and returns false, which ends the work at once.
 */
#include "texture_from_image.h"

#include <png.h>
#include <turbojpeg.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

// Returns true when the picture must be refused, with the reason in error. The sides are taken as
// 64-bit values so that the product of two 32-bit sides cannot wrap round and pass the limit. The
// zero check also protects the later steps, since resample divides by sums of covered area and
// textureSide needs a side of at least 1.
bool tooLarge(uint64_t width, uint64_t height, std::string* error) {
    if (width == 0 || height == 0) {
        *error = "the picture has no pixels";
        return true;
    }
    if (width * height <= kLargestImagePixels) return false;
    *error = "the picture is " + std::to_string(width) + " x " + std::to_string(height) + " pixels, more than " +
             std::to_string(kLargestImagePixels) + " in all";
    return true;
}

bool decodePng(const std::vector<uint8_t>& bytes, DecodedPicture* picture, std::string* error) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
        *error = std::string("not a PNG picture that can be read (") + image.message + ")";
        return false;
    }
    // The header has been read but no pixels yet, so the size is checked before the resize below
    // allocates width x height x 4 bytes. Leaving here without finishing the read means the
    // reader's state has to be freed by hand.
    if (tooLarge(image.width, image.height, error)) {
        png_image_free(&image);
        return false;
    }
    // Asking for RGBA makes libpng convert palette, grey and 16-bit pictures to four 8-bit
    // channels, and PNG_IMAGE_SIZE below depends on this choice, so the format is set first.
    image.format = PNG_FORMAT_RGBA;
    picture->width = image.width;
    picture->height = image.height;
    picture->pixels.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, picture->pixels.data(), 0, nullptr)) {
        *error = std::string("the PNG picture is damaged (") + image.message + ")";
        png_image_free(&image);
        return false;
    }
    return true;
}

bool startsWith(const std::vector<uint8_t>& bytes, std::initializer_list<uint8_t> signature) {
    return bytes.size() >= signature.size() && std::equal(signature.begin(), signature.end(), bytes.begin());
}

// Each target pixel is the mean of the source pixels its area covers in part
// or in whole, each weighted by the share it covers (area sampling): no
// source pixel is skipped when shrinking, and enlarging repeats pixels.
DecodedPicture resample(const DecodedPicture& from, uint32_t width, uint32_t height) {
    DecodedPicture to{width, height, std::vector<uint8_t>(static_cast<size_t>(width) * height * 4)};
    const double sx = static_cast<double>(from.width) / width, sy = static_cast<double>(from.height) / height;
    for (uint32_t y = 0; y < height; ++y) {
        const double y0 = y * sy, y1 = (y + 1) * sy;
        for (uint32_t x = 0; x < width; ++x) {
            const double x0 = x * sx, x1 = (x + 1) * sx;
            double sum[4] = {}, weights = 0;
            // Visits the source rows that overlap y0..y1, and the inner loop does the same for
            // columns. Shrinking 3 columns to 2 gives sx = 1.5, so target column 0 covers 0..1.5:
            // source column 0 weighs 1, column 1 weighs 0.5, and the sum is divided by 1.5. The
            // bounds against from.height and from.width keep a rounding error at the far edge from
            // reading past the picture.
            for (auto v = static_cast<uint32_t>(y0); v < from.height && v < y1; ++v) {
                const double wy = std::min<double>(v + 1, y1) - std::max<double>(v, y0);
                for (auto u = static_cast<uint32_t>(x0); u < from.width && u < x1; ++u) {
                    const double w = wy * (std::min<double>(u + 1, x1) - std::max<double>(u, x0));
                    const uint8_t* p = &from.pixels[(static_cast<size_t>(v) * from.width + u) * 4];
                    for (int c = 0; c < 4; ++c) sum[c] += w * p[c];
                    weights += w;
                }
            }
            uint8_t* q = &to.pixels[(static_cast<size_t>(y) * width + x) * 4];
            // Adding 0.5 before the cast rounds to the nearest value, as the cast alone would cut
            // 127.9 to 127.
            for (int c = 0; c < 4; ++c) q[c] = static_cast<uint8_t>(std::clamp(sum[c] / weights + 0.5, 0.0, 255.0));
        }
    }
    return to;
}

}  // namespace

bool decodeJpeg(const std::vector<uint8_t>& bytes, DecodedPicture* picture, std::string* error) {
    // The unique_ptr destroys the decoder on every return below, and does not call tjDestroy if
    // creating it failed.
    const std::unique_ptr<void, int (*)(tjhandle)> decoder(tjInitDecompress(), tjDestroy);
    int width = 0, height = 0, subsampling = 0, colourSpace = 0;
    auto* data = const_cast<unsigned char*>(bytes.data());
    const auto size = static_cast<unsigned long>(bytes.size());
    if (decoder == nullptr ||
        tjDecompressHeader3(decoder.get(), data, size, &width, &height, &subsampling, &colourSpace) != 0) {
        *error = std::string("not a JPEG picture that can be read (") + tjGetErrorStr2(decoder.get()) + ")";
        return false;
    }
    if (width <= 0 || height <= 0) {
        *error = "not a JPEG picture that can be read (its header gives no size)";
        return false;
    }
    if (tooLarge(static_cast<uint64_t>(width), static_cast<uint64_t>(height), error)) return false;
    picture->width = static_cast<uint32_t>(width);
    picture->height = static_cast<uint32_t>(height);
    picture->pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    // The pitch of 0 means rows without gaps, which matches the size allocated above. JPEG has no
    // alpha, and TJPF_RGBA fills that byte with 255, so these pictures count as opaque later on.
    if (tjDecompress2(decoder.get(), data, size, picture->pixels.data(), width, 0, height, TJPF_RGBA,
                      TJFLAG_ACCURATEDCT) != 0) {
        *error = std::string("the JPEG picture is damaged (") + tjGetErrorStr2(decoder.get()) + ")";
        return false;
    }
    return true;
}

uint32_t textureSide(uint32_t side) {
    // The loop finds the largest power of two not above side, and the step after it may go one
    // power up. For 300 it stops at 256, and 44 is less than 212, so 256 stays; for 384 both
    // distances are 128, so the result is 512. At 4096 neither step applies, whatever the side.
    uint32_t power = 1;
    while (power < kLargestTextureSide && power * 2 <= side) power *= 2;
    // Between power and 2 x power: the nearer one, a half way up.
    if (power < kLargestTextureSide && side - power >= power * 2 - side) power *= 2;
    return power;
}

bool textureFromImage(const std::vector<uint8_t>& bytes, TextureSpec* texture, std::string* error,
                      TextureAlpha alphaSource) {
    DecodedPicture picture;
    if (startsWith(bytes, {0x89, 'P', 'N', 'G'})) {
        if (!decodePng(bytes, &picture, error)) return false;
    } else if (startsWith(bytes, {0xFF, 0xD8})) {
        if (!decodeJpeg(bytes, &picture, error)) return false;
    } else {
        *error = "neither a PNG nor a JPEG picture";
        return false;
    }
    const uint32_t width = textureSide(picture.width), height = textureSide(picture.height);
    // The sides are rounded separately, so the proportions can change: 300 x 400 becomes 256 x
    // 512.
    if (width != picture.width || height != picture.height) picture = resample(picture, width, height);
    std::vector<uint32_t> colour(static_cast<size_t>(width) * height), alpha(colour.size());
    bool opaque = true;
    for (size_t k = 0; k < colour.size(); ++k) {
        const uint8_t* p = &picture.pixels[k * 4];
        colour[k] = static_cast<uint32_t>(p[0]) << 16 | static_cast<uint32_t>(p[1]) << 8 | p[2];
        // The bytes are promoted to int, so the difference can go below zero before max holds it
        // at 0. A blue of 255 gives 255, 128 gives 1 and 100 gives -55, hence 0.
        const uint32_t a = alphaSource == TextureAlpha::normalZ ? static_cast<uint32_t>(std::max(2 * p[2] - 255, 0)) : p[3];
        alpha[k] = a << 8;
        opaque = opaque && a == 255;
    }
    texture->width = width;
    texture->height = height;
    texture->colourJpeg = encodeJpeg(width, height, colour);
    // One pixel below 255 is enough to store the computed alpha for the whole picture.
    texture->alphaJpeg = encodeJpeg(width, height, opaque ? std::vector<uint32_t>(colour.size(), 0xFFFFFF) : alpha);
    if (texture->colourJpeg.empty() || texture->alphaJpeg.empty()) {
        *error = "the texture cannot be encoded";
        return false;
    }
    return true;
}
