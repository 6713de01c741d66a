#pragma once
#include "archive/data_cursor.h"

// Reads the track section: the tracks (building the curves of their types)
// and the global timeline. False after data that name a layer, scene,
// camera, video clip or channel that does not exist (shown to the user),
// having read the section to its end all the same; the tracks before the
// first refused one are loaded. A section cut short loads the whole tracks,
// items and timeline entries that are there.
bool LoadTracks(DataCursor& cursor);
