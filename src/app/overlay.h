#pragma once
#include <string>
#include <vector>

// The authoring overlay: the lines of overlay_text.h in the program's own
// letters (bitmap_font.h) at the top left of the picture, over a dark
// backdrop. Drawn only in live playback for authoring, never in pictures or
// films written offline.

// Tab shows and hides it; shown from the start when authoring.
void showOverlay(bool shown);
void toggleOverlay();

// The line of the last reload (what was reloaded and when); empty: none.
void setReloadStatus(std::string line);
// The errors of the last reload, shown in red until cleared with an empty list.
void setReloadErrors(std::vector<std::string> errors);

// Draws the overlay, when shown, on the back buffer of the frame drawn,
// before it is presented; counts the frame for the frame rate either way.
// Leaves the back buffer as the target, the viewport as it found it.
void drawOverlay();
