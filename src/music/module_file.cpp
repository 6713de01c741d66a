/*
 * Loads a song from module bytes by serving them to the song loader through process-wide file
 * callbacks; a path is first read whole into memory.
 */
#include "music/module_file.h"

#include "music/memory_file.h"
#include "music/module_loader.h"
#include "platform/files.h"

Song* LoadModuleFile(const std::string& path, std::string* error) {
    std::vector<uint8_t> bytes;
    std::string why;
    if (!platform::readWholeFile(path, &bytes, &why)) {
        *error = "cannot read '" + path + "': " + why;
        return nullptr;
    }
    return LoadModuleBytes(bytes, path, error);
}

Song* LoadModuleBytes(const std::vector<uint8_t>& bytes, const std::string& name, std::string* error) {
    RegisterFileCallbacks(ModuleOpen, ModuleClose, ModuleRead, ModuleSeek, ModuleTell);
    SetModuleBlock(bytes.data(), static_cast<uint32_t>(bytes.size()));
    // Without a sample-load callback, the sample data is read from the block and delta-decoded.
    Song* song = CreateSong(name.c_str(), nullptr, nullptr);
    // The song holds copies of all it needs; the bytes go with this call.
    SetModuleBlock(nullptr, 0);
    // The next CreateSong clears this reason, so it is copied now; success leaves *error
    // untouched.
    if (song == nullptr) *error = "cannot play '" + name + "': " + LastSongLoadError();
    return song;
}
