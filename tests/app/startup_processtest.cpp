#include <gtest/gtest.h>

#include "support/run_process.h"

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

}  // namespace
