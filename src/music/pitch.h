#pragma once
#include <cstdint>

#include "music/song.h"

// Periods and frequencies of the two frequency tables. realNote is 0-based
// (48 = C-4); finetune is the sample's signed byte.
int32_t PeriodOfNote(const Song& song, int realNote, int finetune);
// The frequency in Hz of period + periodDelta (which must not be 0 in the
// Amiga table); may be below 100 or negative.
int32_t FrequencyOfPeriod(const Song& song, int32_t period, int32_t periodDelta);
