/*
 * Holds the authoring run's control over the music: pause, pattern loop and moves. Keys change the
 * state through transportKey, frameDue decides whether a frame is drawn, and transportTimeMs then
 * pumps the audio, applies the loop and gives the frame's time. startTransport maps the song
 * first, since moves, loops and the place shown are all looked up in songMap.
 */
#include "app/transport.h"

#include <utility>

#include "music/player.h"
#include "platform/window.h"

bool authoring = false;

namespace {
Song* transportSong = nullptr;
SongMap songMap;
bool musicHeld = false;
bool loopOn = false;
// Holds a real stretch only while loopOn is set; wherever loopOn goes on, this is filled at once.
SongLoop patternLoop{};
bool frameAsked = false;

void moveMusic(SongMove move) {
    const std::optional<uint64_t> target = moveTarget(songMap, SamplesMixed(), move);
    if (!target) return;
    StartSongAt(transportSong, *target);
    // The loop follows the music to the pattern it lands in.
    if (loopOn) patternLoop = patternLoopAt(songMap, *target);
}

std::optional<SongMove> moveOfKey(uint32_t virtualKey) {
    switch (virtualKey) {
        case platform::VK_LEFT: return SongMove::kBarBack;
        case platform::VK_RIGHT: return SongMove::kBarOn;
        case platform::VK_PRIOR: return SongMove::kPatternBack;
        case platform::VK_NEXT: return SongMove::kPatternOn;
        case platform::VK_HOME: return SongMove::kToStart;
        default: return std::nullopt;
    }
}
}  // namespace

void startTransport(Song* played) {
    transportSong = played;
    songMap = mapSong(played);
    musicHeld = loopOn = frameAsked = false;
}

// Keeps the pause and, where the new song has rows, the loop, unlike startTransport, which clears
// both. The loop is laid around the sample passed in, not around SamplesMixed().
void changeTransportSong(Song* played, uint64_t sample) {
    transportSong = played;
    songMap = mapSong(played);
    loopOn = loopOn && !songMap.rows.empty();
    if (loopOn) patternLoop = patternLoopAt(songMap, sample);
}

bool transportKey(uint32_t virtualKey) {
    if (virtualKey == 'P') {
        musicHeld = !musicHeld;
    } else if (virtualKey == 'L') {
        // Turning the loop on needs rows, as patternLoopAt reads the map without checking; turning
        // it off always works.
        loopOn = !loopOn && !songMap.rows.empty();
        if (loopOn) patternLoop = patternLoopAt(songMap, SamplesMixed());
    } else if (const std::optional<SongMove> move = moveOfKey(virtualKey)) {
        moveMusic(*move);
    } else {
        return false;
    }
    // Asked for after each key handled here, so a paused picture still shows the change.
    requestFrame();
    return true;
}

// Uses up the request when paused, so ask once per frame. While the music plays the request is not
// looked at and stays set until the first look after a pause.
bool frameDue() { return !musicHeld || std::exchange(frameAsked, false); }

void requestFrame() { frameAsked = true; }

uint32_t transportTimeMs() {
    if (!musicHeld) PumpAudio();
    // Checked after the pump, which may have carried the music past the loop's end.
    if (loopOn && SamplesMixed() >= patternLoop.end) {
        StartSongAt(transportSong, loopedSample(patternLoop, SamplesMixed()));
        if (!musicHeld) PumpAudio();
    }
    return MusicClockMs();
}

bool musicPaused() { return musicHeld; }

bool patternLooping() { return loopOn; }

std::optional<SongPlace> transportPlace() {
    if (songMap.rows.empty()) return std::nullopt;
    return placeOfRow(songMap, rowAt(songMap, SamplesMixed()));
}
