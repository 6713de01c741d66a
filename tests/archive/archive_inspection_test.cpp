/*
 * Checks what InspectArchive reports about archives built in memory: a good one, damaged ones, and
 * ones with bad vertices or images. The result holds an outcome and an end offset for each section
 * and a list of problems in words, while the loaded records go to global tables that some tests
 * read as well. The parameterised cases edit the sample spec, write it to bytes and inspect those.
 * An archive can be invalid and still have all its sections loaded, so the tests check the two
 * separately.
 */
#include "archive/archive_inspection.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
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
    // A destructor body runs before the members are destroyed, so the archive is released while
    // the device still exists.
    ~Inspection() override { ReleaseInspectedArchive(); }
    ArchiveInspection inspect(const std::vector<uint8_t>& bytes) {
        // The loaded records live in global tables, so the archive inspected before is released
        // first. This lets one test inspect several archives in turn.
        ReleaseInspectedArchive();
        return InspectArchive(bytes.data(), static_cast<uint32_t>(bytes.size()));
    }
    MemoryDevice device;
};

TEST_F(Inspection, WriterBuiltArchiveLoadsToItsLastByte) {
    const std::vector<uint8_t> bytes = writeArchive(sampleArchive(false));
    const ArchiveInspection result = inspect(bytes);
    EXPECT_TRUE(result.valid()) << testing::PrintToString(result.problems);
    EXPECT_TRUE(result.allLoaded());
    // The last section must end exactly where the bytes end, which shows that the reader and the
    // writer agree on the size of the whole archive.
    EXPECT_EQ(result.sectionEnds[kArchiveSections - 1], bytes.size());
    EXPECT_EQ(modelTable.count, 2u);
    ASSERT_EQ(sceneTable().count, 2u);
    const Scene& first = sceneTable().scenes[0];
    EXPECT_EQ(first.placedCount, 4u);
    // Placement 3 shares slot 0, so its source is that very placement, compared by address.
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
    // With nothing in it, a section is just its counts of 4 bytes. The track section has two, one
    // for the tracks and one for the global timeline, so it runs from 16 to 24.
    EXPECT_EQ(ends, (std::vector<uint32_t>{4, 8, 12, 16, 24, 28}));
}

// Each section's outcome as a letter: L loaded, R refused, N not read.
std::string outcomes(const ArchiveInspection& result) {
    std::string letters;
    // The letters come in archive order: texture, material, model, scene, track, video clip.
    // "LLLRNN" is thus a refused scene section with the two after it not read.
    for (SectionOutcome outcome : result.sections)
        letters += outcome == SectionOutcome::kLoaded ? 'L' : outcome == SectionOutcome::kRefused ? 'R' : 'N';
    return letters;
}

// One way to spoil the sample archive and what the inspection must say about it. The change is
// made to the spec before writing, the cut to the written bytes.
struct Damage {
    const char* name;
    void (*change)(ArchiveSpec&);
    int cut;  // bytes cut off the end (negative: bytes added)
    const char* outcomes;
    // The start of the first problem. It is compared as a prefix, so a message that ends in an
    // offset can be given up to that offset.
    std::string problem;
    std::string notRead;  // the last problem, when sections were not read
};

