// Decoding the archive's JPEG images into texture levels.
#include <turbojpeg.h>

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
    D3DLOCKED_RECT locked{};
    texture->LockRect(0, &locked, nullptr, 0);
    for (int y = 0; y < 8; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch);
        for (int x = 0; x < 16; ++x) row[x] = 0x12345678u;
    }
    texture->UnlockRect(0);
    std::vector<uint8_t> truncated = encodeJpeg(16, 8, 0xFF0000u, 0x00FF00u);
    truncated.resize(30);
    const std::vector<uint8_t> garbage = {0xFF, 0xD8, 'n', 'o', 't', ' ', 'a', ' ', 'j', 'p', 'e', 'g'};
    EXPECT_TRUE(FAILED(load(truncated)));
    EXPECT_TRUE(FAILED(load(garbage)));
    for (uint32_t pixel : level()) ASSERT_EQ(pixel, 0x12345678u);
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
