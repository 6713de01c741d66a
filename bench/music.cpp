// The music player's costs: mixing throughput with 48 voices, the start-up
// decoding of the built-in instruments, and the allocations of one block.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include "music/memory_file.h"
#include "music/mixer.h"
#include "music/module_loader.h"
#include "music/music_data.h"
#include "music/ogg_sample.h"
#include "music/player.h"
#include "music/song.h"
#include "music/voice.h"
#include "platform/wave_out.h"
#include "xm_writer.h"

namespace {
std::atomic<long> allocations{0};
}  // namespace

// Counts every allocation of the process; malloc and free underneath.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
void* operator new[](size_t size) { return operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace {
constexpr int kChannels = 24;

// 24 channels, each retriggering a long looped note every 4 rows, so every
// channel has a sounding voice and a partner still playing out the last note.
std::vector<uint8_t> busyModule() {
    XmModule module;
    module.channels = kChannels;
    module.bpm = 140;
    module.orders = {0};
    XmPattern pattern;
    pattern.rows = 64;
    for (int row = 0; row < 64; row += 4)
        for (int c = 0; c < kChannels; ++c)
            pattern.at(row, c, kChannels) = {static_cast<uint8_t>(37 + (c * 5 + row) % 24), 1, 0x30, 0, 0};
    module.patterns.push_back(pattern);
    XmSample sample;
    for (int k = 0; k < 44100; ++k) sample.data.push_back(static_cast<int16_t>((k * 97) % 30000 - 15000));
    sample.loop = XmLoop::forward;
    sample.loopStart = 1000;
    sample.loopLength = 40000;
    sample.finetune = -28;
    sample.relativeNote = 29;
    XmInstrument instrument;
    instrument.samples.push_back(sample);
    module.instruments.push_back(instrument);
    return writeXm(module);
}

Song* startBusySong(const std::vector<uint8_t>& bytes) {
    RegisterFileCallbacks(ModuleOpen, ModuleClose, ModuleRead, ModuleSeek, ModuleTell);
    SetModuleBlock(bytes.data(), static_cast<uint32_t>(bytes.size()));
    Song* song = CreateSong("", nullptr, nullptr);
    SetAudioDevice(platform::WAVE_ON_DEMAND);
    StartSong(song);
    return song;
}

int soundingVoices() {
    int n = 0;
    for (const Voice& voice : voices) n += voice.sample != nullptr;
    return n;
}

void reportAudioRate(benchmark::State& state) {
    state.counters["audio_s_per_cpu_s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kBlockSamples / kMixRate,
                           benchmark::Counter::kIsRate);
}

// The real case: the sequencer retriggers, the old notes play on at gain 0.
// The argument is the output's channels (1: mono, 2: stereo).
void BM_MixBlock48Voices(benchmark::State& state) {
    const int channels = static_cast<int>(state.range(0));
    const std::vector<uint8_t> bytes = busyModule();
    Song* song = startBusySong(bytes);
    std::vector<int16_t> out(kBlockSamples * kStereo);
    for (int k = 0; k < 64; ++k) MixBlock(*song, out.data(), channels);
    state.counters["voices"] = soundingVoices();
    for (auto _ : state) {
        MixBlock(*song, out.data(), channels);
        benchmark::DoNotOptimize(out.data());
    }
    reportAudioRate(state);
    FreeSong(song);
}
BENCHMARK(BM_MixBlock48Voices)->Arg(kMono)->Arg(kStereo);

// The worst case: 48 voices all audible, no tick work.
void BM_MixBlock48AudibleVoices(benchmark::State& state) {
    const int channels = static_cast<int>(state.range(0));
    const std::vector<uint8_t> bytes = busyModule();
    Song* song = startBusySong(bytes);
    std::vector<int16_t> out(kBlockSamples * kStereo);
    for (int k = 0; k < 64; ++k) MixBlock(*song, out.data(), channels);
    song->tickHandler = [](Song*) {};
    for (Voice& voice : voices)
        if (voice.sample != nullptr) voice.gainA = voice.gainB = 20;
    state.counters["voices"] = soundingVoices();
    for (auto _ : state) {
        MixBlock(*song, out.data(), channels);
        benchmark::DoNotOptimize(out.data());
    }
    reportAudioRate(state);
    FreeSong(song);
}
BENCHMARK(BM_MixBlock48AudibleVoices)->Arg(kMono)->Arg(kStereo);

void BM_AllocationsPerBlock(benchmark::State& state) {
    const std::vector<uint8_t> bytes = busyModule();
    Song* song = startBusySong(bytes);
    std::vector<int16_t> out(kBlockSamples);
    long blocks = 0;
    const long before = allocations.load();
    for (auto _ : state) {
        MixBlock(*song, out.data());
        ++blocks;
    }
    state.counters["allocations_per_block"] = static_cast<double>(allocations.load() - before) / static_cast<double>(blocks);
    FreeSong(song);
}
BENCHMARK(BM_AllocationsPerBlock);

// Start-up: loading the built-in module and decoding its 21 streams; the
// argument is the size of one decoder read in bytes (2: one sample a read).
void BM_CreateMusicPlayer(benchmark::State& state) {
    SetOggReadPiece(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        Song* song = CreateMusicPlayer();
        benchmark::DoNotOptimize(song);
        FreeSong(song);
    }
    SetOggReadPiece(2);
}
BENCHMARK(BM_CreateMusicPlayer)->Arg(2)->Arg(4096)->Unit(benchmark::kMillisecond);
}  // namespace
