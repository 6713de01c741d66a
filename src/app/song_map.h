#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

struct Song;

// The rows of the song as it plays once through, each with the sample it
// starts at: where the authoring keys move the music to, and the place the
// overlay shows. Bars are those of the command line (song_time.h): bars of
// kBeatsPerBar beats of kRowsPerBeat rows, counted along the rows as they
// play; a pattern is a run of rows played at one order position.

struct SongRow {
    uint64_t sample;  // where the row starts
    int order;
    int row;
};

struct SongMap {
    std::vector<SongRow> rows;  // in the order they play
    uint64_t endSample = 0;     // the end of the song once through
};

// Plays the song once through without sound (WalkSongOnce) and notes every
// row; an empty map for no song. Leaves the song to be started again: call
// it before StartSong, never while the song plays.
SongMap mapSong(Song* song);

// The index of the row playing at the sample: the last that starts at or
// before it (the last row of all past the end). The map must hold rows.
size_t rowAt(const SongMap& map, uint64_t sample);

// The place of a row in the overlay's words: ORDER.ROW and BAR:BEAT (from 1:1).
struct SongPlace {
    int order, row;
    uint32_t bar, beat;
};
SongPlace placeOfRow(const SongMap& map, size_t row);

enum class SongMove { kBarBack, kBarOn, kPatternBack, kPatternOn, kToStart };

// Where a move from the sample lands: the same place in the bar or pattern
// before or after (its row there, clamped to the last row of a shorter
// pattern, and as far into that row, clamped to its length), so that one
// bar on at a steady tempo is one bar's time later. The start of the song
// for kToStart and for a move back from the first bar or pattern; none for
// a move on from the last, or in a map without rows (the music stays).
std::optional<uint64_t> moveTarget(const SongMap& map, uint64_t sample, SongMove move);

// A stretch of the song played again and again: [start, end) in samples.
struct SongLoop {
    uint64_t start, end;
};

// The pattern playing at the sample, as a loop. The map must hold rows.
SongLoop patternLoopAt(const SongMap& map, uint64_t sample);

// Where the music belongs when its clock has reached the sample while the
// loop plays: the sample itself before the loop's end; from there on as far
// into the loop again as it has gone past its end.
uint64_t loopedSample(const SongLoop& loop, uint64_t sample);
