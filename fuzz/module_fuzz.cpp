// Extended Modules from outside: the loader, then two seconds of playback
// through the sequencer and the mixer (which index the sample data with the
// module's loop points, offsets and envelopes). Any input may be refused;
// none may crash or leak.
#include <cstddef>
#include <cstdint>

#include "app/offline_music.h"
#include "music/memory_file.h"
#include "music/module_loader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    constexpr uint32_t kPlayedSamples = 2 * 44100;
    RegisterFileCallbacks(ModuleOpen, ModuleClose, ModuleRead, ModuleSeek, ModuleTell);
    SetModuleBlock(data, static_cast<uint32_t>(size));
    Song* song = CreateSong("", nullptr, nullptr);
    if (song == nullptr) return 0;
    if (startOfflineMusic(song, 0)) mixOfflineMusic(kPlayedSamples, nullptr);
    FreeSong(song);
    return 0;
}
