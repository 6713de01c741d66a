// Decoding the archive's JPEG images into texture levels.
#include <turbojpeg.h>

#include <algorithm>
#include <string>

#include "platform/gfx/d3dx9.h"
#include "platform/gfx/gfx_fixture.h"

namespace gfxtest {
namespace {

// A JPEG of the given size, left half one colour and right half another.
std::vector<uint8_t> encodeJpeg(int width, int height, uint32_t left, uint32_t right) {
    std::vector<uint8_t> rgb;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const uint32_t c = x < width / 2 ? left : right;
            rgb.push_back(static_cast<uint8_t>(c >> 16));
            rgb.push_back(static_cast<uint8_t>(c >> 8));
            rgb.push_back(static_cast<uint8_t>(c));
        }
    }
    tjhandle encoder = tjInitCompress();
    unsigned char* out = nullptr;
    unsigned long size = 0;
    tjCompress2(encoder, rgb.data(), width, width * 3, height, TJPF_RGB, &out, &size, TJSAMP_444, 100, 0);
    std::vector<uint8_t> bytes(out, out + size);
    tjFree(out);
    tjDestroy(encoder);
    return bytes;
}

// The same image with its frame header claiming another size; the scan data
// stay those of the original.
std::vector<uint8_t> claimingSize(std::vector<uint8_t> jpeg, uint16_t width, uint16_t height) {
    for (size_t i = 0; i + 8 < jpeg.size(); ++i) {
        if (jpeg[i] != 0xFF || jpeg[i + 1] != 0xC0) continue;  // baseline frame header
        jpeg[i + 5] = static_cast<uint8_t>(height >> 8);
        jpeg[i + 6] = static_cast<uint8_t>(height);
        jpeg[i + 7] = static_cast<uint8_t>(width >> 8);
        jpeg[i + 8] = static_cast<uint8_t>(width);
        return jpeg;
    }
    ADD_FAILURE() << "no frame header";
    return jpeg;
}

class JpegLoading : public GfxTest {
protected:
    void SetUp() override {
        GfxTest::SetUp();
        ASSERT_EQ(device->CreateTexture(16, 8, 0, D3DUSAGE_AUTOGENMIPMAP, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture,
                                        nullptr),
                  S_OK);
        ASSERT_EQ(texture->GetSurfaceLevel(0, &surface), S_OK);
    }
    void TearDown() override {
        if (surface != nullptr) surface->Release();
        if (texture != nullptr) texture->Release();
        GfxTest::TearDown();
    }
    HRESULT load(const std::vector<uint8_t>& bytes) {
        return D3DXLoadSurfaceFromFileInMemory(surface, nullptr, nullptr, bytes.data(), static_cast<UINT>(bytes.size()),
                                               nullptr, D3DX_FILTER_NONE, 0, nullptr);
    }
    void fillLevel(uint32_t pixel) {
        D3DLOCKED_RECT locked{};
        texture->LockRect(0, &locked, nullptr, 0);
        for (int y = 0; y < 8; ++y) {
            auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch);
            for (int x = 0; x < 16; ++x) row[x] = pixel;
        }
        texture->UnlockRect(0);
    }
    std::vector<uint32_t> level() {
        D3DLOCKED_RECT locked{};
        texture->LockRect(0, &locked, nullptr, 0);
        std::vector<uint32_t> pixels;
        for (int y = 0; y < 8; ++y) {
            const auto* row = reinterpret_cast<const uint32_t*>(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch);
            pixels.insert(pixels.end(), row, row + 16);
        }
        texture->UnlockRect(0);
        return pixels;
    }

    IDirect3DTexture9* texture = nullptr;
    IDirect3DSurface9* surface = nullptr;
};

TEST_F(JpegLoading, ImageBecomesOpaqueArgbPixelsRowByRow) {
    ASSERT_EQ(load(encodeJpeg(16, 8, 0xC02040u, 0x30A0F0u)), S_OK);
    const std::vector<uint32_t> pixels = level();
    EXPECT_TRUE(colourNear(pixels[2 * 16 + 2], 0xFFC02040u, 4));
    EXPECT_TRUE(colourNear(pixels[5 * 16 + 13], 0xFF30A0F0u, 4));
}

