#pragma once

#include "archive/data_cursor.h"

// Reads a section's count and accepts the section only when it is empty.
// Stands in for a section whose loader this build does not have yet: a
// non-zero count is shown to the user as a loading error.
bool AcceptEmptySection(DataCursor& cursor, const char* sectionName);
