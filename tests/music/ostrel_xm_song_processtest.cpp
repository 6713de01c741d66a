// ostrel-xm on the program's own song (--built-in) and its pictures and
// figures of what it rendered (--spectrogram, --levels).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "byte_writer.h"
#include "music_fixture.h"
#include "support/png_picture.h"
#include "support/run_process.h"

namespace {

std::vector<int16_t> wavSamples(const std::string& path) {
    std::vector<int16_t> samples;
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return samples;
    std::fseek(file, 44, SEEK_SET);
    int16_t s;
    while (std::fread(&s, 2, 1, file) == 1) samples.push_back(s);
    std::fclose(file);
    return samples;
}

double rms(const std::vector<int16_t>& samples) {
    double energy = 0;
    for (int16_t s : samples) energy += static_cast<double>(s) * s;
    return samples.empty() ? 0 : std::sqrt(energy / static_cast<double>(samples.size()));
}

class OstrelXmSong : public testing::Test {
protected:
    std::string dir = testing::TempDir();
    std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
    std::string module = dir + "ostrel-xm-song-" + name + ".xm";
    std::string wav = dir + "ostrel-xm-song-" + name + ".wav";
    std::string png = dir + "ostrel-xm-song-" + name + ".png";
};

// The module file alone has zero-filled sample areas; the built-in song has
// its instruments decoded from their streams.
TEST_F(OstrelXmSong, RendersTheBuiltInSongWithItsInstruments) {
    ProcessResult result = runProcess({OSTREL_XM_TOOL, "--built-in", wav, "--seconds", "8"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_NE(result.err.find("decoded its instruments in"), std::string::npos) << result.err;
    const std::vector<int16_t> builtIn = wavSamples(wav);
    ASSERT_EQ(builtIn.size(), 8u * 44100);
    EXPECT_GT(rms(builtIn), 300.0);

    result = runProcess({OSTREL_XM_TOOL, std::string(OSTREL_GEN_DIR) + "/module.xm", wav, "--seconds", "8"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(rms(wavSamples(wav)), 0.0);
}

TEST_F(OstrelXmSong, RefusesTwoSongs) {
    const ProcessResult result = runProcess({OSTREL_XM_TOOL, "--built-in", module, wav});
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_EQ(result.err,
              "ostrel-xm: --built-in takes one file name, the WAV file to write\ntry 'ostrel-xm --help'\n");
}

// Two patterns of 16 rows at 125 BPM (84,672 samples each): a note in the
// first, cut at the start of the second.
XmModule soundThenSilence() {
    XmModule song = smallModule(2, 16);
    song.bpm = 125;
    song.speed = 6;
    song.patterns.push_back(song.patterns[0]);
    song.orders = {0, 1};
    song.patterns[0].at(0, 0, 2) = {49, 1, 0, 0, 0};
    song.patterns[1].at(0, 0, 2) = {97, 0, 0, 0, 0};
    return song;
}

TEST_F(OstrelXmSong, DrawsTheSpectrogramWithPatternStartsMarked) {
    ASSERT_TRUE(writeFile(module, writeXm(soundThenSilence())));
    const ProcessResult result = runProcess({OSTREL_XM_TOOL, module, wav, "--spectrogram", png});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const Picture picture = readPng(png);
    // Ten columns a second of the 169,344 samples rendered.
    ASSERT_EQ(picture.width, 38u);
    ASSERT_EQ(picture.height, 400u);
    auto lit = [&](uint32_t x) {
        int count = 0;
        for (uint32_t y = 0; y < picture.height; ++y) count += picture.at(x, y) != Rgb{0, 0, 0};
        return count;
    };
    // The note sounds across the picture's frequencies in the first
    // pattern; the second is silent but for the mark of its start.
    EXPECT_GT(lit(8), 200);
    EXPECT_EQ(lit(30), 0);
    EXPECT_EQ(picture.at(19, 1), (Rgb{0, 255, 255}));
    EXPECT_EQ(picture.at(0, 1), (Rgb{0, 255, 255}));
    EXPECT_NE(picture.at(25, 1), (Rgb{0, 255, 255}));
}

TEST_F(OstrelXmSong, PrintsLevelsPerPatternAndNotesPerInstrument) {
    ASSERT_TRUE(writeFile(module, writeXm(soundThenSilence())));
    const ProcessResult result = runProcess({OSTREL_XM_TOOL, module, wav, "--levels"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_NE(result.out.find("length 3.84 s"), std::string::npos) << result.out;
    // Both channels of a module file's stereo rendering count.
    EXPECT_NE(result.out.find(" 0 of 338688 samples at the clamp"), std::string::npos) << result.out;
    // Order 1 starts with its first tick, at 84,672.
    EXPECT_NE(result.out.find("\n    1       1      1.92 "), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("notes per instrument: 0:1\n"), std::string::npos) << result.out;
}

}  // namespace
