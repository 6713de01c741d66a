#pragma once
#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>

#include "platform/wave_out.h"

// The queue behind a WaveOutHandle, shared by the queue's own devices (null
// and on-demand, wave_out.cpp) and the sound card (sound_card.cpp), which
// pulls from it on its audio thread.
namespace platform {

struct WaveOutDevice {
    uint32_t deviceId = WAVE_ON_DEMAND;
    uint32_t bytesPerFrame = 2;  // the format's block align
    std::mutex mutex;
    // The ring of queued buffers, in the order written; at most eight are
    // queued by the player, the ring has room for more.
    static constexpr int kRingSize = 32;
    WaveHeader* ring[kRingSize] = {};
    int head = 0;
    int count = 0;
    uint32_t headOffset = 0;  // bytes of the head buffer already played
    uint32_t soundCard = 0;   // the sound card's stream; 0 when none is open
    std::thread clock;
    std::atomic<bool> stopping{false};

    // Plays byteCount bytes from the queue into destination (may be null),
    // marking each buffer done once it has been played through; silence
    // where the queue runs dry.
    void consume(uint8_t* destination, uint32_t byteCount);
};

// How WAVE_MAPPER reaches a sound card. The queue itself knows none, so that
// a program that never plays aloud (the module renderer) links no sound
// library; one that does installs the card before opening (UseSoundCard).
struct SoundCardDriver {
    // Starts the card pulling from the device's queue and sets soundCard;
    // false when no card opens.
    bool (*open)(WaveOutDevice& device, const WaveFormat& format);
    void (*close)(WaveOutDevice& device);
};
void installSoundCardDriver(const SoundCardDriver& driver);

}  // namespace platform