// A broken image is a failure and leaves the level as it was.
TEST_F(JpegLoading, BrokenImageFailsAndLeavesTheLevel) {
    fillLevel(0x12345678u);
    std::vector<uint8_t> truncated = encodeJpeg(16, 8, 0xFF0000u, 0x00FF00u);
    truncated.resize(30);
    const std::vector<uint8_t> garbage = {0xFF, 0xD8, 'n', 'o', 't', ' ', 'a', ' ', 'j', 'p', 'e', 'g'};
    EXPECT_TRUE(FAILED(load(truncated)));
    EXPECT_TRUE(FAILED(load(garbage)));
    for (uint32_t pixel : level()) ASSERT_EQ(pixel, 0x12345678u);
}

// Images are not scaled. A smaller one fills the level's corner and leaves
// the rest transparent black; a larger one is refused from its header alone,
// before anything is decoded or allocated for it, and the level keeps what it
// held (the 16 x 8 level here). The failure's reason says which side is too
// large; a call that succeeds leaves no reason behind.
struct ImageOnLevel {
    std::vector<uint8_t> jpeg;
    std::string failure;  // empty: the image loads
    uint32_t lastPixel;   // of the level, when loaded
};

TEST_F(JpegLoading, ImageLargerThanTheLevelIsRefusedFromItsHeader) {
    const std::vector<uint8_t> red = encodeJpeg(16, 8, 0xFF0000u, 0xFF0000u);
    const ImageOnLevel cases[] = {
        {red, "", 0xFFFF0000u},
        {encodeJpeg(17, 8, 0xFF0000u, 0xFF0000u), "the image is 17 x 8 pixels, larger than the surface's 16 x 8", 0},
        {encodeJpeg(8, 4, 0xFF0000u, 0xFF0000u), "", 0},
        {encodeJpeg(16, 9, 0xFF0000u, 0xFF0000u), "the image is 16 x 9 pixels, larger than the surface's 16 x 8", 0},
        {claimingSize(red, 4097, 8), "the image is 4097 x 8 pixels, larger than the surface's 16 x 8", 0},
        // the largest a header gives: 17 GB of pixels
        {claimingSize(red, 65500, 65500), "the image is 65500 x 65500 pixels, larger than the surface's 16 x 8", 0},
    };
    for (const ImageOnLevel& c : cases) {
        SCOPED_TRACE("case " + std::to_string(&c - cases));
        fillLevel(0x12345678u);
        const HRESULT result = load(c.jpeg);
        const std::vector<uint32_t> pixels = level();
        EXPECT_EQ(gfx::lastImageLoadFailure(), c.failure);
        if (c.failure.empty()) {
            EXPECT_EQ(result, S_OK);
            EXPECT_TRUE(colourNear(pixels[3 * 16 + 7], 0xFFFF0000u, 4));
            EXPECT_TRUE(colourNear(pixels[7 * 16 + 15], c.lastPixel, 4));
        } else {
            EXPECT_TRUE(FAILED(result));
            EXPECT_EQ(std::count(pixels.begin(), pixels.end(), 0x12345678u), 16 * 8);
        }
    }
}

// The level feeds the mips it makes: a minified draw shows the image's average.
TEST_F(JpegLoading, MipsFollowTheLoadedLevel) {
    ASSERT_EQ(load(encodeJpeg(16, 8, 0xFFFFFFu, 0xFFFFFFu)), S_OK);
    texture->GenerateMipSubLevels();
    device->SetRenderTarget(0, backBuffer);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
    device->SetTexture(0, texture);
    device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
    device->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_LINEAR);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device->SetRenderState(D3DRS_ZENABLE, FALSE);
    drawScreenRect(device, 0, 0, 2, 1, 0xFFFFFFFFu);
    EXPECT_TRUE(colourNear(readBack(backBuffer).at(0, 0), 0xFFFFFFFFu, 4));
}

}  // namespace
}  // namespace gfxtest
