#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "byte_writer.h"
#include "render/device.h"
#include "support/gfx_test_device.h"
#include "support/mpeg_clip.h"
#include "video/video_clips.h"
#include "video/video_texture_renderer.h"

namespace {

using namespace platform;

constexpr uint32_t kRedOverGreen = 0;  // picture kinds of the test clip
constexpr uint32_t kBlueOverWhite = 1;

// The program's device and a clip file for one test; the slots are emptied after.
class VideoPlaybackTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(holder_.device, nullptr);
        path_ = std::filesystem::temp_directory_path() / ("ostrel-playback-" + std::to_string(getpid()) + ".m1v");
    }
    void TearDown() override {
        ReleaseVideoClips();
        std::filesystem::remove(path_);
    }

    // Red-over-green pictures, then as many blue-over-white ones.
    void writeClip(int width, int height, size_t picturesOfEachKind = 4) {
        std::vector<ClipPicture> pictures(picturesOfEachKind, ClipPicture{0xFF0000, 0x00FF00});
        pictures.insert(pictures.end(), picturesOfEachKind, ClipPicture{0x0000FF, 0xFFFFFF});
        ASSERT_TRUE(writeFile(path_, EncodeMpeg1Clip(width, height, pictures)));
    }

    // Which picture the texture shows: texture row 0 is the first stored
    // row, the bottom of the picture.
    static int pictureKind(IDirect3DTexture9* texture, uint32_t width, uint32_t height) {
        const gfxtest::Image image = gfxtest::readTexture(texture);
        const uint32_t firstRow = image.at(width / 2, 0);
        const uint32_t lastRow = image.at(width / 2, height - 1);
        if (gfxtest::colourNear(firstRow, 0xFF00FF00, 12) && gfxtest::colourNear(lastRow, 0xFFFF0000, 12)) {
            return kRedOverGreen;
        }
        if (gfxtest::colourNear(firstRow, 0xFFFFFFFF, 12) && gfxtest::colourNear(lastRow, 0xFF0000FF, 12)) {
            return kBlueOverWhite;
        }
        return -1;
    }

    gfxtest::DeviceHolder holder_;
    std::string path_;
};

TEST_F(VideoPlaybackTest, LoadedClipGetsItsTextureStopped) {
    writeClip(320, 240);
    ASSERT_TRUE(LoadVideoClip(path_.c_str(), 0, holder_.device));
    EXPECT_EQ(LoadedClipCount(), 1u);
    const VideoTextureRenderer* renderer = GetVideoRenderer(0);
    ASSERT_NE(renderer, nullptr);
    EXPECT_EQ(renderer->videoWidth(), 320u);
    EXPECT_EQ(renderer->videoHeight(), 240u);
    D3DCAPS9 caps{};
    holder_.device->GetDeviceCaps(&caps);
    const bool powerOfTwo = (caps.TextureCaps & D3DPTEXTURECAPS_POW2) != 0;
    EXPECT_EQ(renderer->textureWidth(), powerOfTwo ? 512u : 320u);
    EXPECT_EQ(renderer->textureHeight(), powerOfTwo ? 256u : 240u);
    EXPECT_EQ(renderer->textureFormat(), D3DFMT_X8R8G8B8);
    ASSERT_NE(GetVideoTexture(0), nullptr);
    D3DSURFACE_DESC description{};
    GetVideoTexture(0)->GetLevelDesc(0, &description);
    EXPECT_EQ(description.Width, renderer->textureWidth());
    EXPECT_EQ(description.Height, renderer->textureHeight());
    EXPECT_FALSE(IsClipPlaying(0));
    EXPECT_EQ(RefreshVideoTexture(0), S_OK);
}

// The frame loop of frame composition: rate and play on the first active
// frame, then a refresh per frame while the decoder thread delivers. The
// clip is seen to end and start again. Each kind of picture stays on for
// about 170 ms at rate 2, so a loop slowed by a busy machine still sees both.
TEST_F(VideoPlaybackTest, PlayingClipRefreshesAndLoops) {
    writeClip(256, 128, 8);
    ASSERT_TRUE(LoadVideoClip(path_.c_str(), 0, holder_.device));
    SetClipRate(0, 2.0f);
    PlayClip(0);
    EXPECT_TRUE(IsClipPlaying(0));

    std::vector<int> seen;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        ASSERT_EQ(RefreshVideoTexture(0), S_OK);
        const int kind = pictureKind(GetVideoTexture(0), 256, 128);
        if (kind >= 0 && (seen.empty() || seen.back() != kind)) seen.push_back(kind);
        if (seen.size() >= 3) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // First pictures, last pictures, and the first ones again after the rewind.
    ASSERT_GE(seen.size(), 3u);
    EXPECT_EQ(seen[0], static_cast<int>(kRedOverGreen));
    EXPECT_EQ(seen[1], static_cast<int>(kBlueOverWhite));
    EXPECT_EQ(seen[2], static_cast<int>(kRedOverGreen));

    StopClip(0);
    EXPECT_FALSE(IsClipPlaying(0));
}

// A 250-pixel-wide clip fills the 250 x height corner of its texture.
TEST_F(VideoPlaybackTest, WidthNotMultipleOfFourCopiesWholeRows) {
    writeClip(250, 64);
    ASSERT_TRUE(LoadVideoClip(path_.c_str(), 0, holder_.device));
    PlayClip(0);
    int kind = -1;
    for (int attempt = 0; attempt < 400 && kind < 0; ++attempt) {
        RefreshVideoTexture(0);
        kind = pictureKind(GetVideoTexture(0), 250, 64);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_GE(kind, 0);
    const gfxtest::Image image = gfxtest::readTexture(GetVideoTexture(0));
    const uint32_t bottom = image.at(0, 0);
    EXPECT_TRUE(gfxtest::colourNear(image.at(249, 0), bottom, 12));
    EXPECT_TRUE(gfxtest::colourNear(image.at(248, 1), bottom, 12));
}

}  // namespace
