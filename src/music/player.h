#pragma once
#include <cstdint>

struct Song;

// The music clock and output, pumped by the main loop.
bool StartSong(Song* song);
void PumpAudio();
// Pumps once more and returns the music time in whole milliseconds.
uint32_t GetMusicTimeMs();
bool StopSong(Song* song);
