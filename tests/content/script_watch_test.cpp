/*
 * Edits the script in a copy of an example show and polls the watch at intervals. The look that
 * first sees a change must return nothing, the next one the compiled result, and the one after
 * that nothing again. Good text must give the same track section bytes as compiling it directly,
 * and faulty text errors with no bytes.
 */
#include "script_watch.h"

#include <gtest/gtest.h>

#include <thread>

#include "byte_writer.h"
#include "scene_writer.h"
#include "show_folder.h"
#include "song_clock.h"
#include "support/test_files.h"

namespace {

constexpr const char* kHallScript = "track hall scene layer 0 hall camera 0\nat 1:1 on hall\n";

TEST(ScriptWatch, CompilesAChangeOnceItStandsStillAndOnlyThen) {
    const ExampleCopy show("first-show");
    const ShowFolderBuild built = buildShowFolder(show.folder());
    ASSERT_EQ(built.errors, std::vector<std::string>{});
    const ScriptWatch::Context context{built.music.timing, built.names};
    ScriptWatch watch(show.path("show.script"), [&] { return context; });
    const auto look = [&] {
        // Sleeps 10 ms longer than the look interval, so each call counts as one look at the file.
        std::this_thread::sleep_for(ScriptWatch::kLookInterval + std::chrono::milliseconds(10));
        return watch.poll();
    };
    EXPECT_FALSE(look()) << "unchanged";

    show.write("show.script", kHallScript);
    EXPECT_FALSE(look()) << "seen changing: it may still be being written";
    const std::optional<ScriptReload> reload = look();
    ASSERT_TRUE(reload);
    EXPECT_EQ(reload->errors, std::vector<std::string>{});
    const ScriptCompilation expected = compileScript(kHallScript, "show.script", SongClock(context.timing), context.names);
    ByteWriter section;
    writeTrackSection(section, expected.script.tracks, expected.script.timeline);
    EXPECT_EQ(reload->trackSection, section.bytes());
    EXPECT_FALSE(look()) << "compiled once";

    show.write("show.script", "track hall scene layer 0 cellar\nat 1:1 on hall\n");
    // This look only notices the new text, so its empty result is dropped.
    look();
    const std::optional<ScriptReload> broken = look();
    ASSERT_TRUE(broken);
    EXPECT_TRUE(broken->trackSection.empty());
    ASSERT_FALSE(broken->errors.empty());
    EXPECT_EQ(broken->errors[0].rfind(show.path("show.script") + ":1: ", 0), 0u) << broken->errors[0];
}

}  // namespace
