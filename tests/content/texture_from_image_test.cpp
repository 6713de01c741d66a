/*
 * Builds PNG and JPEG pictures in memory, runs them through textureFromImage and checks the sizes,
 * colours, alpha and error text that come back. The converter returns colour and alpha as two
 * separate JPEGs, so the tests decode both to RGB bytes and compare chosen pixels, with a
 * tolerance because JPEG is lossy. Input that is no usable picture must give false and a message
 * on a single line.
 */
#include "texture_from_image.h"

#include <gtest/gtest.h>
#include <png.h>
#include <turbojpeg.h>
#include <zlib.h>

#include <cstdlib>

namespace {

// A PNG of width x height RGBA pixels, made by pixel(x, y).
template <typename Pixel>
std::vector<uint8_t> pngOf(uint32_t width, uint32_t height, Pixel pixel) {
    std::vector<uint8_t> rgba;
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            // The bytes are pushed as R, G, B, A to match PNG_FORMAT_RGBA, so 0x800000FF becomes
            // 0, 0, 255, 128: blue at half alpha.
            const uint32_t p = pixel(x, y);  // 0xAARRGGBB
            rgba.insert(rgba.end(), {static_cast<uint8_t>(p >> 16), static_cast<uint8_t>(p >> 8),
                                     static_cast<uint8_t>(p), static_cast<uint8_t>(p >> 24)});
        }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = width;
    image.height = height;
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    // Without a buffer libpng only stores the needed size; the second call writes into a vector of
    // that size. The row stride of 0 means rows without gaps, as rgba holds them.
    png_image_write_to_memory(&image, nullptr, &size, 0, rgba.data(), 0, nullptr);
    std::vector<uint8_t> bytes(size);
    EXPECT_TRUE(png_image_write_to_memory(&image, bytes.data(), &size, 0, rgba.data(), 0, nullptr));
    return bytes;
}

// The R, G, B bytes of a JPEG the converter wrote.
std::vector<uint8_t> decoded(const std::vector<uint8_t>& jpeg, uint32_t width, uint32_t height) {
    // Three bytes a pixel and no row padding (the pitch of 0 below), so the tests find pixel (x,
    // y) at (y * width + x) * 3.
    std::vector<uint8_t> rgb(static_cast<size_t>(width) * height * 3);
    tjhandle decoder = tjInitDecompress();
    EXPECT_EQ(tjDecompress2(decoder, jpeg.data(), jpeg.size(), rgb.data(), static_cast<int>(width), 0,
                            static_cast<int>(height), TJPF_RGB, 0),
              0);
    tjDestroy(decoder);
    return rgb;
}

TEST(TextureFromImage, SidesGoToTheNearestPowerOfTwo) {
    // The midpoint between two powers goes up: 767 gives 512, 768 gives 1024. The largest side is
    // 4096, so 9000 ends there although 8192 is nearer.
    const std::pair<uint32_t, uint32_t> cases[] = {{1, 1},       {2, 2},       {3, 4},       {5, 4},     {6, 8},
                                                   {600, 512},   {767, 512},   {768, 1024},  {1000, 1024},
                                                   {3071, 2048}, {3072, 4096}, {9000, 4096}};
    for (const auto& [side, texture] : cases) EXPECT_EQ(textureSide(side), texture) << side;
}

// A 6 x 5 picture, left half opaque red, right half half-transparent blue:
// 8 x 4 with the colours and the alpha where they were.
TEST(TextureFromImage, PngWithAlphaIsScaledAndKeepsItsAlpha) {
    const std::vector<uint8_t> png = pngOf(6, 5, [](uint32_t x, uint32_t) { return x < 3 ? 0xFFFF0000u : 0x800000FFu; });
    TextureSpec texture;
    std::string error;
    ASSERT_TRUE(textureFromImage(png, &texture, &error)) << error;
    // Each side is rounded by itself, 6 up to 8 and 5 down to 4, so the proportions may change.
    EXPECT_EQ(texture.width, 8u);
    EXPECT_EQ(texture.height, 4u);
    const std::vector<uint8_t> colour = decoded(texture.colourJpeg, 8, 4), alpha = decoded(texture.alphaJpeg, 8, 4);
    for (uint32_t y = 0; y < 4; ++y) {
        // Only the outermost columns are compared: around the middle, scaling and compression mix
        // the red with the blue.
        const uint8_t* left = &colour[(y * 8 + 0) * 3];
        const uint8_t* right = &colour[(y * 8 + 7) * 3];
        EXPECT_NEAR(left[0], 255, 8);
        EXPECT_NEAR(left[2], 0, 8);
        EXPECT_NEAR(right[0], 0, 8);
        EXPECT_NEAR(right[2], 255, 8);
        EXPECT_NEAR(alpha[(y * 8 + 0) * 3 + 1], 255, 8) << "the alpha is in the green";
        EXPECT_NEAR(alpha[(y * 8 + 7) * 3 + 1], 128, 8);
    }
}

