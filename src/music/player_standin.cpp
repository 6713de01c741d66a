// Until the player mixes and queues real audio, the music clock is the wall
// clock since StartSong.
#include <chrono>

#include "music/player.h"

namespace {
std::chrono::steady_clock::time_point songStart;
bool songStarted = false;
}  // namespace

bool StartSong(Song*) {
    songStart = std::chrono::steady_clock::now();
    songStarted = true;
    return true;
}

void PumpAudio() {}

uint32_t GetMusicTimeMs() {
    if (!songStarted) return 0;
    const auto elapsed = std::chrono::steady_clock::now() - songStart;
    return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}

bool StopSong(Song*) { return false; }
