#pragma once

#include "archive/data_cursor.h"

// The six section loaders, in archive order. The sections carry no
// lengths: where one ends is known only by reading it. The material and
// track loaders read their whole section even when they refuse it, so that
// the sections after it can still be read (archive inspection does); the
// others stop where they find the fault.
bool LoadTextures(DataCursor& cursor);
bool LoadMaterials(DataCursor& cursor);
bool LoadModels(DataCursor& cursor);
bool LoadScenes(DataCursor& cursor);
bool LoadTracks(DataCursor& cursor);
bool LoadVideoClipSection(DataCursor& cursor);

// Shutdown halves of the sections that hold device or file resources.
void ReleaseTextures();
void ReleaseVideoSection();
