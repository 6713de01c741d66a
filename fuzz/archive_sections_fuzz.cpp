// Archives from outside, read by the six section loaders alone: the memory
// device takes the textures (their JPEG images decoded as the program decodes
// them) and the mesh buffers, so no window and no GL are needed and each
// input costs little. Then the checks of the loaded tables and the release.
// Any input may be refused with a message; none may crash or leak.
#include <cstddef>
#include <cstdint>

#include "archive/archive_inspection.h"
#include "support/memory_device.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Textures up to 256 pixels a side: larger than those of our archive, small
    // enough that an input naming fifty of them stays quick. The loader treats
    // a refused size the same at any limit.
    static const MemoryDevice memory(256);
    InspectArchive(data, static_cast<uint32_t>(size));
    ReleaseInspectedArchive();
    return 0;
}
