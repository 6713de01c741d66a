/*
 * Counts which engine features a loaded archive uses and turns the counts into text.
 * CountArchiveFeatures reads tracks and controllers straight from the loaded tables, then runs the
 * sequencer for each timeline entry and reads the layer table after it, because the layers,
 * shadows and clips in use show only as the presentation is played. DescribeArchiveFeatures works
 * from the resulting struct alone. The archive must be loaded before counting starts.
 */
#include "archive_tool/features.h"

#include <iterator>
#include <vector>

#include "render/layer_table.h"
#include "scene/controller.h"
#include "scene/model_table.h"
#include "scene/scene.h"
#include "scene/timeline.h"
#include "scene/track.h"
#include "scene/track_sequencer.h"
#include "video/video_clips.h"

namespace {

// A total for the summary's counts, such as 3 of 9; it matches the nine names in trackName and
// must change with them.
constexpr uint32_t kTrackTypes = 9;
constexpr uint32_t kWarpFunctions = 13;
// Sets the order and the total of the summary's controller line; a class left out here would be
// counted but not printed.
constexpr uint32_t kControllerClasses[] = {kMoveController,    kRotateController,    kScaleController,
                                           kTwistController,   kColourController,    kUvScaleController,
                                           kUvOffsetController, kPathKeyController, kLatheKeyController};

void countControllers(const Model& model, ArchiveFeatures& features) {
    for (uint32_t c = 0; c < model.controllerCount; ++c) ++features.controllerClasses[model.controllers[c].type];
}

// Clamps each channel, so one above 1 cannot spill into its neighbour: (2, 0.5, 0) gives 255, 128
// and 0, or 0xFF8000. Lights that clamp to the same bytes count as one colour.
uint32_t rgbOf(const platform::D3DCOLORVALUE& c) {
    const auto byte = [](float v) { return static_cast<uint32_t>(v < 0 ? 0 : v > 1 ? 255 : v * 255 + 0.5f); };
    return byte(c.r) << 16 | byte(c.g) << 8 | byte(c.b);
}

// What the layer table shows right after a switch.
void countShownLayers(uint32_t atMs, ArchiveFeatures& features) {
    uint32_t shown = 0;
    for (const LayerState& layer : layerTable) {
        if (!layer.visible || layer.scene == nullptr) continue;
        ++shown;
        if (!layer.shadowsOn) continue;
        const Scene& scene = *layer.scene;
        // The scene's index by pointer difference, so layer.scene must point into the scene table.
        const auto sceneIndex = static_cast<uint32_t>(&scene - sceneTable().scenes);
        for (uint32_t l = 0; l < scene.lightCount; ++l) {
            if (scene.lights[l].isAmbient) continue;
            // Both are sets, so a light that stays on over many switches counts once, and lights
            // of equal colour share one entry.
            features.shadowLights.insert({sceneIndex, l});
            features.shadowLightColours.insert(rgbOf(scene.lights[l].light.Diffuse));
        }
    }
    // Strictly greater: of several switches with the same number of layers, the first one visited
    // gives the time.
    if (shown > features.mostLayers) {
        features.mostLayers = shown;
        features.mostLayersAtMs = atMs;
    }
    for (uint32_t clip = 0; clip < kVideoSlotCount; ++clip)
        if (layerTable[0].videoActive[clip]) features.clipsPlayed.insert(clip);
}

std::string countOf(size_t used, size_t all) { return std::to_string(used) + " of " + std::to_string(all); }

}  // namespace

const char* controllerName(uint32_t type) {
    switch (type) {
        case kLatheKeyController: return "lathe keys";
        case kPathKeyController: return "path keys";
        case kScaleController: return "scale";
        case kRotateController: return "rotate";
        case kMoveController: return "move";
        case kTwistController: return "twist";
        case kColourController: return "colour";
        case kUvScaleController: return "uv scale";
        case kUvOffsetController: return "uv offset";
        default: return "unknown";
    }
}

