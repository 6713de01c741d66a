#pragma once
#include "platform/gfx/d3d9.h"

// Names the draws of a pass for GL debuggers (a debug group) from its
// construction to the end of its scope. Nothing in release builds.
class PassGroup {
public:
    explicit PassGroup(const char* name) { platform::D3DPERF_BeginEvent(0, name); }
    ~PassGroup() { platform::D3DPERF_EndEvent(); }
    PassGroup(const PassGroup&) = delete;
    PassGroup& operator=(const PassGroup&) = delete;
};
