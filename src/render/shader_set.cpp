#include "render/shader_set.h"

// No shaders yet.
bool createShaderSet() { return true; }
void releaseShaderSet() {}
