/*
 * Loads archives through LoadArchive and checks its return value, the messages it shows and what
 * is left in the global tables. One archive is whole, one has a bad scene, and the others are the
 * sample archive cut off at chosen places. For the cuts, sampleLayout measures where the records
 * begin by running the archive writers, each entry of kCuts picks an offset from that layout, and
 * the parameterised test compares the tables with the counts in the entry.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "archive/archive.h"
#include "archive/archive_inspection.h"
#include "archive/model_section.h"
#include "scene/scene.h"
#include "scene/timeline.h"
#include "scene/track.h"
#include "support/memory_device.h"
#include "support/message_capture.h"
#include "support/sample_archive.h"
#include "texture_writer.h"

namespace {

class WholeArchive : public testing::Test {
protected:
    // The tables outlive a test, so the archive is released here, while the device member still
    // exists.
    ~WholeArchive() override { ReleaseInspectedArchive(); }
    static bool load(const std::vector<uint8_t>& bytes) {
        return LoadArchive(bytes.data(), static_cast<uint32_t>(bytes.size()));
    }
    MemoryDevice device;
    // Collects the messages shown during the load as "kind|text", so that a test can count and
    // compare them.
    MessageCapture capture;
};

TEST_F(WholeArchive, WriterBuiltArchiveLoadsWithoutAMessage) {
    EXPECT_TRUE(load(writeArchive(sampleArchive(false))));
    EXPECT_TRUE(capture.messages.empty());
    EXPECT_EQ(sceneTable().count, 2u);
    EXPECT_EQ(tracks.size(), 10u);
}

TEST_F(WholeArchive, AFailedSceneSectionKeepsTheModelsAndReadsNoTracks) {
    ArchiveSpec spec = sampleArchive(false);
    // Slot 77 is beyond the last one, 50, so the second scene fails after the first has loaded.
    spec.scenes[1].placements[0].shared = 1;
    spec.scenes[1].placements[0].index = 77;
    EXPECT_FALSE(load(writeArchive(spec)));
    ASSERT_EQ(capture.messages.size(), 1u);
    EXPECT_EQ(capture.messages[0],
              "ERROR|The scene section is invalid: placement 0 shares slot 77 (slots 0 to 49, 50 for the own model).");
    EXPECT_EQ(modelTable.count, 2u);
    EXPECT_EQ(sceneTable().count, 1u);  // the scene before the failing one
    // The tracks lie behind the failed scene section, and loading stops there.
    EXPECT_TRUE(tracks.empty());
    EXPECT_EQ(globalTimeline.entryCount, 0u);
}

// Where the records of the sample archive begin, measured with the writers
// that made it.
uint32_t writtenSize(const std::function<void(ByteWriter&)>& write) {
    // Writes into an empty buffer and takes its length, so the offsets follow the record formats
    // without sizes kept by hand.
    ByteWriter out;
    write(out);
    return static_cast<uint32_t>(out.size());
}

// Offsets in bytes from the start of the archive.
struct SampleLayout {
    uint32_t modelSection, secondModel, sceneSection, firstSceneTimeline, secondScene, trackSection, fifthTrack,
        globalTimeline, videoSection, end;
};

SampleLayout sampleLayout(const ArchiveSpec& a) {
    SampleLayout at{};
    at.modelSection = writtenSize([&](ByteWriter& out) {
        writeTextureSection(out, a.textures);
        writeMaterialSection(out, a.materials);
    });
    // The 4 bytes are the count that opens the section; the first model follows it.
    at.secondModel = at.modelSection + 4 + writtenSize([&](ByteWriter& out) { writeModel(out, a.models[0]); });
    at.sceneSection = at.modelSection + writtenSize([&](ByteWriter& out) { writeModelSection(out, a.models); });
    // The scene record ends with three counts: timeline entries, overrides, draw items.
    SceneSpec head = a.scenes[0];
    // Emptied of these lists, the record still ends with their three counts, 12 bytes in all.
    // Taking these off its end gives the offset of the timeline's count, not of its first entry.
    head.timeline.clear();
    head.overrides.clear();
    head.drawItems.clear();
    at.firstSceneTimeline = at.sceneSection + 4 + writtenSize([&](ByteWriter& out) { writeScene(out, head); }) - 12;
    at.secondScene = at.sceneSection + 4 + writtenSize([&](ByteWriter& out) { writeScene(out, a.scenes[0]); });
    at.trackSection = at.sceneSection + writtenSize([&](ByteWriter& out) { writeSceneSection(out, a.scenes); });
    at.fifthTrack = at.trackSection + 4 + writtenSize([&](ByteWriter& out) {
                        for (size_t t = 0; t < 4; ++t) writeTrack(out, a.tracks[t]);
                    });
    at.videoSection =
        at.trackSection + writtenSize([&](ByteWriter& out) { writeTrackSection(out, a.tracks, a.timeline); });
    // The timeline entries are the last thing in the track section, so their start is found
    // backwards from its end. Unlike firstSceneTimeline, this offset lies behind the count.
    at.globalTimeline = at.videoSection - static_cast<uint32_t>(a.timeline.size() * sizeof(TimelineEntry));
    // The sample has no video clips: its last section is a bare count.
    at.end = at.videoSection + 4;
    return at;
}

// What an archive cut short loads: every record that is there in whole,
// nothing of the records after the cut. Counts that size a device buffer or
// an allocation of their own still reject what does not fit.
struct Cut {
    const char* name;
    // A function, because the layout is not known until the test has measured it.
    uint32_t (*at)(const SampleLayout&);
    bool loads;
    size_t messages;
    // This and the fields below are the counts expected in the tables after the load.
    uint32_t models;
    uint32_t scenes;
    uint32_t firstSceneEntries;
    uint32_t firstScenePlacements;
    size_t tracks;
    uint32_t fifthTrackItems;  // when there is a fifth track
    uint32_t globalEntries;
};

constexpr uint32_t kTimelineEntry = sizeof(TimelineEntry);
constexpr uint32_t kTrackItem = sizeof(TrackItem);
// The bytes of a track before its items. A track cut one byte short of this is not loaded at all.
constexpr uint32_t kTrackHeader = 14;

// Cuts inside a list add some bytes of one more record, which must not count. The first scene's
// timeline is cut after its 4-byte count, two entries and 7 bytes, so two entries load; the fifth
// track after its header, one item and 10 bytes, so it has one item. A cut inside a mesh is the
// kind that makes the load fail, with one message. The scene count stays 2 even where the second
// scene is missing.
const Cut kCuts[] = {
    {"Empty", [](const SampleLayout&) { return 0u; }, true, 0, 0, 0, 0, 0, 0, 0, 0},
    {"InsideTheTextureCount", [](const SampleLayout&) { return 2u; }, true, 0, 0, 0, 0, 0, 0, 0, 0},
    {"BeforeTheModels", [](const SampleLayout& a) { return a.modelSection; }, true, 0, 0, 0, 0, 0, 0, 0, 0},
    {"InsideTheFirstMesh", [](const SampleLayout& a) { return a.modelSection + 4 + 4 + 1 + 8 + 5; }, false, 1, 2, 0, 0,
     0, 0, 0, 0},
    {"BeforeTheScenes", [](const SampleLayout& a) { return a.sceneSection; }, true, 0, 2, 0, 0, 0, 0, 0, 0},
    {"InsideTheFirstSceneModel", [](const SampleLayout& a) { return a.sceneSection + 4 + 4 + 1 + 8 + 5; }, false, 1,
     2, 0, 0, 0, 0, 0, 0},
    {"InsideTheFirstSceneTimeline",
     [](const SampleLayout& a) { return a.firstSceneTimeline + 4 + 2 * kTimelineEntry + 7; }, true, 0, 2, 2, 2, 4, 0,
     0, 0},
    {"BeforeTheSecondScene", [](const SampleLayout& a) { return a.secondScene; }, true, 0, 2, 2, 4, 4, 0, 0, 0},
    {"BeforeTheTracks", [](const SampleLayout& a) { return a.trackSection; }, true, 0, 2, 2, 4, 4, 0, 0, 0},
    {"InsideTheFifthTrackHeader", [](const SampleLayout& a) { return a.fifthTrack + kTrackHeader - 1; }, true, 0, 2,
     2, 4, 4, 4, 0, 0},
    {"InsideTheFifthTrackItems",
     [](const SampleLayout& a) { return a.fifthTrack + kTrackHeader + kTrackItem + 10; }, true, 0, 2, 2, 4, 4, 5, 1,
     0},
    {"InsideTheGlobalTimeline", [](const SampleLayout& a) { return a.globalTimeline + 5 * kTimelineEntry + 7; },
     true, 0, 2, 2, 4, 4, 10, 3, 5},
    {"BeforeTheVideoCount", [](const SampleLayout& a) { return a.videoSection; }, true, 0, 2, 2, 4, 4, 10, 3, 11},
    {"Whole", [](const SampleLayout& a) { return a.end; }, true, 0, 2, 2, 4, 4, 10, 3, 11},
};

class TruncatedArchive : public WholeArchive, public testing::WithParamInterface<Cut> {};

TEST_P(TruncatedArchive, LoadsTheWholeRecordsBeforeTheCut) {
    const Cut& cut = GetParam();
    const ArchiveSpec spec = sampleArchive(false);
    std::vector<uint8_t> bytes = writeArchive(spec);
    const SampleLayout layout = sampleLayout(spec);
    // If the measured layout were off, the cuts would fall in other records than their names say,
    // so it must first match the real size.
    ASSERT_EQ(layout.end, bytes.size());
    bytes.resize(cut.at(layout));
    EXPECT_EQ(load(bytes), cut.loads);
    EXPECT_EQ(capture.messages.size(), cut.messages) << testing::PrintToString(capture.messages);
    EXPECT_EQ(modelTable.count, cut.models);
    EXPECT_EQ(sceneTable().count, cut.scenes);
    // Read even for cuts that leave no scene; both numbers are then expected to be 0.
    EXPECT_EQ(sceneTable().scenes[0].timeline.entryCount, cut.firstSceneEntries);
    EXPECT_EQ(sceneTable().scenes[0].placedCount, cut.firstScenePlacements);
    ASSERT_EQ(tracks.size(), cut.tracks);
    // Cuts before the fifth track leave nothing to look at here, and their fifthTrackItems is not
    // used.
    if (tracks.size() > 4) {
        EXPECT_EQ(tracks[4]->itemCount, cut.fifthTrackItems);
    }
    EXPECT_EQ(globalTimeline.entryCount, cut.globalEntries);
}

INSTANTIATE_TEST_SUITE_P(Cuts, TruncatedArchive, testing::ValuesIn(kCuts),
                         [](const testing::TestParamInfo<Cut>& info) { return std::string(info.param.name); });

}  // namespace
