#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// A new track section for the show that is playing, from whatever watches
// its sources (set by the program's entry, which knows how they are built):
// the section's bytes, or the errors that kept it from being made.
struct LiveReload {
    std::vector<uint8_t> trackSection;
    std::vector<std::string> errors;
    double buildMs = 0;
};
using LiveReloadSource = std::function<std::optional<LiveReload>()>;

void setLiveReloadSource(LiveReloadSource source);

// Between two frames: asks the source, and puts a new track section in
// place of the playing one (the next frame's sequencer reads it), or says
// on standard error why not, leaving the show as it was. Each outcome is one
// line on standard error: "ostrel: reloaded the script (12 ms)", or the first
// errors.
void applyLiveReload();
