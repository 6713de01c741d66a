#pragma once
#include "show_builder.h"
#include "song_clock.h"

// The places of our demo. Each adds its textures, library models and scenes
// to the builder under the names the script (content/demo/demo.script)
// uses. Every place has its subject around the origin, a few units high,
// and its camera 0 looks at it from 6 to 12 units away, so that one place's
// camera can serve another place.
//
// Their animations and camera moves are timed in the song's rows from the
// scene's start, and converted to ms through the song's metre: a song at
// another tempo keeps every key on its row. They count in the units the
// script writes (rows-per-beat 4, beats-per-bar 4) and the song's patterns.
constexpr double kBeatRows = 4, kBarRows = 4 * kBeatRows, kPatternRows = 4 * kBarRows;

// "hall": a dark hall of arches and pillars, found by one moving light with
// hard shadows; "dawn": the same hall with the sun rising beyond its door;
// "morning": the sun higher, the lantern gone (each scene's time starts at
// 0 when it comes on, so the sun goes on from where dawn left it only in a
// scene of its own). All three have the same cameras: 0 creeps in (two
// patterns), 1 along the aisle (two patterns), 2 still, down the nave to the
// door (a pattern).
void addHall(ShowBuilder& demo, const SongMetre& metre);
// "title": the name built from bevelled letters. Camera 0 (two patterns).
void addTitle(ShowBuilder& demo, const SongMetre& metre);
// "machine": a machine room of turning, twisting parts with glowing seams.
// Cameras: 0 wide (two patterns), 1 the gears, 2 along the shaft, 3 the
// finale (four patterns).
void addMachine(ShowBuilder& demo, const SongMetre& metre);
// "tube": a flight through a tube that writhes along its path. Cameras: 0
// inside (two patterns), 1 from outside (for a window of the finale).
void addTube(ShowBuilder& demo, const SongMetre& metre);
// "screens": a wall of screens playing the plasma clip. Cameras 0 to 3, one
// pattern each.
void addScreens(ShowBuilder& demo, const SongMetre& metre);
// "garden": a glass garden of tinted panes around a lathe-turned sculpture
// that grows and breathes. Cameras: 0 walks in, 1 circles the sculpture, 2
// climbs around it (two patterns each).
void addGarden(ShowBuilder& demo, const SongMetre& metre);

// Every place, in the order of the scene table.
inline void addDemoPlaces(ShowBuilder& demo, const SongMetre& metre) {
    addHall(demo, metre);
    addTitle(demo, metre);
    addMachine(demo, metre);
    addTube(demo, metre);
    addScreens(demo, metre);
    addGarden(demo, metre);
}
