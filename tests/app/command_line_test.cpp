/*
 * Feeds argument lists to parseCommandLine and compares the options and the error text that come
 * back, then checks the frame arithmetic of offline rendering. Accepted command lines are grouped
 * by option, and their tests look at the error before they trust the options. Refused ones are
 * rows of a table that pairs the arguments with the exact message. The frame patterns, the run-up
 * times and the capture frame times are checked by calling their functions directly, without a
 * command line. No state is kept between the tests, so their order does not matter.
 */
#include "app/command_line.h"

#include <gtest/gtest.h>

#include <vector>

#include "app/frame_loop.h"

namespace {

// Puts the program's name in front, as argv[0], so that the tests list just what a user types. The
// pointer array dies on return, but the literals it points to do not. No null pointer follows the
// last argument, unlike in main's argv, so parsing has to stop by the count.
ParsedCommandLine parse(std::vector<const char*> args) {
    args.insert(args.begin(), "ostrel");
    return parseCommandLine(static_cast<int>(args.size()), args.data());
}

TEST(CommandLine, ScreenshotTakesATimeAndAFile) {
    const ParsedCommandLine parsed = parse({"--screenshot", "61500", "shot.png"});
    // A fatal check: after a refused command line the test ends here instead of reporting options
    // that were never filled in.
    ASSERT_EQ(parsed.error, "");
    EXPECT_TRUE(parsed.options.screenshot);
    // A bare number is a time in milliseconds, so this is 61.5 seconds into the song.
    EXPECT_EQ(parsed.options.screenshotTimeMs, 61500u);
    EXPECT_EQ(parsed.options.screenshotPath, "shot.png");
}

TEST(CommandLine, CaptureTakesAPatternRateAndRange) {
    const ParsedCommandLine parsed =
        parse({"--capture", "out/f%05d.png", "--fps", "25", "--from", "1000", "--to", "3000"});
    ASSERT_EQ(parsed.error, "");
    EXPECT_EQ(parsed.options.capturePattern, "out/f%05d.png");
    EXPECT_EQ(parsed.options.captureFps, 25u);
    EXPECT_EQ(parsed.options.rangeFromMs, 1000u);
    EXPECT_EQ(parsed.options.rangeToMs, 3000u);
    // Without --fps the rate is 60. The pattern also shows that %d needs no width.
    EXPECT_EQ(parse({"--capture", "a%d.png", "--to", "10"}).options.captureFps, 60u);
}

// Without --to a capture or a bench run goes to the end of the song (0).
TEST(CommandLine, CaptureAndBenchDefaultToTheWholeSong) {
    const ParsedCommandLine capture = parse({"--capture", "f%05d.png"});
    ASSERT_EQ(capture.error, "");
    // The name alone decides the kind of capture: a numbered .png pattern gives single frames, an
    // .mp4 name gives a film.
    EXPECT_FALSE(capturesFilm(capture.options));
    const ParsedCommandLine film = parse({"--capture", "out/demo.mp4"});
    ASSERT_EQ(film.error, "");
    EXPECT_TRUE(capturesFilm(film.options));
    EXPECT_EQ(capture.options.rangeFromMs, 0u);
    EXPECT_EQ(capture.options.rangeToMs, 0u);
    const ParsedCommandLine bench = parse({"--bench", "--from", "2000", "--fps", "30"});
    ASSERT_EQ(bench.error, "");
    EXPECT_TRUE(bench.options.bench);
    // A bench run counts as offline although it writes no picture; --windowed on its own, below,
    // is live playback.
    EXPECT_TRUE(rendersOffline(bench.options));
    EXPECT_EQ(bench.options.rangeFromMs, 2000u);
    EXPECT_EQ(bench.options.rangeToMs, 0u);
    EXPECT_EQ(bench.options.captureFps, 30u);
    EXPECT_FALSE(bench.options.benchPasses);
    EXPECT_TRUE(parse({"--bench", "--passes"}).options.benchPasses);
    EXPECT_FALSE(rendersOffline(parse({"--windowed"}).options));
}

// Live playback takes --from alone: the presentation starts at that time.
TEST(CommandLine, LivePlaybackStartsFromAGivenTime) {
    const ParsedCommandLine parsed = parse({"--windowed", "--from", "61500"});
    ASSERT_EQ(parsed.error, "");
    EXPECT_FALSE(rendersOffline(parsed.options));
    EXPECT_EQ(parsed.options.rangeFromMs, 61500u);
    EXPECT_FALSE(parsed.options.authoring);
    // 4.0 is a time in the ORDER.ROW form. What is checked is that it is accepted where a number
    // of milliseconds would be; its value in rangeFromMs is not compared.
    const ParsedCommandLine authoring = parse({"--author", "--from", "4.0"});
    ASSERT_EQ(authoring.error, "");
    EXPECT_TRUE(authoring.options.authoring);
    EXPECT_FALSE(rendersOffline(authoring.options));
}

// The sound's channels: the song's own unless asked for; --music names a module.
TEST(CommandLine, MusicAndItsChannels) {
    const ParsedCommandLine music = parse({"--music", "song.xm", "--capture", "f.mp4"});
    ASSERT_EQ(music.error, "");
    EXPECT_EQ(music.options.musicPath, "song.xm");
    // 0 stands for the song's own channel count, which is why neither --stereo nor --mono gives
    // that value.
    EXPECT_EQ(music.options.outputChannels, 0);
    EXPECT_EQ(parse({"--stereo"}).options.outputChannels, 2);
    EXPECT_EQ(parse({"--mono", "--music", "a.xm"}).options.outputChannels, 1);
    // Repeating the same choice is accepted; it is the mix of --stereo and --mono that the error
    // table below expects to be refused.
    EXPECT_EQ(parse({"--mono", "--mono"}).options.outputChannels, 1);
}

// The preview scale goes with live playback and bench runs; scale 1, the
// picture's own size, with anything.
TEST(CommandLine, PreviewScaleIsTakenForWatchingAndBenchRuns) {
    struct Case {
        std::vector<const char*> args;
        uint32_t scale;
    };
    // The first row has no --preview-scale and gets 1. In the last row the later value replaces
    // the earlier one: 4 is followed by 1, and the capture is accepted because the scale ends at
    // 1. A check made as each option is read, before the last one is known, could refuse it
    // wrongly.
    const Case cases[] = {
        {{"--windowed"}, 1},
        {{"--preview-scale", "2"}, 2},
        {{"--windowed", "--preview-scale", "4", "--from", "150000"}, 4},
        {{"--bench", "--preview-scale", "2", "--to", "900"}, 2},
        {{"--preview-scale", "1", "--screenshot", "5", "a.png"}, 1},
        {{"--preview-scale", "4", "--preview-scale", "1", "--capture", "f.mp4"}, 1},
    };
    for (const Case& c : cases) {
        const ParsedCommandLine parsed = parse(c.args);
        // Not fatal, so one bad row does not hide the rows after it. The argument count is in the
        // message because three rows begin with --preview-scale; they have 2, 5 and 6 arguments.
        EXPECT_EQ(parsed.error, "") << c.args.size() << " arguments from " << c.args[0];
        EXPECT_EQ(parsed.options.previewScale, c.scale) << c.args.size() << " arguments from " << c.args[0];
    }
}

struct BadCommandLine {
    std::vector<const char*> args;
    const char* error;
};

class CommandLineErrors : public testing::TestWithParam<BadCommandLine> {};

// The whole message is compared, so a change of wording in the parser has to be made in the table
// as well.
TEST_P(CommandLineErrors, AreReported) { EXPECT_EQ(parse(GetParam().args).error, GetParam().error); }

// Some rows sit on an edge. 4294967296 is one more than 32 unsigned bits hold and must be refused,
// not wrapped to 0. A range from 500 to 500 is empty, so --to has to be larger than --from, not
// equal. BAR:BEAT is refused for bar 0 (0:1) and for beat 5 (3:5). film.mp4.png ends in .png and
// has no frame number, so the .mp4 inside it does not make it a film. A preview scale of 4.0 is
// refused although its value would be 4.
INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLineErrors,
    testing::Values(
        BadCommandLine{{"--screenshot", "100"}, "--screenshot needs a time (milliseconds, ORDER.ROW or BAR:BEAT) and a file name"},
        BadCommandLine{{"--screenshot", "-5", "a.png"}, "--screenshot needs a time (milliseconds, ORDER.ROW or BAR:BEAT) and a file name"},
        BadCommandLine{{"--screenshot", "4294967296", "a.png"},
                       "--screenshot needs a time (milliseconds, ORDER.ROW or BAR:BEAT) and a file name"},
        BadCommandLine{{"--capture", "f%05d.png", "--fps", "0", "--to", "9"}, "--fps needs a frame rate from 1 to 1000"},
        BadCommandLine{{"--capture", "f%05d.png", "--from", "1x"}, "--from needs a time (milliseconds, ORDER.ROW or BAR:BEAT)"},
        BadCommandLine{{"--fps", "30"}, "--fps and --to go with --capture or --bench"},
        BadCommandLine{{"--to", "30"}, "--fps and --to go with --capture or --bench"},
        BadCommandLine{{"--from", "30", "--fps", "30"}, "--fps and --to go with --capture or --bench"},
        BadCommandLine{{"--screenshot", "5", "a.png", "--from", "30"}, "--from does not go with --screenshot"},
        BadCommandLine{{"--capture", "f%05d.png", "--from", "500", "--to", "500"}, "--to must come after --from"},
        BadCommandLine{{"--bench", "--from", "900", "--to", "100"}, "--to must come after --from"},
        BadCommandLine{{"--bench", "--capture", "f%05d.png"}, "--bench and --capture cannot be combined"},
        BadCommandLine{{"--passes"}, "--passes goes with --bench"},
        BadCommandLine{{"--music"}, "--music needs a module file name"},
        BadCommandLine{{"--screenshot", "5", "a.jpg"}, "--screenshot writes PNG files: the name must end in .png"},
        BadCommandLine{{"--capture", "f%05d.jpg", "--to", "9"},
                       "--capture needs a film (.mp4) or a pattern with one frame number, such as frames/%05d.png"},
        BadCommandLine{{"--screenshot", "4.x", "a.png"},
                       "--screenshot needs a time (milliseconds, ORDER.ROW or BAR:BEAT) and a file name"},
        BadCommandLine{{"--bench", "--from", "0:1"}, "--from needs a time (milliseconds, ORDER.ROW or BAR:BEAT)"},
        BadCommandLine{{"--bench", "--to", "3:5"}, "--to needs a time (milliseconds, ORDER.ROW or BAR:BEAT)"},
        BadCommandLine{{"--stereo", "--mono"}, "--stereo and --mono cannot be combined"},
        BadCommandLine{{"--capture", "f%05d.png", "--passes"}, "--passes goes with --bench"},
        BadCommandLine{{"--screenshot", "5", "a.png", "--bench"},
                       "--screenshot cannot be combined with --capture or --bench"},
        BadCommandLine{{"--capture", "frame.png", "--to", "9"},
                       "--capture needs a film (.mp4) or a pattern with one frame number, such as frames/%05d.png"},
        BadCommandLine{{"--capture", "film.mp4.png", "--to", "9"},
                       "--capture needs a film (.mp4) or a pattern with one frame number, such as frames/%05d.png"},
        BadCommandLine{{"--screenshot", "5", "a.png", "--capture", "f%d.png", "--to", "9"},
                       "--screenshot cannot be combined with --capture or --bench"},
        BadCommandLine{{"--preview-scale"}, "--preview-scale needs 1, 2 or 4"},
        BadCommandLine{{"--preview-scale", "3"}, "--preview-scale needs 1, 2 or 4"},
        BadCommandLine{{"--preview-scale", "0"}, "--preview-scale needs 1, 2 or 4"},
        BadCommandLine{{"--preview-scale", "8"}, "--preview-scale needs 1, 2 or 4"},
        BadCommandLine{{"--preview-scale", "2x"}, "--preview-scale needs 1, 2 or 4"},
        BadCommandLine{{"--preview-scale", "4.0"}, "--preview-scale needs 1, 2 or 4"},
        BadCommandLine{{"--preview-scale", "2", "--screenshot", "5", "a.png"},
                       "--preview-scale is for watching and --bench: screenshots and captures are kept at full size"},
        BadCommandLine{{"--capture", "f%05d.png", "--to", "9", "--preview-scale", "4"},
                       "--preview-scale is for watching and --bench: screenshots and captures are kept at full size"}));

