/*
 * Loads texture sections through a real graphics device and reads the pixels back. Each test makes
 * a ProgramDevice first, builds colour and alpha JPEGs from solid colours, and passes them to
 * load(), which writes the section, runs LoadTextures and collects the message boxes. The results
 * are then checked in the global textureTable, which ProgramDevice empties at the end of the test.
 * The tests cover the merging of alpha, a refused texture, images that can't be decoded and the
 * limit on size.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "archive/texture_section.h"
#include "platform/message_box.h"
#include "render/device.h"
#include "support/gfx_test_device.h"
#include "texture_writer.h"

namespace {

using namespace platform;

// Makes the test device the program's device for one test.
struct ProgramDevice {
    gfxtest::DeviceHolder holder;
    // Initialised before the constructor body runs, so it still sees the old device.
    IDirect3DDevice9* previous = ::device;
    ProgramDevice() { ::device = holder.device; }
    ~ProgramDevice() {
        // Textures have to go while their device is alive: the holder is destroyed after this
        // body, and the global pointer is put back last.
        ReleaseTextures();
        ::device = previous;
    }
};

std::vector<uint32_t> solid(uint32_t width, uint32_t height, uint32_t pixel) {
    return std::vector<uint32_t>(static_cast<size_t>(width) * height, pixel);
}

// Each image is one solid colour, so JPEG compression changes the pixels little and a small
// tolerance is enough when they are compared.
TextureSpec texture(uint32_t width, uint32_t height, uint32_t colour, uint32_t alpha) {
    return TextureSpec{width, height, encodeJpeg(width, height, solid(width, height, colour)),
                       encodeJpeg(width, height, solid(width, height, alpha))};
}

struct Loaded {
    bool ok;
    std::vector<std::string> messages;
};

Loaded load(const std::vector<TextureSpec>& textures) {
    Loaded result{};
    // Messages are kept as caption, bar, text, so a test can compare both parts at once.
    platform::setMessageBoxSink(
        [&](const std::string& text, const std::string& caption) { result.messages.push_back(caption + "|" + text); });
    ByteWriter out;
    writeTextureSection(out, textures);
    DataCursor cursor{static_cast<uint32_t>(out.size()), 0, out.bytes().data()};
    result.ok = LoadTextures(cursor);
    // The sink refers to the local result, so it has to be removed before the function returns.
    platform::setMessageBoxSink({});
    return result;
}

TEST(TextureSectionGl, MergesTheGreenOfTheAlphaImageIntoTheColourTexture) {
    ProgramDevice device;
    ASSERT_NE(device.holder.device, nullptr);
    // The alpha images are white, black, red and blue. White alone has any green, so texture 0
    // becomes opaque and the others fully transparent; taking red, blue or an average would fail
    // on texture 2 or 3.
    const Loaded loaded = load({texture(16, 8, 0x3366CC, 0xFFFFFF), texture(8, 8, 0x3366CC, 0x000000),
                                texture(4, 4, 0x3366CC, 0xFF0000), texture(4, 4, 0x3366CC, 0x0000FF)});
    ASSERT_TRUE(loaded.ok);
    EXPECT_TRUE(loaded.messages.empty());
    ASSERT_EQ(textureTable.count, 4u);
    const uint32_t expectedAlpha[4] = {0xFF, 0x00, 0x00, 0x00};
    for (uint32_t i = 0; i < 4; ++i) {
        const gfxtest::Image image = gfxtest::readTexture(textureTable.textures[i]);
        ASSERT_FALSE(image.pixels.empty()) << i;
        // For texture 0 the expected pixel is 0xFF3366CC. The 3 allows for the loss in JPEG
        // compression.
        EXPECT_TRUE(gfxtest::colourNear(image.at(1, 1), expectedAlpha[i] << 24 | 0x3366CC, 3)) << "texture " << i;
    }
}

TEST(TextureSectionGl, RefusedTextureShowsTheMessageAndStopsTheSection) {
    ProgramDevice device;
    ASSERT_NE(device.holder.device, nullptr);
    int created = 0;
    // Each texture takes two CreateTexture calls, colour and then alpha. The fourth call is
    // therefore the alpha texture of texture 1. The name is compared first, so other operations
    // don't raise the count.
    gfx::setFailureHook([&](const char* operation) { return std::string(operation) == "CreateTexture" && ++created > 3; });
    const Loaded loaded = load({texture(4, 4, 0, 0), texture(4, 4, 0, 0), texture(4, 4, 0, 0)});
    // The hook refers to the local counter and would also act on later tests if it stayed.
    gfx::setFailureHook({});
    EXPECT_FALSE(loaded.ok);
    EXPECT_EQ(loaded.messages, std::vector<std::string>{"ERROR|Cannot create texture..."});
    // Texture 1's colour texture was made before its alpha texture was refused.
    EXPECT_NE(textureTable.textures[0], nullptr);
    EXPECT_NE(textureTable.textures[1], nullptr);
    EXPECT_EQ(textureTable.textures[2], nullptr);
}

// An image that does not load leaves its level empty: the colour texture
// keeps no colour, and without its alpha image no alpha. Loading goes on
// without a message; the failures are recorded for the authors' tools.
TEST(TextureSectionGl, ImagesThatDoNotLoadLeaveTheirLevelEmptyAndLoadingGoesOn) {
    ProgramDevice device;
    ASSERT_NE(device.holder.device, nullptr);
    // Both images of this texture are cut short, at 10 and 3 bytes, so neither colour nor alpha
    // arrives.
    TextureSpec broken = texture(4, 4, 0x102030, 0xFFFFFF);
    broken.colourJpeg.resize(10);
    broken.alphaJpeg = {0xFF, 0xD8, 0x00};
    TextureSpec larger = texture(4, 4, 0x102030, 0xFFFFFF);
    // A valid 8 x 8 image for a 4 x 4 texture. Its alpha image still fits, which is why black with
    // full alpha is expected: 0xFF000000.
    larger.colourJpeg = texture(8, 8, 0x102030, 0xFFFFFF).colourJpeg;
    const Loaded loaded = load({broken, larger, texture(4, 4, 0x405060, 0xFFFFFF)});
    EXPECT_TRUE(loaded.ok);
    EXPECT_TRUE(loaded.messages.empty());
    const uint32_t expected[3] = {0x00000000, 0xFF000000, 0xFF405060};
    for (uint32_t i = 0; i < 3; ++i) {
        const gfxtest::Image image = gfxtest::readTexture(textureTable.textures[i]);
        ASSERT_FALSE(image.pixels.empty()) << i;
        for (uint32_t pixel : image.pixels) ASSERT_TRUE(gfxtest::colourNear(pixel, expected[i], 3)) << "texture " << i;
    }
    const std::vector<TextureImageFailure>& failures = TextureImageFailures();
    // One entry for each failed image, not for each texture: two for texture 0, colour before
    // alpha, and one for texture 1.
    ASSERT_EQ(failures.size(), 3u);
    EXPECT_EQ(failures[0].texture, 0u);
    EXPECT_STREQ(failures[0].image, "colour");
    EXPECT_EQ(failures[1].texture, 0u);
    EXPECT_STREQ(failures[1].image, "alpha");
    EXPECT_EQ(failures[2].texture, 1u);
    EXPECT_STREQ(failures[2].image, "colour");
    EXPECT_EQ(failures[2].reason, "the image is 8 x 8 pixels, larger than the surface's 4 x 4");
}

// An archive names the size of a texture itself. Sides up to 4096 (the
// cards the data is made for) are created; a larger one is refused by the
// device like any other texture it cannot make, before anything is allocated.
TEST(TextureSectionGl, TexturesLargerThan4096AreRefused) {
    ProgramDevice device;
    ASSERT_NE(device.holder.device, nullptr);
    // The images are left empty because only the size matters here. An image that fails to load
    // gives no message, so any message comes from creating the texture.
    TextureSpec largest{4096, 16, {}, {}};
    TextureSpec tooWide{4097, 16, {}, {}};
    TextureSpec huge{16384, 16384, {}, {}};
    const Loaded fits = load({largest});
    EXPECT_TRUE(fits.ok);
    EXPECT_TRUE(fits.messages.empty());
    ReleaseTextures();
    for (const TextureSpec& spec : {tooWide, huge}) {
        // The texture that fits comes first and the refused one second, so entry 1 of the table
        // has to stay null.
        const Loaded refused = load({largest, spec});
        EXPECT_FALSE(refused.ok) << spec.width;
        EXPECT_EQ(refused.messages, std::vector<std::string>{"ERROR|Cannot create texture..."}) << spec.width;
        EXPECT_EQ(textureTable.textures[1], nullptr);
        ReleaseTextures();
    }
}

}  // namespace
