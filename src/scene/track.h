#pragma once
#include <cstdint>
#include <vector>

#include "scene/curve.h"
#include "video/video_slots.h"

// The script of the presentation: each track writes one kind of setting of
// one frame layer while its channel of the global timeline is on.

constexpr uint32_t kTrackLayers = 5;

enum TrackType : uint32_t {
    kSceneTrack = 0,      // item 0: scene number, scene number of the camera, camera number
    kViewportTrack = 1,   // item 0: x, y, width, height
    kShadowTrack = 2,
    kStreakTrack = 3,     // curve: amount
    kAccumulationTrack = 4,  // curve: amount
    kFadeTrack = 5,       // curve: colour (red, green, blue); secondCurve: opacity
    kWarpTrack = 6,       // item 0: function number; curve: two amounts
    kGlowTrack = 7,       // curve: amount
    kVideoTrack = 8,      // item 0: video clip number
};

// One timed step of a track, as stored: a duration and four words whose
// meaning depends on the track type (item 0's words are its parameters).
struct TrackItem {
    uint32_t duration;  // ms
    uint32_t values[4];
};
static_assert(sizeof(TrackItem) == 20);

// itemCount is the count read from the archive; a track read without items
// keeps its one default (zero) item, so items is never empty.
struct Track {
    uint32_t itemCount = 1;
    std::vector<TrackItem> items = std::vector<TrackItem>(1);
    uint32_t type = 0;
    uint8_t channelA = 31;
    uint8_t channelB = 127;
    uint32_t layer = 0;
    CurveNode* curve = nullptr;        // types 3 to 7
    CurveNode* secondCurve = nullptr;  // type 5

    Track() = default;
    ~Track();
    Track(const Track&) = delete;
    Track& operator=(const Track&) = delete;
};

// The tracks in section order; they live for the whole run.
extern std::vector<Track*> tracks;

// Releases the track's curves, then builds those of its type from the items:
// key i at the sum of the durations of items 0 .. i - 1, tension,
// continuity and bias 0.
void BuildTrackCurves(Track& track);
// Deletes every track (a new load starts from none).
void ReleaseTracks();
