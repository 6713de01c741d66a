/*
 * Walks the song once to note where its rows start, then answers questions about places from that
 * list alone. mapSong builds the SongMap; the other functions only read it, finding a row with
 * rowAt, widening it to its bar or pattern as a RowSpan, and going back to samples. The search
 * relies on the rows standing in rising order of sample.
 */
#include "app/song_map.h"

#include <algorithm>

#include "app/song_time.h"
#include "music/song_length.h"

namespace {

constexpr size_t kRowsPerBar = kRowsPerBeat * kBeatsPerBar;

// A run of rows [first, end) of the map.
struct RowSpan {
    size_t first, end;
};

RowSpan barOf(const SongMap& map, size_t row) {
    const size_t first = row - row % kRowsPerBar;
    return {first, std::min(first + kRowsPerBar, map.rows.size())};
}

// Looks both ways for neighbours with the same order, so an order position played again after
// others counts as a separate pattern.
RowSpan patternOf(const SongMap& map, size_t row) {
    const int order = map.rows[row].order;
    size_t first = row, end = row + 1;
    while (first > 0 && map.rows[first - 1].order == order) --first;
    while (end < map.rows.size() && map.rows[end].order == order) ++end;
    return {first, end};
}

uint64_t rowEnd(const SongMap& map, size_t row) {
    return row + 1 < map.rows.size() ? map.rows[row + 1].sample : map.endSample;
}

}  // namespace

SongMap mapSong(Song* song) {
    SongMap map;
    if (song == nullptr) return map;
    map.endSample = WalkSongOnce(song, kLongestSongSamples, [&](int order, int row, uint64_t sample) {
        map.rows.push_back({sample, order, row});
        return true;
    });
    return map;
}

size_t rowAt(const SongMap& map, uint64_t sample) {
    // Finds the first row that starts after the sample; the one before it is playing.
    const auto after = std::upper_bound(map.rows.begin(), map.rows.end(), sample,
                                        [](uint64_t s, const SongRow& row) { return s < row.sample; });
    return after == map.rows.begin() ? 0 : static_cast<size_t>(after - map.rows.begin()) - 1;
}

SongPlace placeOfRow(const SongMap& map, size_t row) {
    return {map.rows[row].order, map.rows[row].row, static_cast<uint32_t>(row / kRowsPerBar) + 1,
            static_cast<uint32_t>(row % kRowsPerBar / kRowsPerBeat) + 1};
}

std::optional<uint64_t> moveTarget(const SongMap& map, uint64_t sample, SongMove move) {
    if (map.rows.empty()) return std::nullopt;
    if (move == SongMove::kToStart) return 0;
    const bool byBar = move == SongMove::kBarBack || move == SongMove::kBarOn;
    const bool back = move == SongMove::kBarBack || move == SongMove::kPatternBack;
    auto spanOf = [&](size_t row) { return byBar ? barOf(map, row) : patternOf(map, row); };

    const size_t row = rowAt(map, sample);
    const RowSpan here = spanOf(row);
    if (back && here.first == 0) return 0;
    if (!back && here.end == map.rows.size()) return std::nullopt;
    const RowSpan there = spanOf(back ? here.first - 1 : here.end);
    // Row 50 of a 64-row first pattern, moved on to one of 32 rows, gives min(64 + 50, 95) = 95.
    const size_t target = std::min(there.first + (row - here.first), there.end - 1);
    const uint64_t intoRow = sample - map.rows[row].sample;
    const uint64_t targetLength = rowEnd(map, target) - map.rows[target].sample;
    // One less than the length, because the sample at the full length already belongs to the next
    // row.
    return map.rows[target].sample + std::min(intoRow, targetLength - 1);
}

SongLoop patternLoopAt(const SongMap& map, uint64_t sample) {
    const RowSpan pattern = patternOf(map, rowAt(map, sample));
    return {map.rows[pattern.first].sample, rowEnd(map, pattern.end - 1)};
}

uint64_t loopedSample(const SongLoop& loop, uint64_t sample) {
    if (sample < loop.end) return sample;
    // For a loop of [1000, 3000), 3500 gives 1000 + 500 % 2000 = 1500; the remainder also handles
    // an overshoot of more than one loop, so 5500 gives 1500 too.
    return loop.start + (sample - loop.end) % (loop.end - loop.start);
}
