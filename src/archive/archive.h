#pragma once
#include <cstdint>

#include "archive/data_cursor.h"

// One section loader: reads its section from the cursor and returns false
// only after an error it has already shown to the user.
using SectionLoader = bool (*)(DataCursor& cursor);

// Reads the archive front to back with one cursor through the six section
// loaders in their fixed order. The first loader that fails ends the chain;
// what was loaded before it stays loaded.
bool LoadArchive(const uint8_t* archive, uint32_t size);

// The chain itself, over any list of loaders.
bool RunSectionLoaders(DataCursor& cursor, const SectionLoader* loaders, int count);

// Releases what loading created: textures, video playback objects and the
// temporary clip files. Runs at shutdown, before the device is released.
void ReleaseArchiveData();
