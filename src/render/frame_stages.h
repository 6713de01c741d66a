#pragma once
#include <cstdint>

// Where a frame's time goes, for the bench run. Stages nest: entering one
// pauses the enclosing one, so every nanosecond and every heap allocation of
// the thread that draws is charged to exactly one stage. Nothing is recorded
// until frameStageTotals points somewhere; a stage scope then costs one
// pointer test, so the scopes stay in place for normal playback.
enum class FrameStage : uint8_t {
    kSubmission,   // frame composition and draw calls, the GL layer's CPU work included
    kSequencer,    // the track sequencer
    kSceneUpdate,  // scene animation, controllers, camera and light updates
    kWarp,         // screen-warp coordinates
    kPresent,      // handing the back buffer to the window
    kGpuWait,      // waiting for GL to finish the frame's drawing
    kMusic,        // mixing the frame's samples
    kCount,
};
constexpr int kFrameStageCount = static_cast<int>(FrameStage::kCount);

struct FrameStageTotals {
    uint64_t nanoseconds[kFrameStageCount];
    uint64_t allocations[kFrameStageCount];
};

// Where the scopes add their time; null: not recording.
extern FrameStageTotals* frameStageTotals;

// Heap allocations made by this thread so far. The program's operator new
// counts them; in programs without it the count stays 0.
extern thread_local uint64_t heapAllocationCount;

// Charges the time and allocations from construction to destruction (less
// any nested scope's) to its stage.
class FrameStageScope {
public:
    explicit FrameStageScope(FrameStage stage) {
        if (frameStageTotals != nullptr) enter(stage);
    }
    ~FrameStageScope() {
        if (recording_) leave();
    }
    FrameStageScope(const FrameStageScope&) = delete;
    FrameStageScope& operator=(const FrameStageScope&) = delete;

private:
    void enter(FrameStage stage);
    void leave();

    bool recording_ = false;
    int enclosing_ = -1;  // the stage paused by this one; -1: none
};

// The display name of a stage.
const char* frameStageName(FrameStage stage);
