#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "xm_writer.h"

// A show folder's song: "music.xm", a tracker's module played as it is, or
// "music.song", our song's text, compiled into a module that carries its
// instruments' sounds as samples.
struct ShowMusic {
    std::filesystem::path path;  // the file it came from
    std::vector<uint8_t> module;  // a module the player loads as it is
    XmModule timing;              // what the script's times are counted in
};

// False with "file: what is wrong" (a song text's with its lines) in *errors
// when the folder has neither file or both, or the one it has cannot be played.
bool readShowMusic(const std::filesystem::path& folder, ShowMusic* music, std::vector<std::string>* errors);

// A song text's module, as readShowMusic makes it of "music.song".
bool readSongText(const std::filesystem::path& path, ShowMusic* music, std::vector<std::string>* errors);
