/*
 * Polls a watch over a show's script and scene files and checks which kind of reload each change
 * brings. A changed script is compiled into a track section without a rebuild; a changed scene
 * file calls the rebuild callback and yields an archive instead. Either way, the look that first
 * sees the change returns nothing.
 */
#include "show_watch.h"

#include <gtest/gtest.h>

#include <thread>

#include "byte_writer.h"
#include "scene_writer.h"
#include "show_folder.h"
#include "song_clock.h"
#include "support/test_files.h"

namespace {

constexpr const char* kHallScript = "track hall scene layer 0 hall camera 0\nat 1:1 on hall\n";

// The order of the members matters: built reads the folder that show creates, and the watch's
// callbacks use both. They capture this, so an example must stay where it was made.
struct WatchedExample {
    ExampleCopy show{"first-show"};
    ShowFolderBuild built = buildShowFolder(show.folder());
    int rebuilds = 0;
    ShowWatch watch{ShowSources{show.path("show.script"),
                                [this] { return std::vector<std::filesystem::path>{show.path("scenes/hall.glb")}; },
                                [this] { return ShowContext{built.music.timing, built.names}; },
                                [this] {
                                    // Counts its calls and returns three fixed bytes, by which the
                                    // test recognises an archive that came through here.
                                    ++rebuilds;
                                    return ShowRebuild{{1, 2, 3}, {}, {built.music.timing, built.names}, {}};
                                }}};

    std::optional<ShowReload> look() {
        std::this_thread::sleep_for(ShowWatch::kLookInterval + std::chrono::milliseconds(10));
        return watch.poll();
    }
};

TEST(ShowWatch, CompilesAChangedScriptOnceItStandsStillAndOnlyThen) {
    WatchedExample example;
    ASSERT_EQ(example.built.errors, std::vector<std::string>{});
    EXPECT_FALSE(example.look()) << "unchanged";

    example.show.write("show.script", kHallScript);
    EXPECT_FALSE(example.look()) << "seen changing: it may still be being written";
    const std::optional<ShowReload> reload = example.look();
    ASSERT_TRUE(reload);
    EXPECT_EQ(reload->errors, std::vector<std::string>{});
    const ScriptCompilation expected =
        compileScript(kHallScript, "show.script", SongClock(example.built.music.timing), example.built.names);
    ByteWriter section;
    writeTrackSection(section, expected.script.tracks, expected.script.timeline);
    EXPECT_EQ(reload->trackSection, section.bytes());
    EXPECT_TRUE(reload->archive.empty());
    EXPECT_FALSE(example.look()) << "compiled once";

    example.show.write("show.script", "track hall scene layer 0 cellar\nat 1:1 on hall\n");
    example.look();
    const std::optional<ShowReload> broken = example.look();
    ASSERT_TRUE(broken);
    EXPECT_TRUE(broken->trackSection.empty());
    ASSERT_FALSE(broken->errors.empty());
    EXPECT_EQ(broken->errors[0].rfind(example.show.path("show.script") + ":1: ", 0), 0u) << broken->errors[0];
    // Neither the good script nor the faulty one may set off a rebuild.
    EXPECT_EQ(example.rebuilds, 0);
}

TEST(ShowWatch, AChangedSceneRebuildsTheWholeShowOnAThreadOfItsOwn) {
    WatchedExample example;
    // Only the write time changes, not the contents, and that alone must count as a change.
    std::filesystem::last_write_time(example.show.path("scenes/hall.glb"),
                                     std::filesystem::file_time_type::clock::now());
    EXPECT_FALSE(example.look()) << "seen changing";
    EXPECT_FALSE(example.look()) << "the build starts";
    std::optional<ShowReload> reload;
    // The build ends at a time of its own, so the test keeps looking, but 50 times at most: a
    // build that never delivers fails the test instead of hanging it.
    for (int k = 0; k < 50 && !reload; ++k) reload = example.look();
    ASSERT_TRUE(reload);
    EXPECT_EQ(example.rebuilds, 1);
    EXPECT_EQ(reload->archive, (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_TRUE(reload->trackSection.empty());
    EXPECT_FALSE(example.look());
}

}  // namespace
