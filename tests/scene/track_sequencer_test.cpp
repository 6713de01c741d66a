/*
 * Each test builds tracks with addTrack, switches them on or off with entries in globalTimeline,
 * calls RunSequencer for one or more times and reads what it wrote into layerTable. A track and
 * its entries meet through the channel pair: addTrack chooses it and switchTrack copies it, so a
 * track has to exist before it can be switched. The item words become curve keys or direct
 * settings according to the track type, and most of the expected numbers are worked out from those
 * words and the local time. The tracks, the timeline and the layer records are shared by the whole
 * program, so no test may rely on what an earlier one left.
 */
#include "scene/track_sequencer.h"

#include <gtest/gtest.h>

#include <bit>
#include <initializer_list>

#include "render/layer_table.h"
#include "render/device.h"
#include "scene/scene.h"
#include "scene/timeline.h"
#include "scene/track.h"
#include "scene_writer.h"

namespace {

// The sequencer reads the module-level tracks and global timeline; each test
// starts from none and leaves none.
class TrackSequencer : public testing::Test {
protected:
    void SetUp() override {
        ReleaseTracks();
        ClearTimeline(globalTimeline);
        // The layer records need their own reset, because amounts, colours and rates outlive the
        // track that wrote them. TearDown leaves them alone, so without this loop a test could
        // read the values of the one before it.
        for (LayerState& layer : layerTable) layer = LayerState{};
    }
    void TearDown() override {
        ReleaseTracks();
        ClearTimeline(globalTimeline);
    }

