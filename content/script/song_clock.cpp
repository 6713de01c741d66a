#include "song_clock.h"

#include <cmath>

#include "music/module_format.h"

namespace {
constexpr uint64_t kSampleRate = 44100;

// The player's own arithmetic (2.5 / bpm seconds in float and double steps),
// so that tempos whose exact tick falls near a whole sample round alike.
uint64_t samplesPerTick(uint32_t bpm) {
    const float scaled = static_cast<float>(bpm) * 0.4f;
    return static_cast<uint64_t>(1000.0 / scaled * static_cast<double>(kSampleRate) * static_cast<double>(0.001f));
}
}  // namespace

SongClock::SongClock(const XmModule& song) {
    uint32_t speed = song.speed, bpm = song.bpm;
    uint64_t sample = 0;
    for (size_t o = 0; o < song.orders.size(); ++o) {
        orderFirstRows_.push_back(static_cast<uint32_t>(rowStarts_.size()));
        const XmPattern& pattern = song.patterns.at(song.orders[o]);
        for (uint32_t r = 0; r < pattern.rows; ++r) {
            uint32_t delay = 0;
            for (uint32_t c = 0; c < song.channels; ++c) {
                const size_t index = static_cast<size_t>(r) * song.channels + c;
                if (index >= pattern.cells.size()) break;
                const XmCell& cell = pattern.cells[index];
                if (cell.effect == kSpeedBpm && cell.parameter != 0) {
                    if (cell.parameter < kLowestBpm)
                        speed = cell.parameter;
                    else
                        bpm = cell.parameter;
                } else if (cell.effect == kExtended && cell.parameter >> 4 == kPatternDelay) {
                    delay = cell.parameter & 0xF;
                } else if (cell.effect == kPositionJump || cell.effect == kPatternBreak) {
                    error_ = "the song jumps at order " + std::to_string(o) + " row " + std::to_string(r) +
                             ": its rows have no single count";
                }
            }
            if (rowStarts_.empty()) firstRowSamples_ = speed * samplesPerTick(bpm);
            rowStarts_.push_back(sample);
            sample += (1 + delay) * speed * samplesPerTick(bpm);
        }
    }
    rowStarts_.push_back(sample);
    repeatsAlike_ = song.restartPosition == 0 && speed == song.speed && bpm == song.bpm;
}

uint32_t SongClock::firstRowOf(uint32_t order) const {
    return order < orderFirstRows_.size() ? orderFirstRows_[order] : rowCount();
}

uint32_t SongClock::rowStartMs(uint32_t row, uint32_t pass) const {
    return static_cast<uint32_t>((pass * rowStarts_.back() + rowStarts_[row]) * 1000 / kSampleRate);
}

uint32_t SongMetre::ms(double rows) const {
    // Exact for whole rows: their samples times 1000 are whole numbers well
    // inside a double's, and a quotient that is not whole lies at least
    // 1 / 44,100 below the next whole ms.
    return static_cast<uint32_t>(std::floor(rows * static_cast<double>(rowSamples_) * 1000 / kSampleRate));
}

uint32_t KeyTimes::until(double rows) {
    const uint32_t end = metre_.ms(rows), duration = end - endMs_;
    endMs_ = end;
    return duration;
}
