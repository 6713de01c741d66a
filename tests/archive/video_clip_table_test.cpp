// The program's own clips as built into it: the clip table finds them by
// index, and each is an MPEG-1 video elementary stream of the stored form.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <vector>

#include "archive/video_clip_section.h"

namespace {

std::vector<uint8_t> generatedClip(int index) {
    std::ifstream file(std::string(OSTREL_GEN_DIR) + "/clip" + std::to_string(index) + ".m1v", std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The generated clips are clip0.m1v, clip1.m1v, ... without gaps.
TEST(VideoClipTable, HoldsEachGeneratedClipAtItsIndexAndNothingElse) {
    uint32_t clips = 0;
    for (std::vector<uint8_t> clip = generatedClip(0); !clip.empty(); clip = generatedClip(++clips)) {
        const VideoClip& linked = GetVideoClipTable().clips[clips];
        ASSERT_NE(linked.start, nullptr) << "clip " << clips;
        EXPECT_EQ(std::vector<uint8_t>(linked.start, linked.start + linked.size), clip) << "clip " << clips;
    }
    EXPECT_GE(clips, 2u);
    for (uint32_t i = clips; i < kVideoClipTableEntries; ++i) {
        EXPECT_EQ(GetVideoClipTable().clips[i].start, nullptr) << "clip " << i;
    }
}

// Sequence header: start code 00 00 01 B3, 12 bits of width, 12 of height,
// 4 of aspect ratio code, 4 of frame rate code; the sequence end code last.
TEST(VideoClipTable, ClipIsA256By128StreamAt23976WithHeaderFirstAndEndCodeLast) {
    const VideoClip& linked = GetVideoClipTable().clips[0];
    ASSERT_GE(linked.size, 12u);
    const uint8_t* b = linked.start;
    EXPECT_EQ(std::vector<uint8_t>(b, b + 4), (std::vector<uint8_t>{0x00, 0x00, 0x01, 0xB3}));
    EXPECT_EQ(b[4] << 4 | b[5] >> 4, 256);
    EXPECT_EQ((b[5] & 0x0F) << 8 | b[6], 128);
    EXPECT_EQ(b[7] >> 4, 1) << "aspect ratio code";
    EXPECT_EQ(b[7] & 0x0F, 1) << "frame rate code (23.976)";
    const uint8_t* end = b + linked.size - 4;
    EXPECT_EQ(std::vector<uint8_t>(end, end + 4), (std::vector<uint8_t>{0x00, 0x00, 0x01, 0xB7}));
}

}  // namespace
