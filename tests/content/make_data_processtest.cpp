// The data generator with a tracker's module as the song source: the module
// is checked with the program's own loader and built in as it is, and the
// script's times follow the module's own speed and tempo.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "music/music_fixture.h"
#include "archive/archive_inspection.h"
#include "byte_writer.h"
#include "gltf_import.h"
#include "scene/timeline.h"
#include "song_clock.h"
#include "support/memory_device.h"
#include "support/run_process.h"
#include "support/test_files.h"
#include "xm_writer.h"

namespace {

// Two channels, 16-row patterns played 0 1 0, from speed 3 at 150 BPM
// (not our song's 6 at 128); pattern 1 sets 100 BPM at its row 2. One
// instrument plays an 8-bit sample, the other a 16-bit one, both looped.
XmModule trackerModule() {
    XmModule module;
    module.name = "fixture";
    module.channels = 2;
    module.speed = 3;
    module.bpm = 150;
    module.patterns.assign(2, XmPattern{16, {}, {}});
    module.orders = {0, 1, 0};
    XmSample eightBit;
    eightBit.sixteenBit = false;
    for (int k = 0; k < 64; ++k) eightBit.data.push_back(static_cast<int16_t>(k < 32 ? 100 : -100));
    eightBit.loop = XmLoop::forward;
    eightBit.loopLength = 64;
    module.instruments = {instrumentWith(eightBit), instrumentWith(rampSample(4000, XmLoop::forward, 0, 4000))};
    module.patterns[0].at(0, 0, 2) = XmCell{49, 1, 0, 0, 0};
    module.patterns[0].at(0, 1, 2) = XmCell{37, 2, 0, 0, 0};
    module.patterns[1].at(2, 0, 2) = XmCell{0, 0, 0, kSpeedBpm, 100};
    return module;
}

// Two tracks: the hall from the start, the title from order 1 row 4 (row
// 20) to bar 3 (row 32, order 2 row 0).
constexpr const char* kScript = R"(rows-per-beat 4
beats-per-bar 4
track wide  scene layer 0 hall camera 0
track name  scene layer 0 title camera 0
at 0.0 on wide
at 1.4 off wide on name
at 3:1 off name
)";

// A folder of its own for the generated data, removed with what it holds.
class DataFolder {
public:
    explicit DataFolder(std::string path) : path_(std::move(path)) { std::filesystem::create_directories(path_); }
    ~DataFolder() { std::filesystem::remove_all(path_); }
    const std::string& path() const { return path_; }
    std::set<std::string> names() const {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(path_)) names.insert(entry.path().filename());
        return names;
    }

private:
    std::string path_;
};

class MakeData : public testing::Test {
protected:
    void SetUp() override {
        const std::string text = kScript;
        ASSERT_TRUE(writeFile(script, std::vector<uint8_t>(text.begin(), text.end())));
    }
    ProcessResult make() { return runProcess({OSTREL_MAKE_DATA_TOOL, out.path(), song, script}); }
    TestFiles files;
    DataFolder out{files.base() + "gen"};
    std::string script = files.path("show.script");
    std::string song = files.path("song.xm");
};

TEST_F(MakeData, BuildsATrackerModuleInAsItIs) {
    const XmModule module = trackerModule();
    const std::vector<uint8_t> bytes = writeXm(module);
    ASSERT_TRUE(writeFile(song, bytes));
    const ProcessResult result = make();
    ASSERT_EQ(result.exitCode, 0) << result.err;

    EXPECT_EQ(TestFiles::bytes(out.path() + "/module.xm"), bytes);
    const std::set<std::string> expectedNames{"archive.bin", "test-show.bin", "module.xm",
                                              "clip0.m1v",   "clip1.m1v",     "test-stereo.ogg"};
    EXPECT_EQ(out.names(), expectedNames) << "no instrument streams";

    // The switches fall where the module's own clock starts their rows.
    MemoryDevice device;
    const std::vector<uint8_t> archive = TestFiles::bytes(out.path() + "/archive.bin");
    const ArchiveInspection inspection = InspectArchive(archive.data(), static_cast<uint32_t>(archive.size()));
    EXPECT_TRUE(inspection.valid()) << testing::PrintToString(inspection.problems);
    std::set<uint32_t> switches;
    for (uint32_t k = 0; k < globalTimeline.entryCount; ++k)
        if (!globalTimeline.entries[k].ignore) switches.insert(globalTimeline.entries[k].start);
    ReleaseInspectedArchive();
    const SongClock clock(module);
    const uint32_t titleOn = clock.rowStartMs(clock.firstRowOf(1) + 4), titleOff = clock.rowStartMs(32);
    EXPECT_EQ(switches, (std::set<uint32_t>{0, titleOn, titleOff}));
    // Rows of 3 ticks: 18 at 150 BPM (735 samples a tick), then 2 or 14 at
    // 100 BPM (1,102 samples).
    EXPECT_EQ(titleOn, (18u * 3 * 735 + 2 * 3 * 1102) * 1000 / 44100);
    EXPECT_EQ(titleOff, (18u * 3 * 735 + 14 * 3 * 1102) * 1000 / 44100);
}

