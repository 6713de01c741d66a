// The track section: tracks in script order, then the global timeline. The
// numbers a track gives (layer, channel, and item 0's scene, camera and clip
// numbers) must name entries of the fixed tables the sequencer indexes.
#include "archive/track_section.h"

#include <memory>
#include <string>

#include "archive/scene_section.h"
#include "archive/section_checks.h"
#include "archive/sections.h"
#include "scene/scene.h"
#include "scene/track.h"

namespace {

constexpr const char* kTrackSection = "track";
constexpr uint32_t kTrackHeaderSize = 14;

bool checkTrack(const Track& track, uint32_t index) {
    const std::string which = "track " + std::to_string(index);
    auto reject = [&](const std::string& what, uint32_t value, uint32_t limit) {
        return RejectSection(kTrackSection, which + " names " + what + " " + std::to_string(value) + " (at most " +
                                           std::to_string(limit) + ")");
    };
    if (track.layer >= kTrackLayers) return reject("layer", track.layer, kTrackLayers - 1);
    if (!IsValidChannel(track.channelA, track.channelB))
        return RejectSection(kTrackSection, which + " names channel (" + std::to_string(track.channelA) + ", " +
                                           std::to_string(track.channelB) + ") beyond the channel table");
    const TrackItem& first = track.items[0];
    if (track.type == kSceneTrack) {
        if (first.values[0] >= kSceneTableSlots) return reject("scene", first.values[0], kSceneTableSlots - 1);
        if (first.values[1] >= kSceneTableSlots)
            return reject("camera scene", first.values[1], kSceneTableSlots - 1);
        if (first.values[2] >= kSceneCameras) return reject("camera", first.values[2], kSceneCameras - 1);
    }
    if (track.type == kVideoTrack && first.values[0] >= kVideoClipSlots)
        return reject("video clip", first.values[0], kVideoClipSlots - 1);
    return true;
}

void readTrack(DataCursor& cursor, Track& track) {
    ReadU8(cursor, track.channelA);
    ReadU8(cursor, track.channelB);
    ReadU32(cursor, track.layer);
    ReadU32(cursor, track.type);
    const uint32_t listed = ReadCount(cursor);
    track.itemCount = WholeRecordsLeft(cursor, listed, sizeof(TrackItem));
    // Without items the track keeps its default item, and no curves.
    if (track.itemCount > 0) {
        track.items.resize(track.itemCount);
        ReadBytes(cursor, track.items.data(), track.itemCount * static_cast<uint32_t>(sizeof(TrackItem)));
    }
    if (track.itemCount < listed) EndAtCutRecord(cursor);
}

}  // namespace

bool LoadTracks(DataCursor& cursor) {
    const uint32_t count = ReadCount(cursor);
    ReleaseTracks();
    // The whole section is read before a track is refused, so that it ends
    // where it should even then; the tracks before the first refused one
    // stay loaded. A section cut short loads the tracks whose header is there.
    bool valid = true;
    uint32_t read = 0;
    for (; read < count && RemainingBytes(cursor) >= kTrackHeaderSize; ++read) {
        auto track = std::make_unique<Track>();
        readTrack(cursor, *track);
        valid = valid && checkTrack(*track, read);
        if (!valid) continue;
        if (track->itemCount > 0) BuildTrackCurves(*track);
        tracks.push_back(track.release());
    }
    if (read < count) EndAtCutRecord(cursor);
    ClearTimeline(globalTimeline);
    const bool timelineValid = ReadTimelineEntries(cursor, globalTimeline, kTrackSection);
    return valid && timelineValid;
}
