/*
 * Writes scenes and tracks as a flat run of bytes, in which each list here is a count followed by
 * its elements. Nothing marks where a field begins, so a reader has to take the fields in exactly
 * the order used here, and a write that is added, dropped or moved shifts everything after it. The
 * section functions write the outer count and then call the one-scene or one-track function for
 * each element.
 */
#include "scene_writer.h"

TimelineEntry timelineEntry(uint32_t start, uint8_t a, uint8_t b, bool on, float rate, uint32_t startOffset,
                            bool ignore) {
    TimelineEntry entry{};
    entry.start = start;
    entry.startOffset = startOffset;
    entry.on = on ? 1 : 0;
    entry.rate = rate;
    entry.channelA = a;
    entry.channelB = b;
    entry.ignore = ignore ? 1 : 0;
    return entry;
}

DrawItem drawItem(uint32_t slotKey, uint32_t object, uint32_t subset) {
    DrawItem item{};
    item.slotKey = slotKey;
    item.object = object;
    item.subset = subset;
    return item;
}

namespace {

// An empty list still writes its count of zero, because the reader expects a count there before it
// goes on to the next list.
template <typename Record>
void writeCounted(ByteWriter& out, const std::vector<Record>& records) {
    out.u32(static_cast<uint32_t>(records.size()));
    for (const Record& r : records) out.record(r);
}

}  // namespace

void writeScene(ByteWriter& out, const SceneSpec& scene) {
    writeModel(out, scene.own);
    out.u32(static_cast<uint32_t>(scene.placements.size()));
    for (const PlacementSpec& p : scene.placements) {
        // The fields go out one by one, so padding that may follow the one-byte shared in memory
        // does not reach the output.
        out.u32(p.index);
        out.u8(p.shared);
        out.record(p.placement);
    }
    out.u32(static_cast<uint32_t>(scene.cameraCurves.size()));
    for (const CurveSpec& curve : scene.cameraCurves) writeCurve(out, curve);
    writeCounted(out, scene.timeline);
    writeCounted(out, scene.overrides);
    writeCounted(out, scene.drawItems);
}

void writeSceneSection(ByteWriter& out, const std::vector<SceneSpec>& scenes) {
    out.u32(static_cast<uint32_t>(scenes.size()));
    for (const SceneSpec& scene : scenes) writeScene(out, scene);
}

void writeTrack(ByteWriter& out, const TrackSpec& track) {
    out.u8(track.channelA);
    out.u8(track.channelB);
    out.u32(track.layer);
    out.u32(track.type);
    writeCounted(out, track.items);
}

void writeTrackSection(ByteWriter& out, const std::vector<TrackSpec>& tracks,
                       const std::vector<TimelineEntry>& timeline) {
    out.u32(static_cast<uint32_t>(tracks.size()));
    for (const TrackSpec& track : tracks) writeTrack(out, track);
    writeCounted(out, timeline);
}