const char* trackName(uint32_t type) {
    // Indexed by track type, so the order must follow the type numbers: 6 is warp, and 9 or more
    // gives unknown.
    static const char* const names[] = {"scene", "viewport", "shadows", "streak",    "accumulation",
                                        "fade",  "warp",     "glow",    "video clip"};
    return type < std::size(names) ? names[type] : "unknown";
}

ArchiveFeatures CountArchiveFeatures() {
    ArchiveFeatures features;
    for (const Track* track : tracks) {
        ++features.trackTypes[track->type];
        // Only the first value of the first item names the function; it is read as signed, so
        // 0xFFFFFFFF is -1.
        if (track->type == kWarpTrack) features.warpFunctions.insert(static_cast<int32_t>(track->items[0].values[0]));
        // The mask drops the top byte, so 0x80FFFFFF and 0x00FFFFFF are one colour.
        if (track->type == kFadeTrack)
            for (const TrackItem& item : track->items) features.fadeColours.insert(item.values[0] & 0xFFFFFFu);
    }
    for (uint32_t m = 0; m < modelTable.count; ++m) countControllers(modelTable.models[m], features);
    for (uint32_t s = 0; s < sceneTable().count; ++s) countControllers(sceneTable().scenes[s].own, features);
    // Entries with the same start are visited once each; the sets and the maximum keep such
    // repeats from adding up.
    std::vector<uint32_t> switches;
    for (uint32_t e = 0; e < globalTimeline.entryCount; ++e) switches.push_back(globalTimeline.entries[e].start);
    for (uint32_t start : switches) {
        // The timeline applies an entry strictly after its start.
        RunSequencer(start + 1);
        // Given the switch's own time, not the millisecond after it at which the sequencer ran.
        countShownLayers(start, features);
    }
    features.clipsListed = LoadedClipCount();
    return features;
}

std::string DescribeArchiveFeatures(const ArchiveFeatures& f) {
    std::string text = "features:\n";
    std::string types;
    for (const auto& [type, count] : f.trackTypes)
        types += std::string(types.empty() ? "" : ", ") + std::to_string(count) + " " + trackName(type);
    text += "  track types        " + countOf(f.trackTypes.size(), kTrackTypes) + " (" + types + ")\n";
    std::string functions;
    for (int32_t w : f.warpFunctions) functions += (functions.empty() ? "" : " ") + std::to_string(w);
    text += "  warp functions     " + countOf(f.warpFunctions.size(), kWarpFunctions) + " (" + functions + ")\n";
    std::string classes;
    uint32_t used = 0;
    for (uint32_t type : kControllerClasses) {
        const auto found = f.controllerClasses.find(type);
        const uint32_t count = found == f.controllerClasses.end() ? 0 : found->second;
        // A class without controllers is still listed, for example as 0 twist, but does not raise
        // the used count.
        used += count > 0;
        classes += std::string(classes.empty() ? "" : ", ") + std::to_string(count) + " " + controllerName(type);
    }
    text += "  controller classes " + countOf(used, std::size(kControllerClasses)) + " (" + classes + ")\n";
    text += "  lights with shadows " + std::to_string(f.shadowLights.size()) + " (" +
            std::to_string(f.shadowLightColours.size()) + " colours)\n";
    text += "  layers at once     " + std::to_string(f.mostLayers) + " (from " + std::to_string(f.mostLayersAtMs) +
            " ms)\n";
    std::string clips;
    for (uint32_t c : f.clipsPlayed) clips += (clips.empty() ? "" : " ") + std::to_string(c);
    text += "  video clips        " + std::to_string(f.clipsPlayed.size()) + " played (" + clips + "), " +
            std::to_string(f.clipsListed) + " loaded\n";
    text += "  fade colours       " + std::to_string(f.fadeColours.size()) + "\n";
    return text;
}
