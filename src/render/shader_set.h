#pragma once

// The fixed set of shaders and vertex declarations. createShaderSet stops at
// the first failure after showing its message.
bool createShaderSet();
void releaseShaderSet();
