#include "render/frame_stages.h"

#include "platform/monotonic_clock.h"

FrameStageTotals* frameStageTotals = nullptr;
thread_local uint64_t heapAllocationCount = 0;

namespace {

// The stage running now (-1: none) and where its current stretch began.
int runningStage = -1;
uint64_t stageStartNs = 0;
uint64_t stretchStartAllocations = 0;

// Ends the running stage's stretch and starts the next one now.
void switchStage(int next) {
    const uint64_t now = monotonicNs();
    const uint64_t allocations = heapAllocationCount;
    if (runningStage >= 0) {
        frameStageTotals->nanoseconds[runningStage] += now - stageStartNs;
        frameStageTotals->allocations[runningStage] += allocations - stretchStartAllocations;
    }
    runningStage = next;
    stageStartNs = now;
    stretchStartAllocations = allocations;
}

}  // namespace

void FrameStageScope::enter(FrameStage stage) {
    recording_ = true;
    enclosing_ = runningStage;
    switchStage(static_cast<int>(stage));
}

void FrameStageScope::leave() {
    // The totals may have been taken away while the scope ran.
    if (frameStageTotals == nullptr) {
        runningStage = enclosing_;
        return;
    }
    switchStage(enclosing_);
}

const char* frameStageName(FrameStage stage) {
    static constexpr const char* kNames[kFrameStageCount] = {
        "draw submission", "sequencer", "scene update", "warp coordinates", "present", "GL wait", "music mixing",
    };
    return kNames[static_cast<int>(stage)];
}
