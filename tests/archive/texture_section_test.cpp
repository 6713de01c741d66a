/*
 * Checks the parts of texture and material loading that need no graphics device. MergeAlphaChannel
 * runs on plain arrays dressed up as locked surfaces, and the two loaders read sections from
 * memory. The texture section is read before the material section with the same cursor, so each
 * loader has to stop exactly where its own data ends.
 */
#include "archive/texture_section.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "texture_writer.h"
#include "support/message_capture.h"

namespace {

using platform::D3DLOCKED_RECT;
using platform::D3DMATERIAL9;

// The alpha byte of alphaPixel is no guide to the result: it is 0xFF for Black, which gives 0, and
// 0 for Green, which gives 0xC0.
struct AlphaCase {
    const char* name;
    uint32_t alphaPixel;
    uint32_t expectedAlpha;
};

class AlphaMerge : public ::testing::TestWithParam<AlphaCase> {};

TEST_P(AlphaMerge, TakesTheGreenOfTheAlphaImage) {
    // 3 x 2 pixels; both levels have padded rows of different pitch.
    const uint32_t colourPixels[2][5] = {{0x11223344, 0x55667788, 0x99AABBCC, 0xDEAD, 0xDEAD},
                                         {0x00010203, 0xFF040506, 0x7F070809, 0xDEAD, 0xDEAD}};
    // The merge writes in place, so it works on a copy and the original stays for comparison.
    uint32_t colour[2][5];
    std::copy(&colourPixels[0][0], &colourPixels[0][0] + 10, &colour[0][0]);
    uint32_t alpha[2][4];
    for (auto& row : alpha)
        for (uint32_t& p : row) p = GetParam().alphaPixel;
    // The pitch is in bytes: the second row starts at byte 20 in the colour level but at byte 16
    // in the alpha level, so each level has to be stepped with its own pitch.
    const D3DLOCKED_RECT colourLevel{5 * 4, colour};
    const D3DLOCKED_RECT alphaLevel{4 * 4, alpha};
    MergeAlphaChannel(colourLevel, alphaLevel, 3, 2);
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 3; ++x) {
            // In the Green case the first pixel goes from 0x11223344 to 0xC0223344.
            EXPECT_EQ(colour[y][x] >> 24, GetParam().expectedAlpha) << x << "," << y;
            EXPECT_EQ(colour[y][x] & 0xFFFFFF, colourPixels[y][x] & 0xFFFFFF) << "colour bytes stay";
        }
        EXPECT_EQ(colour[y][3], 0xDEADu) << "the padding is not written";
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, AlphaMerge,
                         ::testing::Values(AlphaCase{"White", 0xFFFFFFFF, 255}, AlphaCase{"Black", 0xFF000000, 0},
                                           AlphaCase{"Red", 0xFFFF0000, 0}, AlphaCase{"Blue", 0xFF0000FF, 0},
                                           AlphaCase{"Green", 0x0000C000, 0xC0}),
                         [](const ::testing::TestParamInfo<AlphaCase>& info) { return std::string(info.param.name); });

TEST(TextureSection, NoTexturesThenTheMaterialRecord) {
    MessageCapture capture;
    const D3DMATERIAL9 shipped{{1, 1, 1, 1}, {1, 1, 1, 1}, {0, 0, 0, 1}, {0, 0, 0, 1}, 20.0f};
    ByteWriter out;
    writeTextureSection(out, {});
    writeMaterialSection(out, {shipped});
    DataCursor cursor{static_cast<uint32_t>(out.size()), 0, out.bytes().data()};
    ASSERT_TRUE(LoadTextures(cursor));
    EXPECT_EQ(textureTable.count, 0u);
    // A section without textures is just its count of 4 bytes. The material section starts right
    // there.
    EXPECT_EQ(cursor.position, 4u);
    ASSERT_TRUE(LoadMaterials(cursor));
    EXPECT_EQ(cursor.position, out.size());
    ASSERT_EQ(materialTable.count, 1u);
    const D3DMATERIAL9& m = materialTable.materials[0];
    // One value is taken from each part of the record, so a shift in the layout would show.
    EXPECT_EQ(m.Diffuse.r, 1.0f);
    EXPECT_EQ(m.Ambient.b, 1.0f);
    EXPECT_EQ(m.Specular.g, 0.0f);
    EXPECT_EQ(m.Emissive.a, 1.0f);
    EXPECT_EQ(m.Power, 20.0f);
    EXPECT_TRUE(capture.messages.empty());
}

TEST(TextureSection, CountsBeyondTheTablesAreRejected) {
    MessageCapture capture;
    ByteWriter out;
    // Nothing follows the count, so the rejection rests on the number alone. Both loaders read
    // these same bytes, each through a cursor of its own that starts at 0.
    out.u32(51);
    DataCursor textures{static_cast<uint32_t>(out.size()), 0, out.bytes().data()};
    EXPECT_FALSE(LoadTextures(textures));
    DataCursor materials{static_cast<uint32_t>(out.size()), 0, out.bytes().data()};
    EXPECT_FALSE(LoadMaterials(materials));
    ASSERT_EQ(capture.messages.size(), 2u);
    EXPECT_NE(capture.messages[0].find("texture section is invalid: 51 entries"), std::string::npos)
        << capture.messages[0];
    EXPECT_NE(capture.messages[1].find("material section is invalid: 51 entries"), std::string::npos)
        << capture.messages[1];
}

}  // namespace
