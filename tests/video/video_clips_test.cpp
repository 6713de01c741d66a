/*
 * Checks how the video code refuses what it cannot play: media types the renderer must turn down,
 * files that give no clip, and slot numbers past the last slot. The slots are shared by the whole
 * process, so the test that fills one empties it before the next test runs. No device is needed:
 * nullptr is passed in its place.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

#include "byte_writer.h"
#include "video/video_clips.h"
#include "video/video_texture_renderer.h"

namespace {

using namespace platform;

// Each refused case differs from the accepted one in a single field, so its error code belongs to
// that field. With present false the GUIDs go unused and a null pointer is passed.
struct TypeCase {
    bool present;
    GUID formatType;
    GUID majorType;
    GUID subtype;
    HRESULT expected;
};

class CheckMediaTypeTest : public testing::TestWithParam<TypeCase> {};

TEST_P(CheckMediaTypeTest, TakesOnly24BitRgbVideo) {
    const TypeCase& c = GetParam();
    HRESULT result = S_OK;
    auto* renderer = new VideoTextureRenderer(nullptr, &result);
    const VIDEOINFOHEADER info{417083, {256, 128, 24}};
    // Major type, subtype, format: not the order of TypeCase. All three are GUIDs, so a swap would
    // still compile.
    const AM_MEDIA_TYPE type{c.majorType, c.subtype, c.formatType, &info};
    EXPECT_EQ(renderer->CheckMediaType(c.present ? &type : nullptr), c.expected);
    renderer->Release();
}

constexpr GUID kOther{1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}};

INSTANTIATE_TEST_SUITE_P(
    Types, CheckMediaTypeTest,
    testing::Values(TypeCase{true, FORMAT_VideoInfo, MEDIATYPE_Video, MEDIASUBTYPE_RGB24, S_OK},
                    TypeCase{false, FORMAT_VideoInfo, MEDIATYPE_Video, MEDIASUBTYPE_RGB24, E_POINTER},
                    TypeCase{true, kOther, MEDIATYPE_Video, MEDIASUBTYPE_RGB24, E_INVALIDARG},
                    TypeCase{true, FORMAT_VideoInfo, kOther, MEDIASUBTYPE_RGB24, E_FAIL},
                    TypeCase{true, FORMAT_VideoInfo, MEDIATYPE_Video, MEDIASUBTYPE_RGB32, E_FAIL}));

// Clips whose graph cannot be built: the slot keeps its renderer, does not
// count, and every playback call on it does nothing.
class FailedClipTest : public testing::TestWithParam<std::string> {
protected:
    // Runs even when an ASSERT has ended the test early; after a full run it is the second
    // release, which must do no harm.
    void TearDown() override { ReleaseVideoClips(); }
};

TEST_P(FailedClipTest, SlotIsSafeToPlay) {
    const std::string path = std::filesystem::temp_directory_path() /
                             ("ostrel-failed-clip-" + std::to_string(getpid()) + ".m1v");
    const std::string& content = GetParam();
    if (!content.empty()) {
        // Copied by length, so the zero bytes at the front of the start code reach the file.
        ASSERT_TRUE(writeFile(path, std::vector<uint8_t>(content.begin(), content.end())));
    }

    EXPECT_FALSE(LoadVideoClip(path.c_str(), 0, nullptr));
    EXPECT_EQ(LoadedClipCount(), 0u);
    EXPECT_NE(GetVideoRenderer(0), nullptr);
    SetClipRate(0, 2.0f);
    PlayClip(0);
    EXPECT_FALSE(IsClipPlaying(0));
    EXPECT_EQ(RefreshVideoTexture(0), S_OK);
    EXPECT_EQ(GetVideoTexture(0), nullptr);
    StopClip(0);
    ReleaseVideoClips();
    EXPECT_EQ(GetVideoRenderer(0), nullptr);
    std::filesystem::remove(path);
}

// No file at all; bytes that are no video; a sequence start code followed by
// nothing a decoder can use.
INSTANTIATE_TEST_SUITE_P(Clips, FailedClipTest,
                         testing::Values(std::string(), std::string("this is not an MPEG-1 video stream at all\n"),
                                         std::string("\0\0\1\xB3\xFF\xFF", 6)));

// kVideoClipSlots is the first number out of range; five past it checks that larger ones are
// refused too.
TEST(VideoClipSlots, CallsOutsideTheSlotsDoNothing) {
    EXPECT_FALSE(LoadVideoClip("/nonexistent", kVideoClipSlots, nullptr));
    PlayClip(kVideoClipSlots);
    EXPECT_FALSE(IsClipPlaying(kVideoClipSlots + 5));
    EXPECT_EQ(RefreshVideoTexture(kVideoClipSlots), S_OK);
    EXPECT_EQ(GetVideoTexture(kVideoClipSlots), nullptr);
    EXPECT_EQ(GetVideoRenderer(kVideoClipSlots), nullptr);
}

}  // namespace
