#include "music/song_length.h"

#include <utility>
#include <vector>

#include "music/mixer.h"
#include "music/player.h"
#include "music/sequencer.h"
#include "music/song.h"

static_assert(kLongestSongSamples == 600ull * kMixRate);

namespace {
// The song's sample records as they were before a measuring run. Effects
// write into them (E5 sets the finetune of the sample it plays, for every
// later note), so the run puts them back when it ends: playback must hear
// the song as loaded, measured or not.
class SavedSampleRecords {
public:
    explicit SavedSampleRecords(const Song& song) {
        for (int i = 0; i < song.heldInstrumentCount; ++i) {
            const Instrument& instrument = song.instruments[i];
            for (uint32_t s = 0; s < instrument.sampleCount; ++s)
                saved_.emplace_back(instrument.samples[s], *instrument.samples[s]);
        }
    }
    ~SavedSampleRecords() {
        for (const auto& [sample, record] : saved_) *sample = record;
    }
    SavedSampleRecords(const SavedSampleRecords&) = delete;
    SavedSampleRecords& operator=(const SavedSampleRecords&) = delete;

private:
    std::vector<std::pair<Sample*, Sample>> saved_;
};
}  // namespace

uint64_t WalkSongOnce(Song* song, uint64_t limit, const RowVisitor& rowStarted) {
    const SavedSampleRecords saved(*song);
    RewindSong(song);
    bool visited[kOrderTableSize] = {};
    uint64_t samples = 0;
    while (samples < limit) {
        // Tick 0 moves to the next row: to the order the song jumps to, if
        // any, else on within the same order (the very first tick enters
        // order 0).
        const bool rowStarts = song->tick == 0;
        if (rowStarts) {
            const bool moving = song->nextOrder >= 0 || samples == 0;
            const int next = song->nextOrder >= 0 ? song->nextOrder : song->order;
            if (moving && visited[next]) return samples;
            visited[next] = true;
        }
        ProcessTick(song);
        if (rowStarts && rowStarted && !rowStarted(song->order, song->row, samples)) return samples;
        samples += song->samplesPerTick;
    }
    return limit;
}

uint64_t MeasureSongLength(Song* song, uint64_t limit) { return WalkSongOnce(song, limit, nullptr); }

uint32_t SongSamplesToMs(uint64_t samples) {
    return static_cast<uint32_t>((samples * 1000 + kMixRate - 1) / kMixRate);
}
