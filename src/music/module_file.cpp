#include "music/module_file.h"

#include <cstdint>
#include <vector>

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
    RegisterFileCallbacks(ModuleOpen, ModuleClose, ModuleRead, ModuleSeek, ModuleTell);
    SetModuleBlock(bytes.data(), static_cast<uint32_t>(bytes.size()));
    Song* song = CreateSong(path.c_str(), nullptr, nullptr);
    // The song holds copies of all it needs; the bytes go with this call.
    SetModuleBlock(nullptr, 0);
    if (song == nullptr) *error = "cannot play '" + path + "': " + LastSongLoadError();
    return song;
}
