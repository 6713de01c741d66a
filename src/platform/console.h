#pragma once
#include <cstddef>
#include <cstdint>

// The text console of the boot intro: the terminal's standard output.
namespace platform {

// Makes sure a console exists. A terminal is always there (or output is
// redirected), so this only prepares standard output; the result is ignored.
bool AllocConsole();

// Writes count characters as they are (no newline added).
void WriteConsole(const char* text, size_t count);

// Moves the cursor relative to where it stands, as the intro's bar drawing
// needs: dx columns right (negative: left), dy rows down (negative: up).
// Nothing when standard output is not a terminal.
void MoveConsoleCursor(int dx, int dy);

void Sleep(uint32_t milliseconds);

}  // namespace platform
