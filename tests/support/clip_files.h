#pragma once
// Tests of the temporary clip files: the environment and a TEMP directory of
// their own.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "archive/video_clip_section.h"
#include "video/video_clips.h"

// Sets or unsets an environment variable for one test and puts it back after.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value != nullptr) {
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
    }
    ~ScopedEnvironment() {
        if (old_) {
            setenv(name_.c_str(), old_->c_str(), 1);
        } else {
            unsetenv(name_.c_str());
        }
    }

private:
    std::string name_;
    std::optional<std::string> old_;
};

// A fresh TEMP directory and clip table entries that the test sets; both
// restored afterwards.
class ClipFileTest : public testing::Test {
protected:
    void SetUp() override {
        directory_ = std::filesystem::temp_directory_path() /
                     ("ostrel-clips-" + std::to_string(getpid()) + "-" +
                      testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(directory_);
        std::filesystem::create_directories(directory_);
        temp_.emplace("TEMP", directory_.c_str());
        saved_ = GetVideoClipTable();
    }
    void TearDown() override {
        ReleaseVideoClips();
        for (uint32_t i = 0; i < kClipFileSlots; ++i) CloseClipFile(i);
        GetVideoClipTable() = saved_;
        temp_.reset();
        std::filesystem::remove_all(directory_);
    }

    void setClip(uint32_t index, const std::vector<uint8_t>& bytes) {
        GetVideoClipTable().clips[index] = VideoClip{bytes.data(), static_cast<uint32_t>(bytes.size())};
    }
    std::filesystem::path clipPath(uint32_t index) const {
        return directory_ / ("QUORBEL" + std::to_string(index) + ".m1v");
    }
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

