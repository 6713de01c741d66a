#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// What the show that is playing takes in place of what it plays, from
// whatever watches its sources (set by the program's entry, which knows how
// they are built): a new track section (its script changed), a whole new
// archive (a scene changed) and a new song's module (the song changed), or
// the errors that kept them from being made.
struct LiveReload {
    std::vector<uint8_t> trackSection;
    std::vector<uint8_t> archive;
    std::vector<uint8_t> module;
    std::vector<std::string> errors;
    double buildMs = 0;
};
using LiveReloadSource = std::function<std::optional<LiveReload>()>;

void setLiveReloadSource(LiveReloadSource source);

// Between two frames: asks the source and puts what it gives in place, the
// music going on from the same sample (a new song played silently up to it,
// as a start at a time is), or says on standard error why not, leaving the
// show as it was. Each outcome is one line on standard error ("ostrel:
// reloaded the script (12 ms)"), the errors' first lines after it.
void applyLiveReload();
