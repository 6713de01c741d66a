#pragma once
#include "archive_spec.h"

// A complete archive that uses every section and every track type: two
// library models (one with a move controller, one with a point light), two
// scenes (copies, a shared placement, cameras, lights, an override, draw
// items, timelines) and nine tracks on a global timeline. withTexture adds
// one 4 x 4 texture (it needs a device that makes textures).
ArchiveSpec sampleArchive(bool withTexture);
