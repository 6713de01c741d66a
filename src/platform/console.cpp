#include "platform/console.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <thread>

namespace platform {

bool AllocConsole() { return isatty(STDOUT_FILENO) != 0; }

void WriteConsole(const char* text, size_t count) {
    std::fwrite(text, 1, count, stdout);
    std::fflush(stdout);
}

void MoveConsoleCursor(int dx, int dy) {
    // A file or a pipe takes the intro as plain text: control codes would
    // only clutter it.
    if (isatty(STDOUT_FILENO) == 0) return;
    // ANSI relative moves: A up, B down, C right, D left.
    if (dy != 0) std::printf("\x1b[%d%c", dy < 0 ? -dy : dy, dy < 0 ? 'A' : 'B');
    if (dx != 0) std::printf("\x1b[%d%c", dx < 0 ? -dx : dx, dx < 0 ? 'D' : 'C');
    std::fflush(stdout);
}

void Sleep(uint32_t milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

}  // namespace platform
