#pragma once

#include "archive/data_cursor.h"

// The six section loaders, in archive order.
bool LoadTextures(DataCursor& cursor);
bool LoadMaterials(DataCursor& cursor);
bool LoadModels(DataCursor& cursor);
bool LoadScenes(DataCursor& cursor);
bool LoadTracks(DataCursor& cursor);
bool LoadVideoClipSection(DataCursor& cursor);

// Shutdown halves of the sections that hold device or file resources.
void ReleaseTextures();
void ReleaseVideoSection();