// A normal map keeps z in blue, biased as x and y are; its texture's alpha
// holds z as the lighting reads it: 2 x blue - 1, nothing below 0.
TEST(TextureFromImage, NormalMapTakesItsAlphaFromTheBlue) {
    const uint32_t blues[4] = {255, 191, 128, 40};
    // Red, green and the PNG's own alpha are the same in all four pixels, so only blue can account
    // for an alpha that varies.
    const std::vector<uint8_t> png = pngOf(4, 1, [&](uint32_t x, uint32_t) { return 0xFF808000u | blues[x]; });
    TextureSpec texture;
    std::string error;
    ASSERT_TRUE(textureFromImage(png, &texture, &error, TextureAlpha::normalZ)) << error;
    const std::vector<uint8_t> colour = decoded(texture.colourJpeg, 4, 1), alpha = decoded(texture.alphaJpeg, 4, 1);
    // In bytes the rule is 2 x blue - 255: 191 gives 127, 128 gives 1, and 40 would give -175,
    // which is held at 0.
    const int expected[4] = {255, 127, 1, 0};
    for (int x = 0; x < 4; ++x) {
        EXPECT_NEAR(alpha[x * 3 + 1], expected[x], 8) << x;
        EXPECT_NEAR(colour[x * 3 + 2], blues[x], 8) << "the colour keeps its blue";
    }
}

TEST(TextureFromImage, JpegOfAnySizeAndOpaqueAlpha) {
    std::vector<uint32_t> pixels(600 * 300);
    // The pixels run row by row, so k % 600 is the column and the colour changes at column 300.
    // The top byte is 0, yet the texture must come out opaque, since a JPEG carries no alpha.
    for (size_t k = 0; k < pixels.size(); ++k) pixels[k] = (k % 600) < 300 ? 0x20C040u : 0x4080F0u;
    TextureSpec texture;
    std::string error;
    ASSERT_TRUE(textureFromImage(encodeJpeg(600, 300, pixels), &texture, &error)) << error;
    EXPECT_EQ(texture.width, 512u);
    EXPECT_EQ(texture.height, 256u);
    const std::vector<uint8_t> colour = decoded(texture.colourJpeg, 512, 256), alpha = decoded(texture.alphaJpeg, 512, 256);
    // The colour change lands at column 256 of the 512, so columns 10 and 500 are well inside the
    // two halves.
    EXPECT_NEAR(colour[(100 * 512 + 10) * 3 + 1], 0xC0, 8);
    EXPECT_NEAR(colour[(100 * 512 + 500) * 3 + 2], 0xF0, 8);
    EXPECT_NEAR(alpha[(100 * 512 + 10) * 3 + 1], 255, 2);
}

// A PNG whose header claims width x height pixels, with an empty data chunk.
std::vector<uint8_t> pngHeaderOnly(uint32_t width, uint32_t height) {
    // The 8-byte signature, then the header chunk's length and type. The length of 13 is two
    // 4-byte sides and the five bytes added after them.
    std::vector<uint8_t> bytes = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    for (uint32_t v : {width, height})
        for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(static_cast<uint8_t>(v >> shift));
    bytes.insert(bytes.end(), {8, 6, 0, 0, 0});  // 8-bit RGBA
    // A chunk's CRC covers its type and data but not its length: it starts after 8 + 4 bytes and
    // takes 4 + 13. PNG stores its numbers with the high byte first, hence the shifts from 24
    // down.
    const uLong crc = crc32(0, bytes.data() + 12, 17);
    for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(static_cast<uint8_t>(crc >> shift));
    const uint8_t data[] = {'I', 'D', 'A', 'T'};
    // With no data in the chunk, the CRC is that of the type alone.
    const uLong dataCrc = crc32(0, data, 4);
    bytes.insert(bytes.end(), {0, 0, 0, 0, 'I', 'D', 'A', 'T'});
    for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(static_cast<uint8_t>(dataCrc >> shift));
    return bytes;
}

// One input to be refused. The message need only begin with `error`, so a case can leave out what
// follows, such as the limit after "more than".
struct BadImage {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* error;  // the start of the one line
};

TEST(TextureFromImage, WhatIsNoPictureIsOneLine) {
    // The largest value added is 63 x 977 + 63 x 131 = 69,804, which stays below the alpha byte.
    // Cutting the file in half leaves its header whole, so the damage lies in the pixel data.
    std::vector<uint8_t> cutPng = pngOf(64, 64, [](uint32_t x, uint32_t y) { return 0xFF000000u | (x * 977 + y * 131); });
    cutPng.resize(cutPng.size() / 2);
    std::vector<uint32_t> pixels(64 * 64, 0x808080);
    std::vector<uint8_t> cutJpeg = encodeJpeg(64, 64, pixels);
    // Twenty bytes keep the marker that tells a JPEG but end before the picture's size.
    cutJpeg.resize(20);
    // The messages tell apart an unknown format, an unreadable header, a size over the limit and
    // damaged pixels. Half of the PNG signature is already enough to be treated as a PNG.
    const BadImage cases[] = {
        {"text", {'h', 'e', 'l', 'l', 'o'}, "neither a PNG nor a JPEG picture"},
        {"empty", {}, "neither a PNG nor a JPEG picture"},
        {"huge PNG", pngHeaderOnly(100000, 100000), "the picture is 100000 x 100000 pixels, more than"},
        {"cut PNG", cutPng, "the PNG picture is damaged"},
        {"cut JPEG", cutJpeg, "not a JPEG picture that can be read"},
        {"signature only", {0x89, 'P', 'N', 'G'}, "not a PNG picture that can be read"},
    };
    for (const BadImage& c : cases) {
        TextureSpec texture;
        std::string error;
        EXPECT_FALSE(textureFromImage(c.bytes, &texture, &error)) << c.name;
        // rfind from position 0 can match only at the start, so this tests for a prefix.
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.name << ": " << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << c.name;
    }
}

}  // namespace
