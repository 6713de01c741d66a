// The author's loop: a show played with --watch takes an edit of its script
// at once, with the music going on where it was, and a broken edit leaves
// the show as it was, saying why on standard error.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <filesystem>
#include <thread>

#include "live/live_program.h"
#include "live/x_server.h"
#include "support/test_files.h"

namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

// The example's hall under a fade of one colour over the whole screen.
std::string tintedScript(const char* colour) {
    return std::string("track hall scene layer 0 hall camera 0\ntrack tint fade layer 4\n  key 0 ") + colour +
           " 1\nat 1:1 on hall tint\n";
}

bool waitForText(const LiveProgram& program, const std::string& text, milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (program.err().find(text) == std::string::npos) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(milliseconds(50));
    }
    return true;
}

uint32_t middleOfScreen(const XServer& server) {
    ScreenGrab grab;
    EXPECT_TRUE(grabScreen(server, &grab));
    return grab.pixels.empty() ? 0 : grab.at(grab.width / 2, grab.height / 2);
}

// The example under a red tint, watched, half a second into its song.
class LiveWatch : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.running());
        show.write("show.script", tintedScript("FF0000"));
        program.emplace(server, std::vector<std::string>{"--no-intro", "--show", show.folder(), "--watch"},
                        std::vector<std::string>{"OSTREL_DEBUG_OUTPUT=1", "SDL_AUDIODRIVER=dummy"});
        ASSERT_TRUE(program->waitForMusicTime(500, seconds(60))) << program->err();
    }

    XServer server{1024, 768};
    const ExampleCopy show{"first-show"};
    std::optional<LiveProgram> program;
};

TEST_F(LiveWatch, AnEditedScriptShowsAtOnceAndABrokenOneLeavesTheShowAsItWas) {
    EXPECT_EQ(middleOfScreen(server), 0xFF0000u);

    const uint32_t before = loggedFrames(program->err()).back().musicMs;
    show.write("show.script", tintedScript("0000FF"));
    ASSERT_TRUE(waitForText(*program, "reloaded the script", seconds(5))) << program->err();
    ASSERT_TRUE(program->waitForMoreFrames(3, seconds(10)));
    EXPECT_EQ(middleOfScreen(server), 0x0000FFu);
    // The music went on from where it was.
    EXPECT_GT(loggedFrames(program->err()).back().musicMs, before);

    show.write("show.script", tintedScript("00FF00") + "track broken nonsense layer 0\n");
    ASSERT_TRUE(waitForText(*program, "the show was not reloaded", seconds(5))) << program->err();
    EXPECT_NE(program->err().find(show.path("show.script") + ":5: unknown track type 'nonsense'"), std::string::npos)
        << program->err();
    ASSERT_TRUE(program->waitForMoreFrames(3, seconds(10)));
    EXPECT_EQ(middleOfScreen(server), 0x0000FFu);

    ASSERT_TRUE(sendKeys(server, {"key", "Escape"}));
    EXPECT_EQ(program->wait(seconds(10)), 0) << program->err();
}

// A scene added and named by the script at once: the whole show is built
// again and plays on from where it was.
TEST_F(LiveWatch, ANewSceneIsBuiltIntoTheShowAsItPlays) {
    const uint32_t before = loggedFrames(program->err()).back().musicMs;

    std::filesystem::copy(show.path("scenes/hall.glb"), show.path("scenes/yard.glb"));
    show.write("show.script",
               "track yard scene layer 0 yard camera 0\ntrack tint fade layer 4\n  key 0 00FF00 1\nat 1:1 on yard tint\n");
    ASSERT_TRUE(waitForText(*program, "reloaded the show", seconds(10))) << program->err();
    ASSERT_TRUE(program->waitForMoreFrames(3, seconds(10)));
    EXPECT_EQ(middleOfScreen(server), 0x00FF00u);
    EXPECT_GT(loggedFrames(program->err()).back().musicMs, before);

    ASSERT_TRUE(sendKeys(server, {"key", "Escape"}));
    EXPECT_EQ(program->wait(seconds(10)), 0) << program->err();
}

}  // namespace
