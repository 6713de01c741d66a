#include <gtest/gtest.h>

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

namespace {

class WholeArchive : public testing::Test {
protected:
    ~WholeArchive() override { ReleaseInspectedArchive(); }
    static bool load(const std::vector<uint8_t>& bytes) {
        return LoadArchive(bytes.data(), static_cast<uint32_t>(bytes.size()));
    }
    MemoryDevice device;
    MessageCapture capture;
};

TEST_F(WholeArchive, WriterBuiltArchiveLoadsWithoutAMessage) {
    EXPECT_TRUE(load(writeArchive(sampleArchive(false))));
    EXPECT_TRUE(capture.messages.empty());
    EXPECT_EQ(sceneTable.count, 2u);
    EXPECT_EQ(tracks.size(), 10u);
}

TEST_F(WholeArchive, AFailedSceneSectionKeepsTheModelsAndReadsNoTracks) {
    ArchiveSpec spec = sampleArchive(false);
    spec.scenes[1].placements[0].shared = 1;
    spec.scenes[1].placements[0].index = 77;
    EXPECT_FALSE(load(writeArchive(spec)));
    ASSERT_EQ(capture.messages.size(), 1u);
    EXPECT_EQ(capture.messages[0],
              "ERROR|The scene section is invalid: placement 0 shares slot 77 (slots 0 to 49, 50 for the own model).");
    EXPECT_EQ(modelTable.count, 2u);
    EXPECT_EQ(sceneTable.count, 1u);  // the scene before the failing one
    EXPECT_TRUE(tracks.empty());
    EXPECT_EQ(globalTimeline.entryCount, 0u);
}

}  // namespace
