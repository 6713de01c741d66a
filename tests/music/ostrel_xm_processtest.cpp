#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "byte_writer.h"
#include "music_fixture.h"
#include "support/run_process.h"

namespace {

std::vector<uint8_t> readAll(const std::string& path) {
    std::vector<uint8_t> bytes;
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return bytes;
    int c;
    while ((c = std::fgetc(file)) != EOF) bytes.push_back(static_cast<uint8_t>(c));
    std::fclose(file);
    return bytes;
}

uint32_t u32At(const std::vector<uint8_t>& b, size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

std::vector<int16_t> wavSamples(const std::vector<uint8_t>& wav) {
    std::vector<int16_t> samples((wav.size() - 44) / 2);
    std::memcpy(samples.data(), wav.data() + 44, samples.size() * 2);
    return samples;
}

class OstrelXm : public testing::Test {
protected:
    // Tests may run in parallel processes: one pair of files each.
    std::string dir = testing::TempDir();
    std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
    std::string module = dir + "ostrel-xm-" + name + ".xm";
    std::string wav = dir + "ostrel-xm-" + name + ".wav";
};

TEST_F(OstrelXm, RendersTheSongOnceThrough) {
    XmModule song = smallModule(2, 16);
    song.bpm = 125;  // 882 samples a tick
    song.speed = 6;
    song.orders = {0, 0};
    song.patterns[0].at(0, 0, 2) = {49, 1, 0, 0, 0};
    song.patterns[0].at(8, 1, 2) = {61, 1, 0x20, 0, 0};
    ASSERT_TRUE(writeFile(module, writeXm(song)));
    const ProcessResult result = runProcess({OSTREL_XM_TOOL, module, wav, "--mono"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const std::vector<uint8_t> bytes = readAll(wav);
    ASSERT_GE(bytes.size(), 44u);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "RIFF");
    EXPECT_EQ(u32At(bytes, 24), 44100u);
    EXPECT_EQ(bytes[22], 1);   // mono
    EXPECT_EQ(bytes[34], 16);  // bits
    const uint32_t expected = 2 * 16 * 6 * 882;
    EXPECT_EQ(u32At(bytes, 40), expected * 2);
    const std::vector<int16_t> samples = wavSamples(bytes);
    ASSERT_EQ(samples.size(), expected);
    int loud = 0;
    for (int16_t s : samples) loud += s > 1000 || s < -1000;
    EXPECT_GT(loud, static_cast<int>(expected) / 2);
}

struct SecondsCase {
    const char* seconds;
    int exitCode;
    uint32_t frames;  // in the WAV file, when it is written
    std::string err;  // standard error, whole
};

// The tune is 15.36 s (677,376 frames) once through: a longer request is cut
// to it, with a note; what is not a number of seconds above 0 is refused
// before anything is written.
TEST_F(OstrelXm, RendersTheSecondsAskedForUpToTheSongsEnd) {
    ASSERT_TRUE(writeFile(module, writeXm(pannedTune())));
    const std::string refused = "ostrel-xm: --seconds takes a number of seconds above 0, not '";
    const std::string tryHelp = "try 'ostrel-xm --help'\n";
    const SecondsCase cases[] = {
        {"2.5", 0, 110250, ""},
        {"3", 0, 132300, ""},
        {"15.36", 0, 677376, ""},
        {"16", 0, 677376, "ostrel-xm: 16 s is longer than the song once through; rendering 15.36 s\n"},
        {"9999", 0, 677376, "ostrel-xm: 9999 s is longer than the song once through; rendering 15.36 s\n"},
        {"0", 2, 0, refused + "0'\n" + tryHelp},
        {"-1", 2, 0, refused + "-1'\n" + tryHelp},
        {"x", 2, 0, refused + "x'\n" + tryHelp},
        {"2.5s", 2, 0, refused + "2.5s'\n" + tryHelp},
        {"0.00001", 2, 0, refused + "0.00001'\n" + tryHelp},
    };
    for (const SecondsCase& c : cases) {
        std::remove(wav.c_str());
        const ProcessResult result = runProcess({OSTREL_XM_TOOL, module, wav, "--seconds", c.seconds, "--mono"});
        EXPECT_EQ(result.exitCode, c.exitCode) << c.seconds;
        EXPECT_EQ(result.err, c.err) << c.seconds;
        const std::vector<uint8_t> bytes = readAll(wav);
        if (c.exitCode != 0) {
            EXPECT_TRUE(bytes.empty()) << c.seconds;
            continue;
        }
        ASSERT_GE(bytes.size(), 44u) << c.seconds;
        EXPECT_EQ(u32At(bytes, 40), c.frames * 2) << c.seconds;
        EXPECT_EQ(bytes.size(), 44u + c.frames * 2) << c.seconds;
    }
}

// The lines of --levels between the table's heading and the notes.
std::vector<std::string> levelRows(const std::string& out) {
    std::vector<std::string> rows;
    size_t at = out.find("order pattern");
    if (at == std::string::npos) return rows;
    for (at = out.find('\n', at) + 1; at < out.size() && out.compare(at, 6, "notes ") != 0;) {
        const size_t end = out.find('\n', at);
        rows.push_back(out.substr(at, end - at));
        at = end + 1;
    }
    return rows;
}

struct LevelsCase {
    const char* seconds;  // null: once through
    std::vector<std::string> rowStarts;  // order, pattern and start of each row
    std::string notes;
};

// Levels cover what was rendered: a row for each order position that
// started in it (none for the restart after the last), and the notes of the
// rows played. The tune's two patterns of 64 rows take 7.68 s each; each
// has 8 notes of instrument 0 (every 8 rows), 16 of instrument 1 (rows 2, 6,
// ...) and 4 of instrument 2 (every 16 rows). In 10 s the second pattern
// plays its rows 0 to 19: 3, 5 and 2 notes.
TEST_F(OstrelXm, LevelsCoverWhatWasRendered) {
    ASSERT_TRUE(writeFile(module, writeXm(pannedTune())));
    const LevelsCase cases[] = {
        {nullptr, {"    0       0      0.00", "    1       1      7.68"}, "notes per instrument: 0:16 1:32 2:8\n"},
        {"10", {"    0       0      0.00", "    1       1      7.68"}, "notes per instrument: 0:11 1:21 2:6\n"},
        {"5", {"    0       0      0.00"}, "notes per instrument: 0:6 1:10 2:3\n"},
    };
    for (const LevelsCase& c : cases) {
        std::vector<std::string> args = {OSTREL_XM_TOOL, module, wav, "--levels"};
        if (c.seconds != nullptr) args.insert(args.end(), {"--seconds", c.seconds});
        const ProcessResult result = runProcess(args);
        ASSERT_EQ(result.exitCode, 0) << result.err;
        const std::vector<std::string> rows = levelRows(result.out);
        ASSERT_EQ(rows.size(), c.rowStarts.size()) << result.out;
        for (size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(rows[i].substr(0, 23), c.rowStarts[i]) << result.out;
        EXPECT_TRUE(result.out.size() >= c.notes.size() &&
                    result.out.compare(result.out.size() - c.notes.size(), c.notes.size(), c.notes) == 0)
            << result.out;
    }
}

// Four instruments, each a steady level of 8,000 at full volume, panned 0,
// 64, 192 and 255, each sounding alone for a row of its own (a note, then
// volume 0 on the next row). A voice of volume v and panning p adds the
// sample x v x p / 255 / 255 (whole gains) to the right and x v x (255 - p)
// / 255 / 255 to the left; the output stage triples each. The mono rendering
// is the right channel alone.
TEST_F(OstrelXm, StereoCarriesEachInstrumentWhereItsPanningPutsIt) {
    struct Panned {
        uint8_t panning;
        int left, right;  // 3 x round(8000 x gain / 255) with gain = 127 x p / 255 and 127 x (255 - p) / 255
    };
    const Panned cases[] = {{0, 3 * 3984, 0}, {64, 3 * 2980, 3 * 973}, {192, 3 * 973, 3 * 2980}, {255, 0, 3 * 3984}};
    XmModule song = smallModule(4, 8, 0);
    song.speed = 6;
    song.bpm = 125;  // 882 samples a tick, 5,292 a row
    for (int i = 0; i < 4; ++i) {
        XmSample steady;
        steady.data.assign(20000, 8000);
        steady.loop = XmLoop::forward;
        steady.loopLength = 20000;
        steady.panning = cases[i].panning;
        song.instruments.push_back(instrumentWith(steady));
        song.patterns[0].at(2 * i, i, 4) = {49, static_cast<uint8_t>(i + 1), 0, 0, 0};
        song.patterns[0].at(2 * i + 1, i, 4) = {0, 0, 0, kSetVolume, 0};
    }
    ASSERT_TRUE(writeFile(module, writeXm(song)));
    ProcessResult result = runProcess({OSTREL_XM_TOOL, module, wav, "--stereo"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const std::vector<uint8_t> stereoBytes = readAll(wav);
    ASSERT_EQ(stereoBytes[22], 2);
    const std::vector<int16_t> stereo = wavSamples(stereoBytes);
    result = runProcess({OSTREL_XM_TOOL, module, wav, "--mono"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const std::vector<int16_t> mono = wavSamples(readAll(wav));
    constexpr size_t kRow = 5292;
    ASSERT_EQ(stereo.size(), 2 * 8 * kRow);
    ASSERT_EQ(mono.size(), 8 * kRow);
    for (int i = 0; i < 4; ++i) {
        // Past the 128-frame fade-in, before the silencing row.
        for (size_t frame = 2 * i * kRow + 200; frame < (2 * i + 1) * kRow; frame += 97) {
            EXPECT_EQ(stereo[2 * frame], cases[i].left) << "panning " << int{cases[i].panning} << " frame " << frame;
            EXPECT_EQ(stereo[2 * frame + 1], cases[i].right) << "panning " << int{cases[i].panning} << " frame " << frame;
        }
        // The row after is silent on both sides, once the fade-out is over.
        EXPECT_EQ(stereo[2 * ((2 * i + 2) * kRow - 10)], 0);
        EXPECT_EQ(stereo[2 * ((2 * i + 2) * kRow - 10) + 1], 0);
    }
    for (size_t frame = 0; frame < mono.size(); ++frame) ASSERT_EQ(mono[frame], stereo[2 * frame + 1]) << frame;
}

TEST_F(OstrelXm, RefusesWhatItCannotLoad) {
    ASSERT_TRUE(writeFile(module, std::vector<uint8_t>(100, 'x')));
    ProcessResult result = runProcess({OSTREL_XM_TOOL, module, wav});
    EXPECT_NE(result.exitCode, 0);
    EXPECT_NE(result.err.find("not an Extended Module"), std::string::npos) << result.err;
    // A sample the file cannot back: refused, and the message says why.
    ASSERT_TRUE(writeFile(module, moduleEndingInSample(16, 1u << 24)));
    result = runProcess({OSTREL_XM_TOOL, module, wav});
    EXPECT_NE(result.exitCode, 0);
    EXPECT_NE(result.err.find("16777216 bytes of sample data"), std::string::npos) << result.err;
    result = runProcess({OSTREL_XM_TOOL, dir + "no-such-file.xm", wav});
    EXPECT_NE(result.exitCode, 0);
    EXPECT_NE(result.err.find("cannot read"), std::string::npos);
}

struct UnwritableCase {
    const char* wav;  // empty: the test's own file
    const char* seconds;
    const char* reason;
};

// The file is written while the song renders: a file that cannot be created
// and a device that fills up halfway both end the run with the name and the
// reason.
TEST_F(OstrelXm, SaysWhyTheWavCannotBeWritten) {
    ASSERT_TRUE(writeFile(module, writeXm(smallModule())));
    const UnwritableCase cases[] = {{"/no-such-folder/out.wav", "1", "No such file or directory"},
                                    {"/dev/full", "1", "No space left on device"}};
    for (const UnwritableCase& c : cases) {
        const std::string target = *c.wav != '\0' ? c.wav : wav;
        const ProcessResult result = runProcess({OSTREL_XM_TOOL, module, target, "--seconds", c.seconds});
        EXPECT_EQ(result.exitCode, 1) << target;
        EXPECT_NE(result.err.find("cannot write " + target + ": " + c.reason), std::string::npos) << result.err;
    }
}

}  // namespace
