#pragma once
#include <cstdint>
#include <vector>

#include "scene_writer.h"
#include "xm_writer.h"

// The script of the test show: tracks and the global timeline, written in
// music rows so that every cut falls on the beat. One pass through the song
// (four patterns of 64 rows) plays four sections:
//
//   rows   0-64   the hall orbited, faded in from black; shadows from row 32
//   rows  64-128  the glowing room with glow; streak echoes from row 96
//   rows 128-192  the hall flown across with shadows, through four screen
//                 warps (3 ripples, 12 waves, 9 quarter copy, 6 spiral)
//   rows 192-256  the hall from a corner with accumulation trails, and the
//                 floaters in the right half on a second layer; a fade to
//                 black from row 240 on an invisible layer
//
// and repeats with the song.

// The time at which a row of the song starts, in ms of the music clock:
// rows are speed ticks of samples per tick, at 44,100 samples a second.
uint32_t rowTimeMs(const XmModule& song, uint32_t row);

struct ShowScript {
    std::vector<TrackSpec> tracks;
    std::vector<TimelineEntry> timeline;
};

ShowScript showScript(const XmModule& song);
