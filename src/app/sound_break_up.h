#pragma once
#include <cstdint>
#include <optional>
#include <string>

// Live, every frame fills the sound queue up again (PumpAudio), so frames
// further apart than the full queue plays leave the sound card without
// sound between them: the music breaks up. A frame or two that slow (the
// window moved, a scene's first frame) pass unheard; frames that stay that
// slow for a while mean the machine draws too slowly for the show, which
// the user is told once per run.
class SoundBreakUpWatch {
public:
    // queueMs: how long the full queue plays; patienceMs: how long frames
    // must stay slower than that before it counts.
    SoundBreakUpWatch(double queueMs, double patienceMs) : queueMs_(queueMs), patienceMs_(patienceMs) {}

    // A frame starts at nowMs (a steady clock, never going back). True at
    // the first frame that ends patienceMs of frames each further apart from
    // the one before than queueMs; false before it and ever after.
    bool frameStarts(double nowMs);

private:
    double queueMs_;
    double patienceMs_;
    std::optional<double> previousMs_;
    std::optional<double> slowSinceMs_;  // start of the first frame of the slow run
    bool told_ = false;
};

// Frames slower than the queue for this long are worth telling.
constexpr double kSoundBreakUpPatienceMs = 2000.0;

// The line that says so (without the program's name), with the preview
// scale that draws faster than the one in use, when there is one.
std::string soundBreakUpWarning(uint32_t previewScale);