// The cases fall into three groups. Where all six letters are L, the archive loads in spite of the
// problem. Where an R is followed by L, the end of the refused section is still known and reading
// goes on there. Where an R is followed by N, that end is unknown, and a second problem lists the
// sections that were given up.
std::vector<Damage> damages() {
    // Shared by the cases that break a scene: a refused scene leaves no known start for the two
    // sections behind it.
    const std::string afterScenes =
        "the track and video clip sections were not read: where the scene section ends is not known";
    return {
        {"TooManyScenes", [](ArchiveSpec& a) { a.scenes.resize(11); }, 0, "LLLRNN",
         "The scene section is invalid: 11 scenes (at most 10).", afterScenes},
        {"TooManyModels", [](ArchiveSpec& a) { a.models.resize(51); }, 0, "LLRNNN",
         "The model section is invalid: 51 models (at most 50).",
         "the scene, track and video clip sections were not read: where the model section ends is not known"},
        // Records of one size: the sections after it are still found.
        {"TooManyMaterials", [](ArchiveSpec& a) { a.materials.resize(51); }, 0, "LRLLLL",
         "The material section is invalid: 51 entries (at most 50).", ""},
        // The track section is read to its end before it is refused.
        {"TrackLayer", [](ArchiveSpec& a) { a.tracks[3].layer = 5; }, 0, "LLLLRL",
         "The track section is invalid: track 3 names layer 5 (at most 4).", ""},
        {"TrackScene", [](ArchiveSpec& a) { a.tracks[1].items[0].values[0] = 10; }, 0, "LLLLRL",
         "The track section is invalid: track 1 names scene 10 (at most 9).", ""},
        {"TrackCamera", [](ArchiveSpec& a) { a.tracks[1].items[0].values[2] = 5; }, 0, "LLLLRL",
         "The track section is invalid: track 1 names camera 5 (at most 4).", ""},
        {"GlobalTimelineChannel", [](ArchiveSpec& a) { a.timeline[2].channelA = 40; }, 0, "LLLLRL",
         "The track section is invalid: timeline entry 2 names channel (40, 3) beyond the channel table.", ""},
        {"TrackType", [](ArchiveSpec& a) { a.tracks[2].type = 9; }, 0, "LLLLLL", "track 2: type 9 (types 0 to 8)", ""},
        {"SharedSlot", [](ArchiveSpec& a) { a.scenes[0].placements[3].index = 51; }, 0, "LLLRNN",
         "The scene section is invalid: placement 3 shares slot 51 (slots 0 to 49, 50 for the own model).",
         afterScenes},
        {"SharedShare",
         [](ArchiveSpec& a) {
             // These become placements 1 and 2 of the scene. Placement 1 shares slot 0, and
             // placement 2 shares slot 1, which is placement 1 and so itself shared.
             a.scenes[1].placements.push_back({0, 1, identityMatrix()});
             a.scenes[1].placements.push_back({1, 1, identityMatrix()});
         },
         0, "LLLLLL", "scene 1 placement 2: shares a slot that is itself shared, so it draws nothing", ""},
        {"ControllerChannel", [](ArchiveSpec& a) { a.models[0].controllers[0].header.channelA = 40; }, 0, "LLLLLL",
         "model 0, controller 0: channel (40, 2) beyond the channel table", ""},
        {"CameraCount", [](ArchiveSpec& a) { a.scenes[1].cameraCurves.resize(6, a.scenes[0].cameraCurves[0]); }, 0,
         "LLLRNN", "The scene section is invalid: 6 camera curves (at most 5).", afterScenes},
        {"OverrideController", [](ArchiveSpec& a) { a.scenes[0].overrides[0].controller = 1; }, 0, "LLLRNN",
         "The scene section is invalid: a channel override names controller 1 of slot 1, which has none such.",
         afterScenes},
        {"DrawItemSubset", [](ArchiveSpec& a) { a.scenes[0].drawItems[2].subset = 1; }, 0, "LLLRNN",
         "The scene section is invalid: draw item 2 names subset 1 of an object with 1 subsets.", afterScenes},
        {"UnknownController",
         [](ArchiveSpec& a) { a.models[1].controllers.push_back(controllerSpec(6, {0})); }, 0, "LLLLLL",
         "Animation not supported", ""},
        {"TrailingBytes", [](ArchiveSpec&) {}, -3, "LLLLLL", "3 bytes after the last section, from offset ", ""},
        {"CutBeforeVideoCount", [](ArchiveSpec&) {}, 4, "LLLLLL",
         "the archive ends before the count of the video clip section, at offset ", ""},
        {"CutInsideTheGlobalTimeline", [](ArchiveSpec&) {}, 10, "LLLLLL",
         "the archive ends before the count of the video clip section, at offset ", ""},
    };
}

// Gets the device and the release of the archive from Inspection, and the damage from the
// parameter.
class InspectionFinds : public Inspection, public testing::WithParamInterface<Damage> {};

