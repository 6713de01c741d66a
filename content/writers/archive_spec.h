#pragma once
#include <cstdint>
#include <vector>

#include "model_writer.h"
#include "platform/gfx/d3d9_types.h"
#include "scene_writer.h"
#include "texture_writer.h"

// A whole archive: the six sections in their order. Video clips are not
// described here; the section is written with a count of 0.
struct ArchiveSpec {
    std::vector<TextureSpec> textures;
    std::vector<platform::D3DMATERIAL9> materials;
    std::vector<ModelSpec> models;
    std::vector<SceneSpec> scenes;
    std::vector<TrackSpec> tracks;
    std::vector<TimelineEntry> timeline;  // the global timeline
};

std::vector<uint8_t> writeArchive(const ArchiveSpec& archive);
