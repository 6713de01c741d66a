#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "song_reader.h"
#include "xm_writer.h"

// A song ready to write: the module, whose sample areas are zero-filled
// placeholders of the right length and loop, and each instrument's sound,
// which the program decodes from its own stream.
struct CompiledSong {
    XmModule module;
    std::vector<std::vector<int16_t>> sounds;  // mono, 44,100 Hz, one per instrument
};

// Synthesises every instrument of the song read from its text.
CompiledSong compileSong(SongSource source);

// Reads and compiles a song file; on a fault puts "file:line: ..." messages
// into *errors and returns false.
bool compileSongFile(const std::string& path, CompiledSong* song, std::vector<std::string>* errors);
