/*
 * Plays numbered samples through the wave output in two ways: on a device that advances when the
 * test consumes samples, and on one that advances with the clock. Both tests open a device,
 * prepare eight buffers on it, queue some or all of them and read progress from the header flags.
 * The device is closed while the buffers it was given still exist. A last test covers the calls
 * that must be refused.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "platform/wave_out.h"

namespace {

// One channel of 16 bits takes 2 bytes a sample, so 44100 samples a second make 88200 bytes.
constexpr platform::WaveFormat kMono16{platform::WAVE_FORMAT_PCM, 1, 44100, 88200, 2, 16};

struct Buffers {
    int16_t data[8][1024] = {};
    platform::WaveHeader headers[8];

    explicit Buffers(platform::WaveOutHandle device) {
        for (int k = 0; k < 8; ++k) {
            // Values run on from one buffer to the next: buffer 1 starts at 1024 and buffer 7 ends
            // at 8191, which still fits 16 bits. A sample's value is therefore its position in the
            // queue.
            for (int s = 0; s < 1024; ++s) data[k][s] = static_cast<int16_t>(k * 1024 + s);
            headers[k].data = reinterpret_cast<char*>(data[k]);
            headers[k].bufferLength = sizeof data[k];
            // Marked done from the start, so done() also counts buffers that were never queued.
            headers[k].flags.store(platform::WHDR_DONE);
            platform::waveOutPrepareHeader(device, &headers[k]);
        }
    }
    int done() const {
        int n = 0;
        for (const auto& header : headers) n += (header.flags.load() & platform::WHDR_DONE) != 0;
        return n;
    }
};

TEST(WaveOut, OnDemandDevicePlaysQueuedBuffersInOrder) {
    platform::WaveOutHandle device = nullptr;
    ASSERT_EQ(platform::waveOutOpen(&device, platform::WAVE_ON_DEMAND, kMono16, 0), platform::MMSYSERR_NOERROR);
    Buffers buffers(device);
    for (int k : {0, 1, 2}) platform::waveOutWrite(device, &buffers.headers[k]);
    EXPECT_EQ(buffers.headers[0].flags.load() & (platform::WHDR_INQUEUE | platform::WHDR_DONE), platform::WHDR_INQUEUE);
    std::vector<int16_t> played(1500, -1);
    // 1500 samples use up buffer 0 and 476 samples of buffer 1, which therefore stays queued.
    platform::waveOutConsume(device, 1500, played.data());
    for (int s = 0; s < 1500; ++s) ASSERT_EQ(played[s], s);
    EXPECT_EQ(buffers.headers[0].flags.load() & (platform::WHDR_INQUEUE | platform::WHDR_DONE), platform::WHDR_DONE);
    EXPECT_TRUE(buffers.headers[1].flags.load() & platform::WHDR_INQUEUE);
    // Past the queue the device plays silence.
    std::vector<int16_t> rest(2000, -1);
    platform::waveOutConsume(device, 2000, rest.data());
    // Three buffers hold 3072 samples; 1500 are gone, so 1572 remain, at indices 0 to 1571.
    EXPECT_EQ(rest[0], 1500);
    EXPECT_EQ(rest[1571], 3071);
    EXPECT_EQ(rest[1572], 0);
    // The three played buffers and the five that were never written.
    EXPECT_EQ(buffers.done(), 8);
    platform::waveOutClose(device);
}

TEST(WaveOut, NullDevicePlaysAtTheRealTimeRate) {
    platform::WaveOutHandle device = nullptr;
    ASSERT_EQ(platform::waveOutOpen(&device, platform::WAVE_NULL_DEVICE, kMono16, 0), platform::MMSYSERR_NOERROR);
    Buffers buffers(device);
    const auto start = std::chrono::steady_clock::now();
    for (auto& header : buffers.headers) platform::waveOutWrite(device, &header);
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    // Counted before the clock is read: a delay between the two can then only loosen the bound
    // below, not break it.
    const int doneEarly = buffers.done();
    const double elapsedMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    // Never more than the wall clock allows (23.2 ms a buffer).
    EXPECT_LE(doneEarly, static_cast<int>(elapsedMs / 23.2) + 1);
    // Eight buffers last about 186 ms, well past the 60 ms slept.
    EXPECT_LT(doneEarly, 8);
    const auto deadline = start + std::chrono::seconds(10);
    while (buffers.done() < 8 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(buffers.done(), 8);
    platform::waveOutClose(device);
}

TEST(WaveOut, RefusesFormatsItCannotPlay) {
    platform::WaveOutHandle device = nullptr;
    platform::WaveFormat eightBit = kMono16;
    eightBit.bitsPerSample = 8;
    EXPECT_NE(platform::waveOutOpen(&device, platform::WAVE_ON_DEMAND, eightBit, 0), platform::MMSYSERR_NOERROR);
    // A refused open leaves the caller's handle null.
    EXPECT_EQ(device, nullptr);
    platform::WaveHeader header{};
    EXPECT_NE(platform::waveOutWrite(nullptr, &header), platform::MMSYSERR_NOERROR);
}

}  // namespace
