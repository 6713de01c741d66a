#include "music/song_length.h"

#include "music/mixer.h"
#include "music/player.h"
#include "music/sequencer.h"
#include "music/song.h"

static_assert(kLongestSongSamples == 600ull * kMixRate);

uint64_t MeasureSongLength(Song* song, uint64_t limit) {
    RewindSong(song);
    bool visited[kOrderTableSize] = {};
    uint64_t samples = 0;
    while (samples < limit) {
        // Tick 0 moves to the next row: to the order the song jumps to, if
        // any, else on within the same order (the very first tick enters
        // order 0).
        if (song->tick == 0) {
            const bool moving = song->nextOrder >= 0 || samples == 0;
            const int next = song->nextOrder >= 0 ? song->nextOrder : song->order;
            if (moving && visited[next]) return samples;
            visited[next] = true;
        }
        ProcessTick(song);
        samples += song->samplesPerTick;
    }
    return limit;
}

uint32_t SongSamplesToMs(uint64_t samples) {
    return static_cast<uint32_t>((samples * 1000 + kMixRate - 1) / kMixRate);
}
