#pragma once
#include "demo_builder.h"

// The places of our demo. Each adds its textures, library models and scenes
// to the builder under the names the script (content/demo/demo.script)
// uses. Every place has its subject around the origin, a few units high,
// and its camera 0 looks at it from 6 to 12 units away, so that one place's
// camera can serve another place.

// "hall": a dark hall of arches and pillars, found by one moving light with
// hard shadows; "dawn": the same hall with the sun rising beyond its door;
// "morning": the sun higher, the lantern gone (each scene's time starts at
// 0 when it comes on, so the sun goes on from where dawn left it only in a
// scene of its own). All three have the same cameras: 0 creeps in (15 s), 1 along the aisle (15 s),
// 2 still, down the nave to the door (7.5 s).
void addHall(DemoBuilder& demo);
// "title": the name built from bevelled letters. Camera 0 (15 s).
void addTitle(DemoBuilder& demo);
// "machine": a machine room of turning, twisting parts with glowing seams.
// Cameras: 0 wide (15 s), 1 the gears, 2 along the shaft, 3 the finale (30 s).
void addMachine(DemoBuilder& demo);
// "tube": a flight through a tube that writhes along its path. Cameras: 0
// inside (15 s), 1 from outside (for a window of the finale).
void addTube(DemoBuilder& demo);
// "screens": a wall of screens playing the plasma clip. Cameras 0 to 3, one
// pattern (7.5 s) each.
void addScreens(DemoBuilder& demo);
// "garden": a glass garden of tinted panes around a lathe-turned sculpture
// that grows and breathes. Cameras: 0 walks in, 1 circles the sculpture, 2
// climbs around it (15 s each).
void addGarden(DemoBuilder& demo);

// Every place, in the order of the scene table.
inline void addDemoPlaces(DemoBuilder& demo) {
    addHall(demo);
    addTitle(demo);
    addMachine(demo);
    addTube(demo);
    addScreens(demo);
    addGarden(demo);
}
