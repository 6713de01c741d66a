#pragma once
#include <cstdint>
#include <vector>

#include "model_writer.h"
#include "platform/gfx/d3d9_types.h"
#include "scene_writer.h"
#include "texture_writer.h"

// A whole archive: the six sections in their order.
struct ArchiveSpec {
    std::vector<TextureSpec> textures;
    std::vector<platform::D3DMATERIAL9> materials;
    std::vector<ModelSpec> models;
    std::vector<SceneSpec> scenes;
    std::vector<TrackSpec> tracks;
    std::vector<TimelineEntry> timeline;  // the global timeline
    // The video clip section lists one clip per entry (clip index = position),
    // each with a placeholder block of that many bytes; the clips themselves
    // are the program's own.
    std::vector<uint32_t> videoClipPlaceholders;
};

std::vector<uint8_t> writeArchive(const ArchiveSpec& archive);
