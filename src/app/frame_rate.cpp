/*
 * Averages frame intervals; the first call only opens the window, so 31 calls 17 ms apart publish
 * 17 ms.
 */
#include "app/frame_rate.h"

void FrameRateMeter::frameAt(double wallMs) {
    if (!started_) {
        started_ = true;
        windowStart_ = wallMs;
        return;
    }
    ++frames_;
    const double elapsed = wallMs - windowStart_;
    if (elapsed < kFrameRateWindowMs) return;
    frameMs_ = elapsed / frames_;
    windowStart_ = wallMs;
    frames_ = 0;
}
