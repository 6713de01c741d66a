#pragma once
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <future>
#include <optional>
#include <string>
#include <vector>

#include "script_compiler.h"
#include "xm_writer.h"

// A new script for a show that is playing: when the script's file changes,
// it is compiled again against the same song and scenes, into the track
// section that takes the playing one's place between two frames.
struct ScriptReload {
    std::vector<uint8_t> trackSection;  // the section's bytes; empty when errors
    std::vector<std::string> errors;    // "file:line: ..." as the compiler gives them
    double buildMs = 0;                 // from noticing the change to the section
};

class ScriptWatch {
public:
    // What the script may name, and the song its times are counted in: made
    // on a thread of its own from the first look on (our demo's places take
    // seconds to build), so that it is ready when the file first changes.
    struct Context {
        XmModule timing;
        ScriptNames names;
    };
    ScriptWatch(std::filesystem::path script, std::function<Context()> context);

    // Looks at the file, at most every kLookInterval; a reload when it has
    // changed since the last reload and then stood still for one look (so
    // that a file is not read while it is being written).
    std::optional<ScriptReload> poll();

    static constexpr std::chrono::milliseconds kLookInterval{100};

private:
    std::filesystem::path script_;
    std::function<Context()> makeContext_;
    std::future<Context> making_;
    std::optional<Context> context_;
    std::optional<std::filesystem::file_time_type> seen_;      // the change last compiled
    std::optional<std::filesystem::file_time_type> settling_;  // the change seen at the last look
    std::chrono::steady_clock::time_point lastLook_{};
};
