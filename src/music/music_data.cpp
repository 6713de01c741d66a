/*
 * Builds the song from the program's resources: the module block and file callbacks must be in
 * place before CreateSong, which reads through them, and so must the streams, which are decoded
 * while the song loads. Whether stream 0 exists decides both where samples come from and the
 * output channels.
 */
#include "music/music_data.h"

#include "music/memory_file.h"
#include "music/mixer.h"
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

// Our own song has a stream for its first instrument; a tracker's module has none.
bool haveInstrumentStreams() { return platform::FindResource(0, kStreamResourceType) != nullptr; }
}  // namespace

Song* CreateMusicPlayer() {
    const OggStream module = findStream(kModuleResourceType, kModuleResourceId);
    SetModuleBlock(module.start, module.size);
    RegisterFileCallbacks(ModuleOpen, ModuleClose, ModuleRead, ModuleSeek, ModuleTell);
    if (!haveInstrumentStreams()) return CreateSong("", nullptr, nullptr);
    // SetOggStreams copies these entries into its own table, so the array need not outlive this
    // call.
    OggStream streams[kOggStreamCount];
    for (int i = 0; i < kOggStreamCount; ++i) streams[i] = findStream(kStreamResourceType, i);
    SetOggStreams(streams, kOggStreamCount);
    return CreateSong("", DecodeOggSample, nullptr);
}

int BuiltInSongChannels() { return haveInstrumentStreams() ? kMono : kStereo; }
