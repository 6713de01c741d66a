#pragma once
#include <cstdint>
#include <vector>

struct Song;

// One row of the song as it played: the frame its first tick starts at,
// counted from the start of the song.
struct PlayedRow {
    uint64_t frame;
    int order, pattern, row;
};

// Notes every row the song plays from now on, by taking the song's tick
// handler (the sequencer's) and calling it itself. The song must have been
// started (or rewound) just before, so that its first tick is at frame 0.
// One song at a time.
void LogPlayedRows(Song* song);
// The rows noted so far, in playing order.
const std::vector<PlayedRow>& PlayedRows();
