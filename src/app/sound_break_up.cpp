/*
 * Tells a lasting run of slow frames from a passing one: a single gap within queueMs_ starts the
 * count afresh.
 */
#include "app/sound_break_up.h"

bool SoundBreakUpWatch::frameStarts(double nowMs) {
    const std::optional<double> previous = previousMs_;
    previousMs_ = nowMs;
    if (told_ || !previous) return false;
    if (nowMs - *previous <= queueMs_) {
        slowSinceMs_.reset();
        return false;
    }
    // The run counts from the start of its first slow frame: with a queue of 100 ms and a patience
    // of 2000, frames at 0, 150, 300 and so on are told at 2100.
    if (!slowSinceMs_) slowSinceMs_ = *previous;
    told_ = nowMs - *slowSinceMs_ >= patienceMs_;
    return told_;
}

std::string soundBreakUpWarning(uint32_t previewScale) {
    const std::string what = "the frames take longer to draw than the sound queue plays, so the sound breaks up";
    if (previewScale >= 4) return what + " (even at --preview-scale 4)";
    const char* faster = previewScale >= 2 ? "4" : "2";
    return what + "; --preview-scale " + faster + " draws them smaller and faster";
}
