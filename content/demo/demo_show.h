#pragma once
#include "archive_spec.h"
#include "xm_writer.h"

// The test show: the built-in archive until our real demo replaces it. A
// few small scenes that exercise every part of the renderer (per-pixel
// point lights with shadows, normal and specular maps, glow, streak,
// accumulation, screen warps, fades, a second layer in a viewport), timed
// by the rows of the song.
ArchiveSpec showArchive(const XmModule& song);