struct PatternCase {
    const char* pattern;
    bool valid;
};

class FramePatterns : public testing::TestWithParam<PatternCase> {};

// Patterns use printf's notation, where one frame number can fill one integer conversion: a second
// %d would have no argument, and %s would take the number for a pointer.
TEST_P(FramePatterns, NeedExactlyOneIntegerConversion) {
    EXPECT_EQ(isFramePattern(GetParam().pattern), GetParam().valid) << GetParam().pattern;
}

// %% is a literal percent sign and does not count, so 100%%/f%5d.png has one conversion. A width
// may have a leading zero, but the - flag is refused, and so is a lone % at the end even after a
// good %05d.
INSTANTIATE_TEST_SUITE_P(Cases, FramePatterns,
                         testing::Values(PatternCase{"f%d.png", true}, PatternCase{"f%05d.png", true},
                                         PatternCase{"100%%/f%5d.png", true}, PatternCase{"f.png", false},
                                         PatternCase{"f%d%d.png", false}, PatternCase{"f%s.png", false},
                                         PatternCase{"f%-5d.png", false}, PatternCase{"f%05d%", false}));

TEST(OfflineRender, RunUpIsOneSecondAt60FramesBeforeTheTime) {
    const std::vector<uint32_t> times = runUpTimes(5000);
    // Fatal because front(), back() and times[1] below need a filled vector.
    ASSERT_EQ(times.size(), kRunUpFrames);
    EXPECT_EQ(times.front(), 4000u);
    EXPECT_EQ(times[1], 4017u);  // 5000 - 59 x 1000 / 60, truncated
    // The last run-up frame is 1 x 1000 / 60 = 16 ms before the time. The time itself is not in
    // the list.
    EXPECT_EQ(times.back(), 4984u);
    // Nothing before the start of the music.
    const std::vector<uint32_t> early = runUpTimes(50);
    // Three frames back is 3 x 1000 / 60 = 50 ms, which lands exactly on 0 and is kept; four back
    // would be 66 ms, before the start, and is left out. The other two are 50 - 33 and 50 - 16.
    EXPECT_EQ(early, (std::vector<uint32_t>{0, 17, 34}));
    EXPECT_TRUE(runUpTimes(0).empty());
}

TEST(OfflineRender, CaptureFramesCoverTheRangeWithoutItsEnd) {
    EXPECT_EQ(captureFrameCount(0, 1000, 60), 60u);
    // The count rounds up: frame 60 falls at 1000 ms, which is still before the end at 1001, so
    // there is one frame more than above.
    EXPECT_EQ(captureFrameCount(0, 1001, 60), 61u);
    // 10 ms is 0.6 of a frame at 60 fps; a range that is not empty still gives its first frame.
    EXPECT_EQ(captureFrameCount(200, 210, 60), 1u);
    // The product 4000000000 x 1000 does not fit in 32 bits, so the count has to be worked out in
    // a wider type.
    EXPECT_EQ(captureFrameCount(0, 4000000000u, 1000), 4000000000u);
    // 59 x 1000 / 60 is 983.3, truncated to 983 and added to the start.
    EXPECT_EQ(captureFrameTime(1000, 60, 59), 1983u);
    EXPECT_EQ(captureFrameTime(1000, 25, 3), 1120u);
    // 4000000000 fits in 32 unsigned bits but is beyond a signed int.
    EXPECT_EQ(captureFrameTime(0, 1, 4000000), 4000000000u);
}

}  // namespace
