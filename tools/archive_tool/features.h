#pragma once
#include <cstdint>
#include <map>
#include <set>
#include <string>

// What a loaded archive uses of the engine, at one glance: counted from the
// program's tables after loading, the presentation played switch by switch
// through the track sequencer.
struct ArchiveFeatures {
    std::map<uint32_t, uint32_t> trackTypes;        // type -> tracks
    std::set<int32_t> warpFunctions;                // named by warp tracks
    std::map<uint32_t, uint32_t> controllerClasses; // type -> controllers in the library and the scenes' own models
    std::set<std::pair<uint32_t, uint32_t>> shadowLights;  // (scene, light) of point lights drawn with shadows
    std::set<uint32_t> shadowLightColours;          // their colours, 0xRRGGBB
    uint32_t mostLayers = 0;                        // layers drawing a scene at one time
    uint32_t mostLayersAtMs = 0;
    std::set<uint32_t> clipsPlayed;
    uint32_t clipsListed = 0;
    std::set<uint32_t> fadeColours;                 // 0xRRGGBB of every fade key
};

const char* controllerName(uint32_t type);
const char* trackName(uint32_t type);

// Counts from the loaded tables; plays every switch of the global timeline
// through the sequencer, so the layer table is left as the last switch set it.
ArchiveFeatures CountArchiveFeatures();
// The summary as the dump prints it, a line per feature.
std::string DescribeArchiveFeatures(const ArchiveFeatures& features);
