#pragma once
#include <cstdint>
#include <string>
#include <vector>

// PNG files as 8-bit RGB pictures, for tests that look at what the program
// wrote or keep pictures to compare with.

struct Rgb {
    int r, g, b;
    bool operator==(const Rgb&) const = default;
};

struct Picture {
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> rgb;  // row 0 first, three bytes a pixel
    Rgb at(uint32_t x, uint32_t y) const {
        const uint8_t* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
        return {p[0], p[1], p[2]};
    }
};

// An empty picture (width 0) when the file cannot be read.
Picture readPng(const std::string& path);
bool writePng(const std::string& path, const Picture& picture);
