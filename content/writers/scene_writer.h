#pragma once
#include <cstdint>
#include <vector>

#include "byte_writer.h"
#include "model_writer.h"
#include "scene/scene.h"
#include "scene/timeline.h"
#include "scene/track.h"

// Descriptions of scenes and tracks as the scene and track sections store
// them, and their writers. Field for field the mirror of those loaders.

struct PlacementSpec {
    uint32_t index = 0;  // library model (copy) or scene slot (shared; 50 = own model)
    uint8_t shared = 0;
    Matrix4 placement = identityMatrix();
};

struct SceneSpec {
    ModelSpec own;
    std::vector<PlacementSpec> placements;
    std::vector<CurveSpec> cameraCurves;  // eye curves with side and up companions
    std::vector<TimelineEntry> timeline;
    std::vector<ChannelOverride> overrides;
    std::vector<DrawItem> drawItems;
};

struct TrackSpec {
    uint8_t channelA = 0;
    uint8_t channelB = 0;
    uint32_t layer = 0;
    uint32_t type = 0;
    std::vector<TrackItem> items;
};

// A timeline entry switching channel (a, b) on or off at start.
TimelineEntry timelineEntry(uint32_t start, uint8_t a, uint8_t b, bool on = true, float rate = 1.0f,
                            uint32_t startOffset = 0, bool ignore = false);
// A draw item naming a subset of an object of a slot (0 = own model, k =
// placement k - 1); the material and range copies stay zero.
DrawItem drawItem(uint32_t slotKey, uint32_t object, uint32_t subset);

void writeScene(ByteWriter& out, const SceneSpec& scene);
// The section: the scene count, then the scenes.
void writeSceneSection(ByteWriter& out, const std::vector<SceneSpec>& scenes);
void writeTrack(ByteWriter& out, const TrackSpec& track);
// The section: the track count, the tracks, then the global timeline.
void writeTrackSection(ByteWriter& out, const std::vector<TrackSpec>& tracks,
                       const std::vector<TimelineEntry>& timeline);
