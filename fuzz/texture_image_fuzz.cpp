// Pictures from outside (a scene's images) as archive textures: the PNG and
// JPEG decoders behind the size limit, the scaling to powers of two and the
// encoding. Any input may be refused; none may crash, hang or leak.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "texture_from_image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<uint8_t> bytes(data, data + size);
    TextureSpec texture;
    std::string error;
    textureFromImage(bytes, &texture, &error);
    return 0;
}
