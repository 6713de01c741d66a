#pragma once
#include "platform/gfx/d3d9.h"
#include "render/pass_times.h"

// Names the draws of a pass for GL debuggers (a debug group) from its
// construction to the end of its scope, and times them in the bench run's
// pass mode. Nothing in release builds outside that mode.
class PassGroup {
public:
    explicit PassGroup(const char* name) : timed_(passTimes != nullptr) {
        platform::D3DPERF_BeginEvent(0, name);
        if (timed_) enterTimedPass(name);
    }
    ~PassGroup() {
        // Timing may have stopped while the group ran.
        if (timed_ && passTimes != nullptr) leaveTimedPass();
        platform::D3DPERF_EndEvent();
    }
    PassGroup(const PassGroup&) = delete;
    PassGroup& operator=(const PassGroup&) = delete;

private:
    bool timed_;
};
