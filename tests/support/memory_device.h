#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/gfx/d3d9.h"

// A device that keeps vertex and index buffers and A8R8G8B8 textures in
// plain memory, for tests of CPU code that creates and locks mesh buffers and
// loads textures without a GL context. A texture holds level 0 only (mip
// generation does nothing). Every other operation fails with E_NOTIMPL.
// While alive it is the program's `device`; the previous one comes back when
// it ends.
class MemoryDevice {
public:
    // Textures wider or taller than maxTextureSize are refused, as a GL
    // device refuses what exceeds its maximum size.
    explicit MemoryDevice(uint32_t maxTextureSize = 2048);
    ~MemoryDevice();
    MemoryDevice(const MemoryDevice&) = delete;
    MemoryDevice& operator=(const MemoryDevice&) = delete;

    // Makes the next calls of that operation ("CreateVertexBuffer",
    // "CreateIndexBuffer", "CreateTexture") fail, starting after `after` successful ones.
    void failOperation(const std::string& operation, int after = 0);

    // Buffers currently alive (created and not released).
    int liveBuffers() const;
    // The bytes of a buffer as the device holds them.
    static const std::vector<uint8_t>& contents(platform::IDirect3DResource9* buffer);

    class Impl;

private:
    Impl* impl_;
    platform::IDirect3DDevice9* previous_;
};
