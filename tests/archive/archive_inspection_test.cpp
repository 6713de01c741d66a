#include "archive/archive_inspection.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "archive/model_section.h"
#include "scene/scene.h"
#include "scene/track.h"
#include "support/memory_device.h"
#include "support/model_fixtures.h"
#include "support/sample_archive.h"

namespace {

class Inspection : public testing::Test {
protected:
    ~Inspection() override { ReleaseInspectedArchive(); }
    ArchiveInspection inspect(const std::vector<uint8_t>& bytes) {
        ReleaseInspectedArchive();
        return InspectArchive(bytes.data(), static_cast<uint32_t>(bytes.size()));
    }
    MemoryDevice device;
};

TEST_F(Inspection, WriterBuiltArchiveLoadsToItsLastByte) {
    const std::vector<uint8_t> bytes = writeArchive(sampleArchive(false));
    const ArchiveInspection result = inspect(bytes);
    EXPECT_TRUE(result.valid()) << testing::PrintToString(result.problems);
    EXPECT_EQ(result.sectionsRead, kArchiveSections);
    EXPECT_EQ(result.sectionEnds[kArchiveSections - 1], bytes.size());
    EXPECT_EQ(modelTable.count, 2u);
    ASSERT_EQ(sceneTable().count, 2u);
    const Scene& first = sceneTable().scenes[0];
    EXPECT_EQ(first.placedCount, 4u);
    EXPECT_EQ(first.placed[3].source, &first.placed[0]);
    EXPECT_EQ(first.placed[1].controllers[0].channelB, 3);
    EXPECT_EQ(first.lightCount, 2u);  // the own model's ambient light and the lamp
    EXPECT_EQ(first.lights[0].isAmbient, 1);
    EXPECT_EQ(first.drawItemCount, 6u);
    EXPECT_EQ(first.timeline.entryCount, 4u);
    EXPECT_EQ(sceneTable().scenes[1].cameras[0].curve->keyCount, 1u);
    EXPECT_EQ(tracks.size(), 10u);
    EXPECT_EQ(globalTimeline.entryCount, 11u);
    EXPECT_NE(tracks[6]->secondCurve, nullptr);
}

TEST_F(Inspection, SectionEndsFollowTheSections) {
    const std::vector<uint8_t> bytes = writeArchive(ArchiveSpec{});
    const ArchiveInspection result = inspect(bytes);
    EXPECT_TRUE(result.valid());
    const std::vector<uint32_t> ends(std::begin(result.sectionEnds), std::end(result.sectionEnds));
    EXPECT_EQ(ends, (std::vector<uint32_t>{4, 8, 12, 16, 24, 28}));
}

struct Damage {
    const char* name;
    void (*change)(ArchiveSpec&);
    int cut;       // bytes cut off the end (negative: bytes added)
    int sectionsRead;
    std::string problem;
};

std::vector<Damage> damages() {
    return {
        {"TooManyScenes", [](ArchiveSpec& a) { a.scenes.resize(11); }, 0, 3,
         "The scene section is invalid: 11 scenes (at most 10)."},
        {"TrackLayer", [](ArchiveSpec& a) { a.tracks[3].layer = 5; }, 0, 4,
         "The track section is invalid: track 3 names layer 5 (at most 4)."},
        {"TrackScene", [](ArchiveSpec& a) { a.tracks[1].items[0].values[0] = 10; }, 0, 4,
         "The track section is invalid: track 1 names scene 10 (at most 9)."},
        {"TrackCamera", [](ArchiveSpec& a) { a.tracks[1].items[0].values[2] = 5; }, 0, 4,
         "The track section is invalid: track 1 names camera 5 (at most 4)."},
        {"TrackType", [](ArchiveSpec& a) { a.tracks[2].type = 9; }, 0, 6, "track 2: type 9 (types 0 to 8)"},
        {"SharedSlot", [](ArchiveSpec& a) { a.scenes[0].placements[3].index = 51; }, 0, 3,
         "The scene section is invalid: placement 3 shares slot 51 (slots 0 to 49, 50 for the own model)."},
        {"SharedShare",
         [](ArchiveSpec& a) {
             a.scenes[1].placements.push_back({0, 1, identityMatrix()});
             a.scenes[1].placements.push_back({1, 1, identityMatrix()});
         },
         0, 6, "scene 1 placement 2: shares a slot that is itself shared, so it draws nothing"},
        {"ControllerChannel", [](ArchiveSpec& a) { a.models[0].controllers[0].header.channelA = 40; }, 0, 6,
         "model 0, controller 0: channel (40, 2) beyond the channel table"},
        {"CameraCount", [](ArchiveSpec& a) { a.scenes[1].cameraCurves.resize(6, a.scenes[0].cameraCurves[0]); }, 0, 3,
         "The scene section is invalid: 6 camera curves (at most 5)."},
        {"OverrideController", [](ArchiveSpec& a) { a.scenes[0].overrides[0].controller = 1; }, 0, 3,
         "The scene section is invalid: a channel override names controller 1 of slot 1, which has none such."},
        {"DrawItemSubset", [](ArchiveSpec& a) { a.scenes[0].drawItems[2].subset = 1; }, 0, 3,
         "The scene section is invalid: draw item 2 names subset 1 of an object with 1 subsets."},
        {"UnknownController",
         [](ArchiveSpec& a) { a.models[1].controllers.push_back(controllerSpec(6, {0})); }, 0, 6,
         "Animation not supported"},
        {"TrailingBytes", [](ArchiveSpec&) {}, -3, 6, "3 bytes after the last section, from offset "},
        {"CutBeforeVideoCount", [](ArchiveSpec&) {}, 4, 6,
         "the archive ends before the count of the video clip section, at offset "},
        {"CutInsideTheGlobalTimeline", [](ArchiveSpec&) {}, 10, 6,
         "the archive ends before the count of the video clip section, at offset "},
    };
}

class InspectionFinds : public Inspection, public testing::WithParamInterface<Damage> {};

TEST_P(InspectionFinds, TheProblemAndStopsWhereTheProgramStops) {
    ArchiveSpec spec = sampleArchive(false);
    GetParam().change(spec);
    std::vector<uint8_t> bytes = writeArchive(spec);
    if (GetParam().cut >= 0)
        bytes.resize(bytes.size() - GetParam().cut);
    else
        bytes.resize(bytes.size() - GetParam().cut, 0xAB);
    const ArchiveInspection result = inspect(bytes);
    EXPECT_FALSE(result.valid());
    EXPECT_EQ(result.sectionsRead, GetParam().sectionsRead);
    ASSERT_EQ(result.problems.size(), 1u) << testing::PrintToString(result.problems);
    EXPECT_EQ(result.problems[0].substr(0, GetParam().problem.size()), GetParam().problem);
}

INSTANTIATE_TEST_SUITE_P(Cases, InspectionFinds, testing::ValuesIn(damages()),
                         [](const testing::TestParamInfo<Damage>& info) { return std::string(info.param.name); });

// An image that does not load leaves its texture level empty and loading
// goes on; the problem names the texture, the image and what failed.
struct BrokenImage {
    const char* name;
    void (*change)(TextureSpec&);
    std::string problem;
};

std::vector<uint8_t> greyJpeg(uint32_t width, uint32_t height) {
    return encodeJpeg(width, height, std::vector<uint32_t>(size_t{width} * height, 0x00808080u));
}

std::vector<BrokenImage> brokenImages() {
    return {
        {"ColourLargerThanTheLevel", [](TextureSpec& t) { t.colourJpeg = greyJpeg(8, 8); },
         "texture 0, colour image: not loaded (the image is 8 x 8 pixels, larger than the surface's 4 x 4)"},
        {"AlphaTallerThanTheLevel", [](TextureSpec& t) { t.alphaJpeg = greyJpeg(4, 5); },
         "texture 0, alpha image: not loaded (the image is 4 x 5 pixels, larger than the surface's 4 x 4)"},
        {"NotAJpeg", [](TextureSpec& t) { t.colourJpeg = {'G', 'I', 'F', '8', '9', 'a', 0, 0}; },
         "texture 0, colour image: not loaded (Not a JPEG file: starts with 0x47 0x49)"},
        {"CutInTheScan", [](TextureSpec& t) { t.alphaJpeg.resize(t.alphaJpeg.size() - 8); },
         "texture 0, alpha image: not loaded (Premature end of JPEG file)"},
        {"NoBytes", [](TextureSpec& t) { t.colourJpeg.clear(); },
         "texture 0, colour image: not loaded (no image bytes)"},
    };
}

class InspectionFindsImage : public Inspection, public testing::WithParamInterface<BrokenImage> {};

TEST_P(InspectionFindsImage, ThatDoesNotLoadAndReadsOn) {
    ArchiveSpec spec = sampleArchive(true);
    GetParam().change(spec.textures[0]);
    const ArchiveInspection result = inspect(writeArchive(spec));
    EXPECT_EQ(result.sectionsRead, kArchiveSections);
    EXPECT_EQ(result.problems, std::vector<std::string>{GetParam().problem});
}

INSTANTIATE_TEST_SUITE_P(Cases, InspectionFindsImage, testing::ValuesIn(brokenImages()),
                         [](const testing::TestParamInfo<BrokenImage>& info) { return std::string(info.param.name); });

}  // namespace
