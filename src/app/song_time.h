#pragma once
#include <cstdint>
#include <optional>
#include <string>

struct Song;

// A time on the command line: milliseconds of music, or a place in the song
// in the words of the show's script: ORDER.ROW (order position and row, both
// numbers: 4.4 is row 4 of order 4) or BAR:BEAT (from 1:1).
struct SongTime {
    enum class Kind { milliseconds, orderRow, barBeat };
    Kind kind = Kind::milliseconds;
    uint32_t first = 0;   // ms, order or bar
    uint32_t second = 0;  // row or beat
};

// The time the text gives; none when it is none of the three forms (or a
// number beyond 32 bits, a bar 0, a beat outside 1..kBeatsPerBar).
std::optional<SongTime> parseSongTime(const char* text);

// Bars on the command line: beats of 4 rows, bars of 4 beats, as the
// script counts them unless it says otherwise.
constexpr uint32_t kRowsPerBeat = 4;
constexpr uint32_t kBeatsPerBar = 4;

// The music time of a place in the song: the first whole ms at which the
// music clock has passed the start of the row, where the pictures switch to
// what the script sets there. Rows are found by playing the song once
// through without sound (its speed, tempo, jumps and delays as it plays
// them), BAR:BEAT counting rows from the first; milliseconds are taken as
// they are. False with the reason for a place the song does not reach.
// Leaves the song to be started again (as MeasureSongLength does).
bool songTimeMs(const SongTime& time, Song* song, uint32_t* ms, std::string* error);
