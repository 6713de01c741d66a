// --screenshot and --capture, run as users run them, on writer-built
// archives whose tracks draw fades without scenes.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "archive_spec.h"
#include "byte_writer.h"
#include "app/offline_music.h"
#include "music/music_data.h"
#include "music/music_fixture.h"
#include "music/song_length.h"
#include "platform/files.h"
#include "render/device.h"
#include "scene/track.h"
#include "support/film_reader.h"
#include "support/png_picture.h"
#include "support/run_process.h"

namespace {

uint32_t floatWord(float value) { return std::bit_cast<uint32_t>(value); }

// Layer 1 is not visible but fades its rectangle (100, 50, 200 x 100) to
// orange from 0 ms on; layer 3 fades the whole screen with blue at 50 %
// from 2000 ms on.
ArchiveSpec fadeArchive() {
    ArchiveSpec spec;
    spec.tracks.push_back({1, 1, 1, kViewportTrack, {{0, {100, 50, 200, 100}}}});
    spec.tracks.push_back({1, 2, 1, kFadeTrack, {{0, {0x00FF8000u, floatWord(1.0f)}}}});
    spec.tracks.push_back({1, 3, 3, kFadeTrack, {{0, {0x000000FFu, floatWord(0.5f)}}}});
    spec.timeline = {timelineEntry(0, 1, 1), timelineEntry(0, 1, 2), timelineEntry(2000, 1, 3)};
    return spec;
}

class Screenshot : public testing::Test {
protected:
    ~Screenshot() override {
        std::remove(archivePath.c_str());
        for (const std::string& file : written) std::remove(file.c_str());
    }

    ProcessResult run(std::vector<std::string> args) {
        EXPECT_TRUE(writeFile(archivePath, writeArchive(fadeArchive())));
        args.insert(args.begin(), {OSTREL_PROGRAM, "--archive", archivePath});
        return runProcess(args);
    }
    std::string file(const std::string& name) {
        written.push_back(base + name);
        return base + name;
    }

