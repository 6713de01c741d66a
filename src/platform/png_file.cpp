/*
 * Repacks four-byte pixels into a tight RGB buffer, which libpng's simplified API then writes to
 * the path in one call.
 */
#include "platform/png_file.h"

#include <png.h>

#include <vector>

namespace platform {

bool writePngFile(const std::string& path, uint32_t width, uint32_t height, const uint8_t* pixels, int32_t pitch,
                  std::string* error) {
    std::vector<uint8_t> rgb(static_cast<size_t>(width) * height * 3);
    for (uint32_t row = 0; row < height; ++row) {
        // The signed cast lets a negative pitch step backwards through memory; with pitch 4096,
        // row 2 starts 8192 bytes in.
        const uint8_t* from = pixels + static_cast<ptrdiff_t>(row) * pitch;
        uint8_t* to = rgb.data() + static_cast<size_t>(row) * width * 3;
        for (uint32_t column = 0; column < width; ++column) {
            to[column * 3 + 0] = from[column * 4 + 2];
            to[column * 3 + 1] = from[column * 4 + 1];
            to[column * 3 + 2] = from[column * 4 + 0];
        }
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = width;
    image.height = height;
    image.format = PNG_FORMAT_RGB;
    // The second 0 is the row stride: libpng then takes rows as packed, width * 3 bytes each.
    if (png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), 0, nullptr) == 0) {
        *error = image.message;
        png_image_free(&image);
        return false;
    }
    return true;
}

}  // namespace platform
