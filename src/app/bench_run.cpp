/*
 * Times a range of frames drawn one after another and prints where the time went. For each frame
 * runBench points frameStageTotals at a fresh record, draws, waits for the GPU and mixes the music
 * that belongs to the frame, then folds the record into one BenchSummary. That summary keeps
 * totals and worst frames per stage, per group of stages and per scene on top. Nothing is printed
 * about a frame while the loop runs; printSummary turns the sums into averages, shares and target
 * verdicts at the end, also when a stop signal cut the run short.
 */
#include "app/bench_run.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <vector>

#include "app/frame_loop.h"
#include "app/offline_music.h"
#include "app/startup_times.h"
#include "platform/gfx/d3d9.h"
#include "platform/gpu_wait.h"
#include "platform/monotonic_clock.h"
#include "platform/stop_signals.h"
#include "render/device.h"
#include "render/drawn_size.h"
#include "render/frame_stages.h"
#include "render/layer_table.h"
#include "render/pass_times.h"
#include "scene/scene.h"

namespace {

// Frames that allocated, listed by number.
constexpr uint32_t kListedFrames = 8;

// The engine's own CPU work, held against the 10 % target.
constexpr FrameStage kEngineStages[] = {FrameStage::kSequencer, FrameStage::kSceneUpdate, FrameStage::kWarp};
// The stages whose allocations count against the zero-per-frame target:
// the sequencer, the animation and the drawing.
constexpr FrameStage kNoAllocationStages[] = {FrameStage::kSequencer, FrameStage::kSceneUpdate, FrameStage::kWarp,
                                              FrameStage::kSubmission, FrameStage::kPresent};

// Holds the sum over all frames and the worst single frame, for one stage or for several stages
// taken together.
struct StageSummary {
    uint64_t nanoseconds = 0;
    uint64_t maxNanoseconds = 0;
    uint64_t allocations = 0;
    uint64_t maxAllocations = 0;
};

// The times here are whole frames, all stages added up. The vector grows by one entry a frame,
// because a median cannot be worked out from running sums.
struct GroupSummary {
    uint32_t frames = 0;
    uint64_t nanoseconds = 0;
    uint64_t maxNanoseconds = 0;
    std::vector<uint64_t> frameNanoseconds;  // each frame's, for the median
};

// The middle frame time; of an even count the mean of the two middle ones.
double medianMs(std::vector<uint64_t> times) {
    // The vector came by value, so sorting it leaves the caller's frame order alone.
    std::sort(times.begin(), times.end());
    const size_t n = times.size();
    if (n == 0) return 0.0;
    // Both cases give twice the median, so one division by 2 serves them: 3, 5, 9 gives 10 and
    // then 5; 3, 5, 9, 11 gives 5 + 9 = 14 and then 7.
    const uint64_t sum = n % 2 == 1 ? 2 * times[n / 2] : times[n / 2 - 1] + times[n / 2];
    return sum / 2.0 / kNsPerMs;
}

struct BenchSummary {
    uint32_t frames = 0;
    StageSummary stages[kFrameStageCount];
    StageSummary whole;                       // every stage of the frame together
    StageSummary engine;                      // kEngineStages
    StageSummary counted;                     // kNoAllocationStages
    uint32_t framesWithAllocations = 0;       // in kNoAllocationStages
    // Has no initial value: only the first min(framesWithAllocations, kListedFrames) entries may
    // be read.
    uint32_t allocatingFrames[kListedFrames];  // the first of them
    std::map<int, GroupSummary> groups;       // by the scene on top; -1: none
    std::map<int, PassTimes> passes;          // in the pass mode, by the scene on top
    uint64_t glCallsMade = 0, glCallsSkipped = 0;  // by the device's state cache
    uint64_t maxGlCallsMade = 0;                   // in one frame
};

// Must be called once per frame for a given summary, with that frame's full amount; otherwise the
// maxima would describe parts of a frame.
void add(StageSummary& summary, uint64_t nanoseconds, uint64_t allocations) {
    summary.nanoseconds += nanoseconds;
    summary.maxNanoseconds = std::max(summary.maxNanoseconds, nanoseconds);
    summary.allocations += allocations;
    summary.maxAllocations = std::max(summary.maxAllocations, allocations);
}

template <size_t N>
void addStages(StageSummary& summary, const FrameStageTotals& frame, const FrameStage (&stages)[N]) {
    // The stages are added up first and handed on as one amount, so the maximum is that of a real
    // frame. With two stages taking 3 and 5 in one frame and 6 and 1 in the next, it is 8, not 6 +
    // 5 = 11.
    uint64_t nanoseconds = 0, allocations = 0;
    for (FrameStage stage : stages) {
        nanoseconds += frame.nanoseconds[static_cast<int>(stage)];
        allocations += frame.allocations[static_cast<int>(stage)];
    }
    add(summary, nanoseconds, allocations);
}

// The scene of the topmost visible layer, as an index into the scene table;
// -1 when no layer shows a scene.
int sceneOnTop() {
    // The subtraction yields an index only while the layer's scene pointer points into the scene
    // table's own array.
    const LayerState* top = topVisibleLayer();
    return top != nullptr ? static_cast<int>(top->scene - sceneTable().scenes) : -1;
}

// Folds one finished frame into every sum. The group must be the same number that files the
// frame's passes, since printPassTables looks the group up by it.
void addFrame(BenchSummary& summary, const FrameStageTotals& frame, int group) {
    ++summary.frames;
    // The whole is the sum of the stages, so time that no stage recorded is missing from it and
    // from every share.
    uint64_t nanoseconds = 0, allocations = 0;
    for (int s = 0; s < kFrameStageCount; ++s) {
        add(summary.stages[s], frame.nanoseconds[s], frame.allocations[s]);
        nanoseconds += frame.nanoseconds[s];
        allocations += frame.allocations[s];
    }
    add(summary.whole, nanoseconds, allocations);
    addStages(summary.engine, frame, kEngineStages);
    // The running total is compared before and after, which tells whether this very frame
    // allocated in the counted stages.
    const uint64_t before = summary.counted.allocations;
    addStages(summary.counted, frame, kNoAllocationStages);
    if (summary.counted.allocations != before) {
        // The list stops at kListedFrames entries while the count below goes on. The frame counter
        // was already raised, so the number stored is counted from 0 at the start of the range.
        if (summary.framesWithAllocations < kListedFrames)
            summary.allocatingFrames[summary.framesWithAllocations] = summary.frames - 1;
        ++summary.framesWithAllocations;
    }
    // The first frame of a scene creates its group here with zeroed sums, so every group that
    // exists has at least one frame.
    GroupSummary& g = summary.groups[group];
    ++g.frames;
    g.nanoseconds += nanoseconds;
    g.maxNanoseconds = std::max(g.maxNanoseconds, nanoseconds);
    g.frameNanoseconds.push_back(nanoseconds);
}

// Rows are matched by pass name, not by position, because frames may draw different passes and the
// same pass can then sit in different rows.
void addPassTimes(PassTimes& into, const PassTimes& frame) {
    for (int i = 0; i < frame.count; ++i) {
        const int row = passRow(into, frame.names[i]);
        into.nanoseconds[row] += frame.nanoseconds[i];
        into.runs[row] += frame.runs[i];
    }
}

// Takes the counters as read before and after one frame and keeps the difference: 1200 and then
// 1260 calls made count as 60 for the frame.
void addGlCalls(BenchSummary& summary, const platform::gfx::GlCallCounts& before,
                const platform::gfx::GlCallCounts& after) {
    const uint64_t made = after.made - before.made;
    summary.glCallsMade += made;
    summary.glCallsSkipped += after.skipped - before.skipped;
    summary.maxGlCallsMade = std::max(summary.maxGlCallsMade, made);
}

// The frame count is a divisor and must not be 0; printSummary passes at least 1. A whole of 0 ns
// gives a share of 0 instead of a division by zero.
void printStageRow(const char* name, const StageSummary& s, uint32_t frames, uint64_t wholeNs) {
    std::printf("%-20s %9.3f %9.3f %7.1f %% %12llu %12.2f %10llu\n", name, s.nanoseconds / kNsPerMs / frames,
                s.maxNanoseconds / kNsPerMs, wholeNs != 0 ? 100.0 * s.nanoseconds / wholeNs : 0.0,
                static_cast<unsigned long long>(s.allocations), static_cast<double>(s.allocations) / frames,
                static_cast<unsigned long long>(s.maxAllocations));
}

// Each scene's passes, in the order first drawn, with their share of the
// time the scene's frames took in this mode.
void printPassTables(const BenchSummary& summary) {
    // Without the pass mode the map is empty and nothing is printed.
    for (const auto& [scene, times] : summary.passes) {
        // The lookup throws for an unknown scene; runBench prevents that by calling addFrame
        // before it adds the passes under the same key.
        const uint32_t frames = std::max(summary.groups.at(scene).frames, 1u);
        // The shares are taken of the passes' own sum, not of the group's stage times, so they add
        // up to 100 % even if part of the frame lies outside every pass.
        uint64_t wholeNs = 0;
        for (int i = 0; i < times.count; ++i) wholeNs += times.nanoseconds[i];
        char title[48];
        if (scene < 0)
            std::snprintf(title, sizeof title, "passes, no scene");
        else
            std::snprintf(title, sizeof title, "passes, scene %d on top", scene);
        std::printf("\n%-28s %9s %9s %10s\n", title, "ms/frame", "share", "runs/frame");
        for (int i = 0; i < times.count; ++i) {
            std::printf("%-28s %9.3f %7.1f %% %10.2f\n", times.names[i], times.nanoseconds[i] / kNsPerMs / frames,
                        wholeNs != 0 ? 100.0 * times.nanoseconds[i] / wholeNs : 0.0,
                        static_cast<double>(times.runs[i]) / frames);
        }
        std::printf("%-28s %9.3f %7.1f %%\n", "all", wholeNs / kNsPerMs / frames, 100.0);
    }
}

// The first frame's stage includes the run-up to the range's start, so the
// start-up reads as a live start with --no-intro only from time 0.
void printStartup(const FrameRange& range) {
    std::printf("%-20s %9s\n", "start-up", "ms");
    for (int s = 0; s < kStartupStageCount; ++s) {
        const auto stage = static_cast<StartupStage>(s);
        std::printf("%-20s %9.1f\n", startupStageName(stage), startupStageMs(stage));
    }
    std::printf("%-20s %9.1f%s\n\n", "to the first frame", startupTotalMs(),
                range.fromMs == 0 ? "" : " (with the run-up to the range's start)");
}

void printSummary(const BenchSummary& summary, const FrameRange& range) {
    // A stop signal can come before the first frame, so the divisor is at least 1; the count
    // printed below remains the true one.
    const uint32_t frames = std::max(summary.frames, 1u);
    const uint64_t wholeNs = summary.whole.nanoseconds;
    std::printf("bench: %u x %u", drawnSize.screenWidth, drawnSize.screenHeight);
    if (drawnSize.scale != 1) std::printf(" (preview scale %u)", drawnSize.scale);
    std::printf(", %u .. %u ms at %u fps, %u frames\n\n", range.fromMs, range.toMs, range.fps, summary.frames);
    printStartup(range);
    std::printf("%-20s %9s %9s %9s %12s %12s %10s\n", "stage", "ms/frame", "max ms", "share", "allocations",
                "allocs/frame", "max/frame");
    // The index is cast to the stage, so the enumerators must run from 0 without gaps up to
    // kFrameStageCount.
    for (int s = 0; s < kFrameStageCount; ++s)
        printStageRow(frameStageName(static_cast<FrameStage>(s)), summary.stages[s], frames, wholeNs);
    // The maximum in this row is the slowest frame, which can be less than the stage maxima added
    // up, as those may come from different frames.
    printStageRow("whole frame", summary.whole, frames, wholeNs);

    std::printf("\n%-20s %9s %9s %9s %9s %10s %9s\n", "on top", "frames", "ms/frame", "median ms", "max ms",
                "max/median", "fps");
    // The map is ordered by key, so the frames without a scene (-1) come first. No group is empty,
    // so its frame count can divide unguarded.
    for (const auto& [scene, g] : summary.groups) {
        char name[32];
        if (scene < 0)
            std::snprintf(name, sizeof name, "no scene");
        else
            std::snprintf(name, sizeof name, "scene %d", scene);
        const double ms = g.nanoseconds / kNsPerMs / g.frames;
        const double median = medianMs(g.frameNanoseconds);
        const double maxMs = g.maxNanoseconds / kNsPerMs;
        // The ratio of maximum to median shows stutter that a mean hides: a median of 8 ms with
        // one frame of 24 ms gives 3.00. The frame rate comes from the mean, so 8 ms per frame
        // reads as 125.0.
        std::printf("%-20s %9u %9.3f %9.3f %9.3f %10.2f %9.1f\n", name, g.frames, ms, median, maxMs,
                    median > 0 ? maxMs / median : 0.0, ms > 0 ? 1000.0 / ms : 0.0);
    }

    // Made and skipped together are the calls asked for: 300 made and 700 skipped give 70 %
    // skipped.
    const uint64_t glCalls = summary.glCallsMade + summary.glCallsSkipped;
    std::printf("\nGL state calls per frame: %.1f made (at most %llu), %.1f skipped by the state cache "
                "(%.1f %% of %.1f)\n",
                static_cast<double>(summary.glCallsMade) / frames,
                static_cast<unsigned long long>(summary.maxGlCallsMade),
                static_cast<double>(summary.glCallsSkipped) / frames,
                glCalls != 0 ? 100.0 * summary.glCallsSkipped / glCalls : 0.0, static_cast<double>(glCalls) / frames);
    printPassTables(summary);

    // The verdict uses the unrounded share, so 10.04 % prints as 10.0 % and still reads NOT MET.
    const double engineShare = wholeNs != 0 ? 100.0 * summary.engine.nanoseconds / wholeNs : 0.0;
    const uint64_t submissionNs = summary.stages[static_cast<int>(FrameStage::kSubmission)].nanoseconds;
    const double withSubmission =
        wholeNs != 0 ? 100.0 * (summary.engine.nanoseconds + submissionNs) / wholeNs : 0.0;
    std::printf("\nengine CPU work (sequencer, scene update, warp coordinates): %.1f %% of the frame time "
                "(target: at most 10 %%) %s\n",
                engineShare, engineShare <= 10.0 ? "met" : "NOT MET");
    std::printf("with the draw submission (the GL layer's CPU work included): %.1f %% of the frame time\n",
                withSubmission);
    // The verdict looks at the total, not the rounded average: a single allocation in 1000 frames
    // prints as 0.00 but misses the target.
    std::printf("heap allocations per frame in the sequencer, animation and drawing: %.2f on average, at most "
                "%llu, in %u of %u frames (target: 0) %s\n",
                static_cast<double>(summary.counted.allocations) / frames,
                static_cast<unsigned long long>(summary.counted.maxAllocations), summary.framesWithAllocations,
                summary.frames, summary.counted.allocations == 0 ? "met" : "NOT MET");
    if (summary.framesWithAllocations == 0) return;
    std::printf("frames that allocated:");
    for (uint32_t i = 0; i < std::min(summary.framesWithAllocations, kListedFrames); ++i)
        std::printf(" %u", summary.allocatingFrames[i]);
    std::printf(summary.framesWithAllocations > kListedFrames ? " ...\n" : "\n");
}

}  // namespace

