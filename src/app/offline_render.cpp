#include "app/offline_render.h"

#include <chrono>
#include <cstdio>

#include "app/bench_run.h"
#include "app/frame_loop.h"
#include "app/offline_music.h"
#include "music/mixer.h"
#include "music/player.h"
#include "music/song_length.h"
#include "platform/mp4_writer.h"
#include "platform/png_file.h"
#include "platform/stop_signals.h"
#include "render/device.h"

namespace {

// A surface's pixels, locked for reading while this lives: rows of B, G, R,
// X bytes, top row first. For the back buffer, the picture as presented.
class LockedPixels {
public:
    explicit LockedPixels(platform::IDirect3DSurface9* surface)
        : surface_(surface),
          readable_(surface != nullptr &&
                    platform::SUCCEEDED(surface->LockRect(&locked_, nullptr, platform::D3DLOCK_READONLY))) {}
    ~LockedPixels() {
        if (readable_) surface_->UnlockRect();
    }
    LockedPixels(const LockedPixels&) = delete;
    LockedPixels& operator=(const LockedPixels&) = delete;

    bool readable() const { return readable_; }
    const uint8_t* pixels() const { return static_cast<const uint8_t*>(locked_.pBits); }
    int32_t pitch() const { return locked_.Pitch; }

private:
    platform::IDirect3DSurface9* surface_;
    platform::D3DLOCKED_RECT locked_{};
    bool readable_;
};

// The back buffer of frame n copied into the system-memory surface n % 2
// behind the frame's drawing, so that frame n's copy completes while frame
// n + 1 is drawn, and frame n is taken only then.
class FrameReadBack {
public:
    FrameReadBack() {
        platform::D3DSURFACE_DESC desc{};
        created_ = platform::SUCCEEDED(mainRenderTarget->GetDesc(&desc));
        for (platform::IDirect3DSurface9*& surface : surfaces_) {
            created_ = created_ && platform::SUCCEEDED(device->CreateOffscreenPlainSurface(
                                       desc.Width, desc.Height, desc.Format, platform::D3DPOOL_SYSTEMMEM, &surface));
        }
    }
    ~FrameReadBack() {
        for (platform::IDirect3DSurface9* surface : surfaces_)
            if (surface != nullptr) surface->Release();
    }
    FrameReadBack(const FrameReadBack&) = delete;
    FrameReadBack& operator=(const FrameReadBack&) = delete;

    // Queues the copy of the presented frame n.
    bool queue(uint32_t n) {
        return created_ && platform::SUCCEEDED(device->GetRenderTargetData(mainRenderTarget, surfaces_[n % 2]));
    }
    // Frame n's surface; locking it waits for its copy.
    platform::IDirect3DSurface9* frame(uint32_t n) const { return surfaces_[n % 2]; }

private:
    platform::IDirect3DSurface9* surfaces_[2] = {};
    bool created_ = false;
};

constexpr const char* kUnreadable = "the back buffer cannot be read";

// Whether a progress bar line is on standard error without its line end.
bool progressLineOpen = false;

int cannotWrite(const std::string& path, const std::string& error) {
    if (progressLineOpen) std::fputc('\n', stderr);
    progressLineOpen = false;
    std::fprintf(stderr, "ostrel: cannot write '%s': %s\n", path.c_str(), error.c_str());
    return 1;
}

// The back buffer as presented, into a PNG file.
bool writeBackBuffer(const std::string& path) {
    const LockedPixels frame(mainRenderTarget);
    std::string error = kUnreadable;
    if (frame.readable() &&
        platform::writePngFile(path, kScreenWidth, kScreenHeight, frame.pixels(), frame.pitch(), &error))
        return true;
    cannotWrite(path, error);
    return false;
}

std::string framePath(const std::string& pattern, uint32_t frame) {
    const int length = std::snprintf(nullptr, 0, pattern.c_str(), frame);
    std::string path(static_cast<size_t>(length), '\0');
    std::snprintf(path.data(), path.size() + 1, pattern.c_str(), frame);
    return path;
}

// A bar of the frames done on standard error, rewritten in place, with the
// time left at the rate so far. The wall clock is read for this line alone;
// nothing that is rendered depends on it.
class ProgressBar {
public:
    explicit ProgressBar(uint32_t count) : count_(count), start_(std::chrono::steady_clock::now()) {}

