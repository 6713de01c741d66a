/*
 * Turns the stored items of a track into the curves that are sampled while it runs, and holds the
 * global list of tracks. BuildTrackCurves chooses by track type which item words become key
 * values, and buildCurve places the keys along the track's local time. Curves belong to their
 * track: a rebuild or the destructor deletes them, and ReleaseTracks deletes the tracks.
 */
#include "scene/track.h"

#include <bit>

#include "scene/math3d.h"

std::vector<Track*> tracks;

Track::~Track() {
    DeleteCurve(curve);
    DeleteCurve(secondCurve);
}

namespace {

float wordAsFloat(uint32_t word) { return std::bit_cast<float>(word); }
float byteOf(uint32_t word, int shift) { return static_cast<float>((word >> shift) & 0xFF); }

// One key per item, at the item's start time, with the value the item gives.
template <typename KeyValue>
CurveNode* buildCurve(const Track& track, KeyValue keyValue) {
    CurveNode* curve = NewCurve();
    uint32_t time = 0;
    for (const TrackItem& item : track.items) {
        const Vec3 v = keyValue(item);
        curve->AddKey(v.x, v.y, v.z, 0, 0, 0, static_cast<float>(time));
        // Durations 500, 300 and 200 put keys at 0, 500 and 800; the last item's duration moves no
        // key.
        time += item.duration;
    }
    return curve;
}

}  // namespace

void BuildTrackCurves(Track& track) {
    DeleteCurve(track.curve);
    DeleteCurve(track.secondCurve);
    // Types without curves leave the switch with these nulls, so the destructor does not delete
    // the old curves again.
    track.curve = nullptr;
    track.secondCurve = nullptr;
    switch (track.type) {
        case kStreakTrack:
        case kAccumulationTrack:
        case kGlowTrack:
            track.curve = buildCurve(track, [](const TrackItem& i) { return Vec3{wordAsFloat(i.values[0]), 0, 0}; });
            break;
        case kFadeTrack:
            // The colour word's bytes are blue, green, red in memory.
            track.curve = buildCurve(track, [](const TrackItem& i) {
                // Red goes to x, green to y, blue to z: the word 0x00FF8000 gives 255, 128, 0.
                return Vec3{byteOf(i.values[0], 16), byteOf(i.values[0], 8), byteOf(i.values[0], 0)};
            });
            track.secondCurve =
                buildCurve(track, [](const TrackItem& i) { return Vec3{wordAsFloat(i.values[1]), 0, 0}; });
            break;
        case kWarpTrack:
            track.curve = buildCurve(track, [](const TrackItem& i) {
                return Vec3{wordAsFloat(i.values[1]), wordAsFloat(i.values[2]), 0};
            });
            break;
        default:
            break;
    }
}

void ReleaseTracks() {
    for (Track* track : tracks) delete track;
    tracks.clear();
}
