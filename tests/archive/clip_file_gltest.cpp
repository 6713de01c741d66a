// The clip files that video playback is handed: playing needs the device,
// which makes the frame texture.
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "archive/video_clip_section.h"
#include "byte_writer.h"
#include "render/device.h"
#include "support/clip_files.h"
#include "support/gfx_test_device.h"
#include "support/mpeg_clip.h"
#include "video/video_clips.h"

namespace {

namespace fs = std::filesystem;

class PlayedClipFile : public ClipFileTest {
protected:
    void SetUp() override {
        ASSERT_NE(holder_.device, nullptr) << "no OpenGL 3.3 device";
        ::device = holder_.device;
        ClipFileTest::SetUp();
    }
    void TearDown() override {
        ClipFileTest::TearDown();
        ::device = previous_;
    }

    gfxtest::DeviceHolder holder_;
    platform::IDirect3DDevice9* previous_ = ::device;
};

// The clip that was written is played, and nothing else: a link planted at
// the clip's name is neither written through nor played, even when it points
// at a playable clip.
TEST_F(PlayedClipFile, PlantedLinkIsNotFollowed) {
    const std::vector<uint8_t> playable = EncodeMpeg1Clip(32, 16, std::vector<ClipPicture>(2, {0x102030, 0x405060}));
    setClip(0, playable);
    EXPECT_TRUE(WriteClipFile(0));
    ASSERT_EQ(LoadedClipCount(), 1u);  // the clip written is playable
    ReleaseVideoClips();
    fs::remove(clipPath(0));

    const fs::path target = directory_ / "victim.m1v";
    ASSERT_TRUE(writeFile(target.string(), playable));
    fs::create_symlink(target, clipPath(0));
    const std::vector<uint8_t> clip = pattern(4097);
    setClip(0, clip);
    EXPECT_TRUE(WriteClipFile(0));
    EXPECT_TRUE(fs::is_symlink(clipPath(0)));
    EXPECT_EQ(contents(target), playable);
    EXPECT_EQ(LoadedClipCount(), 0u);
}

}  // namespace
