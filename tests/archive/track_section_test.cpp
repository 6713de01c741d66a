/*
 * Checks how timed track items become animation curves, and how a stored track section is read
 * into the program's global state. The first tests fill a Track by hand, call BuildTrackCurves and
 * compare the resulting keys as plain values. The later ones write tracks and timeline entries to
 * bytes, run LoadTracks over them through a cursor, and then look at the global tracks and
 * globalTimeline or at the captured error message. Because those two globals outlive a test, the
 * loading tests release them when they end.
 */
#include "archive/track_section.h"

#include <gtest/gtest.h>

#include <bit>
#include <string>
#include <vector>

#include "scene/timeline.h"
#include "scene/track.h"
#include "scene_writer.h"
#include "support/message_capture.h"

namespace {

// Item values are stored as 32-bit words, so a float goes in by its bit pattern, not its number:
// 1.0f becomes 0x3F800000, not 1.
uint32_t word(float value) { return std::bit_cast<uint32_t>(value); }

TrackItem item(uint32_t duration, uint32_t a, uint32_t b = 0, uint32_t c = 0, uint32_t d = 0) {
    return TrackItem{duration, {a, b, c, d}};
}

struct Key {
    float time, x, y, z;
    // Compares floats exactly, which works because the expected times and values here are all
    // exactly representable.
    bool operator==(const Key&) const = default;
};

// Walks the three key arrays with one index, so each must hold keyCount keys. The time is taken
// from the x keys alone; differing times in y or z would go unnoticed.
std::vector<Key> keysOf(const CurveNode* curve) {
    std::vector<Key> keys;
    for (uint32_t k = 0; k < curve->keyCount; ++k)
        keys.push_back({curve->keysX[k].time, curve->keysX[k].value->value, curve->keysY[k].value->value,
                        curve->keysZ[k].value->value});
    return keys;
}

TEST(TrackCurves, ScalarTrackKeysAtTheSumsOfThePreviousDurations) {
    for (uint32_t type : {3u, 4u, 7u}) {
        Track track;
        track.type = type;
        track.items = {item(500, word(0.0f)), item(1000, word(1.0f)), item(250, word(0.5f)), item(100, word(0.0f))};
        track.itemCount = 4;
        BuildTrackCurves(track);
        ASSERT_NE(track.curve, nullptr);
        EXPECT_EQ(track.secondCurve, nullptr);
        // A key stands where its item starts: 0, 0 + 500, 500 + 1000, 1500 + 250. The last item's
        // duration of 100 moves no key.
        EXPECT_EQ(keysOf(track.curve),
                  (std::vector<Key>{{0, 0, 0, 0}, {500, 1, 0, 0}, {1500, 0.5f, 0, 0}, {1750, 0, 0, 0}}))
            << "type " << type;
        EXPECT_FLOAT_EQ(track.curve->keysX[1].value->tension, 0.0f);
    }
}

TEST(TrackCurves, FadeTrackTakesRedGreenBlueFromBytesSixFiveFourAndOpacityFromWordEight) {
    Track track;
    track.type = kFadeTrack;
    // Bytes 4..7 of the item in memory: 10 20 30 00.
    track.items = {item(100, 0x001E140Au, word(0.25f)), item(100, 0x00FF0000u, word(1.0f))};
    track.itemCount = 2;
    BuildTrackCurves(track);
    ASSERT_NE(track.curve, nullptr);
    ASSERT_NE(track.secondCurve, nullptr);
    // The word 0x001E140A lies in memory as 0A 14 1E 00, so byte 6 gives x = 30, byte 5 gives y =
    // 20 and byte 4 gives z = 10. In 0x00FF0000 only byte 6 is set, hence 255, 0, 0.
    EXPECT_EQ(keysOf(track.curve), (std::vector<Key>{{0, 30, 20, 10}, {100, 255, 0, 0}}));
    EXPECT_EQ(keysOf(track.secondCurve), (std::vector<Key>{{0, 0.25f, 0, 0}, {100, 1, 0, 0}}));
}

TEST(TrackCurves, WarpTrackTakesTwoAmounts) {
    Track track;
    track.type = kWarpTrack;
    track.items = {item(40, 3, word(2.0f), word(0.5f))};
    track.itemCount = 1;
    BuildTrackCurves(track);
    ASSERT_NE(track.curve, nullptr);
    EXPECT_EQ(track.secondCurve, nullptr);
    // The item's first value, 3, does not reach the curve; the second and third become x and y.
    EXPECT_EQ(keysOf(track.curve), (std::vector<Key>{{0, 2, 0.5f, 0}}));
}

TEST(TrackCurves, ZeroDurationsGiveEachLaterKeyTheTimeBeforePlusOne) {
    Track track;
    track.type = kGlowTrack;
    track.items = {item(0, word(1)), item(0, word(2)), item(10, word(3)), item(0, word(4))};
    track.itemCount = 4;
    BuildTrackCurves(track);
    const std::vector<Key> keys = keysOf(track.curve);
    ASSERT_EQ(keys.size(), 4u);
    EXPECT_EQ(keys[1].time, 1.0f);
    EXPECT_EQ(keys[2].time, 2.0f);
    // The added ones do not build up: the durations before this key sum to 0 + 0 + 10, so it
    // stands at 10, not at 2 + 10 = 12.
    EXPECT_EQ(keys[3].time, 10.0f);
}

TEST(TrackCurves, OtherTypesBuildNoCurvesAndRebuildingReplacesTheOldOnes) {
    Track track;
    track.type = kFadeTrack;
    track.items = {item(10, 0x00010203u, word(1.0f))};
    BuildTrackCurves(track);
    ASSERT_NE(track.secondCurve, nullptr);
    // The item stays in place, so the type alone decides that nothing is built. Type 0 comes first
    // and is the pass that has the fade curves to drop.
    for (uint32_t type : {0u, 1u, 2u, 8u, 9u}) {
        track.type = type;
        BuildTrackCurves(track);
        EXPECT_EQ(track.curve, nullptr) << "type " << type;
        EXPECT_EQ(track.secondCurve, nullptr) << "type " << type;
    }
}

std::vector<uint8_t> trackSection(const std::vector<TrackSpec>& specs, const std::vector<TimelineEntry>& timeline) {
    ByteWriter out;
    writeTrackSection(out, specs, timeline);
    return out.take();
}

bool loadTrackSection(const std::vector<uint8_t>& bytes, uint32_t* consumed = nullptr) {
    DataCursor cursor{static_cast<uint32_t>(bytes.size()), 0, bytes.data()};
    const bool loaded = LoadTracks(cursor);
    // Reported for a failed load too, since the position is read before the result is returned.
    if (consumed != nullptr) *consumed = cursor.position;
    return loaded;
}

class TrackSection : public testing::Test {
protected:
    // Runs even when an ASSERT leaves the test early, so no tracks or entries reach the next test.
    // The capture member is destroyed only after this body.
    ~TrackSection() override {
        ReleaseTracks();
        ClearTimeline(globalTimeline);
    }
    MessageCapture capture;
};

TEST_F(TrackSection, LoadsTracksAndTheGlobalTimelineAsWritten) {
    const std::vector<TrackSpec> specs = {
        {1, 2, 0, kSceneTrack, {item(0, 3, 4, 2)}},
        {5, 6, 4, kShadowTrack, {}},  // no items: the next byte is the next track's channel A
        {7, 8, 2, kStreakTrack, {item(500, word(0.0f)), item(1000, word(1.0f))}},
    };
    // Written with the later start first; the load must put them in order of start, as the check
    // for start 0 at entry 0 shows.
    const std::vector<TimelineEntry> timeline = {timelineEntry(2000, 1, 2, false), timelineEntry(0, 1, 2, true)};
    const std::vector<uint8_t> bytes = trackSection(specs, timeline);
    uint32_t consumed = 0;
    ASSERT_TRUE(loadTrackSection(bytes, &consumed));
    // Every byte must be used up: a track without items takes no item bytes, or the track after it
    // would be read from the wrong place.
    EXPECT_EQ(consumed, bytes.size());
    EXPECT_TRUE(capture.messages.empty());
    ASSERT_EQ(tracks.size(), 3u);

    const Track& scene = *tracks[0];
    EXPECT_EQ(scene.channelA, 1);
    EXPECT_EQ(scene.channelB, 2);
    EXPECT_EQ(scene.type, kSceneTrack);
    EXPECT_EQ(scene.itemCount, 1u);
    EXPECT_EQ(scene.items[0].values[0], 3u);
    EXPECT_EQ(scene.items[0].values[2], 2u);
    EXPECT_EQ(scene.curve, nullptr);

    const Track& shadow = *tracks[1];
    EXPECT_EQ(shadow.channelA, 5);
    EXPECT_EQ(shadow.layer, 4u);
    EXPECT_EQ(shadow.itemCount, 0u);
    // The list holds one item although the count is 0, so itemCount, not items.size(), tells how
    // many were stored.
    ASSERT_EQ(shadow.items.size(), 1u);  // the default item
    EXPECT_EQ(shadow.items[0].duration, 0u);

    const Track& streak = *tracks[2];
    EXPECT_EQ(streak.channelA, 7);
    EXPECT_EQ(streak.layer, 2u);
    ASSERT_NE(streak.curve, nullptr);
    EXPECT_EQ(streak.curve->keyCount, 2u);

    ASSERT_EQ(globalTimeline.entryCount, 2u);
    EXPECT_EQ(globalTimeline.entries[0].start, 0u);
    UpdateTimeline(globalTimeline, 100);
    uint32_t local = 0;
    float rate = 0;
    EXPECT_TRUE(LookupChannel(globalTimeline, 0, 1, 2, &local, &rate));
    // The entry starting at 0 is the one running at time 100, so the local time is 100 - 0; the
    // other starts only at 2000.
    EXPECT_EQ(local, 100u);
}

TEST_F(TrackSection, ALoadReplacesThePreviousTracksAndTimeline) {
    // Two of each first, then one of each: a load that appended would end with three.
    ASSERT_TRUE(loadTrackSection(trackSection({{}, {}}, {timelineEntry(0, 1, 1), timelineEntry(5, 1, 1)})));
    ASSERT_TRUE(loadTrackSection(trackSection({{}}, {timelineEntry(0, 1, 1)})));
    EXPECT_EQ(tracks.size(), 1u);
    EXPECT_EQ(globalTimeline.entryCount, 1u);
}

TEST_F(TrackSection, TracksWithoutATimelineEntryCountLoadAtTheEnd) {
    ByteWriter out;
    // The track count. The data ends right after the one track, where the timeline's entry count
    // would stand, and that reads as no entries.
    out.u32(1);
    writeTrack(out, {3, 4, 1, kShadowTrack, {}});
    const std::vector<uint8_t> bytes = out.take();
    ASSERT_TRUE(loadTrackSection(bytes));
    EXPECT_EQ(tracks.size(), 1u);
    EXPECT_EQ(globalTimeline.entryCount, 0u);
}

struct MalformedTracks {
    // Becomes part of the test's name, so it must be unique and made of letters, digits or
    // underscores.
    const char* name;
    std::vector<TrackSpec> tracks;
    std::vector<TimelineEntry> timeline;
    // Only the middle of the expected text; the test adds the common beginning and the full stop.
    std::string message;
};

class TrackSectionRejects : public testing::TestWithParam<MalformedTracks> {
protected:
    ~TrackSectionRejects() override {
        ReleaseTracks();
        ClearTimeline(globalTimeline);
    }
};

TEST_P(TrackSectionRejects, WithAMessageNamingTheValue) {
    MessageCapture capture;
    EXPECT_FALSE(loadTrackSection(trackSection(GetParam().tracks, GetParam().timeline)));
    // Exactly one message: a refused section is reported once.
    ASSERT_EQ(capture.messages.size(), 1u);
    EXPECT_EQ(capture.messages[0], "ERROR|The track section is invalid: " + GetParam().message + ".");
}

// Each case has one value out of range and the rest allowed: Camera uses scenes 9 and 9, the
// highest permitted, so that only camera 5 is refused. Channel A may be 31, as the track on (31,
// 9) in the counts test loads; with 255 as channel B the pair is out of range.
INSTANTIATE_TEST_SUITE_P(
    Cases, TrackSectionRejects,
    testing::Values(
        MalformedTracks{"Layer", {{}, {0, 0, 5, kShadowTrack, {}}}, {}, "track 1 names layer 5 (at most 4)"},
        MalformedTracks{"Scene", {{0, 0, 0, kSceneTrack, {item(0, 10, 0, 0)}}}, {},
                        "track 0 names scene 10 (at most 9)"},
        MalformedTracks{"CameraScene", {{0, 0, 0, kSceneTrack, {item(0, 0, 12, 0)}}}, {},
                        "track 0 names camera scene 12 (at most 9)"},
        MalformedTracks{"Camera", {{0, 0, 0, kSceneTrack, {item(0, 9, 9, 5)}}}, {},
                        "track 0 names camera 5 (at most 4)"},
        MalformedTracks{"VideoClip", {{0, 0, 0, kVideoTrack, {item(0, 128)}}}, {},
                        "track 0 names video clip 128 (at most 127)"},
        MalformedTracks{"TrackChannel", {{31, 255, 0, kShadowTrack, {}}}, {},
                        "track 0 names channel (31, 255) beyond the channel table"},
        MalformedTracks{"TimelineChannel", {}, {timelineEntry(0, 1, 1), timelineEntry(0, 32, 0)},
                        "timeline entry 1 names channel (32, 0) beyond the channel table"}),
    [](const testing::TestParamInfo<MalformedTracks>& info) { return std::string(info.param.name); });

// Counts beyond the data give the whole records that are there: no track
// is made without its header, no item without its twenty bytes.
TEST(TrackSectionCounts, CountsBeyondTheDataLoadTheWholeRecordsThere) {
    MessageCapture capture;
    ByteWriter noTracks;
    // Claims 268,435,456 tracks with a single byte to follow, so the count cannot be relied on for
    // how many to make.
    noTracks.u32(0x10000000u);
    noTracks.u8(31);  // a header cut short
    EXPECT_TRUE(loadTrackSection(noTracks.take()));
    EXPECT_TRUE(tracks.empty());

    ByteWriter items;
    // Written field by field, in the order channel A, channel B, layer, type, item count, so that
    // the count can disagree with the items that follow.
    items.u32(1);
    items.u8(31);
    items.u8(9);
    items.u32(0);
    items.u32(kGlowTrack);
    items.u32(0xFFFFFFFFu);
    items.record(item(100, word(0.5f)));
    items.record(item(100, word(1.0f)));
    std::vector<uint8_t> bytes = items.take();
    // Two items take 40 bytes; 30 remain, which is one whole item and half of the next.
    bytes.resize(bytes.size() - 10);
    EXPECT_TRUE(loadTrackSection(bytes));
    ASSERT_EQ(tracks.size(), 1u);
    // The count is brought down to the items really read, and the curve gets one key to match.
    EXPECT_EQ(tracks[0]->itemCount, 1u);
    ASSERT_NE(tracks[0]->curve, nullptr);
    EXPECT_EQ(keysOf(tracks[0]->curve), (std::vector<Key>{{0, 0.5f, 0, 0}}));
    EXPECT_TRUE(capture.messages.empty());
    // A plain TEST has no fixture to clear the globals, so it is done here.
    ReleaseTracks();
    ClearTimeline(globalTimeline);
}

}  // namespace
