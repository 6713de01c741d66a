#pragma once
#include <cstdint>
#include <string>

// How long each stage of the start-up took, from the program's start to its
// first presented frame, so that a slow start can be traced to its stage.
enum class StartupStage { kWindowAndDevice, kMusic, kArchive, kFirstFrame };
inline constexpr int kStartupStageCount = 4;

// Called once when the program starts: the first stage runs from here.
void startStartupClock();
// The stage just finished: it took the time since the previous mark. A
// stage the run skips (no music for a screenshot) stays at 0.
void markStartupStage(StartupStage stage);

const char* startupStageName(StartupStage stage);
double startupStageMs(StartupStage stage);
// From the start to the last mark.
double startupTotalMs();

// "startup: window and device 412 ms, music 61 ms, archive 520 ms, first
// frame 140 ms; 1133 ms in all" for the debug output.
std::string startupLine();
