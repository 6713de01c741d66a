/*
 * Waits through glFinish, which returns once earlier GL commands have completed.
 */
#include "platform/gpu_wait.h"

#include "platform/gfx/gl.h"

namespace platform {

void waitForGpu() { glFinish(); }

}  // namespace platform
