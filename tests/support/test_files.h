#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/files.h"

// The files one test writes: in the test folder, named after the process and
// the test so that tests running side by side never share one, and removed
// when the test ends.
class TestFiles {
public:
    TestFiles()
        : base_(testing::TempDir() + "ostrel-" + std::to_string(::getpid()) + "-" +
                testing::UnitTest::GetInstance()->current_test_info()->name() + "-") {}
    ~TestFiles() {
        for (const std::string& path : paths_) std::remove(path.c_str());
    }
    TestFiles(const TestFiles&) = delete;
    TestFiles& operator=(const TestFiles&) = delete;

    // The path of the test's file of that name, removed at the end.
    std::string path(const std::string& name) {
        paths_.push_back(base_ + name);
        return paths_.back();
    }
    // What every path begins with, for patterns that name several files.
    const std::string& base() const { return base_; }

    // A file's bytes; empty when it cannot be read.
    static std::vector<uint8_t> bytes(const std::string& path) {
        std::vector<uint8_t> contents;
        std::string error;
        platform::readWholeFile(path, &contents, &error);
        return contents;
    }

private:
    std::string base_;
    std::vector<std::string> paths_;
};

// The test show's archive, built with the program's data: light frames for
// tests that run the program over many of them.
inline std::string testShowArchive() { return std::string(OSTREL_GEN_DIR) + "/test-show.bin"; }

// A copy of a folder of the examples (examples/NAME) for one test to change,
// removed with all in it when the test ends.
class ExampleCopy {
public:
    explicit ExampleCopy(const std::string& name) {
        // A parameterised test's name holds a '/'.
        std::string test = testing::UnitTest::GetInstance()->current_test_info()->name();
        std::replace(test.begin(), test.end(), '/', '-');
        folder_ = testing::TempDir() + "ostrel-" + std::to_string(::getpid()) + "-" + test + "-" + name;
        std::filesystem::remove_all(folder_);
        std::filesystem::copy(std::string(OSTREL_EXAMPLES_DIR) + "/" + name, folder_,
                              std::filesystem::copy_options::recursive);
    }
    ~ExampleCopy() {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    ExampleCopy(const ExampleCopy&) = delete;
    ExampleCopy& operator=(const ExampleCopy&) = delete;

    const std::string& folder() const { return folder_; }
    std::string path(const std::string& name) const { return folder_ + "/" + name; }
    // Writes the file of the copy (its folder made when missing).
    void write(const std::string& name, const std::string& text) const {
        std::filesystem::create_directories(std::filesystem::path(path(name)).parent_path());
        std::ofstream(path(name), std::ios::binary) << text;
    }

private:
    std::string folder_;
};
