#include "render/device.h"

// No device yet: start-up goes on without drawing.
platform::IDirect3D9* direct3D = nullptr;
platform::IDirect3DDevice9* device = nullptr;

bool createDevice(platform::WindowHandle) { return true; }
void releaseDevice() {}
