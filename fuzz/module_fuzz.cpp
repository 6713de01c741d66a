// Extended Modules from outside, as --music plays them: the loader, then two
// seconds of stereo playback through the sequencer and the mixer (which index
// the sample data with the module's loop points, offsets and envelopes). Any
// input may be refused; none may crash or leak.
#include <cstddef>
#include <cstdint>

#include "app/offline_music.h"
#include "music/memory_file.h"
#include "music/mixer.h"
#include "music/module_loader.h"
#include "music/player.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    constexpr uint32_t kBlockFrames = 1024, kPlayedBlocks = 2 * 44100 / kBlockFrames;
    RegisterFileCallbacks(ModuleOpen, ModuleClose, ModuleRead, ModuleSeek, ModuleTell);
    SetModuleBlock(data, static_cast<uint32_t>(size));
    Song* song = CreateSong("", nullptr, nullptr);
    if (song == nullptr) return 0;
    SetOutputChannels(kStereo);
    if (startOfflineMusic(song, 0)) {
        static int16_t frames[kBlockFrames * kStereo];
        for (uint32_t block = 0; block < kPlayedBlocks; ++block) mixOfflineMusic(kBlockFrames, frames);
    }
    FreeSong(song);
    return 0;
}
