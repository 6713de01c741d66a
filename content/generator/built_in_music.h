#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "xm_writer.h"

// The music the program carries, from the song source the build names: our
// song's text (compiled into a module with zero-filled sample areas and one
// sound per instrument, each encoded as a stream of its own) or a tracker's
// module, a path ending in ".xm" (in any case), built in as its bytes with
// the samples it stores, and no sounds.
struct BuiltInMusic {
    std::vector<uint8_t> module;  // module.xm's bytes
    XmModule timing;              // what the script's times are counted in
    std::vector<std::vector<int16_t>> sounds;  // mono, 44,100 Hz, one per instrument
};

bool isTrackerModulePath(const std::string& path);

// Reads the song source at path. A tracker's module must load with the
// program's own loader; on a fault puts "file: what is wrong" messages
// (the song text's with their lines) into *errors and returns false.
bool readBuiltInMusic(const std::string& path, BuiltInMusic* music, std::vector<std::string>* errors);
