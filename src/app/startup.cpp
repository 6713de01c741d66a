#include "app/startup.h"

#include <chrono>
#include <cstdio>
#include <thread>

#include "app/console_intro.h"
#include "app/frame_loop.h"
#include "app/frame_warm_up.h"
#include "app/live_reload.h"
#include "app/free_camera.h"
#include "app/main_loop.h"
#include "app/main_window.h"
#include "app/offline_render.h"
#include "app/overlay.h"
#include "app/sound_break_up.h"
#include "app/startup_times.h"
#include "app/transport.h"
#include "archive/archive.h"
#include "music/mixer.h"
#include "music/music_data.h"
#include "music/player.h"
#include "platform/console.h"
#include "platform/media.h"
#include "platform/message_box.h"
#include "platform/process.h"
#include "platform/resources.h"
#include "platform/sound_card.h"
#include "platform/stop_signals.h"
#include "render/device.h"
#include "render/drawn_size.h"
#include "render/shader_set.h"

const uint8_t* demoArchiveData = nullptr;
uint32_t demoArchiveSize = 0;
Song* musicSong = nullptr;

namespace {
constexpr int kArchiveResourceId = 103;
constexpr const char* kArchiveResourceType = "VADOROVEVADI";

[[noreturn]] void demoKaputt(const char* text) {
    platform::MessageBox(text, "");
    platform::abortProcess();
}

// With the debug output on, each frame's music time goes there beside the
// wall time since the first frame, both in milliseconds, so that a run can
// be checked against the clock: "frame <music> <wall>".
void logFrameTime(uint32_t timeMs) {
    static const auto firstFrame = std::chrono::steady_clock::now();
    const auto wall = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - firstFrame);
    char line[64];
    std::snprintf(line, sizeof line, "frame %u %lld\n", timeMs, static_cast<long long>(wall.count()));
    platform::OutputDebugStringA(line);
}

// The song is the module given with --music (loaded before any window) or
// the built-in one; the output's channels those asked for, or the song's own:
// a tracker's module is panned across two, our own song is mixed for one.
void chooseMusic(const ProgramOptions& options) {
    const bool outside = musicSong != nullptr;
    if (!outside) musicSong = CreateMusicPlayer();
    SetOutputChannels(options.outputChannels != 0 ? options.outputChannels : outside ? kStereo : BuiltInSongChannels());
}

// Loads the archive. A file the user named that cannot be played is refused,
// with the reason naming the file in *refusal. The built-in archive loads as
// it always has: false when a loader failed (its message shown).
bool loadShowArchive(const ProgramOptions& options, std::string* refusal) {
    if (!playsOwnArchive(options)) return LoadArchive(demoArchiveData, demoArchiveSize);
    const std::string why = LoadArchiveFile(demoArchiveData, demoArchiveSize);
    const std::string named =
        options.showPath.empty() ? "archive '" + options.archivePath + "'" : "show '" + options.showPath + "'";
    if (!why.empty()) *refusal = "cannot play " + named + ": " + why;
    return why.empty();
}

// A start-up the options make impossible: one line, exit code 1.
int refuseStart(const std::string& error) {
    std::fprintf(stderr, "ostrel: %s\n", error.c_str());
    shutdownGraphics();
    return 1;
}

// Says once on standard error when the frames stay too slow for the sound.
void watchSoundQueue() {
    static SoundBreakUpWatch watch(SoundQueueMs(), kSoundBreakUpPatienceMs);
    const double nowMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
    if (watch.frameStarts(nowMs)) std::fprintf(stderr, "ostrel: %s\n", soundBreakUpWarning(drawnSize.scale).c_str());
}

// A paused authoring run draws only when asked to; it waits between looks
// at the window's messages instead of spinning.
constexpr auto kPausedWait = std::chrono::milliseconds(10);

// The music time of the next frame: the clock as the audio is pumped, or in
// an authoring run as the transport holds it (paused, looping, moved).
uint32_t nextFrameTimeMs() {
    if (authoring) return transportTimeMs();
    PumpAudio();
    return GetMusicTimeMs();
}

