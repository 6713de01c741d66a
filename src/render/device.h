#pragma once

#include "platform/window.h"

// The graphics device and its render targets, created once for the window.
// createDevice returns false after showing its message; releaseDevice is safe
// with any subset created.
bool createDevice(platform::WindowHandle window);
void releaseDevice();
