/*
 * Plays queued buffers through one ring per device. waveOutWrite adds a prepared header at the
 * tail, and the open device drains the head through consume: the sound card's callback, the null
 * device's clock thread or a waveOutConsume call. The mutex guards the ring, while a finished
 * buffer is reported through its header's flags. The ring holds pointers only, so a header and its
 * data must stay alive while queued.
 */
#include "platform/wave_out.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>

#include "platform/wave_out_device.h"

namespace platform {

void WaveOutDevice::consume(uint8_t* destination, uint32_t byteCount) {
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
        // Done is set and in-queue cleared in one store, so a polling player cannot see a state
        // between the two. A request may span buffers: 1000 bytes with 600 left in the head finish
        // that buffer and take 400 from the next.
        if (headOffset >= header->bufferLength) {
            header->flags.store((header->flags.load() | WHDR_DONE) & ~WHDR_INQUEUE);
            head = (head + 1) % kRingSize;
            count -= 1;
            headOffset = 0;
        }
    }
    if (destination != nullptr && byteCount > 0) std::memset(destination, 0, byteCount);
}

namespace {

// None until UseSoundCard.
SoundCardDriver soundCardDriver{};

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
            // Counted from the start rather than from sleep to sleep, so late wake-ups and
            // rounding do not add up. At 44100 Hz in 16-bit stereo, 176400 bytes per second, 5 ms
            // make 882 bytes due.
            const uint64_t due =
                std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count() * bytesPerSecond / 1000000;
            device.consume(nullptr, static_cast<uint32_t>(due - played));
            // Time that finds the queue dry counts as played, so a buffer written late does not
            // catch up.
            played = due;
        }
    });
}
}  // namespace

void installSoundCardDriver(const SoundCardDriver& driver) { soundCardDriver = driver; }

int waveOutOpen(WaveOutHandle* handle, uint32_t deviceId, const WaveFormat& format, uint32_t) {
    if (format.formatTag != WAVE_FORMAT_PCM || format.bitsPerSample != 16 || format.channels < 1 ||
        format.channels > 2) {
        *handle = nullptr;
        return MMSYSERR_ERROR;
    }
    auto* device = new WaveOutDevice();
    device->bytesPerFrame = format.blockAlign;
    device->deviceId = deviceId;
    if (deviceId == WAVE_MAPPER && (soundCardDriver.open == nullptr || !soundCardDriver.open(*device, format))) {
        std::fputs("no audio device: playing without sound\n", stderr);
        device->deviceId = WAVE_NULL_DEVICE;
    }
    // Tests the device's own id, so a direct request for the null device and a fallback both start
    // the clock here.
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
    // The tail wraps: with head 30 and 3 buffers queued, the new header goes into slot 1.
    handle->ring[(handle->head + handle->count) % WaveOutDevice::kRingSize] = header;
    handle->count += 1;
    return MMSYSERR_NOERROR;
}

int waveOutClose(WaveOutHandle handle) {
    if (handle == nullptr) return MMSYSERR_ERROR;
    if (handle->soundCard != 0) soundCardDriver.close(*handle);
    // The clock thread uses the device, so it must be joined before the delete; it sees the flag
    // after its current 5 ms sleep.
    if (handle->clock.joinable()) {
        handle->stopping.store(true);
        handle->clock.join();
    }
    delete handle;
    return MMSYSERR_NOERROR;
}

void waveOutConsume(WaveOutHandle handle, uint32_t frameCount, int16_t* destination) {
    if (handle == nullptr || handle->deviceId != WAVE_ON_DEMAND) return;
    handle->consume(reinterpret_cast<uint8_t*>(destination), frameCount * handle->bytesPerFrame);
}

uint32_t waveOutDeviceId(WaveOutHandle handle) { return handle != nullptr ? handle->deviceId : 0; }

}  // namespace platform
