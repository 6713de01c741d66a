// Extended Modules from outside, read by the loader alone (nothing plays):
// once with the samples' data from the file (delta decoded, 8-bit widened)
// and once with it from a sample-load callback that skips the file's bytes,
// the way the program loads its own module. Any input may be refused; none
// may crash, leak or write past a sample's buffer.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "music/memory_file.h"
#include "music/module_loader.h"

namespace {

// Writes every byte it is asked for, as the loader expects of a callback.
int fillSample(void* buffer, uint32_t byteCount, int, int, int) {
    std::memset(buffer, 0x5A, byteCount);
    return 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    RegisterFileCallbacks(ModuleOpen, ModuleClose, ModuleRead, ModuleSeek, ModuleTell);
    for (SampleLoadCallback sampleLoad : {static_cast<SampleLoadCallback>(nullptr), &fillSample}) {
        SetModuleBlock(data, static_cast<uint32_t>(size));
        FreeSong(CreateSong("", sampleLoad, nullptr));
    }
    return 0;
}
