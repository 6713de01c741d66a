#pragma once

namespace platform {

// Blocks until the graphics context of this thread has carried out every
// drawing command given so far. Only timing runs call it: playback lets the
// driver overlap drawing with the next frame.
void waitForGpu();

}  // namespace platform
