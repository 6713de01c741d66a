#pragma once

namespace platform {

// True when a window system is reachable (X11 or Wayland). Without one the
// program draws through SDL's offscreen video driver.
bool hasDisplay();

// Selects SDL's offscreen video driver when there is no display, or the
// settings ask for offscreen drawing, and the user has not chosen a driver. Call before the video subsystem starts.
void chooseVideoDriver();

}  // namespace platform

namespace platform {

// How the user wants the picture shown; set once from the command line.
struct DisplaySettings {
    bool windowed = false;   // a resizable window instead of full screen
    bool offscreen = false;  // draw without showing anything (offline rendering)
};
DisplaySettings& displaySettings();

}  // namespace platform