    const std::string base =
        testing::TempDir() + "ostrel-" + testing::UnitTest::GetInstance()->current_test_info()->name() + "-";
    const std::string archivePath = base + "archive.bin";
    std::vector<std::string> written;
};

TEST_F(Screenshot, FadeOfAnInvisibleLayerCoversOnlyItsRectangle) {
    const std::string path = file("shot.png");
    const ProcessResult r = run({"--screenshot", "1000", path});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const Picture picture = readPng(path);
    ASSERT_EQ(picture.width, kScreenWidth);
    ASSERT_EQ(picture.height, kScreenHeight);
    EXPECT_EQ(picture.at(100, 50), (Rgb{255, 128, 0}));
    EXPECT_EQ(picture.at(299, 149), (Rgb{255, 128, 0}));
    EXPECT_EQ(picture.at(99, 50), (Rgb{0, 0, 0}));
    EXPECT_EQ(picture.at(300, 100), (Rgb{0, 0, 0}));
    EXPECT_EQ(picture.at(200, 150), (Rgb{0, 0, 0}));
    EXPECT_EQ(picture.at(1023, 767), (Rgb{0, 0, 0}));
}

// The later layer's half-transparent fade lies over the earlier one.
TEST_F(Screenshot, FadesOfLaterLayersLieOverEarlierOnes) {
    const std::string path = file("shot.png");
    ASSERT_EQ(run({"--screenshot", "2500", path}).exitCode, 0);
    const Picture picture = readPng(path);
    ASSERT_EQ(picture.width, kScreenWidth);
    const Rgb over = picture.at(150, 100);
    EXPECT_NEAR(over.r, 128, 2);
    EXPECT_NEAR(over.g, 64, 2);
    EXPECT_NEAR(over.b, 128, 2);
    const Rgb alone = picture.at(600, 600);
    EXPECT_EQ(alone.r, 0);
    EXPECT_NEAR(alone.b, 128, 2);
}

TEST_F(Screenshot, BeforeAnyTrackIsOnTheFrameIsBlack) {
    const std::string path = file("shot.png");
    ASSERT_EQ(run({"--screenshot", "0", path}).exitCode, 0);
    const Picture picture = readPng(path);
    ASSERT_EQ(picture.width, kScreenWidth);
    EXPECT_EQ(picture.at(150, 100), (Rgb{0, 0, 0}));
}

// Frame n at from + n x 1000 / fps: 1900 and 2150 ms, then the range ends.
TEST_F(Screenshot, CaptureWritesOneNumberedPngPerFrameOfTheRange) {
    const std::string pattern = base + "frame%03d.png";
    const std::string first = file("frame000.png"), second = file("frame001.png"), third = file("frame002.png");
    const ProcessResult r = run({"--capture", pattern, "--fps", "4", "--from", "1900", "--to", "2400"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const Picture before = readPng(first);
    const Picture after = readPng(second);
    ASSERT_EQ(before.width, kScreenWidth);
    ASSERT_EQ(after.width, kScreenWidth);
    EXPECT_EQ(before.at(600, 600), (Rgb{0, 0, 0}));
    EXPECT_NEAR(after.at(600, 600).b, 128, 2);
    EXPECT_EQ(readPng(third).width, 0u);  // not written
}

// The program's own song, once through, in milliseconds.
uint32_t builtInSongMs() {
    std::vector<uint8_t> module;
    std::string error;
    if (!platform::readWholeFile(std::string(OSTREL_GEN_DIR) + "/module.xm", &module, &error)) return 0;
    const SongPtr song = loadSong(module);
    return song != nullptr ? SongSamplesToMs(MeasureSongLength(song.get())) : 0;
}

// Without --to the capture ends with the song: at 10 fps from 250 ms before
// its end, frames at end - 250, - 150 and - 50.
TEST_F(Screenshot, CaptureWithoutAnEndRunsToTheEndOfTheSong) {
    const uint32_t end = builtInSongMs();
    ASSERT_GT(end, 250u);
    const std::string pattern = base + "tail%d.png";
    const std::vector<std::string> frames = {file("tail0.png"), file("tail1.png"), file("tail2.png"),
                                             file("tail3.png")};
    const ProcessResult r = run({"--capture", pattern, "--fps", "10", "--from", std::to_string(end - 250)});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    for (int n = 0; n < 3; ++n) EXPECT_EQ(readPng(frames[n]).width, kScreenWidth) << n;
    EXPECT_EQ(readPng(frames[3]).width, 0u);  // past the end

    const ProcessResult past = run({"--capture", pattern, "--from", std::to_string(end)});
    EXPECT_EQ(past.exitCode, 1);
    EXPECT_NE(past.err.find("no frame lies between --from and the end of the song"), std::string::npos) << past.err;
}

// The largest magnitude of count samples of the program's music from fromMs
// on, 1 = full scale. The player keeps the song it plays.
float builtInMusicPeak(uint32_t fromMs, uint32_t count) {
    Song* song = CreateMusicPlayer();
    if (!startOfflineMusic(song, fromMs)) return 0;
    std::vector<int16_t> samples(count);
    mixOfflineMusic(count, samples.data());
    int peak = 0;
    for (int16_t s : samples) peak = std::max(peak, std::abs(static_cast<int>(s)));
    return static_cast<float>(peak) / 32768.0f;
}

bool near(uint32_t rgb, Rgb expected, int tolerance) {
    const int r = static_cast<int>(rgb >> 16), g = static_cast<int>(rgb >> 8 & 0xFF), b = static_cast<int>(rgb & 0xFF);
    return std::abs(r - expected.r) <= tolerance && std::abs(g - expected.g) <= tolerance &&
           std::abs(b - expected.b) <= tolerance;
}

// A film of 1900 .. 2400 ms at 10 fps: five pictures, the first before the
// blue fade (orange rectangle on black), the last under it, and the music of
// those 500 ms beside them.
TEST_F(Screenshot, CaptureToAnMp4FileWritesH264PicturesAndAacSound) {
    const std::string path = file("film.mp4");
    const ProcessResult r = run({"--capture", path, "--fps", "10", "--from", "1900", "--to", "2400"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.err.find("frame 5 of 5"), std::string::npos) << r.err;
    const FilmContents film = readFilm(path);
    ASSERT_TRUE(film.opened);
    EXPECT_EQ(film.videoCodec, "h264");
    EXPECT_EQ(film.width, kScreenWidth);
    EXPECT_EQ(film.height, kScreenHeight);
    EXPECT_EQ(film.colourSpace, "bt709");
    EXPECT_EQ(film.colourPrimaries, "bt709");
    EXPECT_EQ(film.colourTransfer, "bt709");
    EXPECT_EQ(film.colourRange, "tv");
    ASSERT_EQ(film.pictures.size(), 5u);
    constexpr int kTolerance = 8;
    EXPECT_TRUE(near(film.rgbAt(0, 200, 100), Rgb{255, 128, 0}, kTolerance)) << std::hex << film.rgbAt(0, 200, 100);
    EXPECT_TRUE(near(film.rgbAt(0, 600, 600), Rgb{0, 0, 0}, kTolerance)) << std::hex << film.rgbAt(0, 600, 600);
    EXPECT_TRUE(near(film.rgbAt(4, 200, 100), Rgb{128, 64, 128}, kTolerance)) << std::hex << film.rgbAt(4, 200, 100);
    EXPECT_TRUE(near(film.rgbAt(4, 600, 600), Rgb{0, 0, 128}, kTolerance)) << std::hex << film.rgbAt(4, 600, 600);

    ASSERT_TRUE(film.hasAudio);
    EXPECT_EQ(film.audioCodec, "aac");
    EXPECT_EQ(film.sampleRate, 44100);
    EXPECT_EQ(film.channels, 1);
    // 500 ms of samples, and what the encoder adds at the ends (at most two frames).
    EXPECT_GE(film.decodedSamples, 22050u);
    EXPECT_LE(film.decodedSamples, 22050u + 2048u);
    // As loud as the program's own music over those 500 ms (AAC moves peaks a little).
    const float mixed = builtInMusicPeak(1900, 22050);
    if (mixed < 0.02f)
        EXPECT_LT(film.audioPeak, 0.02f);
    else
        EXPECT_NEAR(film.audioPeak, mixed, mixed * 0.3f);
}

// The message stands on a line of its own, with no empty line before it.
::testing::AssertionResult reportedOnItsOwnLine(const std::string& err, const std::string& message) {
    const size_t at = err.find(message);
    if (at == std::string::npos) return ::testing::AssertionFailure() << "not reported: " << err;
    const bool lineStart = at == 0 || err[at - 1] == '\n';
    const bool afterEmptyLine = at != 0 && (at == 1 || err[at - 2] == '\n');
    if (!lineStart || afterEmptyLine)
        return ::testing::AssertionFailure() << "not on a line of its own after a non-empty one: " << err;
    return ::testing::AssertionSuccess();
}

TEST_F(Screenshot, UnwritableFilmIsReported) {
    const ProcessResult r = run({"--capture", "/nonexistent/dir/film.mp4", "--to", "100"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(reportedOnItsOwnLine(r.err, "ostrel: cannot write '/nonexistent/dir/film.mp4'"));
}

TEST_F(Screenshot, UnwritableFileIsReported) {
    const ProcessResult r = run({"--screenshot", "10", "/nonexistent/dir/shot.png"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(reportedOnItsOwnLine(r.err, "ostrel: cannot write '/nonexistent/dir/shot.png'"));
}

// The second frame's file cannot be made: the error ends the bar's line.
TEST_F(Screenshot, UnwritableFrameAfterTheFirstEndsTheProgressLine) {
    const std::string first = file("cut000.png");
    const std::string blocked = file("cut001.png");
    ASSERT_EQ(::mkdir(blocked.c_str(), 0700), 0);  // a directory where the picture belongs
    const ProcessResult r = run({"--capture", base + "cut%03d.png", "--fps", "10", "--to", "200"});
    ::rmdir(blocked.c_str());
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(readPng(first).width, kScreenWidth);
    EXPECT_NE(r.err.find("frame 1 of 2\nostrel: cannot write '" + blocked + "'"), std::string::npos) << r.err;
}

}  // namespace
