// One of our places written as glTF and played back from a show folder looks
// as the place itself does: the machine room, drawn by the program from our
// archive and from the folder at the same moment, the same script and song.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "archive_spec.h"
#include "byte_writer.h"
#include "demo_archive.h"
#include "gltf_export.h"
#include "script_compiler.h"
#include "show_music.h"
#include "song_clock.h"
#include "support/png_picture.h"
#include "support/run_process.h"
#include "support/test_files.h"

namespace {

constexpr const char* kRoomScript = "track room scene layer 0 machine camera 0\nat 1:1 on room\n";

struct Difference {
    double meanPerChannel = 0;  // 0..255
    double farShare = 0;        // pixels with a channel more than 48 apart
};

Difference differenceOf(const Picture& a, const Picture& b) {
    Difference d;
    size_t far = 0;
    for (size_t p = 0; p < a.rgb.size(); p += 3) {
        int most = 0;
        for (size_t c = 0; c < 3; ++c) {
            const int delta = std::abs(static_cast<int>(a.rgb[p + c]) - static_cast<int>(b.rgb[p + c]));
            d.meanPerChannel += delta;
            most = std::max(most, delta);
        }
        if (most > 48) ++far;
    }
    d.meanPerChannel /= static_cast<double>(a.rgb.size());
    d.farShare = static_cast<double>(far) / static_cast<double>(a.rgb.size() / 3);
    return d;
}

TEST(ShowRoundTrip, TheMachineRoomFromGltfLooksAsOurOwn) {
    const ExampleCopy folder("first-show");
    std::vector<std::string> errors;
    ShowMusic music;
    ASSERT_TRUE(readShowMusic(folder.folder(), &music, &errors));
    const SongClock clock(music.timing);

    // Our place, cut by the script into an archive of its own.
    ArchiveSpec room = machineRoomArchive(clock.metre());
    const ScriptCompilation compiled = compileScript(
        kRoomScript, "show.script", clock,
        {{{"machine", static_cast<uint32_t>(room.scenes[0].cameraCurves.size())}}, 0});
    ASSERT_EQ(compiled.errors, std::vector<std::string>{});
    room.tracks = compiled.script.tracks;
    room.timeline = compiled.script.timeline;
    TestFiles files;
    const std::string archive = files.path("room.bin"), module = files.path("room.xm");
    ASSERT_TRUE(writeFile(archive, writeArchive(room)));
    ASSERT_TRUE(writeFile(module, music.module));

    // The same place as the folder's only scene.
    const GltfExport exported = exportSceneGltf(room, 0);
    ASSERT_EQ(exported.error, "");
    std::filesystem::remove(folder.path("scenes/hall.glb"));
    ASSERT_TRUE(writeFile(folder.path("scenes/machine.glb"), exported.glb));
    folder.write("show.script", kRoomScript);

    const std::string ours = files.path("ours.png"), theirs = files.path("theirs.png");
    const ProcessResult a =
        runProcess({OSTREL_PROGRAM, "--archive", archive, "--music", module, "--screenshot", "1:1", ours});
    ASSERT_EQ(a.exitCode, 0) << a.err;
    const ProcessResult b = runProcess({OSTREL_PROGRAM, "--show", folder.folder(), "--screenshot", "1:1", theirs});
    ASSERT_EQ(b.exitCode, 0) << b.err;
    const Picture original = readPng(ours), readBack = readPng(theirs);
    ASSERT_EQ(original.rgb.size(), readBack.rgb.size());
    // What glTF cannot carry changes the light a little: the room's detail
    // maps, its unlit and additive surfaces (the lamp's glass, the moon).
    // Measured: 2.8 levels a channel on average, 1.6 % of the pixels more
    // than 48 levels apart.
    const Difference d = differenceOf(original, readBack);
    RecordProperty("meanDifference", std::to_string(d.meanPerChannel));
    RecordProperty("farShare", std::to_string(d.farShare));
    EXPECT_LT(d.meanPerChannel, 6.0);
    EXPECT_LT(d.farShare, 0.03);
}

}  // namespace
