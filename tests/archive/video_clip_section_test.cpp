#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "archive/video_clip_section.h"
#include "support/clip_files.h"
#include "support/message_capture.h"
#include "video/video_clips.h"

namespace {

namespace fs = std::filesystem;

// The clip keeps its name in the run's own folder, directly under TMPDIR.
TEST_F(ClipFileTest, PathIsTheClipsNameInAFolderOfTheRun) {
    const fs::path path = TemporaryClipPath(3);
    EXPECT_EQ(path.filename(), "QUORBEL3.m1v");
    EXPECT_EQ(path.parent_path().parent_path(), directory_);
    EXPECT_EQ(fs::path(TemporaryClipPath(20)).parent_path(), path.parent_path());
}

// Without a folder there is nowhere to write: the clip is skipped like one
// whose file cannot be made.
TEST_F(ClipFileTest, ClipWithoutARunFolderIsNotWritten) {
    ScopedEnvironment missing("TMPDIR", (directory_ / "missing").c_str());
    EXPECT_EQ(TemporaryClipPath(0), "");
    const auto clip = pattern(100);
    setClip(0, clip);
    EXPECT_TRUE(WriteClipFile(0));
    EXPECT_TRUE(fs::is_empty(directory_));
}

TEST_F(ClipFileTest, ClipsOfEveryPieceCountAreWrittenWhole) {
    // 8,192 bytes are two full pieces; 4,097 a full piece and one byte.
    const std::vector<size_t> sizes = {1, 4095, 4096, 4097, 8192, 8193};
    std::vector<std::vector<uint8_t>> clips;
    for (size_t size : sizes) clips.push_back(pattern(size));
    for (uint32_t i = 0; i < sizes.size(); ++i) {
        setClip(i, clips[i]);
        EXPECT_TRUE(WriteClipFile(i));
        EXPECT_EQ(contents(clipPath(i)), clips[i]) << "clip of " << sizes[i] << " bytes";
    }
}

TEST_F(ClipFileTest, FileIsPrivateToItsOwner) {
    const auto clip = pattern(100);
    setClip(0, clip);
    WriteClipFile(0);
    struct stat status {};
    ASSERT_EQ(stat(clipPath(0).c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
}

TEST_F(ClipFileTest, OwnRegularFileIsReplaced) {
    std::ofstream(clipPath(2), std::ios::binary) << std::string(20000, 'x');
    chmod(clipPath(2).c_str(), 0644);
    const auto clip = pattern(5000);
    setClip(2, clip);
    WriteClipFile(2);
    EXPECT_EQ(contents(clipPath(2)), clip);
    struct stat status {};
    ASSERT_EQ(stat(clipPath(2).c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
}

TEST_F(ClipFileTest, SecondNameOfAnotherFileIsNotWrittenThrough) {
    const fs::path other = directory_ / "other";
    std::ofstream(other) << "keep";
    fs::create_hard_link(other, clipPath(1));
    const auto clip = pattern(10);
    setClip(1, clip);
    WriteClipFile(1);
    const auto kept = contents(other);
    EXPECT_EQ(std::string(kept.begin(), kept.end()), "keep");
}

TEST_F(ClipFileTest, HandleIsClosedOnceOnly) {
    const auto clip = pattern(10);
    setClip(0, clip);
    WriteClipFile(0);
    // The descriptor number the writer used is free again and is now
    // another file's; the shutdown close must leave it alone.
    const int other = open(directory_.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(other, 0);
    CloseClipFile(0);
    EXPECT_NE(fcntl(other, F_GETFD), -1);
    close(other);
}

std::vector<uint8_t> Section(const std::vector<uint32_t>& sizes, uint32_t count) {
    std::vector<uint8_t> bytes;
    auto put = [&bytes](uint32_t value) {
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
    };
    put(count);
    for (uint32_t size : sizes) {
        put(size);
        bytes.insert(bytes.end(), size, 0xEE);
    }
    return bytes;
}

TEST_F(ClipFileTest, EmptySectionWritesNothing) {
    const auto clip = pattern(10);
    setClip(0, clip);
    const auto section = Section({}, 0);
    DataCursor cursor{static_cast<uint32_t>(section.size()), 0, section.data()};
    EXPECT_TRUE(LoadVideoClipSection(cursor));
    EXPECT_EQ(VideoClipCount(), 0u);
    EXPECT_EQ(cursor.position, 4u);
    EXPECT_TRUE(fs::is_empty(directory_));
}

TEST_F(ClipFileTest, SectionWritesListedClipsAndSkipsIndexesWithoutOne) {
    const auto clip0 = pattern(300);
    const auto clip2 = pattern(9000);
    GetVideoClipTable() = VideoClipTable{};
    setClip(0, clip0);
    setClip(2, clip2);
    // 23 clips listed: index 1 has no table entry, 21 and 22 are beyond the table.
    const std::vector<uint32_t> sizes(23, 3);
    const auto section = Section(sizes, 23);
    DataCursor cursor{static_cast<uint32_t>(section.size()), 0, section.data()};
    EXPECT_TRUE(LoadVideoClipSection(cursor));
    EXPECT_EQ(cursor.position, section.size());
    EXPECT_EQ(VideoClipCount(), 23u);
    EXPECT_EQ(contents(clipPath(0)), clip0);
    EXPECT_EQ(contents(clipPath(2)), clip2);
    EXPECT_FALSE(fs::exists(clipPath(1)));
    EXPECT_FALSE(fs::exists(clipPath(21)));
    // Neither placeholder is a playable clip.
    EXPECT_EQ(LoadedClipCount(), 0u);
}

// Every listed clip has a four-byte size in the section: a count that more
// sizes than the bytes left would need is not a short section but a broken one.
TEST_F(ClipFileTest, CountBeyondTheDataLeftIsRejected) {
    MessageCapture capture;
    GetVideoClipTable() = VideoClipTable{};
    const auto section = Section({0, 0}, 0xFFFFFFFFu);
    DataCursor cursor{static_cast<uint32_t>(section.size()), 0, section.data()};
    EXPECT_FALSE(LoadVideoClipSection(cursor));
    EXPECT_EQ(capture.messages, std::vector<std::string>{
                                    "ERROR|The video clip section is invalid: clip count 4294967295 exceeds the data "
                                    "left."});
}

TEST_F(ClipFileTest, ShortSectionStopsAtTheEnd) {
    GetVideoClipTable() = VideoClipTable{};
    auto section = Section({1000}, 2);
    section.resize(section.size() - 500);
    DataCursor cursor{static_cast<uint32_t>(section.size()), 0, section.data()};
    EXPECT_TRUE(LoadVideoClipSection(cursor));
    EXPECT_EQ(cursor.position, cursor.length);
}

}  // namespace
