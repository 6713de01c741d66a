#include "rows_played.h"

#include "music/sequencer.h"
#include "music/song.h"

namespace {
std::vector<PlayedRow> rows;
// Where the next tick starts: the mixer runs a tick every samplesPerTick
// frames, as the tick before it set them.
uint64_t nextTickFrame = 0;

// Tick 0 of a row moves the song to that row, so the song's order and row
// after it are the row's own.
void loggingTick(Song* song) {
    const bool rowStarts = song->tick == 0;
    ProcessTick(song);
    if (rowStarts) rows.push_back({nextTickFrame, song->order, song->orderTable[song->order], song->row});
    nextTickFrame += song->samplesPerTick;
}
}  // namespace

void LogPlayedRows(Song* song) {
    rows.clear();
    nextTickFrame = 0;
    song->tickHandler = loggingTick;
}

const std::vector<PlayedRow>& PlayedRows() { return rows; }
