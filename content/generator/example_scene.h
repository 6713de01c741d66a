#pragma once
#include "archive_spec.h"

// The scene of the worked example (examples/first-show): a tiled floor, a
// ring of columns, a ball on a plinth and a ring lying on the floor, lit by
// one warm light, seen by one camera. One scene, written as glTF to show
// what a 3D editor's file gives the engine.
ArchiveSpec exampleSceneArchive();
