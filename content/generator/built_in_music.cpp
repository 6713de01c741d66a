/*
 * Turns a song source into module bytes and the timing that goes with them, choosing the route by
 * the path's ending. A ".xm" file is kept byte for byte and loaded once, for the loader's verdict
 * and the timing; other paths are compiled as song text, which also yields the sounds.
 */
#include "built_in_music.h"

#include <cctype>

#include "music/memory_file.h"
#include "music/module_loader.h"
#include "platform/files.h"
#include "song_compiler.h"
#include "song_timing.h"

namespace {
// Loads the module as the program loads a module whose samples are its own
// (no sample-load callback), for the loader's verdict and the timing.
bool readTrackerModule(const std::string& path, BuiltInMusic* music, std::string* error) {
    if (!platform::readWholeFile(path, &music->module, error)) return false;
    // The callbacks and the memory block must both be set before CreateSong, which reads the
    // module through them.
    RegisterFileCallbacks(ModuleOpen, ModuleClose, ModuleRead, ModuleSeek, ModuleTell);
    SetModuleBlock(music->module.data(), static_cast<uint32_t>(music->module.size()));
    Song* song = CreateSong("", nullptr, nullptr);
    if (song == nullptr) {
        *error = LastSongLoadError();
        return false;
    }
    music->timing = timingOf(*song);
    FreeSong(song);
    return true;
}
}  // namespace

bool isTrackerModulePath(const std::string& path) {
    const size_t n = path.size();
    // The length test comes first, since n - 3 would wrap on a shorter path.
    return n >= 3 && path[n - 3] == '.' && std::tolower(static_cast<unsigned char>(path[n - 2])) == 'x' &&
           std::tolower(static_cast<unsigned char>(path[n - 1])) == 'm';
}

bool readBuiltInMusic(const std::string& path, BuiltInMusic* music, std::vector<std::string>* errors) {
    if (isTrackerModulePath(path)) {
        std::string error;
        if (readTrackerModule(path, music, &error)) return true;
        errors->push_back(path + ": " + error);
        return false;
    }
    CompiledSong song;
    if (!compileSongFile(path, &song, errors)) return false;
    // writeXm has to run before the next line moves song.module away.
    music->module = writeXm(song.module);
    music->timing = std::move(song.module);
    music->sounds = std::move(song.sounds);
    return true;
}
