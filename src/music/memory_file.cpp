/*
 * Lets a module held in memory be read through file-like open, read, seek, tell and close
 * functions. SetModuleBlock has to come before ModuleOpen, which ignores its name argument and
 * returns a new handle at the start of that block. Handles point into the block, so it must
 * outlive them, and each is freed by ModuleClose.
 */
#include "music/memory_file.h"

#include <cstdint>
#include <cstring>

namespace {
const uint8_t* moduleData = nullptr;
uint32_t moduleLength = 0;
}  // namespace

void SetModuleBlock(const uint8_t* data, uint32_t length) {
    moduleData = data;
    moduleLength = length;
}

MemoryFile* OpenMemoryFile(const uint8_t* data, uint32_t length) { return new MemoryFile{length, 0, data}; }

void* ModuleOpen(const char*) { return OpenMemoryFile(moduleData, moduleLength); }

void ModuleClose(void* file) { delete static_cast<MemoryFile*>(file); }

int32_t ModuleRead(void* buffer, int32_t count, void* handle) {
    MemoryFile& file = *static_cast<MemoryFile*>(handle);
    const int32_t position = PositionOf(file);
    const int32_t length = static_cast<int32_t>(file.length);
    // Before the start there is nothing to copy.
    if (position < 0 || count <= 0) return 0;
    // Reads are cut at the end: 20 bytes asked for at 90 of 100 give 10. The sum is 64 bits wide
    // so that a large count cannot overflow.
    if (static_cast<int64_t>(position) + count >= length) count = length - position;
    if (count > 0) std::memcpy(buffer, file.data + position, static_cast<size_t>(count));
    file.position = static_cast<uint32_t>(position + count);
    return count;
}

void ModuleSeek(void* handle, int32_t offset, int mode) {
    MemoryFile& file = *static_cast<MemoryFile*>(handle);
    int64_t position = PositionOf(file);
    switch (static_cast<uint8_t>(mode)) {
        case 0: position = offset; break;
        case 1: position += offset; break;
        case 2: position = static_cast<int64_t>(file.length) + offset; break;
        default: break;
    }
    // Seeking past the end stops there, but a negative position is kept, and ModuleRead returns 0
    // for it.
    if (position > static_cast<int32_t>(file.length)) position = file.length;
    if (position < INT32_MIN) position = INT32_MIN;
    file.position = static_cast<uint32_t>(static_cast<int32_t>(position));
}

int32_t ModuleTell(void* file) { return PositionOf(*static_cast<MemoryFile*>(file)); }
