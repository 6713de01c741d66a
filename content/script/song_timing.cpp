#include "song_timing.h"

XmModule timingOf(const Song& song) {
    XmModule timing;
    timing.channels = static_cast<uint16_t>(song.channelCount);
    timing.speed = static_cast<uint16_t>(song.defaultSpeed);
    timing.bpm = static_cast<uint16_t>(song.defaultBpm);
    timing.restartPosition = static_cast<uint16_t>(song.restartPosition);
    timing.orders.assign(song.orderTable, song.orderTable + song.songLength);
    // Every order names a pattern below allocatedPatternCount (the loader
    // gives those the file lacks 64 empty rows). The rows past storedRows
    // are empty, as an XmPattern's missing cells are.
    for (uint32_t p = 0; p < song.allocatedPatternCount; ++p) {
        const Pattern& pattern = song.patterns[p];
        XmPattern& written = timing.patterns.emplace_back();
        written.rows = static_cast<uint16_t>(pattern.rows);
        const uint64_t cellCount = uint64_t{pattern.storedRows} * static_cast<uint32_t>(song.channelCount);
        for (uint64_t k = 0; k < cellCount; ++k) {
            const PatternCell& cell = pattern.cells[k];
            const uint8_t note = cell.note == kKeyOffNote ? kKeyOffNoteInFile : cell.note;
            written.cells.push_back({note, cell.instrument, cell.volume, cell.effect, cell.parameter});
        }
    }
    return timing;
}
