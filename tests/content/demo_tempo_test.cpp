// Our demo's places are timed in the song's rows: the demo built from the
// song at another speed and tempo has every key of its controllers and
// cameras on the same point of the song as the demo built from the song
// itself.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "demo_archive.h"
#include "platform/files.h"
#include "song_clock.h"
#include "song_reader.h"

namespace {

XmModule demoSong() {
    const std::string path = std::string(OSTREL_CONTENT_DIR) + "/music/demo.song";
    std::vector<uint8_t> text;
    std::string error;
    EXPECT_TRUE(platform::readWholeFile(path, &text, &error)) << error;
    SongReading reading = readSong(std::string(text.begin(), text.end()), path);
    EXPECT_TRUE(reading.errors.empty()) << reading.errors[0];
    return std::move(reading.song.module);
}

ArchiveSpec demoOf(const XmModule& song) {
    ArchiveSpec archive;
    std::vector<std::string> errors;
    EXPECT_TRUE(buildDemoArchive(song, std::string(OSTREL_CONTENT_DIR) + "/demo/demo.script", &archive, &errors))
        << errors[0];
    return archive;
}

// A time of the archive, named for the messages.
struct KeyTime {
    std::string where;
    double ms;
};

void addCurve(const std::string& where, const CurveSpec& curve, std::vector<KeyTime>* times) {
    for (size_t k = 0; k < curve.keys.size(); ++k)
        times->push_back({where + " key " + std::to_string(k), curve.keys[k].time});
    if (curve.side) addCurve(where + " side", *curve.side, times);
    if (curve.up) addCurve(where + " up", *curve.up, times);
}

void addControllers(const std::string& where, const ModelSpec& model, std::vector<KeyTime>* times) {
    for (size_t c = 0; c < model.controllers.size(); ++c) {
        double end = 0;
        const std::vector<ControllerKeySpec>& keys = model.controllers[c].keys;
        for (size_t k = 0; k < keys.size(); ++k) {
            end += keys[k].record.duration;
            times->push_back({where + " controller " + std::to_string(c) + " key " + std::to_string(k) + " ends", end});
        }
    }
}

// Where every controller key ends (from the controller's start) and the
// time of every camera key, in the order of the archive's tables.
std::vector<KeyTime> keyTimes(const ArchiveSpec& archive) {
    std::vector<KeyTime> times;
    for (size_t m = 0; m < archive.models.size(); ++m)
        addControllers("model " + std::to_string(m), archive.models[m], &times);
    for (size_t s = 0; s < archive.scenes.size(); ++s) {
        const std::string scene = "scene " + std::to_string(s);
        addControllers(scene + " own model", archive.scenes[s].own, &times);
        for (size_t c = 0; c < archive.scenes[s].cameraCurves.size(); ++c)
            addCurve(scene + " camera " + std::to_string(c), archive.scenes[s].cameraCurves[c], &times);
    }
    return times;
}

// The song's rows last this long: it keeps one speed and tempo throughout.
double rowMsOf(const XmModule& song) {
    const SongClock clock(song);
    EXPECT_TRUE(clock.valid()) << clock.error();
    return static_cast<double>(clock.rowStartSample(1)) * 1000 / 44100;
}

TEST(DemoTempo, EveryKeyStaysOnItsRowAtAnotherSpeedAndTempo) {
    const XmModule song = demoSong();
    ASSERT_EQ(song.speed, 6);
    ASSERT_EQ(song.bpm, 128);
    XmModule other = song;
    other.speed = 5;  // rows of 5 ticks of 2.5 / 140 s: 89.2 ms instead of 117.1
    other.bpm = 140;
    const std::vector<KeyTime> ours = keyTimes(demoOf(song)), theirs = keyTimes(demoOf(other));
    ASSERT_GT(ours.size(), 1000u);
    ASSERT_EQ(ours.size(), theirs.size());

    // The keys fall on points of the song at whole ms, truncated: within a
    // ms of each clock of the same point.
    const double ourRowMs = rowMsOf(song), theirRowMs = rowMsOf(other);
    const double tolerance = 1 / ourRowMs + 1 / theirRowMs;
    int off = 0;
    for (size_t k = 0; k < ours.size(); ++k) {
        const double ourRows = ours[k].ms / ourRowMs, theirRows = theirs[k].ms / theirRowMs;
        if (std::abs(ourRows - theirRows) < tolerance) continue;
        if (++off <= 10)
            ADD_FAILURE() << ours[k].where << ": row " << ourRows << " (" << ours[k].ms << " ms) in our song, "
                          << theirRows << " (" << theirs[k].ms << " ms) at the other tempo";
    }
    EXPECT_EQ(off, 0) << "keys off their rows";
}

}  // namespace
