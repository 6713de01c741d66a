// A show folder played with --show and built with ostrel-archive build: the
// worked example plays headless, the archive the tool writes plays as the
// folder does, and a folder that cannot be built is refused before any
// window opens, with lines that name its files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/png_picture.h"
#include "support/run_process.h"
#include "support/test_files.h"

namespace {

double meanBrightness(const Picture& picture) {
    double sum = 0;
    for (uint8_t channel : picture.rgb) sum += channel;
    return picture.rgb.empty() ? 0 : sum / static_cast<double>(picture.rgb.size());
}

TEST(ShowFolderProgram, TheExamplePlaysAndItsBuiltArchivePlaysTheSame) {
    const ExampleCopy example("first-show");
    TestFiles files;
    const std::string shown = files.path("shown.png"), archived = files.path("archived.png");
    // Bar 5, beat 2: between two flashes, the hall lit.
    const ProcessResult show = runProcess({OSTREL_PROGRAM, "--show", example.folder(), "--screenshot", "5:2", shown});
    ASSERT_EQ(show.exitCode, 0) << show.err;
    const Picture picture = readPng(shown);
    ASSERT_EQ(picture.width, 1024u);
    EXPECT_GT(meanBrightness(picture), 10.0);  // a black frame is 0

    const std::string archive = example.path("show.bin");
    const ProcessResult build = runProcess({OSTREL_ARCHIVE_TOOL, "build", example.folder(), archive});
    ASSERT_EQ(build.exitCode, 0) << build.err;
    EXPECT_NE(build.out.find("--archive " + archive + " --music " + example.path("show.xm")), std::string::npos)
        << build.out;
    const ProcessResult valid = runProcess({OSTREL_ARCHIVE_TOOL, "validate", archive});
    EXPECT_EQ(valid.exitCode, 0) << valid.out;
    const ProcessResult played = runProcess(
        {OSTREL_PROGRAM, "--archive", archive, "--music", example.path("show.xm"), "--screenshot", "5:2", archived});
    ASSERT_EQ(played.exitCode, 0) << played.err;
    EXPECT_EQ(TestFiles::bytes(shown), TestFiles::bytes(archived));
}

TEST(ShowFolderProgram, AFolderThatCannotBeBuiltIsRefusedWithItsErrorsBeforeAnyWindow) {
    const ExampleCopy example("first-show");
    example.write("scenes/broken.gltf", "{\"asset\": {\"version\": \"2.0\"}, \"nodes\": [{\"mesh\": 3}]}");
    example.write("show.script", "track t scene layer 0 garden\nat 1:1 on t\n");
    const ProcessResult r = runProcess({OSTREL_PROGRAM, "--no-intro", "--windowed", "--show", example.folder()}, kNoWindow);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err.rfind("ostrel: " + example.path("scenes/broken.gltf") + ": ", 0), 0u) << r.err;
    const ProcessResult tool = runProcess({OSTREL_ARCHIVE_TOOL, "build", example.folder(), example.path("out.bin")});
    EXPECT_EQ(tool.exitCode, 1);
    EXPECT_EQ(tool.err.rfind(example.path("scenes/broken.gltf") + ": ", 0), 0u) << tool.err;
    EXPECT_TRUE(TestFiles::bytes(example.path("out.bin")).empty());
}

TEST(ShowFolderProgram, AShowBringsItsOwnArchiveAndSong) {
    const ProcessResult r = runProcess({OSTREL_PROGRAM, "--show", "x", "--music", "y.xm"}, kNoWindow);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find("--show brings its own archive and song"), std::string::npos) << r.err;
}

}  // namespace
