#pragma once
#include <string>
#include <vector>

#include "synth_patch.h"
#include "xm_writer.h"

// Reads the song's text (the format is described in the README): the
// header, the instruments with their envelopes and synthesis settings, the
// patterns and the order list. The module comes out complete except for the
// sample data, which is synthesised from the patches (one per instrument).
struct SongSource {
    XmModule module;
    std::vector<SynthPatch> patches;
};

struct SongReading {
    SongSource song;
    // "file:line: what is wrong" in the order found: the first 20, then "… and N
    // more" (content/text/line_reader.h).
    std::vector<std::string> errors;
};

SongReading readSong(const std::string& text, const std::string& fileName);