// Its rows have no single count: the script's times cannot be placed.
TEST_F(MakeData, RefusesAModuleThatJumps) {
    XmModule module = trackerModule();
    module.patterns[1].at(5, 1, 2) = XmCell{0, 0, 0, kPositionJump, 0};
    ASSERT_TRUE(writeFile(song, writeXm(module)));
    const ProcessResult result = make();
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.err.find("the song jumps at order 1 row 5"), std::string::npos) << result.err;
    EXPECT_TRUE(out.names().empty()) << "nothing is written";
}

// The machine room alone as a glTF scene, timed by the song given: a file
// the import reads without a warning, with what it leaves out said on
// standard error; a song that cannot be read writes nothing.
TEST_F(MakeData, WritesTheMachineRoomAsAGltfScene) {
    ASSERT_TRUE(writeFile(song, writeXm(trackerModule())));
    const std::string glb = out.path() + "/machine.glb";
    const ProcessResult written = runProcess({OSTREL_MAKE_DATA_TOOL, "--gltf-machine", glb, song});
    ASSERT_EQ(written.exitCode, 0) << written.err;
    EXPECT_NE(written.err.find(glb + ": left out: controllers\n"), std::string::npos) << written.err;
    const GltfImport imported = importGltfFile(glb);
    EXPECT_EQ(imported.error, "");
    EXPECT_TRUE(imported.warnings.empty()) << testing::PrintToString(imported.warnings);
    EXPECT_FALSE(imported.scene.meshes.empty());
    EXPECT_EQ(imported.scene.cameras.size(), 1u);
    EXPECT_FALSE(imported.scene.lights.empty());

    const std::string missing = out.path() + "/missing.glb";
    const ProcessResult refused = runProcess({OSTREL_MAKE_DATA_TOOL, "--gltf-machine", missing, files.path("none.xm")});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_FALSE(std::filesystem::exists(missing));
}

struct Refusal {
    const char* name;
    std::optional<std::vector<uint8_t>> bytes;  // none: no file at all
    const char* reason;
};

void PrintTo(const Refusal& refusal, std::ostream* out) { *out << refusal.name; }

class MakeDataRefuses : public MakeData, public testing::WithParamInterface<Refusal> {};

TEST_P(MakeDataRefuses, WhatThePlayerCannotLoadWithOneLine) {
    if (GetParam().bytes) {
        ASSERT_TRUE(writeFile(song, *GetParam().bytes));
    }
    const ProcessResult result = make();
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.err.rfind(song + ": ", 0), 0u) << result.err;
    EXPECT_NE(result.err.find(GetParam().reason), std::string::npos) << result.err;
    ASSERT_FALSE(result.err.empty());
    EXPECT_EQ(result.err.find('\n'), result.err.size() - 1) << result.err;
    EXPECT_TRUE(out.names().empty()) << "nothing is written";
}

INSTANTIATE_TEST_SUITE_P(
    Songs, MakeDataRefuses,
    testing::Values(Refusal{"RandomBytes", randomBytes(3000), "not an Extended Module"},
                    Refusal{"TruncatedHeader", moduleCutInItsHeader(), "its header is beyond the player"},
                    Refusal{"MissingFile", std::nullopt, "No such file"}),
    [](const testing::TestParamInfo<Refusal>& info) { return std::string(info.param.name); });

}  // namespace
