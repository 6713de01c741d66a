#pragma once
// Tests of the temporary clip files: the environment and a TMPDIR directory
// of their own.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "archive/video_clip_section.h"
#include "platform/temp_files.h"
#include "support/scoped_environment.h"
#include "video/video_clips.h"

// A fresh TMPDIR directory, in which the clip writer makes its run folder,
// and clip table entries that the test sets; all removed or restored
// afterwards.
class ClipFileTest : public testing::Test {
protected:
    void SetUp() override {
        // A folder an earlier test made elsewhere is not this test's.
        platform::removeRunFolder();
        directory_ = std::filesystem::temp_directory_path() /
                     ("ostrel-clips-" + std::to_string(getpid()) + "-" +
                      testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(directory_);
        std::filesystem::create_directories(directory_);
        temp_.emplace("TMPDIR", directory_.c_str());
        saved_ = GetVideoClipTable();
    }
    void TearDown() override {
        ReleaseVideoClips();
        for (uint32_t i = 0; i < kClipFileSlots; ++i) CloseClipFile(i);
        platform::removeRunFolder();
        GetVideoClipTable() = saved_;
        temp_.reset();
        std::filesystem::remove_all(directory_);
    }

    void setClip(uint32_t index, const std::vector<uint8_t>& bytes) {
        GetVideoClipTable().clips[index] = VideoClip{bytes.data(), static_cast<uint32_t>(bytes.size())};
    }
    // In the run folder, which this makes when the test has not yet.
    static std::filesystem::path clipPath(uint32_t index) { return TemporaryClipPath(index); }
    static std::vector<uint8_t> contents(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    static std::vector<uint8_t> pattern(size_t size) {
        std::vector<uint8_t> bytes(size);
        for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(i * 31 + i / 4096);
        return bytes;
    }

    std::filesystem::path directory_;
    std::optional<ScopedEnvironment> temp_;
    VideoClipTable saved_{};
};

