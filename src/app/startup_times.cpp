/*
 * Splits the time since startStartupClock into stages, each mark charging the time since the
 * previous one to the stage it names. The figures live in file-wide variables, so the clock must
 * be started before the first mark.
 */
#include "app/startup_times.h"

#include <cstdio>

#include "platform/monotonic_clock.h"

namespace {

// Indexed by StartupStage, so the names must keep the order of the enum.
constexpr const char* kStageNames[kStartupStageCount] = {"window and device", "music", "archive", "warm-up",
                                                          "first frame"};

uint64_t startNs = 0;
uint64_t lastMarkNs = 0;
uint64_t stageNs[kStartupStageCount] = {};

}  // namespace

void startStartupClock() {
    startNs = lastMarkNs = monotonicNs();
    for (uint64_t& ns : stageNs) ns = 0;
}

void markStartupStage(StartupStage stage) {
    const uint64_t now = monotonicNs();
    // Added rather than set, so a stage marked twice keeps both stretches. Marks 400 ms and 460 ms
    // after the start give their stages 400 and 60, and the stages together always make up the
    // total.
    stageNs[static_cast<int>(stage)] += now - lastMarkNs;
    lastMarkNs = now;
}

const char* startupStageName(StartupStage stage) { return kStageNames[static_cast<int>(stage)]; }

double startupStageMs(StartupStage stage) { return stageNs[static_cast<int>(stage)] / kNsPerMs; }

double startupTotalMs() { return (lastMarkNs - startNs) / kNsPerMs; }

std::string startupLine() {
    std::string line = "startup:";
    char part[64];
    for (int s = 0; s < kStartupStageCount; ++s) {
        const auto stage = static_cast<StartupStage>(s);
        std::snprintf(part, sizeof part, "%s %s %.0f ms", s == 0 ? "" : ",", startupStageName(stage),
                      startupStageMs(stage));
        line += part;
    }
    std::snprintf(part, sizeof part, "; %.0f ms in all\n", startupTotalMs());
    return line + part;
}
