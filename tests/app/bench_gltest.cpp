// ostrel --bench, run as users run it, on the sample archive: two scenes on
// two layers with every effect on.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "archive_spec.h"
#include "byte_writer.h"
#include "render/frame_stages.h"
#include "support/run_process.h"
#include "support/sample_archive.h"

namespace {

class Bench : public testing::Test {
protected:
    ~Bench() override { std::remove(archivePath.c_str()); }

    ProcessResult run(std::vector<std::string> args, const std::vector<std::string>& environment = {}) {
        EXPECT_TRUE(writeFile(archivePath, writeArchive(sampleArchive(true))));
        args.insert(args.begin(), {OSTREL_PROGRAM, "--archive", archivePath, "--bench"});
        return runProcess(args, environment);
    }

    const std::string archivePath = testing::TempDir() + "ostrel-bench-" +
                                    testing::UnitTest::GetInstance()->current_test_info()->name() + ".bin";
};

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The frame count of a row of the scene table ("scene 1", "no scene"); -1
// when there is no such row.
int framesOnTop(const std::string& out, const std::string& name) {
    const size_t at = out.find("\n" + name + " ");
    if (at == std::string::npos) return -1;
    int frames = -1;
    std::sscanf(out.c_str() + at + 1 + name.size(), "%d", &frames);
    return frames;
}

struct GlCalls {
    double made = -1, skipped = -1;
};

// The per-frame averages of the "GL state calls" line; -1 when it is missing.
GlCalls glCallsPerFrame(const std::string& out) {
    GlCalls calls;
    const std::string line = "\nGL state calls per frame: ";
    const size_t at = out.find(line);
    if (at == std::string::npos) return calls;
    unsigned long long most = 0;
    std::sscanf(out.c_str() + at + line.size(), "%lf made (at most %llu), %lf skipped", &calls.made, &most,
                &calls.skipped);
    return calls;
}

TEST_F(Bench, PrintsEveryStageAndTheSceneOnTop) {
    const ProcessResult r = run({"--fps", "20", "--from", "50", "--to", "350"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(has(r.out, "50 .. 350 ms at 20 fps, 6 frames")) << r.out;
    for (int s = 0; s < kFrameStageCount; ++s)
        EXPECT_TRUE(has(r.out, std::string("\n") + frameStageName(static_cast<FrameStage>(s)) + " ")) << s;
    EXPECT_TRUE(has(r.out, "\nwhole frame "));
    // Layer 1 shows scene 1 over layer 0's scene 0 after 0 ms, up to 6 s.
    EXPECT_EQ(framesOnTop(r.out, "scene 1"), 6) << r.out;
    EXPECT_EQ(framesOnTop(r.out, "scene 0"), -1);
    EXPECT_EQ(framesOnTop(r.out, "no scene"), -1);
    EXPECT_TRUE(has(r.out, "engine CPU work (sequencer, scene update, warp coordinates): "));
    EXPECT_TRUE(has(r.out, "heap allocations per frame in the sequencer, animation and drawing: "));
}

// After 6 s only layer 0 is visible; the frames before are run up untimed.
TEST_F(Bench, GroupsFramesByTheSceneOnTop) {
    const ProcessResult r = run({"--fps", "10", "--from", "5950", "--to", "6250"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(has(r.out, "5950 .. 6250 ms at 10 fps, 3 frames")) << r.out;
    EXPECT_EQ(framesOnTop(r.out, "scene 1"), 1) << r.out;
    EXPECT_EQ(framesOnTop(r.out, "scene 0"), 2) << r.out;
}

// The state cache leaves out calls that would set what GL holds; with it
// switched off every state is set at every draw, so nothing is skipped and
// more calls reach GL.
TEST_F(Bench, CountsTheCallsTheStateCacheMakesAndSkips) {
    const std::vector<std::string> args = {"--fps", "20", "--from", "50", "--to", "200"};
    const ProcessResult cached = run(args);
    ASSERT_EQ(cached.exitCode, 0) << cached.err;
    const GlCalls withCache = glCallsPerFrame(cached.out);
    EXPECT_GT(withCache.made, 0) << cached.out;
    EXPECT_GT(withCache.skipped, 0) << cached.out;

    const ProcessResult uncached = run(args, {"OSTREL_NO_STATE_CACHE=1"});
    ASSERT_EQ(uncached.exitCode, 0) << uncached.err;
    const GlCalls withoutCache = glCallsPerFrame(uncached.out);
    EXPECT_EQ(withoutCache.skipped, 0) << uncached.out;
    EXPECT_GT(withoutCache.made, withCache.made) << uncached.out;
}

struct PassRow {
    double ms = -1, share = -1, runs = -1;
};

// A row of the pass table that follows the title line; ms -1 when the table
// or the row is missing.
PassRow passRow(const std::string& out, const std::string& title, const std::string& pass) {
    PassRow row;
    const size_t table = out.find("\n" + title + " ");
    if (table == std::string::npos) return row;
    const size_t end = out.find("\n\n", table + 1);
    const size_t at = out.find("\n" + pass + " ", table + 1);
    if (at == std::string::npos || at > end) return row;
    std::sscanf(out.c_str() + at + 1 + pass.size(), "%lf %lf %% %lf", &row.ms, &row.share, &row.runs);
    return row;
}

double wholeFrameMs(const std::string& out) {
    double ms = -1;
    const size_t at = out.find("\nwhole frame ");
    if (at != std::string::npos) std::sscanf(out.c_str() + at + 13, "%lf", &ms);
    return ms;
}

// Both layers draw their scene each frame, so every scene pass runs twice;
// layer 0 alone has the image effects (the streak three times), the frame's
// clear and the present run once. The blur runs inside the glow and is
// charged apart from it.
TEST_F(Bench, PassModeChargesEveryPassOfTheSceneOnTop) {
    const ProcessResult r = run({"--passes", "--fps", "20", "--from", "50", "--to", "250"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::string title = "passes, scene 1 on top";
    struct Expected {
        const char* pass;
        double runs;
    };
    for (const Expected& e :
         {Expected{"frameClear", 1}, Expected{"sceneClear", 2}, Expected{"depthPass", 2}, Expected{"applyGlow", 1},
          Expected{"blurPasses", 1}, Expected{"applyStreak", 3}, Expected{"applyAccumulation", 1},
          Expected{"compositeLayer", 2}, Expected{"alphaObjectPass", 2}, Expected{"drawFade", 1},
          Expected{"present", 1}}) {
        const PassRow row = passRow(r.out, title, e.pass);
        EXPECT_EQ(row.runs, e.runs) << e.pass << "\n" << r.out;
        EXPECT_GT(row.ms, 0) << e.pass;
    }
    const PassRow all = passRow(r.out, title, "all");
    EXPECT_EQ(all.share, 100.0) << r.out;
    // The passes are timed inside the frame; the music is mixed after it.
    EXPECT_GT(all.ms, 0);
    EXPECT_LE(all.ms, wholeFrameMs(r.out) + 0.01) << r.out;
    EXPECT_EQ(passRow(r.out, "passes, scene 0 on top", "all").ms, -1) << r.out;
}

// Every stage from the start to the first frame is timed, and they add up to
// the whole start-up (each printed to a tenth of a millisecond).
TEST_F(Bench, TimesTheStartUpByStage) {
    const ProcessResult r = run({"--fps", "20", "--to", "100"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    double sum = 0;
    for (const char* stage : {"window and device", "music", "archive", "warm-up", "first frame"}) {
        const double ms = passRow(r.out, "start-up", stage).ms;
        EXPECT_GT(ms, 0) << stage << "\n" << r.out;
        sum += ms;
    }
    EXPECT_NEAR(passRow(r.out, "start-up", "to the first frame").ms, sum, 0.25) << r.out;
    EXPECT_FALSE(has(r.out, "with the run-up")) << r.out;

    const ProcessResult later = run({"--fps", "20", "--from", "50", "--to", "150"});
    EXPECT_TRUE(has(later.out, "(with the run-up to the range's start)")) << later.out;
}

TEST_F(Bench, PlainRunTimesNoPasses) {
    const ProcessResult r = run({"--fps", "20", "--from", "50", "--to", "150"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_FALSE(has(r.out, "\npasses, ")) << r.out;
}

}  // namespace
