#pragma once
#include <cstdint>
#include <string>

#include "archive/data_cursor.h"

// One section loader: reads its section from the cursor and returns false
// only after an error it has already shown to the user.
using SectionLoader = bool (*)(DataCursor& cursor);

// The six sections in archive order: their loaders and their names.
constexpr int kArchiveSections = 6;
extern const SectionLoader kArchiveSectionLoaders[kArchiveSections];
extern const char* const kArchiveSectionNames[kArchiveSections];

// Every section starts with a four-byte count: where the data ends before
// section s's count, what to tell the user; empty when the count is there.
std::string MissingSectionCount(const DataCursor& cursor, int s);

// Reads the archive front to back with one cursor through the six section
// loaders in their fixed order. The first loader that fails ends the chain;
// what was loaded before it stays loaded.
bool LoadArchive(const uint8_t* archive, uint32_t size);

// Loads an archive file the user named, as LoadArchive loads the built-in
// one, and says why it cannot be played: the message of the loader that
// failed, or where the file ends before a section's count (an empty or cut
// file would otherwise load as sections without entries). Empty when it
// loaded; the messages are not shown.
std::string LoadArchiveFile(const uint8_t* archive, uint32_t size);

// The chain itself, over any list of loaders.
bool RunSectionLoaders(DataCursor& cursor, const SectionLoader* loaders, int count);

// Releases what loading created: textures, video playback objects and the
// temporary clip files. Runs at shutdown, before the device is released.
void ReleaseArchiveData();
// Releases all that loading an archive filled: the above, the models,
// scenes, tracks and the global timeline, so that another archive can be
// loaded in its place.
void ReleaseLoadedArchive();
