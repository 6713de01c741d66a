#include "platform/wave_out.h"

#include <SDL.h>
#include <alsa/asoundlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>

namespace platform {

struct WaveOutDevice {
    uint32_t deviceId = WAVE_ON_DEMAND;
    uint32_t bytesPerSample = 2;
    std::mutex mutex;
    // The ring of queued buffers, in the order written; at most eight are
    // queued by the player, the ring has room for more.
    static constexpr int kRingSize = 32;
    WaveHeader* ring[kRingSize] = {};
    int head = 0;
    int count = 0;
    uint32_t headOffset = 0;  // bytes of the head buffer already played
    SDL_AudioDeviceID sdlDevice = 0;
    std::thread clock;
    std::atomic<bool> stopping{false};

    // Plays byteCount bytes from the queue into destination (may be null),
    // marking each buffer done once it has been played through.
    void consume(uint8_t* destination, uint32_t byteCount) {
        std::lock_guard<std::mutex> lock(mutex);
        while (byteCount > 0 && count > 0) {
            WaveHeader* header = ring[head];
            const uint32_t n = std::min(byteCount, header->bufferLength - headOffset);
            if (destination != nullptr) {
                std::memcpy(destination, header->data + headOffset, n);
                destination += n;
            }
            headOffset += n;
            byteCount -= n;
            if (headOffset >= header->bufferLength) {
                header->flags.store((header->flags.load() | WHDR_DONE) & ~WHDR_INQUEUE);
                head = (head + 1) % kRingSize;
                count -= 1;
                headOffset = 0;
            }
        }
        if (destination != nullptr && byteCount > 0) std::memset(destination, 0, byteCount);
    }
};

namespace {
void sdlCallback(void* userdata, Uint8* stream, int length) {
    static_cast<WaveOutDevice*>(userdata)->consume(stream, static_cast<uint32_t>(length));
}

// ALSA reports every failed step of opening a device on standard error
// through its library-wide error handler, eight lines for a machine without
// a sound card. SDL tries ALSA among its back-ends and reports failure
// itself, so the handler is replaced by one that drops the text; the program
// says once what it means for the user.
void ignoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

bool openSoundDevice(WaveOutDevice& device, const WaveFormat& format) {
    snd_lib_error_set_handler(ignoreAlsaError);
    if (SDL_WasInit(SDL_INIT_AUDIO) == 0 && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    SDL_AudioSpec want{};
    want.freq = static_cast<int>(format.samplesPerSec);
    want.format = AUDIO_S16SYS;
    want.channels = static_cast<Uint8>(format.channels);
    want.samples = 1024;
    want.callback = sdlCallback;
    want.userdata = &device;
    SDL_AudioSpec have{};
    device.sdlDevice = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device.sdlDevice == 0) return false;
    SDL_PauseAudioDevice(device.sdlDevice, 0);
    return true;
}

// Plays silently at the rate of the wall clock, so the music clock keeps
// real time without a sound card.
void startNullDevice(WaveOutDevice& device, const WaveFormat& format) {
    const uint32_t bytesPerSecond = format.samplesPerSec * format.blockAlign;
    device.clock = std::thread([&device, bytesPerSecond] {
        const auto start = std::chrono::steady_clock::now();
        uint64_t played = 0;
        while (!device.stopping.load()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            const auto elapsed = std::chrono::steady_clock::now() - start;
            const uint64_t due =
                std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count() * bytesPerSecond / 1000000;
            device.consume(nullptr, static_cast<uint32_t>(due - played));
            played = due;
        }
    });
}
}  // namespace

int waveOutOpen(WaveOutHandle* handle, uint32_t deviceId, const WaveFormat& format, uint32_t) {
    if (format.formatTag != WAVE_FORMAT_PCM || format.bitsPerSample != 16 || format.channels < 1 ||
        format.channels > 2) {
        *handle = nullptr;
        return MMSYSERR_ERROR;
    }
    auto* device = new WaveOutDevice();
    device->bytesPerSample = format.blockAlign;
    device->deviceId = deviceId;
    if (deviceId == WAVE_MAPPER && !openSoundDevice(*device, format)) {
        std::fputs("no audio device: playing without sound\n", stderr);
        device->deviceId = WAVE_NULL_DEVICE;
    }
    if (device->deviceId == WAVE_NULL_DEVICE) startNullDevice(*device, format);
    *handle = device;
    return MMSYSERR_NOERROR;
}

int waveOutPrepareHeader(WaveOutHandle handle, WaveHeader* header) {
    if (handle == nullptr || header == nullptr) return MMSYSERR_ERROR;
    header->flags.store(header->flags.load() | WHDR_PREPARED);
    return MMSYSERR_NOERROR;
}

int waveOutWrite(WaveOutHandle handle, WaveHeader* header) {
    if (handle == nullptr || header == nullptr || !(header->flags.load() & WHDR_PREPARED)) return MMSYSERR_ERROR;
    std::lock_guard<std::mutex> lock(handle->mutex);
    if (handle->count == WaveOutDevice::kRingSize) return MMSYSERR_ERROR;
    header->flags.store((header->flags.load() & ~WHDR_DONE) | WHDR_INQUEUE);
    handle->ring[(handle->head + handle->count) % WaveOutDevice::kRingSize] = header;
    handle->count += 1;
    return MMSYSERR_NOERROR;
}

int waveOutClose(WaveOutHandle handle) {
    if (handle == nullptr) return MMSYSERR_ERROR;
    if (handle->sdlDevice != 0) SDL_CloseAudioDevice(handle->sdlDevice);
    if (handle->clock.joinable()) {
        handle->stopping.store(true);
        handle->clock.join();
    }
    delete handle;
    return MMSYSERR_NOERROR;
}

void waveOutConsume(WaveOutHandle handle, uint32_t sampleCount, int16_t* destination) {
    if (handle == nullptr || handle->deviceId != WAVE_ON_DEMAND) return;
    handle->consume(reinterpret_cast<uint8_t*>(destination), sampleCount * handle->bytesPerSample);
}

uint32_t waveOutDeviceId(WaveOutHandle handle) { return handle != nullptr ? handle->deviceId : 0; }

}  // namespace platform
