// The program playing a module file given with --music: refused with one
// line before any window opens when it cannot be played, and in films in
// stereo as the module renderer renders it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "byte_writer.h"
#include "music/music_fixture.h"
#include "support/film_reader.h"
#include "support/run_process.h"
#include "support/test_files.h"

namespace {

struct UnplayableModule {
    const char* name;
    std::vector<uint8_t> bytes;  // written to the test's file; ignored for a path of its own
    const char* path;            // empty: the test's file
    const char* reason;          // what the one line says after the file's name
};

std::vector<uint8_t> textOf(const std::string& text) { return {text.begin(), text.end()}; }

TEST(MusicFile, WhatCannotBePlayedIsOneLineAndExitCodeOne) {
    TestFiles files;
    const UnplayableModule cases[] = {
        {"random bytes", randomBytes(5000), "", "not an Extended Module"},
        {"truncated header", moduleCutInItsHeader(), "", "its header is beyond the player"},
        {"text", textOf("title: my song\nbpm: 125\n"), "", "not an Extended Module"},
        {"folder", {}, "/", "cannot read '/': Is a directory"},
        {"missing", {}, "/no-such-folder/song.xm", "cannot read '/no-such-folder/song.xm': No such file or directory"},
    };
    for (const UnplayableModule& c : cases) {
        std::string path = c.path;
        if (path.empty()) {
            path = files.path(std::string(c.name) + ".xm");
            ASSERT_TRUE(writeFile(path, c.bytes));
        }
        const ProcessResult r = runProcess({OSTREL_PROGRAM, "--no-intro", "--windowed", "--music", path}, kNoWindow);
        EXPECT_EQ(r.exitCode, 1) << c.name;
        EXPECT_EQ(r.err.rfind("ostrel: ", 0), 0u) << c.name << ": " << r.err;
        EXPECT_NE(r.err.find(c.reason), std::string::npos) << c.name << ": " << r.err;
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << c.name << " takes one line: " << r.err;
    }
}

// The modules the module fuzzer once found faults with: each is refused with
// one line or played, never a crash.
TEST(MusicFile, FuzzRegressionModulesPlayOrAreRefused) {
    TestFiles files;
    int played = 0;
    for (const auto& entry : std::filesystem::directory_iterator(std::string(OSTREL_FUZZ_REGRESSIONS_DIR) + "/module")) {
        const std::string name = entry.path().filename().string();
        const ProcessResult r =
            runProcess({OSTREL_PROGRAM, "--music", entry.path().string(), "--archive", testShowArchive(), "--capture",
                        files.path(name + ".mp4"), "--to", "1000", "--fps", "4"});
        played += 1;
        EXPECT_TRUE(r.exitCode == 0 || (r.exitCode == 1 && r.err.find('\n') == r.err.size() - 1))
            << name << " exit " << r.exitCode << ": " << r.err;
    }
    EXPECT_GT(played, 0);
}

// Pearson's correlation of a film channel with the rendering's channel.
double correlation(const std::vector<float>& film, const std::vector<int16_t>& frames, int channel, size_t count) {
    double sf = 0, sr = 0, sff = 0, srr = 0, sfr = 0;
    for (size_t k = 0; k < count; ++k) {
        const double f = film[k], r = frames[2 * k + channel];
        sf += f, sr += r, sff += f * f, srr += r * r, sfr += f * r;
    }
    const double n = static_cast<double>(count);
    return (sfr - sf * sr / n) / std::sqrt((sff - sf * sf / n) * (srr - sr * sr / n));
}

TEST(MusicFile, FilmCarriesTheModuleInStereoAsTheRendererRendersIt) {
    TestFiles files;
    const std::string module = files.path("tune.xm"), film = files.path("tune.mp4"), wav = files.path("tune.wav");
    ASSERT_TRUE(writeFile(module, writeXm(pannedTune())));
    ProcessResult r = runProcess({OSTREL_PROGRAM, "--music", module, "--archive", testShowArchive(), "--capture", film,
                                  "--to", "10000", "--fps", "4"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    r = runProcess({OSTREL_XM_TOOL, module, wav, "--stereo", "--seconds", "10"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::vector<uint8_t> wavBytes = TestFiles::bytes(wav);
    ASSERT_GT(wavBytes.size(), 44u);
    std::vector<int16_t> rendered((wavBytes.size() - 44) / 2);
    std::memcpy(rendered.data(), wavBytes.data() + 44, rendered.size() * 2);
    ASSERT_EQ(rendered.size(), 2u * 441000);

    const FilmContents contents = readFilm(film);
    ASSERT_EQ(contents.audioCodec, "aac");
    ASSERT_EQ(contents.channels, 2);
    ASSERT_EQ(contents.sound.size(), 2u);
    const size_t count = std::min<size_t>(contents.sound[0].size(), 441000);
    ASSERT_GT(count, 440000u);
    const double left = correlation(contents.sound[0], rendered, 0, count);
    const double right = correlation(contents.sound[1], rendered, 1, count);
    EXPECT_GE(left, 0.99);
    EXPECT_GE(right, 0.99);
    RecordProperty("correlation", std::to_string(left) + " " + std::to_string(right));
    // The two sides differ: the tune is panned.
    std::vector<int16_t> leftAsBoth;
    for (size_t k = 0; k < count; ++k) leftAsBoth.insert(leftAsBoth.end(), {rendered[2 * k], rendered[2 * k]});
    EXPECT_LT(correlation(contents.sound[1], leftAsBoth, 1, count), 0.9);
}

}  // namespace
