#pragma once
#include <cstdint>

// The frame rate over the last half second or so: the frames drawn and the
// wall time they took, counted until at least kFrameRateWindowMs have
// passed, then published and counted afresh, so that the figures stay
// readable while they change.
constexpr double kFrameRateWindowMs = 500.0;

class FrameRateMeter {
public:
    // A frame was drawn at that wall time (ms, from any fixed start).
    void frameAt(double wallMs);
    // The mean time between frames and frames a second of the last window;
    // 0 until a window has passed.
    double frameMs() const { return frameMs_; }
    double framesPerSecond() const { return frameMs_ > 0.0 ? 1000.0 / frameMs_ : 0.0; }

private:
    bool started_ = false;
    double windowStart_ = 0.0;
    uint32_t frames_ = 0;
    double frameMs_ = 0.0;
};