int runBench(const FrameRange& range, Song* song, bool timePasses) {
    // The run-up comes before frameStageTotals is set and before the first frame is counted, so it
    // shows up in the start-up times and not in the stage table.
    renderRunUp(range.fromMs);
    const bool music = startOfflineMusic(song, range.fromMs);
    BenchSummary summary;
    // A stop signal ends the run after the frame being drawn; what was
    // measured until then is printed.
    uint32_t n = 0;
    // The signal is looked at between frames only, so a frame once begun is finished and counted,
    // and n is the number of frames in the summary.
    for (; n < range.count && platform::stopSignal() == 0; ++n) {
        FrameStageTotals frame{};
        PassTimes framePasses{};
        if (timePasses) startPassTiming(framePasses);
        const platform::gfx::GlCallCounts glCallsBefore = platform::gfx::stateCacheCounts(device);
        // Has to be set before the first stage scope opens, so that this frame's record receives
        // the measurements.
        frameStageTotals = &frame;
        {
            FrameStageScope stage(FrameStage::kSubmission);
            renderFrameAt(captureFrameTime(range.fromMs, range.fps, n));
        }
        {
            // Waiting inside the frame charges the GPU's remaining work to the frame that caused
            // it; otherwise it would delay a later one.
            FrameStageScope stage(FrameStage::kGpuWait);
            platform::waitForGpu();
        }
        stopPassTiming();
        if (n == 0) markStartupStage(StartupStage::kFirstFrame);
        if (music) {
            FrameStageScope stage(FrameStage::kMusic);
            // Differences of a running count leave no rounding drift: over N frames they add up to
            // exactly samplesBeforeFrame(N) - samplesBeforeFrame(0), even when a frame's share is
            // not a whole number of samples.
            const uint64_t samples = samplesBeforeFrame(n + 1, range.fps) - samplesBeforeFrame(n, range.fps);
            mixOfflineMusic(static_cast<uint32_t>(samples), nullptr);
        }
        // The record is a local of this loop pass, so the pointer must not outlive it; clearing it
        // here also comes before the summary's own vectors and maps grow.
        frameStageTotals = nullptr;
        // Read once, after drawing, and used for both the group and the passes, so the two maps
        // share their keys.
        const int onTop = sceneOnTop();
        addFrame(summary, frame, onTop);
        if (timePasses) addPassTimes(summary.passes[onTop], framePasses);
        addGlCalls(summary, glCallsBefore, platform::gfx::stateCacheCounts(device));
    }
    FrameRange measured = range;
    if (n < range.count) {
        // The printed range ends just after the last frame drawn: if that was at 1040 ms, the end
        // is 1041. With no frame drawn the range is empty.
        measured.toMs = n > 0 ? captureFrameTime(range.fromMs, range.fps, n - 1) + 1 : range.fromMs;
        std::printf("bench stopped by %s after %u of %u frames\n\n", platform::stopSignalName(), n, range.count);
    }
    printSummary(summary, measured);
    // A signal that arrives during the last frame leaves n equal to the count, so the run passes
    // as complete and returns 0.
    return n < range.count ? platform::stopExitCode() : 0;
}
