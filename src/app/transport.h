#pragma once
#include <cstdint>
#include <optional>

#include "app/song_map.h"

struct Song;

// Live playback for authoring (--author, --watch): the keys that pause the
// show and move its music through the song, and the loop of one pattern.
// Without it the presentation plays as it always has.
extern bool authoring;

// Maps the song (played through without sound) and takes hold of it,
// playing and not looping, for a null song too (the keys then do nothing).
// Call before the song starts.
void startTransport(Song* song);

// The song was replaced while playing (a reload) and goes on at the sample:
// maps the new song, which must not have started yet (mapping plays it
// through), keeping the pause; a loop goes on in the new song's pattern at
// that sample.
void changeTransportSong(Song* song, uint64_t sample);

// P pauses and resumes; L loops the pattern playing until pressed again;
// Left / Right move one bar, Page Up / Page Down one pattern, Home goes to
// the start. A move starts the song at its target as --from does (what
// comes before is played silently), so what follows sounds as it would have.
// True when the key is one of these.
bool transportKey(uint32_t virtualKey);

// Whether the main loop draws a frame now: always while the music plays;
// while it is paused once after each requestFrame (the picture stands
// still, so grabs of it are the same).
bool frameDue();
void requestFrame();

// The music time of the next frame: the audio is pumped unless paused, and
// a loop brings the music back to the start of its pattern once the clock
// has passed the pattern's end.
uint32_t transportTimeMs();

bool musicPaused();
bool patternLooping();
// The place of the music clock; none without a song.
std::optional<SongPlace> transportPlace();
