#pragma once
#include <cstdint>
#include <string>

#include "music/song.h"

// How the loader reaches the module's bytes. The host installs all five once;
// the loader never touches files itself.
struct ModuleFileCallbacks {
    void* (*open)(const char* name);  // null on failure
    void (*close)(void* handle);
    int32_t (*read)(void* buffer, int32_t count, void* handle);  // result ignored by the loader
    void (*seek)(void* handle, int32_t offset, int mode);         // 0 start, 1 current, 2 end
    int32_t (*tell)(void* handle);
};

// Installs the five callbacks; if any is null, all five are cleared.
void RegisterFileCallbacks(void* (*open)(const char*), void (*close)(void*), int32_t (*read)(void*, int32_t, void*),
                           void (*seek)(void*, int32_t, int), int32_t (*tell)(void*));
// True when all five callbacks are installed.
bool HaveFileCallbacks();
const ModuleFileCallbacks& FileCallbacks();

// Loads the module that the open callback gives for name. Null when it cannot
// be opened, is not an Extended Module, or does not fit the player's model.
Song* CreateSong(const char* name, SampleLoadCallback sampleLoad, SampleReadyCallback sampleReady);
// Why the last CreateSong gave null, as one line for the user; empty after
// a song loaded.
const std::string& LastSongLoadError();
// The pattern cells the song holds in memory.
uint64_t PatternCellsHeld(const Song& song);
// False for a null song.
bool FreeSong(Song* song);
