#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "app/overlay_text.h"

// The authoring overlay: the lines of overlay_text.h in the program's own
// letters (bitmap_font.h) at the top left of the picture, over a dark
// backdrop. Drawn only in live playback for authoring, never in pictures or
// films written offline.

// The letters' colours (ARGB, opaque): the lines, and the reload's errors.
constexpr uint32_t kOverlayTextColour = 0xFFE8E8E8u;
constexpr uint32_t kOverlayErrorColour = 0xFFFF6A5Au;

// Tab shows and hides it; shown from the start when authoring.
void showOverlay(bool shown);
void toggleOverlay();

// The line of the last reload (what was reloaded and when); empty: none.
void setReloadStatus(std::string line);
// The errors of the last reload, shown in red until cleared with an empty list.
void setReloadErrors(std::vector<std::string> errors);

// The script's tracks that are on at the time the sequencer last ran (the
// frame's), in archive order.
std::vector<TrackOn> tracksOn();

// Draws the overlay, when shown, on the back buffer of the frame drawn,
// before it is presented; counts the frame for the frame rate either way.
// Leaves the back buffer as the target, the viewport as it found it.
void drawOverlay();
