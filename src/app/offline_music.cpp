#include "app/offline_music.h"

#include <algorithm>

#include "music/mixer.h"
#include "music/player.h"
#include "platform/wave_out.h"

bool startOfflineMusic(Song* song, uint32_t fromMs) {
    SetAudioDevice(platform::WAVE_ON_DEMAND);
    return StartSongAt(song, MusicMsToSamples(fromMs));
}

// The device holds eight queued blocks; refilling first keeps every request
// of up to that many frames served from the song.
void mixOfflineMusic(uint32_t frameCount, int16_t* destination) {
    while (frameCount > 0) {
        const uint32_t n = std::min<uint32_t>(frameCount, kBlockSamples);
        PumpAudio();
        ConsumeAudio(n, destination);
        if (destination != nullptr) destination += n * OutputChannels();
        frameCount -= n;
    }
}

uint64_t samplesBeforeFrame(uint32_t frame, uint32_t fps) { return static_cast<uint64_t>(frame) * kMixRate / fps; }
