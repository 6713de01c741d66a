/*
 * Builds the overlay's text from one OverlayFacts, without drawing and without state kept between
 * calls. overlayLines puts the parts in order: musicLine and frameLine give one line each, while
 * the parts of open length (the tracks, the reload's line and its errors) go through addWrapped,
 * which may append several.
 */
#include "app/overlay_text.h"

#include <cstdio>
#include <iterator>

namespace {

// The script's words for the track types, by TrackType.
constexpr const char* kTrackTypeNames[] = {"scene", "viewport", "shadows", "streak", "accumulation",
                                           "fade",  "warp",     "glow",    "video"};

std::string trackText(const TrackOn& track) {
    // A type beyond the table is shown by its number instead of reading past the end: index 7,
    // type 12, layer 3 gives "7 type12/3".
    const std::string type = track.type < std::size(kTrackTypeNames) ? kTrackTypeNames[track.type]
                                                                    : "type" + std::to_string(track.type);
    return std::to_string(track.index) + " " + type + "/" + std::to_string(track.layer);
}

// Adds the text as lines of kOverlayLineLength at most, breaking after the
// last space that fits (anywhere in a word longer than a line); the lines
// after the first are indented by two spaces.
void addWrapped(const std::string& text, bool error, std::vector<OverlayLine>* lines) {
    std::string rest = text;
    std::string indent;
    while (indent.size() + rest.size() > kOverlayLineLength) {
        const size_t room = kOverlayLineLength - indent.size();
        // The search starts at room itself, one past the last character that fits, since a space
        // there lets the piece fill the line exactly.
        const size_t space = rest.rfind(' ', room);
        // A space at position 0 is passed over, as breaking there would give a line without text.
        const size_t cut = space != std::string::npos && space > 0 ? space : room;
        lines->push_back({indent + rest.substr(0, cut), error});
        // The space broken at is dropped; rest is longer than room here, so rest[cut] exists.
        rest = rest.substr(rest[cut] == ' ' ? cut + 1 : cut);
        indent = "  ";
    }
    lines->push_back({indent + rest, error});
}

std::string musicLine(const OverlayFacts& facts) {
    std::string line = "music " + std::to_string(facts.musicMs) + " ms";
    if (facts.place) {
        const SongPlace& p = *facts.place;
        line += "  " + std::to_string(p.order) + "." + std::to_string(p.row) + "  " + std::to_string(p.bar) + ":" +
                std::to_string(p.beat);
    }
    if (facts.paused) line += "  paused";
    if (facts.looping) line += "  looping the pattern";
    return line;
}

std::string frameLine(const OverlayFacts& facts) {
    if (facts.frameMs <= 0.0) return "frame -";
    char text[64];
    std::snprintf(text, sizeof text, "frame %.1f ms  %.1f fps", facts.frameMs, facts.framesPerSecond);
    return text;
}

}  // namespace

std::vector<OverlayLine> overlayLines(const OverlayFacts& facts) {
    std::vector<OverlayLine> lines;
    lines.push_back({musicLine(facts), false});
    std::string tracks = "tracks on:";
    for (const TrackOn& track : facts.tracksOn) tracks += " " + trackText(track);
    if (facts.tracksOn.empty()) tracks += " none";
    addWrapped(tracks, false, &lines);
    lines.push_back({frameLine(facts), false});
    if (!facts.reloadStatus.empty()) addWrapped(facts.reloadStatus, false, &lines);
    for (const std::string& error : facts.reloadErrors) addWrapped(error, true, &lines);
    return lines;
}
