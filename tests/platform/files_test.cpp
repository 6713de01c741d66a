#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "platform/files.h"
#include "support/test_files.h"

namespace {

std::vector<uint8_t> pattern(size_t size) {
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(i * 7 + i / 251);
    return bytes;
}

void writeBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    if (!bytes.empty()) {
        ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), file), bytes.size());
    }
    std::fclose(file);
}

// Regular files are read in one go at their size; the sizes cover empty, one
// byte and more than the block the reader falls back to.
TEST(ReadWholeFile, ReadsARegularFileWhole) {
    TestFiles files;
    const std::string path = files.path("file.bin");
    for (const size_t size : {0u, 1u, 200000u}) {
        const std::vector<uint8_t> bytes = pattern(size);
        writeBytes(path, bytes);
        for (std::vector<uint8_t> contents : {std::vector<uint8_t>{}, std::vector<uint8_t>{1, 2, 3}}) {
            std::string error;  // what the vector held is replaced, not appended to
            ASSERT_TRUE(platform::readWholeFile(path, &contents, &error)) << size << ": " << error;
            EXPECT_EQ(contents, bytes) << size;
        }
    }
}

// A pipe has no size to read at: the reader goes on in blocks to its end.
TEST(ReadWholeFile, ReadsAPipeToItsEnd) {
    TestFiles files;
    const std::string path = files.path("pipe");
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    const std::vector<uint8_t> bytes = pattern(150000);
    std::thread writer([&] { writeBytes(path, bytes); });
    std::vector<uint8_t> contents;
    std::string error;
    const bool read = platform::readWholeFile(path, &contents, &error);
    writer.join();
    ASSERT_TRUE(read) << error;
    EXPECT_EQ(contents, bytes);
}

TEST(ReadWholeFile, NamesTheSystemsReasonForAMissingFile) {
    std::vector<uint8_t> contents;
    std::string error;
    EXPECT_FALSE(platform::readWholeFile("/nonexistent/file.bin", &contents, &error));
    EXPECT_EQ(error, "No such file or directory");
}

}  // namespace
