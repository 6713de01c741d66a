#pragma once
#include <cstdint>

#include "platform/window.h"

// The program's one window and its window procedure.
extern char windowTitle[64];
extern char windowClassName[64];
extern platform::WindowHandle mainWindow;

uint16_t registerWindowClass();
// Creates, shows and updates the window: 1 on success, 0 on failure.
int createMainWindow(int showCommand);
intptr_t windowProc(platform::WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam);
