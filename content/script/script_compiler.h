#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "scene_writer.h"
#include "song_clock.h"

// Compiles a show's script from its text (the format is described in the
// README, "The show's script") into the archive's tracks and global
// timeline. Times are written in the song's terms and converted through its
// clock, so every switch falls on the start of a row.

// What the script may name: the archive's scenes, in scene table order,
// each with its number of cameras, and the number of video clips it lists.
struct ScriptNames {
    struct Scene {
        std::string name;
        uint32_t cameras;
    };
    std::vector<Scene> scenes;
    uint32_t clips = 0;
};

struct CompiledScript {
    std::vector<TrackSpec> tracks;
    std::vector<TimelineEntry> timeline;  // by start, in the order written
};

struct ScriptCompilation {
    CompiledScript script;
    // "file:line: what is wrong" in the order found: the first 20, then "… and N
    // more" (content/text/line_reader.h).
    std::vector<std::string> errors;
};

ScriptCompilation compileScript(const std::string& text, const std::string& fileName, const SongClock& clock,
                                const ScriptNames& names);
