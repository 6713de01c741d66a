/*
 * Reads a time from text and turns it into milliseconds of music. parseSongTime checks only the
 * form and the ranges, without a song; songTimeMs then walks the song to find the row's first
 * sample, so whether the place exists is known only there.
 */
#include "app/song_time.h"

#include <cctype>

#include "music/mixer.h"
#include "music/song_length.h"

namespace {

// Decimal digits only, within 32 bits; sets *end after them.
std::optional<uint32_t> number(const char* text, const char** end) {
    uint64_t value = 0;
    const char* p = text;
    for (; std::isdigit(static_cast<unsigned char>(*p)); ++p) {
        value = value * 10 + static_cast<uint64_t>(*p - '0');
        // Checked after each digit, so value is still within 32 bits before the next
        // multiplication and cannot overflow its 64.
        if (value > UINT32_MAX) return std::nullopt;
    }
    // No digit at all is refused, which rules out an empty text, a sign, and "4." with nothing
    // after the dot.
    if (p == text) return std::nullopt;
    *end = p;
    return static_cast<uint32_t>(value);
}

std::string placeText(const SongTime& time) {
    const char separator = time.kind == SongTime::Kind::orderRow ? '.' : ':';
    return std::to_string(time.first) + separator + std::to_string(time.second);
}

}  // namespace

std::optional<SongTime> parseSongTime(const char* text) {
    const char* end = text;
    const std::optional<uint32_t> first = number(text, &end);
    if (!first) return std::nullopt;
    if (*end == '\0') return SongTime{SongTime::Kind::milliseconds, *first, 0};
    if (*end != '.' && *end != ':') return std::nullopt;
    const SongTime::Kind kind = *end == '.' ? SongTime::Kind::orderRow : SongTime::Kind::barBeat;
    const std::optional<uint32_t> second = number(end + 1, &end);
    if (!second || *end != '\0') return std::nullopt;
    // Bars and beats count from 1, so a 0 would wrap in the subtractions of songTimeMs; ORDER.ROW
    // may hold zeros.
    if (kind == SongTime::Kind::barBeat && (*first == 0 || *second == 0 || *second > kBeatsPerBar)) return std::nullopt;
    return SongTime{kind, *first, *second};
}

// Writes *ms only on success and *error only on failure. The row's sample is rounded down to
// milliseconds and one is added, so a row starting at sample 0 gives 1.
bool songTimeMs(const SongTime& time, Song* song, uint32_t* ms, std::string* error) {
    if (time.kind == SongTime::Kind::milliseconds) {
        *ms = time.first;
        return true;
    }
    if (song == nullptr) {
        *error = "there is no song to find " + placeText(time) + " in";
        return false;
    }
    // BAR:BEAT counts the rows played from the first.
    const uint64_t wantedRow =
        (uint64_t{time.first - 1} * kBeatsPerBar + (time.second - 1)) * kRowsPerBeat;
    // 3:2 gives wantedRow (2 * 4 + 1) * 4 = 36, matched against the rows played before the current
    // one. ORDER.ROW does not use that value.
    uint64_t rowsPlayed = 0;
    std::optional<uint64_t> start;
    WalkSongOnce(song, kLongestSongSamples, [&](int order, int row, uint64_t sample) {
        const bool found = time.kind == SongTime::Kind::orderRow
                               ? order == static_cast<int>(time.first) && row == static_cast<int>(time.second)
                               : rowsPlayed == wantedRow;
        ++rowsPlayed;
        if (found) start = sample;
        return !found;
    });
    if (!start) {
        *error = placeText(time) + " is not in the song (once through)";
        return false;
    }
    *ms = static_cast<uint32_t>(*start * 1000 / kMixRate) + 1;
    return true;
}
