#include "music/player.h"

#include "music/channel_state.h"
#include "music/mixer.h"
#include "music/module_loader.h"
#include "music/song.h"
#include "music/voice.h"
#include "platform/wave_out.h"

namespace {
constexpr int kBufferCount = 8;
// The single-precision constant for 1000 / 44100.
constexpr float kMillisecondsPerSample = 0.0226757377f;

Song* currentSong = nullptr;
uint32_t samplesMixed = 0;
// Samples at the start of the next block filled that lie before the start
// time of the song and are not handed to the waveOutDevice.
uint32_t samplesToDrop = 0;
uint32_t audioDeviceId = platform::WAVE_MAPPER;
int outputChannels = kMono;
platform::WaveOutHandle waveOutDevice = nullptr;
// Room for a block of stereo frames; mono uses the first half.
int16_t outputBuffers[kBufferCount][kBlockSamples * kStereo];
platform::WaveHeader headers[kBufferCount];

void openDevice() {
    if (waveOutDevice != nullptr) platform::waveOutClose(waveOutDevice);  // a second start replaces the first
    const auto frameBytes = static_cast<uint16_t>(outputChannels * sizeof(int16_t));
    const platform::WaveFormat format{platform::WAVE_FORMAT_PCM, static_cast<uint16_t>(outputChannels), kMixRate,
                                      kMixRate * frameBytes, frameBytes, 16};
    platform::waveOutOpen(&waveOutDevice, audioDeviceId, format, platform::WAVE_FORMAT_DIRECT);
    for (int k = 0; k < kBufferCount; ++k) {
        headers[k].data = reinterpret_cast<char*>(outputBuffers[k]);
        headers[k].bufferLength = kBlockSamples * frameBytes;
        headers[k].flags.store(platform::WHDR_DONE);
        platform::waveOutPrepareHeader(waveOutDevice, &headers[k]);
    }
}
}  // namespace

void RewindSong(Song* song) {
    ResetMixer();
    ResetVoices();
    song->globalVolume = song->defaultGlobalVolume;
    song->speed = song->defaultSpeed;
    song->row = 0;
    song->order = 0;
    song->nextRow = -1;
    song->nextOrder = -1;
    song->tick = 0;
    song->patternDelay = 0;
    song->samplesLeftInTick = 0;
    SetBpm(song, song->defaultBpm);
    ResetChannels(song->channelCount);
}

bool StartSong(Song* song) { return StartSongAt(song, 0); }

// The blocks wholly before fromSample are played silently; the block that
// holds it is mixed as usual and handed over from that sample on. Blocks keep
// their places in the song, so every block sounds as it does when the song is
// played from its start.
bool StartSongAt(Song* song, uint64_t fromSample) {
    if (song == nullptr || !HaveFileCallbacks()) return false;
    RewindSong(song);
    for (uint64_t block = 0; block < fromSample / kBlockSamples; ++block) SkipBlock(*song);
    currentSong = song;
    samplesMixed = static_cast<uint32_t>(fromSample);
    samplesToDrop = static_cast<uint32_t>(fromSample % kBlockSamples);
    openDevice();
    return true;
}

void PumpAudio() {
    if (currentSong == nullptr) return;
    for (int k = 0; k < kBufferCount; ++k) {
        const uint32_t flags = headers[k].flags.load();
        if ((flags & platform::WHDR_INQUEUE) && !(flags & platform::WHDR_DONE)) continue;
        MixBlock(*currentSong, outputBuffers[k], outputChannels);
        headers[k].data = reinterpret_cast<char*>(outputBuffers[k] + samplesToDrop * outputChannels);
        headers[k].bufferLength = (kBlockSamples - samplesToDrop) * outputChannels * sizeof(int16_t);
        samplesMixed += kBlockSamples - samplesToDrop;
        samplesToDrop = 0;
        platform::waveOutWrite(waveOutDevice, &headers[k]);
    }
}

uint32_t GetMusicTimeMs() {
    PumpAudio();
    return MusicClockMs();
}

uint32_t MusicClockMs() {
    return static_cast<uint32_t>(static_cast<double>(samplesMixed) * static_cast<double>(kMillisecondsPerSample));
}

double SoundQueueMs() { return kBufferCount * kBlockSamples * 1000.0 / kMixRate; }

uint64_t MusicMsToSamples(uint32_t ms) { return static_cast<uint64_t>(ms) * kMixRate / 1000; }

bool StopSong(Song*) { return false; }

void SetAudioDevice(uint32_t deviceId) { audioDeviceId = deviceId; }

void SetOutputChannels(int channels) { outputChannels = channels == kStereo ? kStereo : kMono; }

int OutputChannels() { return outputChannels; }

void ConsumeAudio(uint32_t frameCount, int16_t* destination) {
    platform::waveOutConsume(waveOutDevice, frameCount, destination);
}

uint32_t SamplesMixed() { return samplesMixed; }
