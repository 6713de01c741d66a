/*
 * Reads and writes packed RGB pictures through libpng's simplified API.
 */
#include "png_picture.h"

#include <png.h>

Picture readPng(const std::string& path) {
    Picture picture;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&image, path.c_str()) == 0) return picture;
    // Must be set before PNG_IMAGE_SIZE, which depends on the format: 4 x 2 pixels need 24 bytes.
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
    if (png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr) == 0) return picture;
    // Filled only after both steps succeed, so a failed read returns a default Picture.
    picture.width = image.width;
    picture.height = image.height;
    picture.rgb = std::move(rgb);
    return picture;
}

bool writePng(const std::string& path, const Picture& picture) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = picture.width;
    image.height = picture.height;
    image.format = PNG_FORMAT_RGB;
    return png_image_write_to_file(&image, path.c_str(), 0, picture.rgb.data(), 0, nullptr) != 0;
}
