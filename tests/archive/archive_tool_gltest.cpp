// The ostrel-archive tool, run as authors run it, on archives written by
// the archive writer.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "byte_writer.h"
#include "support/run_process.h"
#include "support/sample_archive.h"

namespace {

// Runs the tool as a separate process on a temporary file. A test hands run() the bytes of an
// archive and checks the exit code and the exact text that comes back.
class ArchiveTool : public testing::Test {
protected:
    // The destructor also runs after an ASSERT has ended the test early, so the file does not stay
    // behind. A test that never called run() has no file, and the failure of remove is ignored.
    ~ArchiveTool() override { std::remove(path.c_str()); }

    ProcessResult run(const std::string& command, const std::vector<uint8_t>& archive) {
        // A fatal ASSERT needs a function that returns void, so a failed write is only recorded
        // here and the tool still runs.
        EXPECT_TRUE(writeFile(path, archive));
        return runProcess({OSTREL_ARCHIVE_TOOL, command, path});
    }

    static bool contains(const std::string& text, const std::string& part) {
        return text.find(part) != std::string::npos;
    }

    // The fixture is built while its test is current, so the test info is there to ask. The test's
    // name in the path gives each test of this fixture a file of its own.
    const std::string path = testing::TempDir() + "ostrel-archive-test-" +
                             testing::UnitTest::GetInstance()->current_test_info()->name() + ".bin";
};

TEST_F(ArchiveTool, ValidateAcceptsACompleteWriterBuiltArchive) {
    const ProcessResult r = run("validate", writeArchive(sampleArchive(true)));
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    // The whole output is compared, so one extra line from the tool fails the test, not just a
    // missing one.
    EXPECT_EQ(r.out, path + ": valid archive\n");
}

TEST_F(ArchiveTool, TheBuiltInShowIsValid) {
    const std::string builtIn = std::string(OSTREL_GEN_DIR) + "/archive.bin";
    // The generated file is read where it lies instead of going through run(), so the destructor,
    // which removes only path, leaves it alone.
    const ProcessResult r = runProcess({OSTREL_ARCHIVE_TOOL, "validate", builtIn});
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_EQ(r.out, builtIn + ": valid archive\n");
}

// The number after a label of the dump's feature summary.
int featureCount(const std::string& dump, const std::string& label) {
    // The two spaces before the label and the one after it keep a longer label from matching. A
    // label that is missing gives -1, which fails every minimum the tests ask for.
    const size_t at = dump.find("  " + label + " ");
    if (at == std::string::npos) return -1;
    // For "fade colours", at + 2 + 12 is the first space after the label. The search skips the
    // padding to the first digit, and atoi stops at the character after the number.
    return std::atoi(dump.c_str() + dump.find_first_not_of(' ', at + 2 + label.size()));
}

// Our demo shows everything the engine can draw, and its dump says so.
TEST_F(ArchiveTool, TheBuiltInShowUsesEveryFeature) {
    const ProcessResult r = runProcess({OSTREL_ARCHIVE_TOOL, "dump", std::string(OSTREL_GEN_DIR) + "/archive.bin"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::string& dump = r.out;
    EXPECT_TRUE(contains(dump, "  track types        9 of 9 (")) << dump.substr(dump.find("features:"));
    EXPECT_TRUE(contains(dump, "  warp functions     13 of 13 (0 1 2 3 4 5 6 7 8 9 10 11 12)"));
    EXPECT_TRUE(contains(dump, "  controller classes 9 of 9 ("));
    // These counts are minimums, so the show may gain lights, clips or colours without a change
    // here, while the "n of n" lines above pin full coverage.
    EXPECT_GE(featureCount(dump, "lights with shadows"), 3);
    EXPECT_TRUE(contains(dump, "  layers at once     5 ("));
    EXPECT_GE(featureCount(dump, "video clips"), 1);
    EXPECT_GE(featureCount(dump, "fade colours"), 3);
}

TEST_F(ArchiveTool, DumpShowsEverySectionWithItsEndAndContents) {
    const std::vector<uint8_t> archive = writeArchive(sampleArchive(true));
    const ProcessResult r = run("dump", archive);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // The size is checked twice: as the archive size, and as the end of the video clip section,
    // which is the last one. There it is right-aligned in ten columns, so a size of four digits
    // gets six spaces in front.
    const std::string size = std::to_string(archive.size());
    // Each entry is a piece of the output. One that stops after "ends at " leaves the offset open,
    // while one with a line break at its end also pins where its line ends.
    for (const std::string& line : {
             std::string("texture    section  ends at "),
             std::string("  texture  0: 4 x 4\n"),
             std::string("material   section  ends at "),
             std::string(" 1 materials\n"),
             std::string(" 2 models\n"),
             std::string("  model  0: 1 objects (1 meshes, 0 groups), 1 subsets, 4 vertices, 2 triangles; "
                         "controllers: 1 move\n"),
             std::string("  model  1: 3 objects (2 meshes, 1 groups), 2 subsets, 8 vertices, 4 triangles; "
                         "controllers: none\n"),
             std::string(" 2 scenes\n"),
             std::string("  scene 0: 4 placements (1 shared), 2 cameras with curves, 2 lights (1 ambient), "
                         "6 draw items, 4 timeline entries, 1 channel overrides\n"),
             std::string("    placement  3: shared at (4, 0, 0)\n"),
             std::string("  scene 1: 1 placements (0 shared), 1 cameras with curves, 1 lights (0 ambient), "
                         "0 draw items, 0 timeline entries, 0 channel overrides\n"),
             std::string(" 10 tracks (2 scene, 1 viewport, 1 shadows, 1 streak, 1 accumulation, 1 fade, 1 warp, "
                         "1 glow, 1 video clip), 11 timeline entries\n"),
             std::string("  track  7: warp         layer 1, channel (31, 8), 2 items\n"),
             std::string("    at       6000 ms  channel ( 31,   2)  off\n"),
             std::string("video clip section  ends at " + std::string(10 - size.size(), ' ') + size),
             std::string("archive size " + size + " bytes\n"),
         })
        EXPECT_TRUE(contains(r.out, line)) << "missing: " << line << "\nin:\n" << r.out;
}

TEST_F(ArchiveTool, ValidateRejectsAMalformedArchiveWithThePreciseMessage) {
    ArchiveSpec spec = sampleArchive(true);
    // Layers run from 0 to 4. The rest of the archive stays valid, so this must be the only line
    // reported.
    spec.tracks[3].layer = 7;
    const ProcessResult r = run("validate", writeArchive(spec));
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, path + ": The track section is invalid: track 3 names layer 7 (at most 4).\n");
}

// The program leaves such textures empty and goes on; validate lists each
// image, in archive order, with what failed.
TEST_F(ArchiveTool, ValidateNamesTexturesWhoseImagesDoNotLoad) {
    ArchiveSpec spec = sampleArchive(true);
    const TextureSpec good = spec.textures[0];
    TextureSpec larger = good;
    // 8 x 4 needs the 32 pixels given here, twice the width of the 4 x 4 surface. The alpha image
    // stays good, so this texture gets one line, not two.
    larger.colourJpeg = encodeJpeg(8, 4, std::vector<uint32_t>(32, 0x00808080u));
    TextureSpec garbage = good;
    // The message quotes the first two bytes, 'n' and 'o', which are 0x6e and 0x6f.
    garbage.alphaJpeg = {'n', 'o', 't', ' ', 'a', ' ', 'j', 'p', 'e', 'g'};
    // The good texture comes first and must go unmentioned, so the reported numbers start at 1.
    spec.textures = {good, larger, garbage};
    const ProcessResult r = run("validate", writeArchive(spec));
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_EQ(r.out, path + ": texture 1, colour image: not loaded (the image is 8 x 4 pixels, larger than the "
                            "surface's 4 x 4)\n" +
                         path + ": texture 2, alpha image: not loaded (Not a JPEG file: starts with 0x6e 0x6f)\n");
}

TEST_F(ArchiveTool, DumpOfAnArchiveThatFailsShowsTheSectionsUpToTheFailure) {
    ArchiveSpec spec = sampleArchive(true);
    // The sample library holds two models, so only 0 and 1 can be copied.
    spec.scenes[0].placements[0].index = 9;
    const ProcessResult r = run("dump", writeArchive(spec));
    EXPECT_EQ(r.exitCode, 1);
    // The section that fails still gets its own line, with no scenes counted. The dump stops
    // there, so no track section line may follow.
    EXPECT_TRUE(contains(r.out, "scene      section  ends at ")) << r.out;
    EXPECT_TRUE(contains(r.out, "failed to load; 0 scenes\n")) << r.out;
    EXPECT_FALSE(contains(r.out, "track      section")) << r.out;
    EXPECT_TRUE(contains(r.out, path + ": The scene section is invalid: placement 0 copies library model 9, but the library holds 2.\n"))
        << r.out;
}

// Every problem it can reach, one a line: a refused material section and a
// refused track section are each read to their end, so the sections after
// them are still checked (the video clip section here is cut short); a mesh
// of 0xFF bytes has positions that are NaN.
TEST_F(ArchiveTool, ValidateListsEveryProblemItCanReach) {
    ArchiveSpec spec = sampleArchive(true);
    // One entry past the limit of 50, each added one a copy of the first.
    spec.materials.resize(51, spec.materials[0]);
    spec.tracks[3].layer = 7;
    // A float with all bits set has a full exponent and a non-zero fraction, which makes it NaN,
    // so every coordinate of the four vertices is affected.
    for (MeshVertex& vertex : spec.models[0].objects[0].vertices) std::memset(&vertex, 0xFF, sizeof vertex);
    // One clip of 16 bytes, which with its 4-byte size fills the last 20 bytes of the archive.
    // Cutting those off leaves a clip count of 1 with nothing behind it.
    spec.videoClipPlaceholders = {16};
    std::vector<uint8_t> archive = writeArchive(spec);
    archive.resize(archive.size() - 20);  // the clip's size and bytes
    const ProcessResult r = run("validate", archive);
    EXPECT_EQ(r.exitCode, 1) << r.err;
    // Refused sections are listed first, in archive order. The check of the mesh values comes
    // after them, although the model section lies before the track section.
    EXPECT_EQ(r.out, path + ": The material section is invalid: 51 entries (at most 50).\n" +
                         path + ": The track section is invalid: track 3 names layer 7 (at most 4).\n" +
                         path + ": The video clip section is invalid: clip count 1 exceeds the data left.\n" +
                         path + ": model 0, object 0: 4 of 4 vertices with a position or normal that is not a finite "
                                "number, the first vertex 0 at (NaN, NaN, NaN)\n");
}

// After a section whose end is not known, validate says what it could not read.
TEST_F(ArchiveTool, ValidateSaysWhichSectionsItCouldNotRead) {
    ArchiveSpec spec = sampleArchive(true);
    // The object has one subset, so 0 is the only index that fits.
    spec.scenes[0].drawItems[2].subset = 1;
    // This second problem must not show up in the output: its absence proves that the track
    // section was not read after the scene section failed.
    spec.tracks[3].layer = 7;
    const ProcessResult r = run("validate", writeArchive(spec));
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_EQ(r.out, path + ": The scene section is invalid: draw item 2 names subset 1 of an object with 1 subsets.\n" +
                         path + ": the track and video clip sections were not read: where the scene section ends is "
                                "not known\n");
}

TEST_F(ArchiveTool, UnreadableFiles) {
    const ProcessResult missing = runProcess({OSTREL_ARCHIVE_TOOL, "validate", "/nonexistent/a.bin"});
    // Exit code 2 means the file could not be read, and the message goes to the error stream. An
    // archive that was read and found invalid gives 1 and reports on the normal output.
    EXPECT_EQ(missing.exitCode, 2);
    EXPECT_EQ(missing.err, "ostrel-archive: cannot read '/nonexistent/a.bin': No such file or directory\n");
}

}  // namespace
