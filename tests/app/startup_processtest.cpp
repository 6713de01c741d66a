#include <gtest/gtest.h>

#include "byte_writer.h"
#include "support/run_process.h"
#include "support/test_files.h"

namespace {

TEST(Startup, MissingArchiveShowsDemoKaputtAndAborts) {
    const ProcessResult r = runProcess({OSTREL_PROGRAM_WITHOUT_ARCHIVE, "--no-intro"},
                                       {"SDL_VIDEODRIVER=offscreen", "DISPLAY=", "WAYLAND_DISPLAY="});
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_EQ(r.err.substr(0, r.err.find('\n')), "demo kaputt");
}

TEST(Startup, UnreadableArchiveFileNamesTheFileAndTheReason) {
    const ProcessResult r = runProcess({OSTREL_PROGRAM, "--no-intro", "--archive", "/nonexistent/a.bin"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "ostrel: cannot read archive '/nonexistent/a.bin': No such file or directory\n");
}

// An archive file that cannot be played ends every kind of run with one line
// naming it and the reason, and exit code 1: an empty file, and one cut
// inside its texture section.
TEST(Startup, ArchiveFileThatCannotBePlayedIsOneLineAndExitCodeOne) {
    TestFiles files;
    const std::string empty = files.path("empty.bin"), cut = files.path("cut.bin");
    ASSERT_TRUE(writeFile(empty, {}));
    std::vector<uint8_t> show = TestFiles::bytes(testShowArchive());
    ASSERT_GT(show.size(), 5000u);
    show.resize(5000);
    ASSERT_TRUE(writeFile(cut, show));
    const std::vector<std::string> shot = {"--screenshot", "1000", files.path("shot.png")};
    const std::vector<std::string> bench = {"--bench", "--to", "100"};
    const std::vector<std::string> live = {"--no-intro", "--windowed"};
    for (const std::string& archive : {empty, cut}) {
        for (const std::vector<std::string>& mode : {shot, bench, live}) {
            std::vector<std::string> argv = {OSTREL_PROGRAM, "--archive", archive};
            argv.insert(argv.end(), mode.begin(), mode.end());
            const ProcessResult r = runProcess(argv, {"SDL_VIDEODRIVER=offscreen", "DISPLAY=", "WAYLAND_DISPLAY="});
            SCOPED_TRACE(archive + " " + mode.front());
            EXPECT_EQ(r.exitCode, 1);
            EXPECT_NE(r.err.find("cannot play archive '" + archive + "': "), std::string::npos) << r.err;
            EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
        }
    }
    EXPECT_TRUE(TestFiles::bytes(files.path("shot.png")).empty());
}

// A screenshot past the end of the song is refused, as a capture's empty range is.
TEST(Startup, ScreenshotPastTheSongIsRefused) {
    TestFiles files;
    const ProcessResult r = runProcess({OSTREL_PROGRAM, "--screenshot", "999999999", files.path("late.png")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("ostrel: --screenshot 999999999 lies after the end of the song"), std::string::npos) << r.err;
    EXPECT_TRUE(TestFiles::bytes(files.path("late.png")).empty());
}

}  // namespace