    // A track on channel (1, n) where n is its index, with items of the
    // given durations and first words, and the curves of its type.
    Track& addTrack(uint32_t type, uint32_t layer, std::initializer_list<TrackItem> items) {
        // The caller gets a reference to the heap object, not to the slot in the list, so
        // references from earlier calls stay valid while tracks grows.
        Track* track = new Track;
        track->type = type;
        track->layer = layer;
        track->channelA = 1;
        // The size is read before the push at the end, so the first track gets channel (1, 0) and
        // the second (1, 1). Distinct channels let a test switch one track without touching the
        // others.
        track->channelB = static_cast<uint8_t>(tracks.size());
        track->items.assign(items);
        track->itemCount = static_cast<uint32_t>(track->items.size());
        // The curves are made from the items, so the items must be in place first.
        BuildTrackCurves(*track);
        tracks.push_back(track);
        return *track;
    }
    // Switches the track on from start (or off, with on = false).
    static void switchTrack(const Track& track, uint32_t start, bool on = true, float rate = 1.0f) {
        // An entry applies only at times after its start. With no offset the local time is (time -
        // start) x rate: start 0 and rate 2 give 800 at time 400.
        AddTimelineEntry(globalTimeline, timelineEntry(start, track.channelA, track.channelB, on, rate));
    }
};

// Item words are plain 32-bit integers, so a float goes in as its bit pattern, not as a converted
// number: 1.0f becomes 0x3F800000.
uint32_t floatWord(float value) { return std::bit_cast<uint32_t>(value); }

TEST_F(TrackSequencer, WithoutActiveTracksEveryLayerIsOffAndFullScreen) {
    const Track& scene = addTrack(kSceneTrack, 0, {{0, {1, 1, 0, 0}}});
    const Track& viewport = addTrack(kViewportTrack, 0, {{0, {10, 20, 30, 40}}});
    switchTrack(scene, 1000);
    switchTrack(viewport, 1000);
    // Every field gets a value other than the one expected below. The defaults found after the run
    // were therefore written by RunSequencer and are not left over from SetUp.
    for (LayerState& layer : layerTable) {
        layer.visible = layer.shadowsOn = layer.streakOn = layer.accumulationOn = layer.fadeOn = layer.glowOn = 1;
        layer.scene = &sceneTable().scenes[0];
        layer.camera = &sceneTable().scenes[0].cameras[0];
        layer.viewportX = layer.viewportY = 7;
        layer.viewportWidth = layer.viewportHeight = 9;
        layer.warpFunction = 5;
    }
    layerTable[0].videoActive[127] = 1;
    RunSequencer(1000);  // the entries start at 1000: on only after it
    for (const LayerState& layer : layerTable) {
        EXPECT_EQ(layer.visible, 0);
        EXPECT_EQ(layer.scene, nullptr);
        EXPECT_EQ(layer.camera, nullptr);
        EXPECT_EQ(layer.viewportX, 0);
        EXPECT_EQ(layer.viewportY, 0);
        EXPECT_EQ(layer.viewportWidth, kScreenWidth);
        EXPECT_EQ(layer.viewportHeight, kScreenHeight);
        EXPECT_EQ(layer.shadowsOn, 0);
        EXPECT_EQ(layer.streakOn, 0);
        EXPECT_EQ(layer.accumulationOn, 0);
        EXPECT_EQ(layer.fadeOn, 0);
        EXPECT_EQ(layer.glowOn, 0);
        EXPECT_EQ(layer.warpFunction, 0);
    }
    EXPECT_EQ(layerTable[0].videoActive[127], 0);
    // One step later the same tracks do apply, which shows that the defaults above came from the
    // start time and not from tracks that could never work.
    RunSequencer(1001);
    EXPECT_EQ(layerTable[0].visible, 1);
    EXPECT_EQ(layerTable[0].viewportWidth, 30);
}

TEST_F(TrackSequencer, SceneTrackShowsOneSceneThroughTheCameraOfAnother) {
    // The words are the scene shown, the scene that owns the camera, and the camera's index there:
    // scene 3 seen through camera 4 of scene 2.
    const Track& track = addTrack(kSceneTrack, 2, {{0, {3, 2, 4, 0}}});
    // The entry is made directly because switchTrack has no parameter for the clock offset, here
    // 40.
    AddTimelineEntry(globalTimeline, timelineEntry(100, track.channelA, track.channelB, true, 0.5f, 40));
    RunSequencer(700);
    const LayerState& layer = layerTable[2];
    EXPECT_EQ(layer.visible, 1);
    EXPECT_EQ(layer.scene, &sceneTable().scenes[3]);
    EXPECT_EQ(layer.camera, &sceneTable().scenes[2].cameras[4]);
    EXPECT_EQ(layer.sceneTime, 340u);  // (700 - 100) x 0.5 + 40, not wrapped
    EXPECT_EQ(layerTable[0].visible, 0);
}

TEST_F(TrackSequencer, ViewportShadowAndAccumulationTracksSetTheirLayer) {
    switchTrack(addTrack(kViewportTrack, 1, {{0, {512, 0, 512, 384}}}), 0);
    // Shadow and accumulation items carry no settings: being active is all such a track has to
    // say. The cross checks on layers 1 and 4 below show that neither switch leaks to the other's
    // layer.
    switchTrack(addTrack(kShadowTrack, 1, {{0, {}}}), 0);
    switchTrack(addTrack(kAccumulationTrack, 4, {{0, {}}}), 0);
    RunSequencer(10);
    EXPECT_EQ(layerTable[1].viewportX, 512);
    EXPECT_EQ(layerTable[1].viewportY, 0);
    EXPECT_EQ(layerTable[1].viewportWidth, 512);
    EXPECT_EQ(layerTable[1].viewportHeight, 384);
    EXPECT_EQ(layerTable[1].shadowsOn, 1);
    EXPECT_EQ(layerTable[1].accumulationOn, 0);
    EXPECT_EQ(layerTable[4].accumulationOn, 1);
    EXPECT_EQ(layerTable[4].shadowsOn, 0);
}

// The fade colour comes from curve values outside the byte range.
TEST_F(TrackSequencer, FadeColourClampsEachChannelAndAlwaysHasFullAlpha) {
    Track& track = addTrack(kFadeTrack, 1, {{0, {}}});
    // addTrack has already built curves from the item, so they are deleted before the pointers are
    // overwritten.
    DeleteCurve(track.curve);
    DeleteCurve(track.secondCurve);
    track.curve = NewCurve();
    track.curve->AddKey(300.0f, 128.7f, -4.0f, 0, 0, 0, 0.0f);
    track.secondCurve = NewCurve();
    track.secondCurve->AddKey(1.7f, 0, 0, 0, 0, 0, 0.0f);
    switchTrack(track, 0, true, 0.0f);  // local time stays 0
    RunSequencer(50);
    EXPECT_EQ(layerTable[1].fadeOn, 1);
    // Red 300 is held at 255 (FF), green 128.7 loses its fraction and gives 128 (80), and blue -4
    // is raised to 0. The opacity 1.7 is held at 1 in the same way.
    EXPECT_EQ(layerTable[1].fadeColour, 0xFFFF8000u);
    EXPECT_EQ(layerTable[1].fadeAlpha, 1.0f);
}

TEST_F(TrackSequencer, FadeTrackReadsColourWordAndOpacityFromItsItems) {
    // The first word is a packed colour with red in bits 16 to 23, the second the opacity as float
    // bits. The colour's top byte is 0 here, yet the result has FF there.
    const Track& track = addTrack(kFadeTrack, 0, {{0, {0x00102030u, floatWord(-0.5f)}}});
    switchTrack(track, 0);
    RunSequencer(5);
    EXPECT_EQ(layerTable[0].fadeColour, 0xFF102030u);
    EXPECT_EQ(layerTable[0].fadeAlpha, 0.0f);  // raised to 0
}

// Keys at 0, 100 and 300: the curve loops over 300 ms, so the local time 350
// is read as 50, between the first two keys.
TEST_F(TrackSequencer, CurveTrackWrapsItsLocalTimeAtItsLastKey) {
    // A key's time is the sum of the durations before it, so 100 and 200 place the later keys at
    // 100 and 300. The last duration, 50, does not lengthen the loop.
    const Track& track = addTrack(kStreakTrack, 0,
                                  {{100, {floatWord(4.0f)}}, {200, {floatWord(8.0f)}}, {50, {floatWord(100.0f)}}});
    switchTrack(track, 0);
    RunSequencer(350);
    const float amount = layerTable[0].streakAmount;
    EXPECT_EQ(layerTable[0].streakOn, 1);
    // The expected value is read from the track's own curve at 50, so the test checks the wrapping
    // and does not depend on how the curve interpolates.
    EXPECT_FLOAT_EQ(amount, track.curve->EvaluateChannel(50.0, track.curve->keysX));
    // Unwrapped, the time would be held at the last key's 100.
    EXPECT_LT(amount, 10.0f);
}

// A single key is not a loop: its local time runs on unwrapped.
TEST_F(TrackSequencer, CurveTrackWithOneItemDoesNotWrap) {
    // The only key lies at time 0 whatever the item's duration, so its time gives no length to
    // wrap by. At 5000 the curve still holds that key's 2.5.
    const Track& track = addTrack(kGlowTrack, 3, {{10, {floatWord(2.5f)}}});
    switchTrack(track, 0);
    RunSequencer(5000);
    EXPECT_EQ(layerTable[3].glowOn, 1);
    EXPECT_FLOAT_EQ(layerTable[3].glowStrength, 2.5f);
}

// x and y are the raw amounts put into the item. Only warp tracks have two results, so
// expectedSecond is not read for the other types.
struct AmountCase {
    uint32_t type;
    float x, y;
    float expectedFirst, expectedSecond;
};

// The parameter comes through WithParamInterface because the fixture is already a testing::Test;
// TestWithParam would bring in that base a second time.
class TrackSequencerAmounts : public TrackSequencer, public testing::WithParamInterface<AmountCase> {};

// Amounts are raised to 0; the warp amount is held within 0 .. 1.
TEST_P(TrackSequencerAmounts, AreHeldInTheirRange) {
    const AmountCase c = GetParam();
    const uint32_t x = floatWord(c.x);
    const uint32_t y = floatWord(c.y);
    // Warp items keep the function number first, then the speed and the amount.
    const TrackItem item = c.type == kWarpTrack ? TrackItem{0, {11, x, y, 0}} : TrackItem{0, {x, y, 0, 0}};
    // A single item makes a curve with one key, so the amounts read back are the words themselves
    // after limiting, and exact comparison works.
    switchTrack(addTrack(c.type, 2, {item}), 0);
    RunSequencer(20);
    const LayerState& layer = layerTable[2];
    switch (c.type) {
        case kStreakTrack:
            EXPECT_EQ(layer.streakAmount, c.expectedFirst);
            break;
        case kGlowTrack:
            EXPECT_EQ(layer.glowStrength, c.expectedFirst);
            break;
        case kWarpTrack:
            EXPECT_EQ(layer.warpFunction, 11);
            EXPECT_EQ(layer.warpSpeed, c.expectedFirst);
            EXPECT_EQ(layer.warpAmount, c.expectedSecond);
            break;
    }
}

// The warp speed has a lower limit only, so 2 stays 2 while -1 becomes 0. The warp amount is
// limited on both sides: 1.5 becomes 1 and -0.5 becomes 0.
INSTANTIATE_TEST_SUITE_P(Cases, TrackSequencerAmounts,
                         testing::Values(AmountCase{kStreakTrack, -3.0f, 0, 0.0f, 0},
                                         AmountCase{kStreakTrack, 3.0f, 0, 3.0f, 0},
                                         AmountCase{kGlowTrack, -0.25f, 0, 0.0f, 0},
                                         AmountCase{kWarpTrack, -1.0f, 1.5f, 0.0f, 1.0f},
                                         AmountCase{kWarpTrack, 2.0f, -0.5f, 2.0f, 0.0f},
                                         AmountCase{kWarpTrack, 0.5f, 0.25f, 0.5f, 0.25f}));

TEST_F(TrackSequencer, ClipTrackOnAnyLayerWritesTheVideoArraysOfRecordZero) {
    // The item's first word picks the array element, 77. The rate does not come from the item but
    // from the timeline entry.
    const Track& track = addTrack(kVideoTrack, 3, {{0, {77, 0, 0, 0}}});
    switchTrack(track, 0, true, 1.5f);
    RunSequencer(10);
    EXPECT_EQ(layerTable[0].videoActive[77], 1);
    EXPECT_EQ(layerTable[0].videoRate[77], 1.5f);
    EXPECT_EQ(layerTable[3].videoActive[77], 0);
    EXPECT_EQ(layerTable[3].videoRate[77], 0.0f);
}

// Switches go off with their track; amounts, colours, rates and scene times
// stay as last written.
TEST_F(TrackSequencer, ValuesBesideTheSwitchesAreKeptWhenTheTrackStops) {
    const Track& streak = addTrack(kStreakTrack, 0, {{0, {floatWord(0.75f)}}});
    const Track& fade = addTrack(kFadeTrack, 0, {{0, {0x00FF0000u, floatWord(0.5f)}}});
    const Track& scene = addTrack(kSceneTrack, 0, {{0, {1, 1, 1, 0}}});
    const Track& clip = addTrack(kVideoTrack, 0, {{0, {5, 0, 0, 0}}});
    for (const Track* track : {&streak, &fade, &scene, &clip}) {
        switchTrack(*track, 0, true, 2.0f);
        switchTrack(*track, 500, false);
    }
    // The first run falls while all four tracks are on, so that there are values to keep. The
    // second comes after the off entries at 500.
    RunSequencer(400);
    EXPECT_EQ(layerTable[0].streakOn, 1);
    EXPECT_EQ(layerTable[0].fadeOn, 1);
    EXPECT_EQ(layerTable[0].videoActive[5], 1);
    RunSequencer(600);
    const LayerState& layer = layerTable[0];
    EXPECT_EQ(layer.streakOn, 0);
    EXPECT_EQ(layer.streakAmount, 0.75f);
    EXPECT_EQ(layer.fadeOn, 0);
    EXPECT_EQ(layer.fadeColour, 0xFFFF0000u);
    EXPECT_EQ(layer.fadeAlpha, 0.5f);
    EXPECT_EQ(layer.visible, 0);
    EXPECT_EQ(layer.scene, nullptr);
    // This is (400 - 0) x 2 from the first run. A track still running at 600 would have given
    // 1200.
    EXPECT_EQ(layer.sceneTime, 800u);
    EXPECT_EQ(layer.videoActive[5], 0);
    EXPECT_EQ(layer.videoRate[5], 2.0f);
}

TEST_F(TrackSequencer, LaterTrackOverwritesAnEarlierOneInTheSameFrame) {
    // Tracks are applied in the order addTrack appended them. Each pair shares layer 0, so the
    // second of the pair decides every value.
    switchTrack(addTrack(kViewportTrack, 0, {{0, {1, 2, 3, 4}}}), 0);
    switchTrack(addTrack(kViewportTrack, 0, {{0, {5, 6, 7, 8}}}), 0);
    switchTrack(addTrack(kSceneTrack, 0, {{0, {4, 4, 0, 0}}}), 0);
    switchTrack(addTrack(kSceneTrack, 0, {{0, {6, 6, 1, 0}}}), 0);
    RunSequencer(1);
    EXPECT_EQ(layerTable[0].viewportX, 5);
    EXPECT_EQ(layerTable[0].viewportHeight, 8);
    EXPECT_EQ(layerTable[0].scene, &sceneTable().scenes[6]);
    EXPECT_EQ(layerTable[0].camera, &sceneTable().scenes[6].cameras[1]);
}

// A curve track read without items has no curve; its amounts are 0.
TEST_F(TrackSequencer, CurveTrackWithoutCurveWritesZero) {
    // The item asks for opaque white, so the zeros expected below can only come from the missing
    // curves.
    Track& track = addTrack(kFadeTrack, 0, {{0, {0x00FFFFFFu, floatWord(1.0f)}}});
    DeleteCurve(track.curve);
    DeleteCurve(track.secondCurve);
    track.curve = track.secondCurve = nullptr;
    switchTrack(track, 0);
    RunSequencer(1);
    EXPECT_EQ(layerTable[0].fadeOn, 1);
    // The alpha byte is full even without a curve, since it does not depend on the curve's values.
    EXPECT_EQ(layerTable[0].fadeColour, 0xFF000000u);
    EXPECT_EQ(layerTable[0].fadeAlpha, 0.0f);
}

}  // namespace
