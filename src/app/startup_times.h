#pragma once
#include <cstdint>
#include <string>

// How long each stage of the start-up took, from the program's start to its
// first presented frame, so that a slow start can be traced to its stage.
enum class StartupStage { kWindowAndDevice, kMusic, kArchive, kWarmUp, kFirstFrame };
inline constexpr int kStartupStageCount = 5;

// Called once when the program starts: the first stage runs from here.
void startStartupClock();
// The stage just finished: it took the time since the previous mark. A
// stage the run skips (no music for a screenshot, no warm-up) stays at 0.
void markStartupStage(StartupStage stage);

const char* startupStageName(StartupStage stage);
double startupStageMs(StartupStage stage);
// From the start to the last mark.
double startupTotalMs();

// "startup: window and device 412 ms, music 61 ms, archive 520 ms, warm-up
// 300 ms, first frame 140 ms; 1433 ms in all" for the debug output.
std::string startupLine();
