#pragma once
#include <cstdint>
#include <string>
#include <vector>

// A PNG file written by the program, read back as 8-bit R, G, B pixels.
struct Rgb {
    int r, g, b;
    bool operator==(const Rgb&) const = default;
};

struct Picture {
    uint32_t width = 0, height = 0;  // 0 when the file could not be read
    std::vector<uint8_t> rgb;
    Rgb at(uint32_t x, uint32_t y) const {
        const uint8_t* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
        return {p[0], p[1], p[2]};
    }
};

Picture readPng(const std::string& path);
