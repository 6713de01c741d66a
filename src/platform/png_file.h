#pragma once
#include <cstdint>
#include <string>

namespace platform {

// Writes an opaque 8-bit RGB PNG from rows of B, G, R, X bytes (the layout a
// read-only lock of an X8R8G8B8 surface gives), top row first, pitch bytes
// apart; the fourth byte is dropped. On failure returns false and puts the
// reason into *error.
bool writePngFile(const std::string& path, uint32_t width, uint32_t height, const uint8_t* pixels, int32_t pitch,
                  std::string* error);

}  // namespace platform
