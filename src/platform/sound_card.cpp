#include "platform/sound_card.h"

#include <SDL.h>
#include <alsa/asoundlib.h>

#include "platform/wave_out_device.h"

namespace platform {

namespace {

void pullFromQueue(void* userdata, Uint8* stream, int length) {
    static_cast<WaveOutDevice*>(userdata)->consume(stream, static_cast<uint32_t>(length));
}

// ALSA reports every failed step of opening a device on standard error
// through its library-wide error handler, eight lines for a machine without
// a sound card. SDL tries ALSA among its back-ends and reports failure
// itself, so the handler is replaced by one that drops the text; the program
// says once what it means for the user.
void ignoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

bool openSoundCard(WaveOutDevice& device, const WaveFormat& format) {
    snd_lib_error_set_handler(ignoreAlsaError);
    if (SDL_WasInit(SDL_INIT_AUDIO) == 0 && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    SDL_AudioSpec want{};
    want.freq = static_cast<int>(format.samplesPerSec);
    want.format = AUDIO_S16SYS;
    want.channels = static_cast<Uint8>(format.channels);
    want.samples = 1024;
    want.callback = pullFromQueue;
    want.userdata = &device;
    SDL_AudioSpec have{};
    device.soundCard = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device.soundCard == 0) return false;
    SDL_PauseAudioDevice(device.soundCard, 0);
    return true;
}

void closeSoundCard(WaveOutDevice& device) {
    SDL_CloseAudioDevice(device.soundCard);
    device.soundCard = 0;
}

}  // namespace

void UseSoundCard() { installSoundCardDriver(SoundCardDriver{openSoundCard, closeSoundCard}); }

}  // namespace platform
