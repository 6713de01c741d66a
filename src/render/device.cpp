#include "render/device.h"

// No device yet: start-up goes on without drawing.
bool createDevice(platform::WindowHandle) { return true; }
void releaseDevice() {}
