#pragma once
#include "archive_spec.h"

// A picture that stands still, for the live tests to look at whatever the
// music time: layer 0 fades the whole screen grey, so the picture reaches
// every edge of its area; layer 1, over the whole screen, shows a white
// rectangle lit by a grey ambient light that covers about half the screen
// and is a glow source, with glow on. The glow-only view (H) changes most of
// it, as does the free camera (Space) once it moves towards the rectangle.
ArchiveSpec stillArchive();