    void show(uint32_t done) const {
        static constexpr char kBar[] = "########################################";
        constexpr int kBarWidth = sizeof kBar - 1;
        const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
        const auto left = static_cast<uint32_t>(elapsed / done * (count_ - done) + 0.5);
        const int filled = static_cast<int>(static_cast<uint64_t>(done) * kBarWidth / count_);
        std::fprintf(stderr, "\rcapture [%.*s%*s] %3u %%  %u:%02u left  frame %u of %u", filled, kBar,
                     kBarWidth - filled, "", static_cast<uint32_t>(static_cast<uint64_t>(done) * 100 / count_),
                     left / 60, left % 60, done, count_);
        progressLineOpen = done < count_;
        if (!progressLineOpen) std::fputc('\n', stderr);
    }

    // After a stop signal: the line says how far the capture came, and the
    // exit code says it was stopped.
    int stopped(uint32_t done) const {
        std::fprintf(stderr, "\rcapture stopped by %s after %u of %u frames%*s\n", platform::stopSignalName(), done,
                     count_, 20, "");
        progressLineOpen = false;
        return platform::stopExitCode();
    }

private:
    uint32_t count_;
    std::chrono::steady_clock::time_point start_;
};

// Frames are drawn until a stop signal arrives: the frame being drawn is
// completed, and no frame is started after it.
bool stopRequested() { return platform::stopSignal() != 0; }

int capturePictures(const std::string& pattern, const FrameRange& range) {
    const ProgressBar progress(range.count);
    renderRunUp(range.fromMs);
    for (uint32_t n = 0; n < range.count; ++n) {
        if (stopRequested()) return progress.stopped(n);
        renderFrameAt(captureFrameTime(range.fromMs, range.fps, n));
        if (!writeBackBuffer(framePath(pattern, n))) return 1;
        progress.show(n + 1);
    }
    return 0;
}

// Each frame's picture with the music of its time span (silence without a
// song). Frame n is handed to the film's encoder while frame n + 1 is drawn,
// in the order of a frame at a time: its picture, then its samples.
int captureFilm(const std::string& path, const FrameRange& range, Song* song) {
    platform::Mp4Writer film;
    std::string error;
    const int channels = OutputChannels();
    if (!film.open(path, kScreenWidth, kScreenHeight, range.fps, {kMixRate, channels}, &error))
        return cannotWrite(path, error);
    FrameReadBack readBack;
    const ProgressBar progress(range.count);
    renderRunUp(range.fromMs);
    const bool music = startOfflineMusic(song, range.fromMs);
    std::vector<int16_t> samples[2];
    // 0, or the exit code of a failure.
    const auto handOver = [&](uint32_t n) {
        const LockedPixels frame(readBack.frame(n));
        if (!frame.readable()) return cannotWrite(path, kUnreadable);
        const std::vector<int16_t>& sound = samples[n % 2];
        if (!film.addPicture(frame.pixels(), frame.pitch(), &error) ||
            !film.addSamples(sound.data(), static_cast<uint32_t>(sound.size() / channels), &error))
            return cannotWrite(path, error);
        progress.show(n + 1);
        return 0;
    };
    // A stop signal ends the film after the frame being drawn: it is
    // completed with the frames and sound made so far.
    uint32_t done = 0;
    for (; done < range.count && !stopRequested(); ++done) {
        const uint32_t n = done;
        renderFrameAt(captureFrameTime(range.fromMs, range.fps, n));
        if (!readBack.queue(n)) return cannotWrite(path, kUnreadable);
        std::vector<int16_t>& sound = samples[n % 2];
        const uint64_t frames = samplesBeforeFrame(n + 1, range.fps) - samplesBeforeFrame(n, range.fps);
        sound.assign(frames * channels, 0);
        if (music) mixOfflineMusic(static_cast<uint32_t>(frames), sound.data());
        if (n > 0) {
            if (const int failed = handOver(n - 1)) return failed;
        }
    }
    if (done > 0) {
        if (const int failed = handOver(done - 1)) return failed;
    }
    if (!film.finish(&error)) return cannotWrite(path, error);
    return done < range.count ? progress.stopped(done) : 0;
}

}  // namespace

int renderOffline(const ProgramOptions& options, Song* song) {
    if (options.screenshot) {
        // As a capture's range, the screenshot's time lies within the song once through.
        const uint32_t songMs = song != nullptr ? SongSamplesToMs(MeasureSongLength(song)) : UINT32_MAX;
        if (options.screenshotTimeMs >= songMs) {
            std::fprintf(stderr, "ostrel: --screenshot %u lies after the end of the song (%u ms)\n",
                         options.screenshotTimeMs, songMs);
            return 1;
        }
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
    if (options.bench) return runBench(range, song, options.benchPasses);
    return capturesFilm(options) ? captureFilm(options.capturePattern, range, song)
                                 : capturePictures(options.capturePattern, range);
}
