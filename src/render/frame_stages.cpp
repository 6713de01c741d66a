#include "render/frame_stages.h"

#include <chrono>

FrameStageTotals* frameStageTotals = nullptr;
thread_local uint64_t heapAllocationCount = 0;

namespace {

// The stage running now (-1: none) and where its current stretch began.
int runningStage = -1;
uint64_t stretchStartNs = 0;
uint64_t stretchStartAllocations = 0;

uint64_t nowNs() {
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
}

// Ends the running stage's stretch and starts the next one now.
void switchStage(int next) {
    const uint64_t now = nowNs();
    const uint64_t allocations = heapAllocationCount;
    if (runningStage >= 0) {
        frameStageTotals->nanoseconds[runningStage] += now - stretchStartNs;
        frameStageTotals->allocations[runningStage] += allocations - stretchStartAllocations;
    }
    runningStage = next;
    stretchStartNs = now;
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