// The problem, and the sections after it read where their start is known.
TEST_P(InspectionFinds, TheProblemAndReadsOnWhereItCan) {
    ArchiveSpec spec = sampleArchive(false);
    GetParam().change(spec);
    std::vector<uint8_t> bytes = writeArchive(spec);
    // A cut of 4 takes away just the count of the video clip section; a cut of 10 also takes the
    // last 6 bytes of the global timeline. For a negative cut the subtraction makes the archive
    // longer: -3 adds three bytes of 0xAB.
    if (GetParam().cut >= 0)
        bytes.resize(bytes.size() - GetParam().cut);
    else
        bytes.resize(bytes.size() - GetParam().cut, 0xAB);
    const ArchiveInspection result = inspect(bytes);
    EXPECT_FALSE(result.valid());
    // All six letters are compared, so a case also fails if a section after the damage is read, or
    // left out, against expectation.
    EXPECT_EQ(outcomes(result), GetParam().outcomes);
    const bool notRead = !GetParam().notRead.empty();
    // One damage must give one problem, plus one for the sections not read. A follow-up complaint
    // about the same damage would fail here, and the ASSERT keeps the indexing below in range.
    ASSERT_EQ(result.problems.size(), notRead ? 2u : 1u) << testing::PrintToString(result.problems);
    EXPECT_EQ(result.problems[0].substr(0, GetParam().problem.size()), GetParam().problem);
    if (notRead) {
        EXPECT_EQ(result.problems[1], GetParam().notRead);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, InspectionFinds, testing::ValuesIn(damages()),
                         [](const testing::TestParamInfo<Damage>& info) { return std::string(info.param.name); });

// A refused track section leaves the tracks before the refused one loaded,
// as the program has them, and ends where the section ends.
TEST_F(Inspection, ARefusedTrackSectionKeepsTheTracksBeforeItAndEndsAtItsEnd) {
    ArchiveSpec spec = sampleArchive(false);
    // Layers go up to 4. Tracks 0 to 2 come before this one, hence the three tracks expected
    // below.
    spec.tracks[3].layer = 5;
    const std::vector<uint8_t> refused = writeArchive(spec);
    const std::vector<uint8_t> whole = writeArchive(sampleArchive(false));
    // The whole archive has to be inspected first: the next inspection releases it, so the track
    // list checked below is the one from the refused archive. The changed layer number takes no
    // more room than the old one, so both track sections must end at the same offset.
    const uint32_t wholeTrackEnd = inspect(whole).sectionEnds[4];
    const ArchiveInspection result = inspect(refused);
    EXPECT_EQ(tracks.size(), 3u);
    EXPECT_EQ(result.sectionEnds[4], wholeTrackEnd);
    // The video clip section is still found and read after the refusal, down to the last byte.
    EXPECT_EQ(result.sectionEnds[5], refused.size());
}

// Positions that are not finite numbers, and the face normals built from
// them, are named with the model, the object, the count and the first such
// vertex. The square's triangles are (0, 1, 2) and (0, 2, 3), and a vertex
// takes the normal of the last triangle using it: an infinite vertex 3
// spoils the normals of 0, 2 and 3; a NaN vertex 1 its own position alone.
TEST_F(Inspection, FindsVerticesThatAreNotFiniteNumbers) {
    ArchiveSpec spec = sampleArchive(false);
    // A float with all its bits set is a NaN, so this spoils x, y and z at once.
    std::memset(&spec.models[1].objects[1].vertices[1].position, 0xFF, sizeof(Vec3));
    // The position of vertex 0 stays finite; it is reported first because its normal is spoiled.
    // That is why the message shows it at (0, 0, 0) and counts 3 vertices, not 1.
    spec.models[0].objects[0].vertices[3].position.y = std::numeric_limits<float>::infinity();
    const ArchiveInspection result = inspect(writeArchive(spec));
    // Such vertices are reported but do not get their model refused.
    EXPECT_TRUE(result.allLoaded());
    EXPECT_EQ(result.problems,
              (std::vector<std::string>{
                  "model 0, object 0: 3 of 4 vertices with a position or normal that is not a finite number, the "
                  "first vertex 0 at (0, 0, 0)",
                  "model 1, object 1: 1 of 4 vertices with a position or normal that is not a finite number, the "
                  "first vertex 1 at (NaN, NaN, NaN)"}));
}

// An image that does not load leaves its texture level empty and loading
// goes on; the problem names the texture, the image and what failed.
struct BrokenImage {
    // One way to spoil an image of the first texture, with the whole text of the problem it must
    // give.
    const char* name;
    void (*change)(TextureSpec&);
    std::string problem;
};

// The size_t cast makes the multiplication run in that type, not in 32 bits.
std::vector<uint8_t> greyJpeg(uint32_t width, uint32_t height) {
    return encodeJpeg(width, height, std::vector<uint32_t>(size_t{width} * height, 0x00808080u));
}

// The texture level is 4 x 4 pixels. An image of 8 x 8 is too large both ways, while 4 x 5 is too
// tall by a single row, so the height must be checked apart from the width. The third case starts
// with the letters G and I, which are the 0x47 and 0x49 in its message.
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
    // These cases need the sample with true, because they change its first texture.
    ArchiveSpec spec = sampleArchive(true);
    GetParam().change(spec.textures[0]);
    const ArchiveInspection result = inspect(writeArchive(spec));
    // The texture section still counts as loaded, since a broken image costs one level and not the
    // section. The list must hold this one problem and nothing else.
    EXPECT_TRUE(result.allLoaded());
    EXPECT_EQ(result.problems, std::vector<std::string>{GetParam().problem});
}

INSTANTIATE_TEST_SUITE_P(Cases, InspectionFindsImage, testing::ValuesIn(brokenImages()),
                         [](const testing::TestParamInfo<BrokenImage>& info) { return std::string(info.param.name); });

}  // namespace
