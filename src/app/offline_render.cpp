#include "app/offline_render.h"

#include <cstdio>

#include "app/bench_run.h"
#include "app/startup.h"
#include "music/song_length.h"
#include "platform/png_file.h"
#include "render/device.h"

namespace {

constexpr uint32_t kScreenWidth = 1024;
constexpr uint32_t kScreenHeight = 768;

// The back buffer as presented, into a PNG file.
bool writeBackBuffer(const std::string& path) {
    platform::D3DLOCKED_RECT locked{};
    std::string error = "the back buffer cannot be read";
    bool written = false;
    if (platform::SUCCEEDED(mainRenderTarget->LockRect(&locked, nullptr, platform::D3DLOCK_READONLY))) {
        written = platform::writePngFile(path, kScreenWidth, kScreenHeight, static_cast<const uint8_t*>(locked.pBits),
                                         locked.Pitch, &error);
        mainRenderTarget->UnlockRect();
    }
    if (!written) std::fprintf(stderr, "ostrel: cannot write '%s': %s\n", path.c_str(), error.c_str());
    return written;
}

std::string framePath(const std::string& pattern, uint32_t frame) {
    const int length = std::snprintf(nullptr, 0, pattern.c_str(), frame);
    std::string path(static_cast<size_t>(length), '\0');
    std::snprintf(path.data(), path.size() + 1, pattern.c_str(), frame);
    return path;
}

int capture(const ProgramOptions& options, const FrameRange& range) {
    const uint32_t count = range.count;
    renderRunUp(range.fromMs);
    for (uint32_t n = 0; n < count; ++n) {
        renderFrameAt(captureFrameTime(range.fromMs, range.fps, n));
        if (!writeBackBuffer(framePath(options.capturePattern, n))) return 1;
        std::fprintf(stderr, "\rcapture: frame %u of %u", n + 1, count);
    }
    std::fputc('\n', stderr);
    return 0;
}

}  // namespace

void renderRunUp(uint32_t timeMs) {
    for (uint32_t t : runUpTimes(timeMs)) renderFrameAt(t);
}

std::vector<uint32_t> runUpTimes(uint32_t timeMs) {
    std::vector<uint32_t> times;
    for (uint32_t k = kRunUpFrames; k >= 1; --k) {
        const uint32_t back = k * 1000 / kRunUpFps;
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
    if (range->count == 0) {
        *error = "no frame lies between --from and the end of the song";
        return false;
    }
    return true;
}

int renderOffline(const ProgramOptions& options, Song* song) {
    if (options.screenshot) {
        renderRunUp(options.screenshotTimeMs);
        renderFrameAt(options.screenshotTimeMs);
        return writeBackBuffer(options.screenshotPath) ? 0 : 1;
    }
    FrameRange range{};
    std::string error;
    if (!resolveFrameRange(options, song, &range, &error)) {
        std::fprintf(stderr, "ostrel: %s\n", error.c_str());
        return 1;
    }
    return options.bench ? runBench(range, song) : capture(options, range);
}