void idleStep() {
    applyLiveReload();
    if (authoring && !frameDue()) {
        std::this_thread::sleep_for(kPausedWait);
        return;
    }
    // An author's pauses and moves hold frames back on purpose.
    if (!authoring) watchSoundQueue();
    const uint32_t timeMs = nextFrameTimeMs();
    logFrameTime(timeMs);
    renderFrameAt(timeMs, authoring ? drawOverlay : nullptr);
    static bool firstFrame = true;
    if (firstFrame) {
        firstFrame = false;
        markStartupStage(StartupStage::kFirstFrame);
        platform::OutputDebugStringA(startupLine().c_str());
    }
}
// Every program and pipeline the frames use, prepared before the first.
void warmUp(const ProgramOptions& options) {
    if (!options.noWarmUp) warmUpFrames();
    markStartupStage(StartupStage::kWarmUp);
}

}  // namespace

void findDemoArchive() {
    platform::ResourceHandle resource = platform::FindResource(kArchiveResourceId, kArchiveResourceType);
    if (resource == nullptr) demoKaputt("demo kaputt");
    demoArchiveSize = platform::SizeofResource(resource);
    platform::ResourceHandle loaded = platform::LoadResource(resource);
    if (loaded == nullptr) demoKaputt("demo kaputt1");
    demoArchiveData = static_cast<const uint8_t*>(platform::LockResource(loaded));
    if (demoArchiveData == nullptr) demoKaputt("demo kaputt2");
}

bool initGraphics(int showCommand) {
    registerWindowClass();
    if (!createMainWindow(showCommand)) return false;
    if (!createDevice(mainWindow)) return false;
    platform::ShowCursor(false);
    return createShaderSet();
}

void shutdownGraphics() {
    releaseShaderSet();
    ReleaseArchiveData();
    releaseDevice();
}

int runProgram(const ProgramOptions& options, const std::string& programPath) {
    // Offline rendering draws at chosen times without the intro; the music
    // follows the frames instead of giving their times.
    const bool offline = rendersOffline(options);
    platform::AllocConsole();
    if (!options.noIntro && !offline) runConsoleIntro(programPath);
    // From here on a stop signal ends the run cleanly (until here it ends
    // the process, as there is nothing to finish).
    platform::installStopSignals();
    startStartupClock();
    // An archive given on the command line replaces the built-in one.
    if (!playsOwnArchive(options)) findDemoArchive();
    drawnSize = drawnSizeAt(options.previewScale);
    if (!initGraphics(platform::SW_SHOWNORMAL)) return 1;
    markStartupStage(StartupStage::kWindowAndDevice);
    // Times given as places in the song are found in it: the run refuses
    // one the song does not reach.
    ProgramOptions timed = options;
    std::string error;
    if (offline) {
        // Clip pictures follow the frame times, so the same times give the
        // same pictures however fast the clips decode.
        platform::UseMediaFrameClock(true);
        chooseMusic(options);
        markStartupStage(StartupStage::kMusic);
        if (!resolveSongTimes(timed, musicSong, &error)) return refuseStart(error);
        const bool loaded = loadShowArchive(options, &error);
        if (!error.empty()) return refuseStart(error);
        markStartupStage(StartupStage::kArchive);
        if (loaded) warmUp(timed);
        const int code = loaded ? renderOffline(timed, musicSong) : 1;
        shutdownGraphics();
        return code;
    }

    // A null song makes the music calls do nothing.
    chooseMusic(options);
    markStartupStage(StartupStage::kMusic);
    if (!resolveSongTimes(timed, musicSong, &error)) return refuseStart(error);
    const bool loaded = loadShowArchive(options, &error);
    if (!error.empty()) {
        // Shown until the user closes it; then the run ends, as it cannot play.
        platform::MessageBox(error.c_str(), "");
        shutdownGraphics();
        return 1;
    }
    if (!loaded) resetFreeCamera();
    markStartupStage(StartupStage::kArchive);
    if (loaded) warmUp(options);
    if (options.authoring) {
        authoring = true;
        startTransport(musicSong);
        showOverlay(true);
    }
    platform::UseSoundCard();
    StartSongAt(musicSong, MusicMsToSamples(timed.rangeFromMs));
    runMainLoop(idleStep);

    StopSong(musicSong);
    shutdownGraphics();
    return 0;
}
