/*
 * Checks the text of the overlay without drawing it: each test fills an `OverlayFacts` and
 * compares what overlayLines() makes of it. The lines come in a fixed order: music, tracks, frame,
 * reload status, then errors, and the tests find them by that order. Lines longer than
 * kOverlayLineLength are wrapped, which the last test undoes to compare the whole text.
 */
#include "app/overlay_text.h"

#include <gtest/gtest.h>

#include "scene/track.h"

namespace {

std::vector<std::string> texts(const std::vector<OverlayLine>& lines) {
    std::vector<std::string> out;
    for (const OverlayLine& line : lines) out.push_back(line.text);
    return out;
}

struct FirstLineCase {
    OverlayFacts facts;
    const char* line;
};

OverlayFacts musicAt(uint32_t ms, std::optional<SongPlace> place, bool paused, bool looping) {
    OverlayFacts facts;
    facts.musicMs = ms;
    facts.place = place;
    facts.paused = paused;
    facts.looping = looping;
    return facts;
}

// SongPlace{4, 32, 17, 3} is shown as "4.32  17:3", with no padding of small numbers. Without a
// place only the milliseconds remain.
TEST(OverlayText, TheMusicLineGivesTheTimeThreeWays) {
    const FirstLineCase cases[] = {
        {musicAt(61500, SongPlace{4, 32, 17, 3}, false, false), "music 61500 ms  4.32  17:3"},
        {musicAt(0, SongPlace{0, 0, 1, 1}, true, false), "music 0 ms  0.0  1:1  paused"},
        {musicAt(9, SongPlace{12, 63, 200, 4}, true, true), "music 9 ms  12.63  200:4  paused  looping the pattern"},
        {musicAt(1200, std::nullopt, false, false), "music 1200 ms"},
    };
    for (const FirstLineCase& c : cases) {
        const std::vector<OverlayLine> lines = overlayLines(c.facts);
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines[0].text, c.line);
        EXPECT_FALSE(lines[0].error);
    }
}

// A track reads index, type name, slash, layer; a type without a name, such as 42, shows its
// number. 1000 / 60 ms is rounded to 16.7.
TEST(OverlayText, TracksFrameRateAndReload) {
    OverlayFacts facts;
    facts.tracksOn = {{0, kSceneTrack, 0}, {7, kGlowTrack, 1}, {8, kFadeTrack, 4}, {12, 42, 3}};
    facts.frameMs = 1000.0 / 60.0;
    facts.framesPerSecond = 60.0;
    facts.reloadStatus = "reloaded show.script at 12:04:31";
    facts.reloadErrors = {"show.script:4: no track named 'flsh'", "scenes/hall.glb: cannot be read"};
    const std::vector<OverlayLine> lines = overlayLines(facts);
    EXPECT_EQ(texts(lines), (std::vector<std::string>{"music 0 ms", "tracks on: 0 scene/0 7 glow/1 8 fade/4 12 type42/3",
                                                      "frame 16.7 ms  60.0 fps", facts.reloadStatus,
                                                      facts.reloadErrors[0], facts.reloadErrors[1]}));
    for (size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(lines[i].error, i >= 4) << lines[i].text;

    // With default facts the status line is left out, not shown empty, and the frame line has a
    // dash for its missing times.
    const std::vector<std::string> bare = texts(overlayLines(OverlayFacts{}));
    EXPECT_EQ(bare, (std::vector<std::string>{"music 0 ms", "tracks on: none", "frame -"}));
}

// Long lines go on in indented lines that fit, breaking at a space (which
// goes) where there is one and anywhere in a longer word; nothing else is
// lost.
TEST(OverlayText, LongLinesWrapWithoutLosingText) {
    OverlayFacts facts;
    for (uint32_t i = 0; i < 40; ++i) facts.tracksOn.push_back({i * 3, i % 9, i % 5});
    // Without a space to break at, the path is cut: a full line, then one two letters shorter for
    // its indent, then the remaining 19 letters.
    const std::string path(2 * kOverlayLineLength + 17, 'x');
    facts.reloadErrors = {path};
    const std::vector<OverlayLine> lines = overlayLines(facts);

    // The tracks' lines come after the music line, up to the frame line;
    // the error's lines are the last.
    std::string tracks, error;
    size_t i = 1;
    // Puts back the space lost at each break and drops the two-space indent. The indent also keeps
    // a continuation from being taken for the frame line.
    for (; lines[i].text.rfind("frame", 0) != 0; ++i) tracks += (i == 1 ? lines[i].text : " " + lines[i].text.substr(2));
    EXPECT_GT(i, 3u) << "the tracks took several lines";
    for (++i; i < lines.size(); ++i) {
        EXPECT_TRUE(lines[i].error);
        // The error takes exactly three lines, so the first, without indent, is third from the
        // end. The pieces join with nothing between them, as no space was lost.
        error += i + 3 == lines.size() ? lines[i].text : lines[i].text.substr(2);
    }
    for (const OverlayLine& line : lines) {
        EXPECT_LE(line.text.size(), kOverlayLineLength) << line.text;
        EXPECT_NE(line.text.back(), ' ') << line.text;
    }

    std::string expected = "tracks on:";
    // Indexed by track type; the types above are i % 9, so they stay within these nine names.
    const char* const names[] = {"scene", "viewport", "shadows", "streak", "accumulation", "fade", "warp", "glow", "video"};
    for (const TrackOn& track : facts.tracksOn)
        expected += " " + std::to_string(track.index) + " " + names[track.type] + "/" + std::to_string(track.layer);
    EXPECT_EQ(tracks, expected);
    EXPECT_EQ(error, path);
}

}  // namespace
