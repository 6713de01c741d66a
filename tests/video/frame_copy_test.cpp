/*
 * Checks the conversion of a decoded 24-bit picture into texture memory, together with the two
 * size rules around it. A frame with a known pattern goes through CopyVideoFrame into a larger
 * buffer filled with a marker byte; the test then works out each texel again from the source bytes
 * and looks for the marker everywhere outside the picture. Row pitch and texture size are checked
 * on their own against fixed numbers. Plain memory takes the texture's place, so no device is
 * needed.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "video/frame_copy.h"

namespace {

using namespace platform;

// Compared only outside the picture, so a converted pixel may hold this byte too.
constexpr uint8_t kUntouched = 0xCD;

struct Frame {
    uint32_t width, height, pitch;
    std::vector<uint8_t> bytes;
};

// B, G, R values that differ in every pixel and channel; the row padding
// holds bytes no pixel has, so reading it would show.
Frame MakeFrame(uint32_t width, uint32_t height) {
    Frame frame{width, height, VideoSourcePitch(width), {}};
    frame.bytes.assign(static_cast<size_t>(frame.pitch) * height, 0x5A);
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            uint8_t* pixel = &frame.bytes[y * frame.pitch + 3 * x];
            pixel[0] = static_cast<uint8_t>(x * 7 + y);
            pixel[1] = static_cast<uint8_t>(x * 3 + 101 * y);
            // The cast keeps the low eight bits, so the pattern wraps: at x = 249, y = 2 red is
            // 255 - 249 - 26 = -20, stored as 236.
            pixel[2] = static_cast<uint8_t>(255 - x - y * 13);
        }
    }
    return frame;
}

// Pixel (1, 1) of MakeFrame is B 8, G 104, R 241, which gives 0xFFF16808; alpha is full because
// the source has none.
uint32_t ExpectedX8R8G8B8(const uint8_t* bgr) { return 0xFF000000u | bgr[2] << 16 | bgr[1] << 8 | bgr[0]; }
// Dividing by 8 drops the low three bits without rounding: B 8, G 104, R 241 become 1, 13 and 30,
// and with the alpha bit set the texel is 0xF9A1.
uint16_t ExpectedA1R5G5B5(const uint8_t* bgr) {
    return static_cast<uint16_t>(0x8000u | (bgr[2] / 8) << 10 | (bgr[1] / 8) << 5 | (bgr[0] / 8));
}

TEST(VideoFrameCopy, SourcePitchRoundsThreeBytesPerPixelUpToFour) {
    EXPECT_EQ(VideoSourcePitch(250), 752u);
    EXPECT_EQ(VideoSourcePitch(256), 768u);
    EXPECT_EQ(VideoSourcePitch(1), 4u);
    EXPECT_EQ(VideoSourcePitch(3), 12u);
}

struct CopyCase {
    uint32_t width;
    uint32_t height;
    D3DFORMAT format;
};

class VideoFrameCopyTest : public testing::TestWithParam<CopyCase> {};

// Every pixel of the video corner converted from its own source pixel, rows
// in stored order, nothing written beyond the corner (a power-of-two texture
// wider than the video keeps its other texels).
TEST_P(VideoFrameCopyTest, ConvertsTheVideoCornerOnly) {
    const CopyCase c = GetParam();
    const Frame frame = MakeFrame(c.width, c.height);
    const uint32_t bytesPerPixel = c.format == D3DFMT_A1R5G5B5 ? 2 : 4;
    // Six spare texels on the right and one spare row below catch a copy that overruns either
    // edge; at 250 pixels of four bytes a row is 1024 bytes.
    const uint32_t textureWidth = c.width + 6;
    const int32_t pitch = static_cast<int32_t>(textureWidth * bytesPerPixel);
    std::vector<uint8_t> texture(static_cast<size_t>(pitch) * (c.height + 1), kUntouched);

    CopyVideoFrame(frame.bytes.data(), frame.pitch, c.width, c.height, c.format, texture.data(), pitch);

    for (uint32_t y = 0; y < c.height + 1; ++y) {
        for (uint32_t x = 0; x < textureWidth; ++x) {
            const uint8_t* texel = &texture[y * pitch + x * bytesPerPixel];
            if (y >= c.height || x >= c.width) {
                for (uint32_t b = 0; b < bytesPerPixel; ++b) ASSERT_EQ(texel[b], kUntouched) << x << "," << y;
                continue;
            }
            const uint8_t* source = &frame.bytes[y * frame.pitch + 3 * x];
            if (bytesPerPixel == 4) {
                uint32_t value;
                std::memcpy(&value, texel, 4);
                ASSERT_EQ(value, ExpectedX8R8G8B8(source)) << x << "," << y;
            } else {
                uint16_t value;
                std::memcpy(&value, texel, 2);
                ASSERT_EQ(value, ExpectedA1R5G5B5(source)) << x << "," << y;
            }
        }
    }
}

// 250 = 62 groups of four and 2 single pixels; 3 = no group at all.
INSTANTIATE_TEST_SUITE_P(Widths, VideoFrameCopyTest,
                         testing::Values(CopyCase{250, 3, D3DFMT_X8R8G8B8}, CopyCase{256, 2, D3DFMT_X8R8G8B8},
                                         CopyCase{3, 2, D3DFMT_X8R8G8B8}, CopyCase{5, 4, D3DFMT_X8R8G8B8},
                                         CopyCase{250, 3, D3DFMT_A1R5G5B5}, CopyCase{7, 2, D3DFMT_A1R5G5B5}));

// One side of a picture and the side its texture must get; width and height are sized separately.
// Under the power-of-two rule 257 goes up to 512, 256 stays, and 1 becomes 2.
struct SizeCase {
    uint32_t video;
    bool powerOfTwo;
    uint32_t texture;
};

class VideoTextureSizeTest : public testing::TestWithParam<SizeCase> {};

TEST_P(VideoTextureSizeTest, RoundsUpOnlyWhenTheDeviceAsks) {
    EXPECT_EQ(VideoTextureSize(GetParam().video, GetParam().powerOfTwo), GetParam().texture);
}

// 320 x 240 gets 512 x 256; 256 x 128 keeps its size.
INSTANTIATE_TEST_SUITE_P(Sizes, VideoTextureSizeTest,
                         testing::Values(SizeCase{320, true, 512}, SizeCase{240, true, 256}, SizeCase{256, true, 256},
                                         SizeCase{128, true, 128}, SizeCase{1, true, 2}, SizeCase{257, true, 512},
                                         SizeCase{320, false, 320}, SizeCase{240, false, 240}));

}  // namespace
