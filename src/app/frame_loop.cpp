/*
 * Turns music times into rendered frames and a requested range into a number of frames. A frame
 * out of playback takes renderRunUp and then renderFrameAt for the same time. For a range,
 * resolveFrameRange settles the bounds and the count, and captureFrameTime places each frame.
 */
#include "app/frame_loop.h"

#include "frame/frame.h"
#include "music/mixer.h"
#include "music/song_length.h"
#include "platform/media.h"
#include "platform/stop_signals.h"
#include "render/frame_clock.h"

void renderFrameAt(uint32_t timeMs, void (*drawOnTop)()) {
    frameTimeMs = timeMs;
    // Offline, the clips run on the frame clock (see runProgram).
    platform::SetMediaFrameClock(timeMs);
    renderFrame(drawOnTop);
}

void renderRunUp(uint32_t timeMs) {
    for (uint32_t t : runUpTimes(timeMs)) {
        if (platform::stopSignal() != 0) return;  // the run ends: no frame of it is kept
        renderFrameAt(t);
    }
}

std::vector<uint32_t> runUpTimes(uint32_t timeMs) {
    std::vector<uint32_t> times;
    for (uint32_t k = kRunUpFrames; k >= 1; --k) {
        const uint32_t back = k * 1000 / kRunUpFps;
        // The test keeps the unsigned subtraction from wrapping: for 40 ms only the steps back of
        // 33 and 16 pass, giving 7 and 24.
        if (back <= timeMs) times.push_back(timeMs - back);
    }
    return times;
}

uint32_t captureFrameCount(uint32_t fromMs, uint32_t toMs, uint32_t fps) {
    if (toMs <= fromMs) return 0;
    // The last frame n has n x 1000 / fps < to - from.
    return static_cast<uint32_t>((static_cast<uint64_t>(toMs - fromMs) * fps + 999) / 1000);
}

uint32_t captureFrameTime(uint32_t fromMs, uint32_t fps, uint32_t frame) {
    // Scaling the whole frame number keeps truncation from adding up: at 60 fps frame 60 falls at
    // 1000 ms, not at 60 x 16 = 960.
    return fromMs + static_cast<uint32_t>(static_cast<uint64_t>(frame) * 1000 / fps);
}

bool resolveFrameRange(const ProgramOptions& options, Song* song, FrameRange* range, std::string* error) {
    range->fromMs = options.rangeFromMs;
    range->toMs = options.rangeToMs;
    range->fps = options.captureFps;
    if (range->toMs == 0) {
        if (song == nullptr) {
            *error = "there is no music to take the length from; give --to";
            return false;
        }
        range->toMs = SongSamplesToMs(MeasureSongLength(song));
    }
    range->count = captureFrameCount(range->fromMs, range->toMs, range->fps);
    // A rate of 0 also counts 0 frames and stops here, before captureFrameTime could divide by it.
    if (range->count == 0) {
        *error = "no frame lies between --from and the end of the song";
        return false;
    }
    return true;
}
