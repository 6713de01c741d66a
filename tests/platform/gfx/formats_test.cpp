// How each D3D format is stored in GL: A8R8G8B8 memory is B, G, R, A bytes,
// the X formats sample alpha 1, R32F samples (r, 1, 1, 1), and a format the
// layer does not offer has no internal format.
#include "platform/gfx/formats.h"

#include <gtest/gtest.h>

using namespace platform;
using namespace platform::gfx;

namespace {

TEST(Formats, EachFormatsStorage) {
    const struct {
        D3DFORMAT format;
        FormatInfo info;
    } cases[] = {
        {D3DFMT_A8R8G8B8, {GL_RGBA8, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, 4, false, false, false}},
        {D3DFMT_X8R8G8B8, {GL_RGBA8, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, 4, true, false, false}},
        {D3DFMT_A1R5G5B5, {GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, 2, false, false, false}},
        {D3DFMT_X1R5G5B5, {GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, 2, true, false, false}},
        {D3DFMT_R5G6B5, {GL_RGB565, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, 2, true, false, false}},
        {D3DFMT_R32F, {GL_R32F, GL_RED, GL_FLOAT, 4, false, true, false}},
        {D3DFMT_D24S8, {GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8, 4, false, false, true}},
        {D3DFMT_D24X8, {GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8, 4, false, false, true}},
        {D3DFMT_D16, {GL_DEPTH_COMPONENT16, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, 2, false, false, true}},
        {D3DFMT_INDEX16, {0, 0, 0, 0, false, false, false}},  // not a texture format
    };
    for (const auto& c : cases) {
        const FormatInfo got = formatInfo(c.format);
        SCOPED_TRACE(testing::Message() << "D3D format " << c.format);
        EXPECT_EQ(got.internalFormat, c.info.internalFormat);
        if (c.info.internalFormat == 0) continue;
        EXPECT_EQ(got.uploadFormat, c.info.uploadFormat);
        EXPECT_EQ(got.uploadType, c.info.uploadType);
        EXPECT_EQ(got.bytesPerPixel, c.info.bytesPerPixel);
        EXPECT_EQ(got.alphaIsOne, c.info.alphaIsOne);
        EXPECT_EQ(got.redOnly, c.info.redOnly);
        EXPECT_EQ(got.depthStencil, c.info.depthStencil);
    }
}

}  // namespace
