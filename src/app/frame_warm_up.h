#pragma once

// GL prepares a program and pipeline for each combination of state it is
// asked to draw with the first time it meets it, which makes the first
// frame of each scene or effect slow and allocating. warmUpFrames draws, on
// a few pixels, every scene the archive's scene tracks show in each layer
// setting that changes what its passes draw with (shadows, glow, streak,
// accumulation, fade), then presents a black frame, so that the frames after
// it meet nothing new.
//
// It leaves no trace: the layer table, the drawing globals and the device
// state with its targets are put back, no scene is animated, no camera, warp
// slot, clip or the runtime rand is touched, and the trails are cleared to
// their start. Expects the archive loaded and no frame
// drawn yet (the trails hold nothing to keep).
void warmUpFrames();
