#pragma once
#include "archive_spec.h"

// The test show, the fixture of the renderer's golden pictures. A
// few small scenes that exercise every part of the renderer (per-pixel
// point lights with shadows, normal and specular maps, glow, streak,
// accumulation, screen warps, fades, a second layer in a viewport), timed
// by rows of its own clock: the four-pattern song it was cut to (speed 6 at
// 140 BPM), which its golden pictures are taken at.
ArchiveSpec testShowArchive();
