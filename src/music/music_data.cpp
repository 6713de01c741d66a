#include "music/music_data.h"

#include "music/memory_file.h"
#include "music/module_loader.h"
#include "music/ogg_sample.h"
#include "platform/resources.h"

namespace {
OggStream findStream(const char* type, int id) {
    const platform::ResourceHandle resource = platform::FindResource(id, type);
    const void* data = platform::LockResource(platform::LoadResource(resource));
    if (data == nullptr) return {};
    return {static_cast<const uint8_t*>(data), platform::SizeofResource(resource)};
}
}  // namespace

Song* CreateMusicPlayer() {
    const OggStream module = findStream(kModuleResourceType, kModuleResourceId);
    SetModuleBlock(module.start, module.size);
    OggStream streams[kOggStreamCount];
    for (int i = 0; i < kOggStreamCount; ++i) streams[i] = findStream(kStreamResourceType, i);
    SetOggStreams(streams, kOggStreamCount);
    RegisterFileCallbacks(ModuleOpen, ModuleClose, ModuleRead, ModuleSeek, ModuleTell);
    return CreateSong("", DecodeOggSample, nullptr);
}
