#pragma once
#include "app/command_line.h"

struct Song;

// Frames rendered at chosen music times instead of the audio clock, read
// back from the back buffer and written as PNG files or a film, or timed.
// The device and the archive are ready; song is the music (may be null).
// Renders what the options ask for and returns the exit code: 0, or 1 when a
// file cannot be written or the range holds no frame.
int renderOffline(const ProgramOptions& options, Song* song);
