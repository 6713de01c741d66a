#pragma once
#include <cstdint>

struct FrameRange;
struct Song;

// The bench run: renders every frame of the range as a capture would, mixes
// the music in step (when there is a song), waits for GL after each frame,
// and prints on standard output a table of where the frame time went per
// stage, the heap allocations per stage, and the frame rate grouped by the
// scene on top of the picture. With timePasses it also waits for GL after
// every pass and prints, per scene on top, each pass's share of the frame.
// Returns the exit code (0).
int runBench(const FrameRange& range, Song* song, bool timePasses);
