#pragma once
#include <cstdint>
#include <string>

#include "app/command_line.h"

struct Song;

extern const uint8_t* demoArchiveData;
extern uint32_t demoArchiveSize;
extern Song* musicSong;

// The whole run, for the program at that absolute path: intro, archive, graphics, music, loading, main loop and
// shutdown. Returns the process exit code (0, or 1 when start-up fails).
int runProgram(const ProgramOptions& options, const std::string& programPath);

// Finds and locks the archive built into the program. Returns only on
// success; otherwise it shows "demo kaputt" (1, 2) and aborts with exit code 3.
void findDemoArchive();

bool initGraphics(int showCommand);
void shutdownGraphics();
