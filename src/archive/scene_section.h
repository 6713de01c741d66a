#pragma once
#include "archive/data_cursor.h"
#include "scene/scene.h"

// Reads the scene section into the SceneTable: the count, then one scene
// record per slot. False after a mesh buffer the device refused or data that
// do not fit the scene's tables (both shown to the user). A section cut short
// loads what it has; the scenes past the cut read as empty ones.
bool LoadScenes(DataCursor& cursor);

// One scene record into a scene as constructed: its own model, placements,
// camera curves, timeline, channel overrides and draw list; then its lights.
bool LoadScene(DataCursor& cursor, Scene& scene);

// A timeline entry count and its entries, added to the timeline. Entries
// must name channels inside the channel table (the entries before the first
// that does not are added, and the block is read to its end all the same); a
// count beyond the data gives the whole entries that are there. Also read by
// the track section.
bool ReadTimelineEntries(DataCursor& cursor, Timeline& timeline, const char* sectionName);
