/*
 * Turns a note into a period and a period into a frequency, on the linear or Amiga scale as the
 * song's flag says; a period makes sense only on the scale that made it.
 */
#include "music/pitch.h"

#include <cmath>
#include <cstdlib>

namespace {
// The player multiplies by these single-precision constants instead of
// dividing by 12 and 768.
constexpr float kTwelfth = 0.083333336f;
constexpr float kPerLinearPeriod = 0.0013020834f;

int32_t amigaBasePeriod(int note) {
    const float exponent = static_cast<float>(132 - note) * kTwelfth;
    return static_cast<int32_t>(13.375 * std::exp2(static_cast<double>(exponent)));
}

// Interpolates towards the next note, or the previous one for a negative finetune: note 48 at 64
// gives 1712 - 64 * 97 / 128 = 1664. Note 0 uses the gap to note 1 both ways.
int32_t amigaPeriod(int note, int finetune) {
    const int32_t base = amigaBasePeriod(note);
    if (finetune >= 0 || note == 0) return base - finetune * (base - amigaBasePeriod(note + 1)) / 128;
    return base + std::abs(finetune) * (amigaBasePeriod(note - 1) - base) / 128;
}
}  // namespace

int32_t PeriodOfNote(const Song& song, int realNote, int finetune) {
    // Note 48 with finetune 0 gives 7680 - 3072 = 4608, which FrequencyOfPeriod turns into 8363
    // Hz.
    if (song.flags & kLinearFrequencies) return 7680 - realNote * 64 - finetune / 2;
    return amigaPeriod(realNote, finetune);
}

int32_t FrequencyOfPeriod(const Song& song, int32_t period, int32_t periodDelta) {
    if (song.flags & kLinearFrequencies) {
        const float exponent = static_cast<float>(4608 - period + periodDelta) * kPerLinearPeriod;
        const double frequency = 8363.0 * std::exp2(static_cast<double>(exponent));
        // Far outside the audible range; keeps the conversion defined.
        if (!(frequency < 2147483647.0)) return 2147483647;
        return static_cast<int32_t>(frequency);
    }
    return 14317056 / (period + periodDelta);
}
