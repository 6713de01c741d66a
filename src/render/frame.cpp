#include "render/frame.h"

// Nothing to draw yet.
void renderFrame() {}
