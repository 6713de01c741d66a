#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "archive_spec.h"
#include "script_compiler.h"
#include "show_music.h"

// A show made of ordinary files (README "Make your own show"):
//
//   show.script            the tracks and the timeline; a scene track names
//                          a scene by its file's name without the extension
//   scenes/NAME.gltf|.glb  the scenes, at most 10, in the order of their names
//   music.xm | music.song  the song
//   clips/NAME.m1v|.mpg    MPEG-1 video clips, numbered 0, 1, ... in the order
//                          of their names (as many as the clip table has)
struct ShowFolderBuild {
    ArchiveSpec archive;
    ShowMusic music;
    std::vector<std::vector<uint8_t>> clips;  // the clips' bytes, by number
    ScriptNames names;                        // what the script may name
    // "file: what is left out", each once.
    std::vector<std::string> warnings;
    // "file: why" or "file:line: why"; empty when the show was built.
    std::vector<std::string> errors;
};

ShowFolderBuild buildShowFolder(const std::filesystem::path& folder);
