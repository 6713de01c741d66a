// Whole frames of the test show on the graphics layer (llvmpipe
// when headless), 1024 x 768: one benchmark per section of the script, each
// frame 16 ms after the one before so that everything keeps moving. The
// back buffer is read back after each frame so that the time includes the
// drawing itself, not only its submission.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/frame_loop.h"
#include "app/startup.h"
#include "archive/archive.h"
#include "platform/files.h"
#include "platform/window.h"
#include "render/device.h"

using namespace platform;

namespace {

constexpr uint32_t kFrameStepMs = 16;

// Where the show's song has its rows: 6 ticks of 787 samples at 44,100 Hz.
constexpr uint32_t rowMs(uint32_t row) { return static_cast<uint32_t>(row * 6ull * 787 * 1000 / 44100); }

bool openShow() {
    static const bool ready = [] {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        // The archive's bytes stay in use while it is loaded.
        static std::vector<uint8_t> show;
        std::string error;
        return readWholeFile(std::string(OSTREL_GEN_DIR) + "/test-show.bin", &show, &error) &&
               initGraphics(SW_SHOWNORMAL) && LoadArchive(show.data(), static_cast<uint32_t>(show.size()));
    }();
    return ready;
}

// range(0): the row of the show at which the frames start.
void ShowFrame(benchmark::State& state) {
    if (!openShow()) {
        state.SkipWithError("no graphics device or the show does not load");
        return;
    }
    uint32_t time = rowMs(static_cast<uint32_t>(state.range(0)));
    for (auto _ : state) {
        renderFrameAt(time);
        D3DLOCKED_RECT locked{};
        if (SUCCEEDED(mainRenderTarget->LockRect(&locked, nullptr, D3DLOCK_READONLY))) mainRenderTarget->UnlockRect();
        time += kFrameStepMs;
    }
}
BENCHMARK(ShowFrame)
    ->ArgName("row")
    ->Arg(24)    // the hall, two point lights
    ->Arg(48)    // the hall with shadow cubes
    ->Arg(80)    // the glowing room with glow
    ->Arg(112)   // glow and streak
    ->Arg(136)   // the hall with shadows through a polar warp
    ->Arg(224)   // the hall with accumulation and the floaters on a second layer
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);

}  // namespace
