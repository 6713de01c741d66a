#pragma once

#include "music/song.h"
#include "xm_writer.h"

// A module as the player loaded it, as far as the SongClock counts it: the
// order list, every pattern's rows and held cells, the channel count, the
// first speed and tempo and the restart position. Its name, flags and
// instruments stay the XmModule's defaults. A tracker's module built in is
// timed through this, so that its script's times follow its own speed and
// tempo as the player plays them.
XmModule timingOf(const Song& song);
