/*
 * Measures how loud a rendering is and counts the notes its instruments play. The logged rows are
 * first reduced to the frames where order positions begin; these cut the interleaved samples into
 * stretches, each measured like the whole. The notes come from the song's patterns, looked up
 * through the same rows, so a pattern played twice counts twice.
 */
#include "levels.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "music/mixer.h"
#include "music/song.h"

namespace {
// Both levels are relative to 32768, so half of that, 16384, is about -6.0 dB.
struct Level {
    double peakDb, rmsDb;
    uint64_t clamped;
};

// Silence is printed as -inf.
double dbfs(double value) { return 20 * std::log10(value / 32768.0); }

// The range is half open and counts single samples, not frames.
Level levelOf(const std::vector<int16_t>& samples, uint64_t from, uint64_t to) {
    int peak = 0;
    double energy = 0;
    uint64_t clamped = 0;
    for (uint64_t k = from; k < to; ++k) {
        // Widened to int so that -32768 has an absolute value; as a peak it gives exactly 0 dBFS.
        const int s = samples[k];
        peak = std::max(peak, std::abs(s));
        energy += static_cast<double>(s) * s;
        clamped += s >= kClampLevel || s <= -kClampLevel;
    }
    // An empty range would divide by zero; it gets 0 and so prints as -inf, like silence.
    const double rms = to > from ? std::sqrt(energy / static_cast<double>(to - from)) : 0;
    return {dbfs(peak), dbfs(rms), clamped};
}
}  // namespace

std::vector<OrderStart> OrderStarts(const std::vector<PlayedRow>& rows) {
    std::vector<OrderStart> starts;
    // Only a change of order opens a new entry: orders 0, 0, 1, 0 give three starts, the last a
    // second pass through 0.
    for (size_t i = 0; i < rows.size(); ++i)
        if (i == 0 || rows[i].order != rows[i - 1].order) starts.push_back({rows[i].frame, rows[i].order, rows[i].pattern});
    return starts;
}

void printLevels(std::FILE* out, const std::vector<int16_t>& samples, int channels,
                 const std::vector<PlayedRow>& rows, const Song& song) {
    const Level whole = levelOf(samples, 0, samples.size());
    const uint64_t frames = samples.size() / static_cast<size_t>(channels);
    std::fprintf(out, "length %.2f s; peak %.1f dBFS, RMS %.1f dBFS; %llu of %zu samples at the clamp (%.4f %%)\n",
                 static_cast<double>(frames) / kMixRate, whole.peakDb, whole.rmsDb,
                 static_cast<unsigned long long>(whole.clamped), samples.size(),
                 100.0 * static_cast<double>(whole.clamped) / std::max<size_t>(samples.size(), 1));
    std::fprintf(out, "order pattern   start s   peak dBFS   RMS dBFS   clamped\n");
    const std::vector<OrderStart> starts = OrderStarts(rows);
    for (size_t i = 0; i < starts.size(); ++i) {
        const uint64_t from = std::min<uint64_t>(starts[i].frame, frames);
        // A stretch ends where the next begins, and the last runs to the end of the rendering.
        // Both ends are held to the frames present, so the sample range stays inside the vector.
        const uint64_t to = i + 1 < starts.size() ? std::min<uint64_t>(starts[i + 1].frame, frames) : frames;
        // Frames become sample indexes here: in stereo, frame 100 starts at sample 200.
        const Level level = levelOf(samples, from * channels, to * channels);
        std::fprintf(out, "%5d %7d %9.2f %11.1f %10.1f %9llu\n", starts[i].order, starts[i].pattern,
                     static_cast<double>(from) / kMixRate, level.peakDb, level.rmsDb,
                     static_cast<unsigned long long>(level.clamped));
    }
    std::vector<int> notes(static_cast<size_t>(song.instrumentCount), 0);
    for (const PlayedRow& row : rows) {
        // An order may name a pattern the module lacks: it plays empty rows.
        if (static_cast<uint32_t>(row.pattern) >= song.allocatedPatternCount) continue;
        const PatternCell* cells = RowCells(song.patterns[row.pattern], static_cast<uint32_t>(row.row), song.channelCount);
        // Only a cell with both a playable note and an instrument the song has is counted.
        // Instruments count from 1 in the cells and from 0 in the tally.
        for (int c = 0; c < song.channelCount; ++c)
            if (cells[c].note >= 1 && cells[c].note <= kNoteCount && cells[c].instrument >= 1 &&
                cells[c].instrument <= song.instrumentCount)
                ++notes[cells[c].instrument - 1];
    }
    std::fprintf(out, "notes per instrument:");
    for (size_t i = 0; i < notes.size(); ++i) std::fprintf(out, " %zu:%d", i, notes[i]);
    std::fprintf(out, "\n");
}
