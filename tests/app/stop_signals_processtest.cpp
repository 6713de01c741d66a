// Stopping a run with SIGINT or SIGTERM: the first signal ends it at its next
// safe point with what it made so far, a second ends it at once.
#include <gtest/gtest.h>

#include <csignal>
#include <string>

#include "support/film_reader.h"
#include "support/png_picture.h"
#include "support/run_process.h"
#include "support/test_files.h"

namespace {

// How many frames the stop line says were made: "... after N of M frames".
int framesMadeBeforeStop(const std::string& err, const char* signalName) {
    const std::string marker = std::string("stopped by ") + signalName + " after ";
    const size_t at = err.find(marker);
    if (at == std::string::npos) return -1;
    return std::stoi(err.substr(at + marker.size()));
}

TEST(StopSignals, FilmEndsAfterTheFrameBeingDrawnAndPlays) {
    TestFiles files;
    const std::string film = files.path("stopped.mp4");
    const ProcessResult r = runProcessWithSignals(
        {OSTREL_PROGRAM, "--archive", testShowArchive(), "--capture", film, "--to", "60000", "--fps", "10"},
        {"frame 5 of", {SIGINT}});
    EXPECT_EQ(r.signal, 0) << "it exits by itself";
    EXPECT_EQ(r.exitCode, 130) << r.err;
    const int made = framesMadeBeforeStop(r.err, "SIGINT");
    ASSERT_GE(made, 5) << r.err;
    ASSERT_LT(made, 600);
    const FilmContents contents = readFilm(film);
    ASSERT_TRUE(contents.opened);
    EXPECT_EQ(contents.pictures.size(), static_cast<size_t>(made));
    EXPECT_TRUE(contents.hasAudio);
    // The sound of the frames made, 4,410 samples each (the encoder's last
    // frame may run a little longer).
    EXPECT_GE(contents.decodedSamples, uint64_t{4410} * made);
    EXPECT_LT(contents.decodedSamples, uint64_t{4410} * made + 2048);
}

TEST(StopSignals, PictureSeriesKeepsWholeFilesAndSigtermGives143) {
    TestFiles files;
    const std::string pattern = files.base() + "frame%03d.png";
    const ProcessResult r = runProcessWithSignals(
        {OSTREL_PROGRAM, "--archive", testShowArchive(), "--capture", pattern, "--to", "60000", "--fps", "10"},
        {"frame 3 of", {SIGTERM}});
    EXPECT_EQ(r.exitCode, 143) << r.err;
    const int made = framesMadeBeforeStop(r.err, "SIGTERM");
    ASSERT_GE(made, 3) << r.err;
    char name[32];
    for (int n = 0; n <= made; ++n) {
        std::snprintf(name, sizeof name, "frame%03d.png", n);
        const std::string path = files.path(name);
        const Picture picture = readPng(path);
        if (n < made) {
            EXPECT_EQ(picture.width, 1024u) << path;
            EXPECT_EQ(picture.height, 768u) << path;
        } else {
            EXPECT_TRUE(TestFiles::bytes(path).empty()) << "no frame is started after the stop: " << path;
        }
    }
}

TEST(StopSignals, BenchPrintsWhatItMeasured) {
    const ProcessResult r = runProcessWithSignals({OSTREL_PROGRAM, "--archive", testShowArchive(), "--bench", "--fps", "10"},
                                                  {"", {SIGINT}, 4000});
    EXPECT_EQ(r.exitCode, 130) << r.err;
    EXPECT_NE(r.out.find("bench stopped by SIGINT after "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("bench: 1024 x 768"), std::string::npos) << r.out;
}

TEST(StopSignals, SecondSignalEndsTheRunAtOnce) {
    TestFiles files;
    const ProcessResult r = runProcessWithSignals(
        {OSTREL_PROGRAM, "--archive", testShowArchive(), "--capture", files.path("film.mp4"), "--to", "60000"},
        {"frame 2 of", {SIGINT, SIGINT}, 0, 30});
    // Drawing a frame takes longer than the gap: the second signal meets the
    // run before it has finished the film.
    EXPECT_EQ(r.signal, SIGINT) << r.err;
}

// Live playback ends on a stop signal as on Escape.
TEST(StopSignals, LivePlaybackEndsAsOnEscape) {
    const ProcessResult r =
        runProcessWithSignals({OSTREL_PROGRAM, "--no-intro", "--windowed", "--archive", testShowArchive()},
                              {"frame ", {SIGTERM}}, {"OSTREL_DEBUG_OUTPUT=1", "SDL_VIDEODRIVER=offscreen"});
    EXPECT_EQ(r.signal, 0);
    EXPECT_EQ(r.exitCode, 0) << r.err;
}

}  // namespace
