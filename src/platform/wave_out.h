#pragma once
#include <atomic>
#include <cstdint>

// The waveOut queue the player writes to: buffers are handed over with their
// headers, and the device reports through the header flags alone, which the
// player polls. Three devices stand behind it: the sound card (an SDL audio
// callback, once a program has chosen it with UseSoundCard), a null device that plays silently at the real-time rate when no
// sound card opens, and an on-demand device that plays only when told
// (offline capture and tests).
namespace platform {

constexpr uint32_t WHDR_DONE = 0x01;
constexpr uint32_t WHDR_PREPARED = 0x02;
constexpr uint32_t WHDR_INQUEUE = 0x10;

constexpr uint32_t WAVE_MAPPER = 0xFFFFFFFFu;     // the default sound device
constexpr uint32_t WAVE_NULL_DEVICE = 0xFFFFFFF0u;  // silent, consumes at the real-time rate
constexpr uint32_t WAVE_ON_DEMAND = 0xFFFFFFF1u;    // consumes only in waveOutConsume
constexpr uint32_t WAVE_FORMAT_DIRECT = 0x0008;
constexpr uint16_t WAVE_FORMAT_PCM = 1;
constexpr int MMSYSERR_NOERROR = 0;
constexpr int MMSYSERR_ERROR = 1;

struct WaveFormat {
    uint16_t formatTag;
    uint16_t channels;
    uint32_t samplesPerSec;
    uint32_t avgBytesPerSec;
    uint16_t blockAlign;
    uint16_t bitsPerSample;
};

// Only the device thread and the player touch a header; flags is the one
// field they share.
struct WaveHeader {
    char* data;
    uint32_t bufferLength;  // bytes
    std::atomic<uint32_t> flags;
};

struct WaveOutDevice;
using WaveOutHandle = WaveOutDevice*;

// Opens a mono or stereo 16-bit PCM device. WAVE_MAPPER falls back to the
// null device when no sound card is installed or none can be opened.
int waveOutOpen(WaveOutHandle* handle, uint32_t deviceId, const WaveFormat& format, uint32_t flags);
int waveOutPrepareHeader(WaveOutHandle handle, WaveHeader* header);
// Queues a prepared buffer: WHDR_INQUEUE set, WHDR_DONE clear until played.
int waveOutWrite(WaveOutHandle handle, WaveHeader* header);
// Stops playing and releases the device; queued buffers stay as they are.
int waveOutClose(WaveOutHandle handle);

// The on-demand device plays frameCount frames (a sample per channel) now,
// copying them to destination when it is not null (silence where the queue
// runs dry).
void waveOutConsume(WaveOutHandle handle, uint32_t frameCount, int16_t* destination);
// Which device was actually opened (WAVE_NULL_DEVICE after a fallback).
uint32_t waveOutDeviceId(WaveOutHandle handle);

}  // namespace platform
