#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "xm_writer.h"

// How long spans of a song last where it starts, at its first speed and
// tempo: what runs on a clock of its own from a row the script picks (a
// scene's animations run from the scene's start) counts its times in rows
// and converts them here. ms(rows) is the ms the music clock shows that many
// rows (or part of a row) after a row has started: whole ms, truncated, as
// the clock shows rows (SongClock::rowStartMs).
class SongMetre {
public:
    explicit SongMetre(uint64_t rowSamples) : rowSamples_(rowSamples) {}
    uint32_t ms(double rows) const;

private:
    uint64_t rowSamples_;
};

// The durations of keys that follow one another from a start, each ending
// where the music clock shows its point of the song: until(rows) is how long
// the next key lasts when it ends `rows` after the first one started. The
// keys' ends are the metre's, so no rounding piles up along them.
class KeyTimes {
public:
    explicit KeyTimes(const SongMetre& metre) : metre_(metre) {}
    uint32_t until(double rows);

private:
    const SongMetre& metre_;
    uint32_t endMs_ = 0;
};

// Where each row of a song starts, counted the way the player counts: a row
// lasts speed ticks (more under a pattern delay), a tick 2.5 / bpm seconds
// truncated to whole samples at 44,100 Hz, and speed and tempo change on the
// row that sets them. Rows are numbered through the order list, the first
// row of order 0 being row 0.
class SongClock {
public:
    // A song whose order list jumps (pattern breaks, position jumps) has no
    // single row numbering: then valid() is false and error() says where.
    explicit SongClock(const XmModule& song);

    bool valid() const { return error_.empty(); }
    const std::string& error() const { return error_; }

    // Rows of the song once through; rowStart(rowCount()) is where it ends.
    uint32_t rowCount() const { return static_cast<uint32_t>(rowStarts_.size()) - 1; }
    // The first row of an order position; positions past the end give rowCount().
    uint32_t firstRowOf(uint32_t order) const;
    uint64_t rowStartSample(uint32_t row) const { return rowStarts_[row]; }
    // The music clock's ms at which the row has started: a frame at a later
    // whole ms hears the row (the timeline switches strictly after a start).
    // Pass 1 is the song's second time through, which starts where the first
    // ends; only a song that repeatsAlike() has passes after the first.
    uint32_t rowStartMs(uint32_t row, uint32_t pass = 0) const;

    // The player goes on from the restart position when the song ends, at
    // the speed and tempo it had reached: when that is order 0 at the song's
    // own speed and tempo, every time through counts its rows alike.
    bool repeatsAlike() const { return repeatsAlike_; }

    // The metre of the song's first row, its speed and tempo as that row
    // sets them, without the row's pattern delay.
    SongMetre metre() const { return SongMetre(firstRowSamples_); }

private:
    std::vector<uint64_t> rowStarts_;
    std::vector<uint32_t> orderFirstRows_;
    std::string error_;
    bool repeatsAlike_ = false;
    uint64_t firstRowSamples_ = 0;
};
