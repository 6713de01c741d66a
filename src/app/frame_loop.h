#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "app/command_line.h"

struct Song;

// One frame at a chosen music time, and the ranges of frames that
// screenshots, captures and bench runs draw. The same times give the same
// pictures on every run.

// Renders the frame at timeMs: the frame clock and the clips' clock are set
// to it first. drawOnTop, when given, draws over the picture before the
// present (the authoring overlay).
void renderFrameAt(uint32_t timeMs, void (*drawOnTop)() = nullptr);

// Effects carry state from frame to frame (accumulation trails, curve keys
// and path offsets that persist, warp phases), so a frame drawn out of
// playback is preceded by one second of frames at 60 per second, as playback
// would have drawn them.
constexpr uint32_t kRunUpFrames = 60;
constexpr uint32_t kRunUpFps = 60;

// The times of the run-up frames before timeMs, oldest first; none before 0.
std::vector<uint32_t> runUpTimes(uint32_t timeMs);

// Renders the run-up frames before timeMs; none after a stop signal.
void renderRunUp(uint32_t timeMs);

// Frame n of a capture is rendered at from + n x 1000 / fps (truncated), for
// every such time before to.
uint32_t captureFrameCount(uint32_t fromMs, uint32_t toMs, uint32_t fps);
uint32_t captureFrameTime(uint32_t fromMs, uint32_t fps, uint32_t frame);

// The frames of a capture or bench run.
struct FrameRange {
    uint32_t fromMs;
    uint32_t toMs;  // exclusive
    uint32_t fps;
    uint32_t count;
};

// The range the options give; without an end it runs to the end of the song
// once through (MeasureSongLength, which leaves the song to be started
// again). False with the reason in *error when there is no song to measure
// or no frame in the range.
bool resolveFrameRange(const ProgramOptions& options, Song* song, FrameRange* range, std::string* error);
