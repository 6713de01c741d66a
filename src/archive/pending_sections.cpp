// Section loaders that this build does not have yet: each accepts only an
// empty section. A loader moves out of this file into its own when written.
#include "archive/empty_section.h"
#include "archive/sections.h"

bool LoadScenes(DataCursor& cursor) { return AcceptEmptySection(cursor, "scene"); }
bool LoadTracks(DataCursor& cursor) { return AcceptEmptySection(cursor, "track"); }
