#pragma once
#include "music/song.h"

// The song's tick handler: on tick 0 moves to the next row and processes it,
// on later ticks runs the tick effects; then advances the tick counter.
void ProcessTick(Song* song);
