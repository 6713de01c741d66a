#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/song_map.h"

// The lines of the authoring overlay, from what it shows.

// A track of the script that is on: its number in the archive, type and layer.
struct TrackOn {
    uint32_t index;
    uint32_t type;  // TrackType
    uint32_t layer;
};

struct OverlayFacts {
    uint32_t musicMs = 0;
    std::optional<SongPlace> place;  // none without a song
    bool paused = false;
    bool looping = false;
    std::vector<TrackOn> tracksOn;
    double frameMs = 0.0;  // 0: not measured yet
    double framesPerSecond = 0.0;
    std::string reloadStatus;  // empty: no line
    std::vector<std::string> reloadErrors;
};

struct OverlayLine {
    std::string text;
    bool error;  // drawn in the errors' colour
};

// The overlay's lines are at most this long; longer ones go on in lines of
// their own, indented.
constexpr size_t kOverlayLineLength = 80;

// The music time with its place (ms, ORDER.ROW, BAR:BEAT) and whether it is
// paused or looping, the tracks on (number, type as the script names it,
// layer), the frame time and rate, then the last reload's line and its
// errors.
std::vector<OverlayLine> overlayLines(const OverlayFacts& facts);
