#include "render/device.h"

platform::IDirect3DDevice9* device = nullptr;

// No device yet: start-up goes on without drawing.
bool createDevice(platform::WindowHandle) { return true; }
void releaseDevice() {}
