#pragma once

namespace platform {

// Lets WAVE_MAPPER play through the sound card (SDL's audio). Without it the
// default device is the null one, which plays silently in real time. Call it
// before the first waveOutOpen.
void UseSoundCard();

}  // namespace platform
